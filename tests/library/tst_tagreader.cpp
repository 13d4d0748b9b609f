/*
 * Checks the tag reader against real media files and the duration text helpers against tables of
 * values. QtTest runs a slot once per row of the function with the same name plus _data, and the
 * slot picks up its columns with QFETCH. The file-based tests pass paths to readTrackMetadata and
 * compare the records that come back, including their order and which inputs left no record. The
 * last test reads one large list three ways, with a second argument of 1, with the default, and
 * through the background batch, and requires the same records from each.
 */
#include "library/TagReader.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The QtTest macros leave the enclosing function with a plain return, so this helper has to be
// void. A failure here marks the test as failed but ends just the helper, and the calling test
// carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps order and duplicates, so comparing the result also checks the sequence of the records and
// not just which files were read.
QStringList pathsOf(const QList<TrackMetadata> &records)
{
    QStringList paths;
    for (const TrackMetadata &record : records)
        paths.append(record.path);
    return paths;
}

} // namespace

class TagReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsDuration_data();
    void formatsDuration();
    void readsTagsOfEachContainer_data();
    void readsTagsOfEachContainer();
    void parsesDuration_data();
    void parsesDuration();
    void appliesTitleRule_data();
    void appliesTitleRule();
    void skipsWhatCannotBeParsed();
    void backgroundBatchMatchesSequentialReading();
};

void TagReaderTest::formatsDuration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("one second") << qint64(1000) << "0:01";
    // Part seconds are dropped, not rounded: 59999 ms gives 0:59, and 1:00 first appears at 60000.
    QTest::newRow("just under a minute") << qint64(59999) << "0:59";
    QTest::newRow("one minute") << qint64(60000) << "1:00";
    QTest::newRow("three minutes seven") << qint64(187000) << "3:07";
    // 3725000 ms is 3725 s, which is 62 × 60 + 5, so the minutes run on past 59.
    QTest::newRow("past an hour, no hours field") << qint64(3725000) << "62:05";
    QTest::newRow("unknown length from the engine") << qint64(-1) << "0:00";
}

void TagReaderTest::formatsDuration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(ms), text);
}

// A text that is not a valid duration must give -1, which keeps it apart from a real length of
// zero in the "0:00" row.
void TagReaderTest::parsesDuration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("three minutes seven") << "3:07" << qint64(187000);
    QTest::newRow("past an hour") << "62:05" << qint64(3725000);
    QTest::newRow("zero") << "0:00" << qint64(0);
    QTest::newRow("not known yet") << "\u2014" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("one-digit seconds") << "3:7" << qint64(-1);
    QTest::newRow("seconds past 59") << "3:75" << qint64(-1);
    QTest::newRow("no minutes") << ":07" << qint64(-1);
    QTest::newRow("signed") << "-3:07" << qint64(-1);
    // U+0663 is the Arabic-Indic digit three. Unicode counts it as a decimal digit, so a check
    // based on QChar::isDigit would let it through; this row requires plain 0 to 9.
    QTest::newRow("digits of another script") << "\u0663:07" << qint64(-1);
    // The product is about 6.0e18 ms, which still fits in a qint64, so guarding against overflow
    // alone would not give the expected -1.
    QTest::newRow("absurdly many minutes") << "99999999999999:00" << qint64(-1);
}

void TagReaderTest::parsesDuration()
{
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    QCOMPARE(parseDuration(text), ms);
    // The way back holds for valid texts only: -1 formats as 0:00, which is not what any rejected
    // row started from.
    if (ms >= 0)
        QCOMPARE(formatDuration(ms), text);
}

void TagReaderTest::readsTagsOfEachContainer_data()
{
    QTest::addColumn<QString>("file");
    // ffmpeg writes ID3v2.3 into the MP3, Vorbis comments into FLAC and Ogg, iTunes atoms into
    // the M4A: four different tag containers carrying the same three values.
    QTest::newRow("mp3") << "tone2s.mp3";
    QTest::newRow("flac") << "tone2s.flac";
    QTest::newRow("ogg") << "tone2s.ogg";
    QTest::newRow("m4a") << "tone2s.m4a";
}

void TagReaderTest::readsTagsOfEachContainer()
{
    QFETCH(QString, file);
    const QString path = fixturePath(file);
    const QList<TrackMetadata> records = readTrackMetadata({ path });
    // This check returns on a mismatch, so first() below is not reached with an empty list.
    QCOMPARE(records.size(), 1);
    const TrackMetadata &record = records.first();
    QCOMPARE(record.path, path);
    QCOMPARE(record.title, QStringLiteral("Tone Title"));
    QCOMPARE(record.artist, QStringLiteral("Tone Artist"));
    QCOMPARE(record.album, QStringLiteral("Tone Album"));
    // The tone lasts 2 s; encoders add a frame or two of padding.
    QVERIFY2(record.durationMs >= 1900 && record.durationMs <= 2200,
        qPrintable(QString::number(record.durationMs)));
    // Because part seconds are dropped, 1950 ms would show as 0:01. Together with the range above,
    // this line accepts 2000 to 2200 ms.
    QCOMPARE(formatDuration(record.durationMs), QStringLiteral("0:02"));
}

// The expected title is the tag's own unless it is missing or equals the file name; then it is the
// file name without its last suffix. Artist and album stay empty when untagged.
void TagReaderTest::appliesTitleRule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::newRow("no tags: name without suffix") << "tags/untagged.mp3"
                                                  << "untagged"
                                                  << ""
                                                  << "";
    QTest::newRow("no tags: only the last suffix goes") << "tags/Live.at.home.mp3"
                                                        << "Live.at.home"
                                                        << ""
                                                        << "";
    QTest::newRow("title repeats the file name") << "tags/track01.mp3"
                                                 << "track01"
                                                 << ""
                                                 << "";
    // The comparison with the file name is case-sensitive, so "Track01.mp3" counts as a real title
    // and keeps its suffix.
    QTest::newRow("title differs in letter case: kept") << "tags/case/track01.mp3"
                                                        << "Track01.mp3"
                                                        << ""
                                                        << "";
    QTest::newRow("artist without title") << "tags/artist-only.mp3"
                                          << "artist-only"
                                          << "Only Artist"
                                          << "";
    QTest::newRow("UTF-8 in every field") << "tags/utf8.mp3"
                                          << "Nächte — 夜の歌"
                                          << "Ångström"
                                          << "Ünïcode Øde";
}

void TagReaderTest::appliesTitleRule()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    const QList<TrackMetadata> records = readTrackMetadata({ fixturePath(file) });
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().title, title);
    QCOMPARE(records.first().artist, artist);
    QCOMPARE(records.first().album, album);
    // The length does not depend on tags: the untagged files must report one too.
    QVERIFY(records.first().durationMs > 0);
}

void TagReaderTest::skipsWhatCannotBeParsed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.mp3"));
    writeFile(empty, {});
    // A folder with a media suffix, to show that the name alone does not make a path readable.
    const QString subfolder = dir.filePath(QStringLiteral("album.mp3"));
    QVERIFY(QDir().mkpath(subfolder));

    const QString first = fixturePath(QStringLiteral("tone2s.mp3"));
    const QString second = fixturePath(QStringLiteral("tone2s.flac"));
    // Unreadable entries stand before, between and around the two good ones, so a reader that
    // stops at the first failure would be caught.
    const QList<QString> paths { subfolder, dir.filePath(QStringLiteral("missing.mp3")),
        QStringLiteral("http://127.0.0.1:9/stream.mp3"), first, empty, QStringLiteral(""), second };
    const QList<TrackMetadata> records = readTrackMetadata(paths);
    QCOMPARE(pathsOf(records), QStringList({ first, second }));
    // The second file is entry 6 of the input but record 1 of the result. Callers must match
    // records by path, not by index.
    QCOMPARE(records.at(1).title, QStringLiteral("Tone Title"));

    // The pair from the other side: an empty file that only carries a media suffix fails to
    // parse, and the batch of two gives the one record of the second path.
    const QList<TrackMetadata> pair = readTrackMetadata({ empty, second });
    QCOMPARE(pathsOf(pair), QStringList({ second }));
    QCOMPARE(pair.first().artist, QStringLiteral("Tone Artist"));

    QVERIFY(readTrackMetadata({}).isEmpty());
}

void TagReaderTest::backgroundBatchMatchesSequentialReading()
{
    // Enough distinct files for several readers and several slices, with failures mixed in.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList sources { fixturePath(QStringLiteral("tone2s.mp3")),
        fixturePath(QStringLiteral("tags/utf8.mp3")), fixturePath(QStringLiteral("tone2s.ogg")),
        fixturePath(QStringLiteral("tags/untagged.mp3")) };
    QList<QString> paths;
    for (int i = 0; i < 120; ++i) {
        // Hits 7, 17 and so on up to 117: 12 of the 120 paths do not exist, which leaves the 108
        // records expected below.
        if (i % 10 == 7) {
            paths.append(dir.filePath(QStringLiteral("gone-%1.mp3").arg(i)));
            continue;
        }
        const QString &source = sources.at(i % sources.size());
        // The index makes every path unique, which the indexOf ordering below relies on, and the
        // suffix keeps each copy recognisable as its own format.
        const QString copy
            = dir.filePath(QStringLiteral("copy-%1.%2").arg(i).arg(QFileInfo(source).suffix()));
        QVERIFY(QFile::copy(source, copy));
        paths.append(copy);
    }

    const QList<TrackMetadata> sequential = readTrackMetadata(paths, 1);
    QCOMPARE(sequential.size(), 108);
    QCOMPARE(readTrackMetadata(paths), sequential);

    QFutureWatcher<QList<TrackMetadata>> watcher;
    QList<TrackMetadata> arrived;
    int slices = 0;
    // Connected before setFuture so that no early result is missed. The lambda runs from the event
    // loop of this thread, and a failed QVERIFY inside it leaves just the lambda, so that slice is
    // not appended.
    connect(&watcher, &QFutureWatcherBase::resultReadyAt, this, [&](int index) {
        const QList<TrackMetadata> slice = watcher.resultAt(index);
        QVERIFY(std::is_sorted(
            slice.begin(), slice.end(), [&](const TrackMetadata &a, const TrackMetadata &b) {
                return paths.indexOf(a.path) < paths.indexOf(b.path);
            }));
        arrived.append(slice);
        ++slices;
    });
    watcher.setFuture(startTrackMetadataBatch(paths));
    // The macro keeps processing events while it waits; a blocking wait would hold back the result
    // signals.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), 120000);
    QCoreApplication::processEvents();
    QVERIFY2(slices > 1, "records should arrive while the batch runs, not all at its end");
    // Order is required within a slice but not between slices, so the collected records are put
    // back into input order before comparing.
    std::sort(arrived.begin(), arrived.end(), [&](const TrackMetadata &a, const TrackMetadata &b) {
        return paths.indexOf(a.path) < paths.indexOf(b.path);
    });
    QCOMPARE(arrived, sequential);
}

// Creates a QCoreApplication, which supplies the event loop for the watcher without needing a
// display.
QTEST_GUILESS_MAIN(TagReaderTest)
#include "tst_tagreader.moc"
