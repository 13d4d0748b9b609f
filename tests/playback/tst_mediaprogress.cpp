// The position and length the backend reports, fed the engine's readings as libVLC gives them
// for honest files, files that never play, and headers that lie about the length.
#include "playback/MediaProgress.h"

#include <QTest>

using Readings = MediaProgress::Readings;
Q_DECLARE_METATYPE(QList<MediaProgress::Readings>)

namespace {

Readings at(qint64 time, qint64 length)
{
    return Readings { time, length, false, false };
}

Readings end(qint64 time, qint64 length, bool decoded = false)
{
    return Readings { time, length, true, decoded };
}

} // namespace

class MediaProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
    void decodeCountIsAskedOnce();
    void resetForgetsTheLastMedia();
};

void MediaProgressTest::readings_data()
{
    QTest::addColumn<QList<Readings>>("polls");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("neverPlayed");

    // The engine keeps its last time (1912 of 2064 ms) once the 2 s tone has ended.
    QTest::newRow("honest file while playing")
        << QList<Readings> { at(0, 0), at(0, 2064), at(815, 2064) } << qint64(815) << qint64(2064)
        << false;
    QTest::newRow("honest file at its end")
        << QList<Readings> { at(0, 2064), at(1914, 2064), end(1914, 2064) } << qint64(2064)
        << qint64(2064) << false;
    QTest::newRow("end with the time already gone back to zero")
        << QList<Readings> { at(1000, 2064), at(1914, 2064), end(0, 2064) } << qint64(2064)
        << qint64(2064) << false;
    QTest::newRow("end with the length gone as well")
        << QList<Readings> { at(1914, 2064), end(-1, -1) } << qint64(2064) << qint64(2064) << false;
    // An MP3 whose Xing frame count claims 10 h: the engine's length stays at 10 h.
    QTest::newRow("lying header while playing")
        << QList<Readings> { at(1084, 37733714) } << qint64(1084) << qint64(37733714) << false;
    QTest::newRow("lying header at the end")
        << QList<Readings> { at(1084, 37733714), at(1912, 37733714), end(1912, 37733714) }
        << qint64(1912) << qint64(1912) << false;
    QTest::newRow("header that claims less than the file holds") << QList<Readings> { at(500, 1000),
        at(5000, 1000) } << qint64(5000) << qint64(5000) << false;
    QTest::newRow("stream without a length at its end")
        << QList<Readings> { at(0, 0), at(83000, 0), end(83000, 0) } << qint64(83000)
        << qint64(83000) << false;
    QTest::newRow("stream without a length while playing")
        << QList<Readings> { at(4000, 0) } << qint64(4000) << qint64(0) << false;
    // 0.15 s: the engine never reports a time, but knows the length and decoded audio.
    QTest::newRow("very short file") << QList<Readings> { at(0, 0), at(0, 392), end(0, 392, true) }
                                     << qint64(392) << qint64(392) << false;
    QTest::newRow("short file whose length shows only in the decode count")
        << QList<Readings> { at(0, 0), end(0, 0, true) } << qint64(0) << qint64(0) << false;
    QTest::newRow("text file named mp3")
        << QList<Readings> { at(0, 0), at(0, 0), end(0, 0) } << qint64(0) << qint64(0) << true;
    QTest::newRow("unreachable URL")
        << QList<Readings> { at(-1, -1), end(-1, -1) } << qint64(0) << qint64(0) << true;
    QTest::newRow("stopped after playing")
        << QList<Readings> { at(900, 2064), at(0, 0) } << qint64(0) << qint64(0) << false;
}

void MediaProgressTest::readings()
{
    QFETCH(QList<Readings>, polls);
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(bool, neverPlayed);

    MediaProgress progress;
    MediaProgress::Shown shown;
    for (const Readings &poll : polls) {
        shown = progress.update(poll);
        // What the slider and the time label are made of always fits together.
        QVERIFY(shown.positionMs >= 0);
        QVERIFY(shown.lengthMs == 0 || shown.positionMs <= shown.lengthMs);
    }
    QCOMPARE(shown.positionMs, position);
    QCOMPARE(shown.lengthMs, length);
    QCOMPARE(shown.neverPlayed, neverPlayed);
}

void MediaProgressTest::decodeCountIsAskedOnce()
{
    MediaProgress progress;
    QVERIFY(!progress.needsDecodeCount(false));
    QVERIFY(progress.needsDecodeCount(true));
    progress.update(end(0, 0));
    QVERIFY(!progress.needsDecodeCount(true)); // the statistics are not read on every tick
    QVERIFY(progress.update(end(0, 0)).neverPlayed);

    MediaProgress played;
    played.update(at(300, 2000));
    QVERIFY(played.hasPlayed());
    QVERIFY(!played.needsDecodeCount(true));
}

void MediaProgressTest::resetForgetsTheLastMedia()
{
    MediaProgress progress;
    progress.update(at(1900, 2000));
    progress.update(end(1900, 2000));
    progress.reset();
    QVERIFY(!progress.hasPlayed());
    QVERIFY(progress.needsDecodeCount(true));
    QVERIFY(progress.update(end(0, 0)).neverPlayed);
}

QTEST_APPLESS_MAIN(MediaProgressTest)
#include "tst_mediaprogress.moc"
