// Known lyrics timed on a hard song: a verse and a chorus sung twice word for word, lines
// 250-700 ms apart, a pitch-shifted voice with reverb over a band close to its level
// (hardsong.mp3 from scripts/fixtures.d/47-hardsongs.sh). And the pieces that place the lines:
// vocal onsets, syllables, the ordered placement on the onsets.
#include "TestMedia.h"
#include "TranscribeHarness.h"

#include "lyrics/EmbeddedLyrics.h"
#include "lyrics/LyricsAligner.h"
#include "lyrics/SpeechRecognizer.h"
#include "lyrics/Transcriber.h"

#include <QtTest>

#include <algorithm>

namespace {

QList<TimedText> hardSongTimes()
{
    return fixtureLineTimes(QStringLiteral("hardsong.times"));
}

QStringList textsOf(const QList<TimedText> &lines)
{
    QStringList out;
    for (const TimedText &l : lines)
        out << l.text;
    return out;
}

// 50 ms levels: silence, and a loud stretch for each [startMs, endMs).
QList<double> levelsWith(qint64 totalMs, const QList<VocalSegment> &loud, double level = 1.0)
{
    QList<double> levels(totalMs / kVocalWindowMs, 0.01);
    for (const VocalSegment &s : loud) {
        for (qint64 t = s.startMs; t < s.endMs; t += kVocalWindowMs)
            levels[t / kVocalWindowMs] = level;
    }
    return levels;
}

} // namespace

class TestHardSongs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hardSongTimed();
    void lyricsOfAnotherTrack();
    void onsets_data();
    void onsets();
    void syllables_data();
    void syllables();
    void placement_data();
    void placement();

private:
    LyricsData m_timed;
};

void TestHardSongs::initTestCase()
{
    QVERIFY2(!findSpeechRecognizer().isEmpty(), "pocketsphinx_continuous is not installed");
    QCOMPARE(hardSongTimes().size(), 7);
}

void TestHardSongs::hardSongTimed()
{
    const QString song = fixturePath(QStringLiteral("hardsong.mp3"));
    const QString known = readEmbeddedLyrics(song).text;
    const QList<TimedText> truth = hardSongTimes();
    QCOMPARE(lyricsLinesOf(known), textsOf(truth));
    const LyricsData r = transcribeTrack(song, QString(), QString(), known);
    QCOMPARE(r.source, QString::fromLatin1(kSourceLocalSttSynced));
    QCOMPARE(r.lines.size(), truth.size());
    QList<qint64> errors;
    QStringList report;
    for (qsizetype i = 0; i < truth.size(); ++i) {
        QCOMPARE(r.lines[i].text, truth[i].text);
        errors << std::llabs(r.lines[i].timeMs - truth[i].timeMs);
        report << QStringLiteral("%1: %2 ms for %3")
                      .arg(i)
                      .arg(r.lines[i].timeMs)
                      .arg(truth[i].timeMs);
    }
    const QString details = report.join(QStringLiteral(", "));
    // The chorus comes twice: each of its lines lies nearer its own repetition than the other.
    for (qsizetype i = 3; i < 5; ++i) {
        QVERIFY2(std::llabs(r.lines[i].timeMs - truth[i].timeMs)
                < std::llabs(r.lines[i].timeMs - truth[i + 2].timeMs),
            qPrintable(details));
        QVERIFY2(std::llabs(r.lines[i + 2].timeMs - truth[i + 2].timeMs)
                < std::llabs(r.lines[i + 2].timeMs - truth[i].timeMs),
            qPrintable(details));
    }
    std::sort(errors.begin(), errors.end());
    QVERIFY2(errors[errors.size() / 2] <= 300, qPrintable(details));
    QVERIFY2(errors[qsizetype(double(errors.size() - 1) * 0.9)] <= 600, qPrintable(details));
    QVERIFY2(errors.back() <= 2000, qPrintable(details));
}

// The lyrics of another song over this one's voice: no confident lines at the wrong places,
// only the spread the player shows as a guess.
void TestHardSongs::lyricsOfAnotherTrack()
{
    const QString other = QStringLiteral("We walked along the river of black glass\n"
                                         "Nobody remembers the name on the stone\n"
                                         "Thunder rolls across the empty hills\n"
                                         "I hear the voices calling from below\n"
                                         "Winter takes the garden one rose at a time\n"
                                         "I hear the voices calling from below\n"
                                         "Winter takes the garden one rose at a time\n");
    const LyricsData r
        = transcribeTrack(fixturePath(QStringLiteral("hardsong.mp3")), QString(), QString(), other);
    QCOMPARE(r.source, QString::fromLatin1(kSourceAudioSynced));
    QCOMPARE(r.lines.size(), 7);
}

void TestHardSongs::onsets_data()
{
    QTest::addColumn<QList<double>>("levels");
    QTest::addColumn<QList<VocalSegment>>("segments");
    QTest::addColumn<QList<qint64>>("onsets");

    QTest::newRow("segment starts only")
        << levelsWith(6000, { { 1000, 2000 }, { 3000, 4500 } })
        << QList<VocalSegment> { { 1000, 2000 }, { 3000, 4500 } } << QList<qint64> { 1000, 3000 };
    // Two lines joined by a reverb tail: one segment, a dip to a third between them.
    QList<double> joined = levelsWith(6000, { { 1000, 4000 } });
    for (qint64 t = 2300; t < 2500; t += 50)
        joined[t / 50] = 0.3;
    joined[2500 / 50] = 0.7; // half way up from the dip: the onset
    QTest::newRow("a dip inside a segment")
        << joined << QList<VocalSegment> { { 1000, 4000 } } << QList<qint64> { 1000, 2500 };
    QList<double> shallow = levelsWith(6000, { { 1000, 4000 } });
    for (qint64 t = 2300; t < 2500; t += 50)
        shallow[t / 50] = 0.7;
    QTest::newRow("a shallow dip is no onset")
        << shallow << QList<VocalSegment> { { 1000, 4000 } } << QList<qint64> { 1000 };
    QTest::newRow("no segments") << levelsWith(3000, {}) << QList<VocalSegment> {}
                                 << QList<qint64> {};
}

void TestHardSongs::onsets()
{
    QFETCH(QList<double>, levels);
    QFETCH(QList<VocalSegment>, segments);
    QFETCH(QList<qint64>, onsets);
    QCOMPARE(vocalOnsets(levels, segments), onsets);
}

void TestHardSongs::syllables_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("plain") << "The raven sat upon the chamber door" << 10;
    QTest::newRow("silent e") << "Her candle fades before the break of day" << 10;
    QTest::newRow("silent e before s and d") << "She walked and burned the roses she folded" << 10;
    QTest::newRow("one a word at least") << "Shh, hmm! psst" << 3;
    QTest::newRow("no words") << "... !!" << 0;
}

void TestHardSongs::syllables()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QCOMPARE(syllableCount(line), count);
}

void TestHardSongs::placement_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<qint64>>("onsets");
    QTest::addColumn<QList<VocalSegment>>("segments");
    QTest::addColumn<QList<qint64>>("heard"); // -1: not heard
    QTest::addColumn<QList<qint64>>("times");

    const QString a = QStringLiteral("The bells are ringing for the lost souls"); // 9 syllables
    const QString b = QStringLiteral("Her candle fades before the break of day"); // 10
    const QString v = QStringLiteral("A lantern burned beside the silent grave"); // 10
    // Lines of about 2.5 s, half a second apart, each with an onset at a word inside it too.
    QTest::newRow("a chorus twice, nothing heard")
        << QStringList { v, a, b, a, b }
        << QList<qint64> { 1000, 2200, 4000, 5100, 7000, 8300, 10000, 11000, 13000, 14200 }
        << QList<VocalSegment> { { 1000, 3600 }, { 4000, 6600 }, { 7000, 9600 }, { 10000, 12600 },
               { 13000, 15600 } }
        << QList<qint64> { -1, -1, -1, -1, -1 } << QList<qint64> { 1000, 4000, 7000, 10000, 13000 };
    // A break of the band between the two choruses: the second chorus waits for the singing.
    QTest::newRow("a break before the repetition")
        << QStringList { a, b, a, b } << QList<qint64> { 1000, 4000, 7100, 12000, 15000, 16000 }
        << QList<VocalSegment> { { 1000, 3600 }, { 4000, 6600 }, { 12000, 14600 },
               { 15000, 17600 } }
        << QList<qint64> { -1, -1, -1, -1 } << QList<qint64> { 1000, 4000, 12000, 15000 };
    // The recogniser heard the third line 150 ms after its onset: its own time is kept.
    QTest::newRow("a heard start near its onset is kept")
        << QStringList { v, a, b } << QList<qint64> { 1000, 4000, 7000 }
        << QList<VocalSegment> { { 1000, 3600 }, { 4000, 6600 }, { 7000, 9600 } }
        << QList<qint64> { -1, -1, 7150 } << QList<qint64> { 1000, 4000, 7150 };
    // Lyrics pasted over and over on an hour of audio: left to the word alignment.
    QStringList many;
    QList<qint64> everywhere, unheard;
    for (int i = 0; i < 400; ++i) {
        many << a;
        everywhere << 1000 + 3000 * i;
        unheard << -1;
    }
    QTest::newRow("too many pairs of a line and an onset")
        << many << everywhere << QList<VocalSegment> { { 1000, 1200000 } } << unheard
        << QList<qint64> {};
    QTest::newRow("fewer onsets than lines")
        << QStringList { v, a, b } << QList<qint64> { 1000, 4000 }
        << QList<VocalSegment> { { 1000, 3600 }, { 4000, 6600 } } << QList<qint64> { -1, -1, -1 }
        << QList<qint64> {};
}

void TestHardSongs::placement()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<qint64>, onsets);
    QFETCH(QList<VocalSegment>, segments);
    QFETCH(QList<qint64>, heard);
    QFETCH(QList<qint64>, times);
    std::vector<std::optional<qint64>> heardStarts;
    for (qint64 h : heard)
        heardStarts.push_back(h < 0 ? std::nullopt : std::optional<qint64>(h));
    QList<qint64> got;
    for (const LyricLine &l : placeLinesOnOnsets(lines, onsets, segments, heardStarts))
        got << l.timeMs;
    QCOMPARE(got, times);
}

QTEST_GUILESS_MAIN(TestHardSongs)
#include "tst_hardsongs.moc"
