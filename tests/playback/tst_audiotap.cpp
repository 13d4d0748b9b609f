// The spectrum the backend hands out while real media plays: a silent second player decodes
// the same file into PCM callbacks, and the poll releases the bands in step with the clock.
#include "FileServer.h"
#include "playback/LibVlcMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The band covering bins 44 to 48 (950 to 1030 Hz), where a 1 kHz tone lands.
constexpr int kToneBand = 36;

struct Stamped
{
    qint64 atMs;
    MediaStatus status;
};

struct StatusLog
{
    explicit StatusLog(IMediaBackend &backend)
    {
        clock.start();
        QObject::connect(&backend, &IMediaBackend::changed, &backend, [this](const MediaStatus &s) {
            statuses.append({ clock.elapsed(), s });
        });
    }
    QElapsedTimer clock;
    QList<Stamped> statuses;
};

bool silent(const MediaStatus &s)
{
    return std::all_of(s.spectrum.begin(), s.spectrum.end(), [](float v) { return v == 0.0f; });
}

bool toneShowing(const StatusLog &log, qsizetype from = 0)
{
    for (qsizetype i = from; i < log.statuses.size(); ++i)
        if (log.statuses[i].status.spectrum.value(kToneBand) > 0.9f)
            return true;
    return false;
}

// A backend whose analysis player cannot be made.
class NoAnalysisBackend : public LibVlcMediaBackend
{
public:
    using LibVlcMediaBackend::LibVlcMediaBackend;

protected:
    libvlc_media_player_t *createAnalysisPlayer() override { return nullptr; }
};

} // namespace

class AudioTapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneShowsInItsBand();
    void bandsEmptyPromptly_data();
    void bandsEmptyPromptly();
    void bandsKeepStepWithPlayback();
    void newMediaReplacesTheAnalysis();
    void bandsFallWhenTheSoundStops();
    void survivesRapidReopening();
    void webStreamIsAnalysedToo();
    void silenceGivesZeroBands();
    void playsOnWithoutAnalysisPlayer();
};

void AudioTapTest::toneShowsInItsBand()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    // Give it a second of playing statuses and look at every one that carries bands.
    QTest::qWait(1000);
    int withBands = 0;
    for (const Stamped &entry : std::as_const(log.statuses)) {
        const MediaStatus &s = entry.status;
        QCOMPARE(s.spectrum.size(), 64);
        for (float v : s.spectrum)
            QVERIFY(v >= 0.0f && v <= 1.0f);
        if (silent(s))
            continue;
        ++withBands;
        QVERIFY(s.playing);
        QVERIFY2(s.spectrum[kToneBand] > 0.9f, qPrintable(QString::number(s.spectrum[kToneBand])));
        for (int far : { 5, 15, 25, 55, 63 })
            QVERIFY2(s.spectrum[far] < 0.3f,
                qPrintable(QStringLiteral("band %1: %2").arg(far).arg(s.spectrum[far])));
    }
    // About 30 statuses a second, nearly all with fresh bands.
    QVERIFY2(withBands > 20, qPrintable(QString::number(withBands)));
}

enum class Action { Pause, Seek, Stop };

void AudioTapTest::bandsEmptyPromptly_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("pause") << Action::Pause;
    QTest::newRow("seek") << Action::Seek;
    QTest::newRow("stop") << Action::Stop;
}

void AudioTapTest::bandsEmptyPromptly()
{
    QFETCH(Action, action);

    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    // Still showing just before the call (a single status may be empty when the poll met the
    // audio thread inside its callback, so look at the last few).
    QTest::qWait(500);
    QVERIFY(toneShowing(log, log.statuses.size() - 5));

    const qsizetype before = log.statuses.size();
    const qint64 actionAt = log.clock.elapsed();
    switch (action) {
    case Action::Pause:
        backend.togglePause();
        break;
    case Action::Seek:
        backend.seek(5000);
        break;
    case Action::Stop:
        backend.stop();
        break;
    }
    QVERIFY(waitFor([&] { return log.statuses.size() > before + 3; }, 5000, 10));
    qsizetype firstSilent = -1;
    for (qsizetype i = before; i < log.statuses.size() && firstSilent < 0; ++i)
        if (silent(log.statuses[i].status))
            firstSilent = i;
    QVERIFY(firstSilent >= 0);
    const qint64 emptiedAfter = log.statuses[firstSilent].atMs - actionAt;
    qInfo("bands empty %lld ms after the call", emptiedAfter);
    QVERIFY2(emptiedAfter <= 150, qPrintable(QString::number(emptiedAfter)));

    if (action == Action::Seek) {
        // The tone goes on from the new position, and so do its bands.
        const qsizetype afterSeek = log.statuses.size();
        QVERIFY(waitFor([&] { return toneShowing(log, afterSeek); }, 10000, 10));
        QVERIFY(log.statuses.last().status.positionMs >= 5000);
        return;
    }

    // Paused or stopped, the bands stay empty.
    QTest::qWait(600);
    for (qsizetype i = firstSilent; i < log.statuses.size(); ++i)
        QVERIFY2(silent(log.statuses[i].status), qPrintable(log.statuses[i].status.stateText));
    QVERIFY(!log.statuses.last().status.playing);

    if (action == Action::Pause) {
        const qsizetype resumedFrom = log.statuses.size();
        backend.togglePause();
        QVERIFY(waitFor([&] { return toneShowing(log, resumedFrom); }, 10000, 10));
    }
}

void AudioTapTest::bandsKeepStepWithPlayback()
{
    // Two seconds of silence, then the tone: its band lights when playback reaches the tone,
    // not when the analysis player has decoded it (which is well ahead).
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("silence-then-tone.wav"))));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    const auto lit = std::find_if(log.statuses.begin(), log.statuses.end(),
        [](const Stamped &e) { return e.status.spectrum.value(kToneBand) > 0.5f; });
    QVERIFY(lit != log.statuses.end());
    const auto started = std::find_if(log.statuses.begin(), log.statuses.end(),
        [](const Stamped &e) { return e.status.playing; });
    QVERIFY(started != log.statuses.end());
    // The engine's position moves in steps of about 250 ms, so compare wall-clock time since
    // playback started as well.
    const qint64 sinceStart = lit->atMs - started->atMs;
    qInfo("tone band lit at position %lld ms, %lld ms after playback started",
        lit->status.positionMs, sinceStart);
    QVERIFY2(lit->status.positionMs >= 1500 && lit->status.positionMs <= 2500,
        qPrintable(QString::number(lit->status.positionMs)));
    QVERIFY2(sinceStart >= 1600 && sinceStart <= 2600, qPrintable(QString::number(sinceStart)));
}

void AudioTapTest::newMediaReplacesTheAnalysis()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("noise6s.wav"))));
    const qsizetype opened = log.statuses.size();
    // Noise fills every band about evenly; the tone's band no longer stands out.
    QVERIFY(waitFor(
        [&] {
            const MediaStatus &s = log.statuses.last().status;
            return log.statuses.size() > opened && s.playing && s.spectrum[60] > 0.3f;
        },
        15000, 10));
    QTest::qWait(500);
    const MediaStatus &s = log.statuses.last().status;
    QVERIFY2(s.spectrum[kToneBand] < s.spectrum[60] + 0.2f,
        qPrintable(QStringLiteral("%1 vs %2").arg(s.spectrum[kToneBand]).arg(s.spectrum[60])));
    for (qsizetype i = opened; i < log.statuses.size(); ++i)
        QVERIFY(log.statuses[i].status.spectrum[kToneBand] < 0.9f);
}

void AudioTapTest::bandsFallWhenTheSoundStops()
{
    // The picture plays on for two seconds after the sound ends: no fresh spectra arrive,
    // and within 150 ms the last tone's bands must give way to zeros.
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("audio-stops-early.mkv"))));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    QVERIFY(waitFor(
        [&] {
            return std::any_of(log.statuses.begin(), log.statuses.end(),
                [](const Stamped &e) { return e.status.ended; });
        },
        15000, 10));
    const auto started = std::find_if(log.statuses.begin(), log.statuses.end(),
        [](const Stamped &e) { return e.status.playing; });
    qsizetype lastLit = -1;
    for (qsizetype i = 0; i < log.statuses.size(); ++i)
        if (!silent(log.statuses[i].status))
            lastLit = i;
    QVERIFY(lastLit >= 0);
    const qint64 litFor = log.statuses[lastLit].atMs - started->atMs;
    qsizetype silentWhilePlaying = 0;
    for (qsizetype i = lastLit + 1; i < log.statuses.size(); ++i)
        silentWhilePlaying += log.statuses[i].status.playing ? 1 : 0;
    qInfo("bands shown for %lld ms of playing, then %lld silent statuses while the picture "
          "went on",
        litFor, qint64(silentWhilePlaying));
    // The sound lasts 2 s; give the start-up and the poll some slack, not seconds.
    QVERIFY2(litFor <= 2400, qPrintable(QString::number(litFor)));
    QVERIFY2(silentWhilePlaying >= 30, qPrintable(QString::number(silentWhilePlaying)));
}

void AudioTapTest::survivesRapidReopening()
{
    // Every open stops and releases the previous analysis player while its audio thread may
    // be inside a callback; a quick run of opens, pauses and seeks must neither hang nor
    // crash, and the last media must show its own bands.
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    const QStringList files { QStringLiteral("noise6s.wav"), QStringLiteral("tone2s.mp3"),
        QStringLiteral("silence4s.wav"), QStringLiteral("tone1k-fullscale.wav") };
    for (int round = 0; round < 16; ++round) {
        QVERIFY(backend.open(fixtureUrl(files[round % files.size()])));
        QTest::qWait(20 + (round % 3) * 30);
        if (round % 4 == 1)
            backend.togglePause();
        if (round % 5 == 2)
            backend.seek(500);
    }
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    const qsizetype from = log.statuses.size();
    QVERIFY(waitFor([&] { return toneShowing(log, from); }, 15000, 10));
}

void AudioTapTest::webStreamIsAnalysedToo()
{
    // For a web URL the analysis player fetches the media a second time.
    FileServer server(fixturePath(QStringLiteral("tone1k-fullscale.wav")));
    QVERIFY(server.listen(QHostAddress::LocalHost));
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(server.url()));
    QVERIFY(waitFor([&] { return toneShowing(log); }, 15000, 10));
    QVERIFY2(server.requests >= 2, qPrintable(QString::number(server.requests)));
    backend.togglePause();
    QVERIFY(waitFor([&] { return silent(log.statuses.last().status); }, 1000, 10));
}

void AudioTapTest::silenceGivesZeroBands()
{
    LibVlcMediaBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("silence4s.wav"))));
    QVERIFY(waitFor(
        [&] {
            return !log.statuses.isEmpty() && log.statuses.last().status.playing
                && log.statuses.last().status.positionMs > 1500;
        },
        15000, 10));
    for (const Stamped &entry : std::as_const(log.statuses))
        QVERIFY(silent(entry.status));
}

void AudioTapTest::playsOnWithoutAnalysisPlayer()
{
    NoAnalysisBackend backend(quietEngineArgs());
    StatusLog log(backend);
    QVERIFY(backend.open(fixtureUrl(QStringLiteral("tone1k-fullscale.wav"))));
    QVERIFY(waitFor(
        [&] {
            return !log.statuses.isEmpty() && log.statuses.last().status.playing
                && log.statuses.last().status.positionMs > 1500;
        },
        15000, 10));
    for (const Stamped &entry : std::as_const(log.statuses)) {
        QCOMPARE(entry.status.spectrum.size(), 64);
        QVERIFY(silent(entry.status));
        QVERIFY(!entry.status.failed);
    }
    // Pause, seek and stop still work without it.
    backend.togglePause();
    QVERIFY(
        waitFor([&] { return log.statuses.last().status.stateText == QStringLiteral("Paused"); },
            5000, 10));
    backend.togglePause();
    backend.seek(6000);
    QVERIFY(waitFor([&] { return log.statuses.last().status.positionMs >= 6000; }, 5000, 10));
    backend.stop();
    QVERIFY(
        waitFor([&] { return log.statuses.last().status.stateText == QStringLiteral("Stopped"); },
            5000, 10));
}

QTEST_MAIN(AudioTapTest)
#include "tst_audiotap.moc"
