// The libVLC backend playing real generated media.
#include "playback/LibVlcMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Collects every status the backend emits.
struct StatusLog
{
    // The lambda keeps a pointer to this log, and the connection lasts as long as the backend, its
    // context object. So the log has to stay at one address, without being copied or moved, and no
    // status may be emitted once it is gone.
    explicit StatusLog(LibVlcMediaBackend &backend)
    {
        QObject::connect(&backend, &IMediaBackend::changed, &backend,
            [this](const MediaStatus &s) { statuses.append(s); });
    }
    // Counts statuses that carry the flag, not media that ended. One end reported on two statuses
    // in a row gives 2, which is how the tests notice a repeated `ended`.
    int endedCount() const
    {
        int n = 0;
        for (const MediaStatus &s : statuses)
            n += s.ended ? 1 : 0;
        return n;
    }
    // Searches the whole history, so a state that lasted for a single status is still found after
    // later ones have replaced it. The text has to match exactly.
    bool sawState(const QString &text) const
    {
        for (const MediaStatus &s : statuses)
            if (s.stateText == text)
                return true;
        return false;
    }
    // Needs at least one status, since QList::last() may not be called on an empty list.
    // Conditions that can run before the first status test isEmpty() beforehand.
    const MediaStatus &last() const { return statuses.last(); }
    QList<MediaStatus> statuses;
};

// A failing QVERIFY returns from this helper only: the test is marked as failed, but its caller
// runs on. The file is flushed and closed when `f` goes out of scope, so the bytes are on disk
// before the caller hands the path to anyone.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class BackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeTheEngineExists();
    void idleStatusWhileNothingIsLoaded();
    void toneEndsExactlyOnce();
    void pausedStatusStandsStillAndFollowsASeek();
    void audioDescriptionAndTags();
    void videoAspect();
    void refusesOtherSchemesWithoutTouchingPlayback();
    void nonAsciiPathPlays();
    void subtitlePickup_data();
    void subtitlePickup();
    void autoLoadOffAttachesNothing();
    void styleChangeRecreatesEngineAndKeepsSettings();
    void badInputEndsWithoutHang_data();
    void badInputEndsWithoutHang();
};

// Every call here must cope with a missing engine: setters are accepted quietly, getters give
// neutral values and the subtitle calls return false. Nothing in this test may run the event loop,
// because a single wait would let the deferred start happen and the rest would then test a live
// engine.
void BackendTest::beforeTheEngineExists()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    QSignalSpy spy(&backend, &IMediaBackend::changed);
    // No event loop has run: the deferred engine start has not happened yet.
    QVERIFY(!backend.hasEngine());
    backend.seek(1000);
    backend.togglePause();
    backend.stop();
    backend.setVolume(40);
    backend.setMuted(true);
    QVERIFY(backend.subtitleTracks().isEmpty());
    QCOMPARE(backend.currentSubtitleTrack(), -1);
    QCOMPARE(backend.subtitleDelay(), qint64(0));
    QVERIFY(!backend.setSubtitleTrack(0));
    QVERIFY(!backend.setSubtitleDelay(100));
    QVERIFY(!backend.addSubtitleFile(fixturePath(QStringLiteral("tone2s.wav"))));
    // Catches statuses emitted directly from inside the calls above. The check after it makes sure
    // that none of them created the engine as a side effect.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!backend.hasEngine());
}

// Statuses come even though nothing was opened. The wait does two jobs: it runs the event loop so
// that the deferred engine start can happen, and it collects three statuses to show that they keep
// coming.
void BackendTest::idleStatusWhileNothingIsLoaded()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(waitFor([&] { return log.statuses.size() >= 3; }, 5000));
    QVERIFY(backend.hasEngine());
    // A reference is enough because nothing below runs the event loop. A further status appended
    // to the list could move its storage.
    const MediaStatus &s = log.last();
    QCOMPARE(s.stateText, QStringLiteral("Ready"));
    QCOMPARE(s.positionMs, qint64(0));
    QCOMPARE(s.lengthMs, qint64(0));
    QCOMPARE(s.spectrum.size(), 64);
    QVERIFY(std::all_of(s.spectrum.begin(), s.spectrum.end(), [](float v) { return v == 0.0f; }));
    QVERIFY(!s.playing && !s.hasVideo && !s.ended && !s.failed);
}

void BackendTest::toneEndsExactlyOnce()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.mp3"))));
    QVERIFY(waitFor([&] { return log.endedCount() > 0; }, 15000));
    QVERIFY(log.sawState(QStringLiteral("Playing")));
    // Copied rather than referenced, since the waits further down append to the list. The wait
    // above guarantees that find_if has something to find.
    const MediaStatus ended = *std::find_if(
        log.statuses.begin(), log.statuses.end(), [](const MediaStatus &s) { return s.ended; });
    QCOMPARE(ended.stateText, QStringLiteral("Finished"));
    // Later statuses keep saying Finished without another `ended`.
    QTest::qWait(300);
    QCOMPARE(log.endedCount(), 1);
    QCOMPARE(log.last().stateText, QStringLiteral("Finished"));
    QVERIFY(!log.last().ended);

    // The next media gets its own end.
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.wav"))));
    // The count runs over the life of the log, so the second media's end brings it to 2. The short
    // wait afterwards would reveal a third.
    QVERIFY(waitFor([&] { return log.endedCount() == 2; }, 15000));
    QTest::qWait(200);
    QCOMPARE(log.endedCount(), 2);
}

// Takes one file through play, pause, seek while paused and resume. The fixture has to be longer
// than 7 s so that the seek to 5000 ms lands well inside it.
void BackendTest::pausedStatusStandsStillAndFollowsASeek()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    // The empty check comes first, so the tests passed in may read the last status freely, even
    // when the wait starts before one has arrived.
    const auto lastIs = [&log](const std::function<bool(const MediaStatus &)> &test) {
        return !log.statuses.isEmpty() && test(log.last());
    };
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    QVERIFY(waitFor(
        [&] {
            return lastIs([](const MediaStatus &s) { return s.playing && s.positionMs >= 500; });
        },
        15000));
    backend.togglePause();
    QVERIFY(waitFor(
        [&] { return lastIs([](const MediaStatus &s) { return s.stateText == "Paused"; }); },
        5000));
    // Long enough for the poll to stop asking libVLC for the time: the snapshot stays whole.
    QTest::qWait(1200);
    // A copy, because it serves as the yardstick for statuses that arrive during the later waits.
    const MediaStatus held = log.last();
    QVERIFY(held.positionMs >= 500 && held.positionMs < 3000);
    QVERIFY(held.lengthMs > 7000);
    QTest::qWait(300);
    QCOMPARE(log.last().stateText, QStringLiteral("Paused"));
    // Compared without tolerance: a paused position that creeps by even 1 ms fails.
    QCOMPARE(log.last().positionMs, held.positionMs);
    QCOMPARE(log.last().lengthMs, held.lengthMs);

    // A seek during the pause shows, and keeps showing, the new position.
    backend.seek(5000);
    QVERIFY(waitFor(
        [&] {
            return lastIs([](const MediaStatus &s) { return std::abs(s.positionMs - 5000) < 300; });
        },
        5000));
    // Waits out the same 1200 ms as after the pause, so the sought position is also checked once
    // the poll has stopped asking for the time, not only right after the seek.
    QTest::qWait(1200);
    QCOMPARE(log.last().stateText, QStringLiteral("Paused"));
    QVERIFY(std::abs(log.last().positionMs - 5000) < 300);
    QCOMPARE(log.last().lengthMs, held.lengthMs);

    // Playing again, the time moves on from there.
    backend.togglePause();
    QVERIFY(waitFor(
        [&] {
            // The held position may be as much as 5299 ms under the tolerance above, so 5500 can
            // be reached only if the time really moves on.
            return lastIs([](const MediaStatus &s) { return s.playing && s.positionMs > 5500; });
        },
        5000));
}

void BackendTest::audioDescriptionAndTags()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.mp3"))));
    // Until the parse is done libVLC reports the file name as the title.
    QVERIFY(waitFor(
        [&] {
            // Description and title are awaited together, as one may be filled in on an earlier
            // status than the other.
            return !log.statuses.isEmpty() && !log.last().audioDescription.isEmpty()
                && log.last().title == QLatin1String("Tone Title");
        },
        10000));
    const MediaStatus s = log.last();
    // The codec name in front may be any text, but the rate and the channel count must be those of
    // the fixture.
    static const QRegularExpression format(QStringLiteral("^.+ · 44100 Hz · 2 channels$"));
    QVERIFY2(format.match(s.audioDescription).hasMatch(), qPrintable(s.audioDescription));
    QCOMPARE(s.title, QStringLiteral("Tone Title"));
    QCOMPARE(s.artist, QStringLiteral("Tone Artist"));
    QCOMPARE(s.album, QStringLiteral("Tone Album"));
    QCOMPARE(s.videoAspect, 0.0);
    QVERIFY(!s.hasVideo);
}

void BackendTest::videoAspect()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("video1080.mp4"))));
    // An aspect of 0.0 stands for no known picture size, so the wait lasts until a real one is
    // reported.
    QVERIFY(
        waitFor([&] { return !log.statuses.isEmpty() && log.last().videoAspect > 0.0; }, 10000));
    // 1920 / 1080 is 1.777…, and the tolerance leaves room for floating-point rounding only. A
    // value rounded to 1.78 would fail.
    QVERIFY(qAbs(log.last().videoAspect - 1920.0 / 1080.0) < 1e-9);
}

// A refused open must return false and leave the current media alone. Still playing 100 ms later
// shows that it was not stopped at once, and the single end shows that the tone then ran to its
// finish.
void BackendTest::refusesOtherSchemesWithoutTouchingPlayback()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.wav"))));
    QVERIFY(waitFor([&] { return !log.statuses.isEmpty() && log.last().playing; }, 10000));
    QVERIFY(!backend.open(QUrl(QStringLiteral("ftp://127.0.0.1/song.mp3"))));
    QVERIFY(!backend.open(QUrl(QStringLiteral("rtsp://127.0.0.1/stream"))));
    QTest::qWait(100);
    QVERIFY(log.last().playing);
    QVERIFY(waitFor([&] { return log.endedCount() == 1; }, 15000));
}

void BackendTest::nonAsciiPathPlays()
{
    // Declared before the backend and so destroyed after it: the directory is not removed while
    // the backend may still have the file open.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Ведьма — ünïcode.mp3"));
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("tone2s.mp3")), path));
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(QUrl::fromLocalFile(path)));
    QVERIFY(waitFor([&] { return log.sawState(QStringLiteral("Playing")); }, 10000));
    QVERIFY(!log.sawState(QStringLiteral("Playback failed")));
}

// `files` and `sizes` run in parallel, one size in bytes for each name. An empty `expected` means
// that no subtitle may be picked.
void BackendTest::subtitlePickup_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QString>("expected");

    // The two sizes lie on either side of the backend's limit: 5 MiB (5242880 bytes) must be
    // accepted and 9 MiB (9437184 bytes) skipped.
    const qint64 small = 5 * 1024 * 1024;
    const qint64 big = 9 * 1024 * 1024;
    QTest::newRow("exact name wins over prefix")
        << QStringList { "Clip.srt", "Clip.en.ass" } << QList<qint64> { small, 100 } << "Clip.srt";
    QTest::newRow("case-insensitive prefix")
        << QStringList { "clip.EN.ASS" } << QList<qint64> { 100 } << "clip.EN.ASS";
    QTest::newRow("too large is skipped")
        << QStringList { "Clip.srt" } << QList<qint64> { big } << "";
    // The loser is listed, and so created, first. Picking by creation order would give Clip.ass
    // and fail.
    QTest::newRow("extension order srt before ass")
        << QStringList { "Clip.ass", "Clip.srt" } << QList<qint64> { 10, 10 } << "Clip.srt";
    QTest::newRow("extension order ass before vtt")
        << QStringList { "Clip.vtt", "Clip.ass" } << QList<qint64> { 10, 10 } << "Clip.ass";
    // "Clipper" starts with "Clip", but the next character is "p" and not a dot, so it belongs to
    // another video.
    QTest::newRow("prefix needs a dot after the base name")
        << QStringList { "Clipper.srt" } << QList<qint64> { 10 } << "";
    QTest::newRow("other suffixes ignored")
        << QStringList { "Clip.sub", "Clip.txt" } << QList<qint64> { 10, 10 } << "";
    QTest::newRow("prefix candidates sorted by name") << QStringList { "Clip.fr.srt",
        "Clip.de.srt" } << QList<qint64> { 10, 10 } << "Clip.de.srt";
}

void BackendTest::subtitlePickup()
{
    QFETCH(QStringList, files);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the name matters here. The search is a static function that gets a path, so no engine
    // is created and this one-byte file is never played.
    writeBytes(dir.filePath(QStringLiteral("Clip.mkv")), "x");
    for (int i = 0; i < files.size(); ++i) {
        QFile f(dir.filePath(files.at(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Gives the file its size without writing any content, as names and sizes are all that
        // these rows vary.
        QVERIFY(f.resize(sizes.at(i)));
    }
    const QString found
        = LibVlcMediaBackend::findSubtitleFor(dir.filePath(QStringLiteral("Clip.mkv")));
    QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
}

void BackendTest::autoLoadOffAttachesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("Clip.mp4"));
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("video1080.mp4")), video));
    writeBytes(
        dir.filePath(QStringLiteral("Clip.srt")), "1\n00:00:00,000 --> 00:00:02,000\nHello\n\n");

    // The run with autoLoad on is the control: it shows that this very pair of files does give a
    // track, so that zero tracks in the second run can be put down to the setting.
    for (const bool autoLoad : { true, false }) {
        LibVlcMediaBackend backend(quietEngineArgs());
        SubtitleStyle style;
        style.autoLoad = autoLoad;
        backend.setSubtitleStyle(style);
        StatusLog log(backend);
        QVERIFY(backend.open(QUrl::fromLocalFile(video)));
        QVERIFY(waitFor([&] { return !log.statuses.isEmpty() && log.last().playing; }, 10000));
        // Time for a track to be attached after playback starts. Without it the zero in the second
        // run might only mean that the check came too early.
        QTest::qWait(400);
        QCOMPARE(backend.subtitleTracks().size(), autoLoad ? 1 : 0);
    }
}

void BackendTest::styleChangeRecreatesEngineAndKeepsSettings()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    // These come before any engine exists, so the backend has to remember them and apply them when
    // it creates one.
    backend.setVolume(37);
    backend.setMuted(true);
    backend.setEqualizer(true, { 6, 5, 3, 1, 0, 0, 0, 0, 0, 0 });
    // Any XID serves: an audio file never opens a video output on it.
    const WId window = 0x1234;
    backend.setVideoWindow(window);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.wav"))));
    QCOMPARE(backend.playerVideoWindow(), window);
    const int first = backend.engineGeneration();
    // The engine is already there when open() returns, although this test has not yet run the
    // event loop: opening does not wait for the deferred start.
    QCOMPARE(first, 1);

    // Only autoLoad changes: same engine.
    SubtitleStyle style;
    style.autoLoad = false;
    backend.setSubtitleStyle(style);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.wav"))));
    QCOMPARE(backend.engineGeneration(), first);

    // A size change re-creates it at the next open, with the settings given before.
    style.fontSize = 24;
    backend.setSubtitleStyle(style);
    // Setting the style alone must not replace the engine. The change waits for the next open,
    // which then raises the generation by exactly one.
    QCOMPARE(backend.engineGeneration(), first);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone2s.wav"))));
    QCOMPARE(backend.engineGeneration(), first + 1);
    QVERIFY(backend.engineArguments().contains(QStringLiteral("--freetype-rel-fontsize=24")));
    // Nothing has set the window since the first engine, so the backend must have passed it on to
    // the new player itself.
    QCOMPARE(backend.playerVideoWindow(), window);
    QVERIFY(waitFor([&] { return log.endedCount() >= 1; }, 15000));
}

void BackendTest::badInputEndsWithoutHang_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("url");
    QTest::addColumn<bool>("failed");
    QFile mp3(fixturePath(QStringLiteral("tone2s.mp3")));
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    const QByteArray whole = mp3.readAll();
    // Media that never played is a failure, not "Finished"; a truncated file plays its part.
    QTest::newRow("zero bytes") << QByteArray() << false << true;
    // Integer division, so about the first third of the file is kept and the cut may fall in the
    // middle of a frame.
    QTest::newRow("truncated mp3") << whole.left(whole.size() / 3) << false << false;
    // 25 bytes repeated 40 times make 1000 bytes, so this row is not merely another empty file.
    QTest::newRow("text renamed mp3")
        << QByteArray("this is not audio at all\n").repeated(40) << false << true;
    QTest::newRow("http URL to a closed port") << QByteArray() << true << true;
}

void BackendTest::badInputEndsWithoutHang()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, url);
    QFETCH(bool, failed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QUrl media;
    if (url) {
        // A port that was free a moment ago: nothing listens there now.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The port must be read before close(), because serverPort() returns 0 once the server no
        // longer listens.
        media = QUrl(QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(server.serverPort()));
        server.close();
    } else {
        const QString path = dir.filePath(QStringLiteral("bad.mp3"));
        writeBytes(path, bytes);
        media = QUrl::fromLocalFile(path);
    }
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    // Even hopeless media is accepted here. open() judges the URL, and the failure arrives later
    // through a status.
    QVERIFY(backend.open(media));
    QVERIFY(waitFor([&] { return log.endedCount() == 1; }, 15000));
    const MediaStatus ended = *std::find_if(
        log.statuses.begin(), log.statuses.end(), [](const MediaStatus &s) { return s.ended; });
    QCOMPARE(ended.failed, failed);
    QCOMPARE(
        ended.stateText, failed ? QStringLiteral("Playback failed") : QStringLiteral("Finished"));
    // The opposite outcome must not appear even briefly: zero bytes may never show "Finished" on
    // the way to "Playback failed", nor the truncated file the reverse.
    QVERIFY(!log.sawState(failed ? QStringLiteral("Finished") : QStringLiteral("Playback failed")));
    // The failure stands on every later status, as an engine error does.
    const qsizetype seen = log.statuses.size();
    QVERIFY(waitFor([&] { return log.statuses.size() >= seen + 6; }, 5000));
    QCOMPARE(log.last().failed, failed);
    QCOMPARE(log.endedCount(), 1);
    // Failed media has no length to show. The truncated file must end with position and length
    // equal, whatever length was reported while it played.
    if (failed)
        QCOMPARE(log.last().lengthMs, qint64(0));
    else
        QCOMPARE(log.last().positionMs, log.last().lengthMs); // it ended where it stopped
}

// Runs on a QCoreApplication, so no display is needed, yet there is still an event loop for the
// waits and the backend's statuses.
QTEST_GUILESS_MAIN(BackendTest)
#include "tst_backend.moc"
