// Transcribing without known lyrics, through the real recogniser: generated instrumentals
// (chords, organ chords, pulses, clicks, noise, tones, a tone video, sweeps, a hummed tune, a
// plucked arpeggio) give the phrase map, never an invented word, while synthetic voices over
// the same backings keep their words.
#include "TestHelpers.h"
#include "TestMedia.h"

#include "lyrics/SpeechRecognizer.h"
#include "lyrics/Transcriber.h"

#include <QDir>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

class TestSpeechless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void instrumentals_data();
    void instrumentals();
    void voices_data();
    void voices();

private:
    // Every fixture's transcript, made up front a few at a time: one at a time took a minute.
    QHash<QString, LyricsData> m_results;
};

void TestSpeechless::initTestCase()
{
    QVERIFY2(!findSpeechRecognizer().isEmpty(), "pocketsphinx_continuous is not installed");
    const QStringList names
        = QDir(fixturePath(QString()))
              .entryList(
                  { QStringLiteral("speechless-*"), QStringLiteral("spoken-*.flac") }, QDir::Files);
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    const QList<LyricsData> results
        = QtConcurrent::blockingMapped(&pool, names, [](const QString &name) {
              return transcribeTrack(fixturePath(name), QString(), QString(), QString());
          });
    for (qsizetype i = 0; i < names.size(); ++i)
        m_results.insert(fixturePath(names[i]), results[i]);
}

void TestSpeechless::instrumentals_data()
{
    QTest::addColumn<QString>("track");
    const QStringList tracks
        = QDir(fixturePath(QString())).entryList({ QStringLiteral("speechless-*") }, QDir::Files);
    QVERIFY(tracks.size() >= 14);
    for (const QString &name : tracks)
        QTest::newRow(qPrintable(name)) << fixturePath(name);
}

void TestSpeechless::instrumentals()
{
    QFETCH(QString, track);
    QVERIFY(m_results.contains(track));
    const LyricsData r = m_results.value(track);
    QVERIFY(r.synced);
    QStringList texts;
    for (const LyricLine &line : r.lines)
        texts << line.text;
    QVERIFY2(r.source == QLatin1String(kSourcePhraseMap),
        qPrintable(r.source + QStringLiteral(": ") + texts.join(QStringLiteral(" / "))));
    QVERIFY(!r.lines.isEmpty());
    for (const QString &text : std::as_const(texts))
        QVERIFY2(text.startsWith(QStringLiteral("\u266A ")), qPrintable(text));
}

void TestSpeechless::voices_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("said");
    const QStringList lines = QString::fromUtf8(readFile(fixturePath(QStringLiteral("spoken.txt"))))
                                  .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 7);
    for (const QString &line : lines) {
        const QStringList parts = line.split(u'\t');
        QCOMPARE(parts.size(), 2);
        QTest::newRow(qPrintable(parts[0])) << fixturePath(parts[0]) << parts[1];
    }
}

// The synthetic voices over music are heard poorly, but they are heard as speech: their words,
// right or wrong, are the transcript, from where the voice begins (1.5 s).
void TestSpeechless::voices()
{
    QFETCH(QString, track);
    QFETCH(QString, said);
    QVERIFY(m_results.contains(track));
    const LyricsData r = m_results.value(track);
    QCOMPARE(r.source, QString::fromLatin1(kSourceLocalAudioStt));
    qsizetype heard = 0;
    bool duringVoice = false;
    for (const LyricLine &line : r.lines) {
        heard += line.text.split(u' ', Qt::SkipEmptyParts).size();
        duringVoice = duringVoice || (line.timeMs >= 1000 && line.timeMs < 10000);
    }
    const qsizetype spoken = said.split(u' ', Qt::SkipEmptyParts).size();
    QVERIFY2(heard * 3 >= spoken, qPrintable(QString::number(heard)));
    QVERIFY(duringVoice);
}

QTEST_GUILESS_MAIN(TestSpeechless)
#include "tst_speechless.moc"
