// What the spectrum tap costs: computeBands per window, and the share of one core the whole
// tap (second decode, PCM callbacks, FFTs, queue) adds while a stereo 44.1 kHz MP3 plays.
// Figures are printed, nothing is asserted. Run: build/bench/bench_spectrum
#include "BenchFixtures.h"
#include "CpuMeter.h"
#include "playback/LibVlcMediaBackend.h"
#include "playback/SpectrumMath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Best of several batches: other work on the machine only ever makes a batch slower.
double microsecondsPerWindow(const std::vector<float> &left, const std::vector<float> &right)
{
    constexpr int kBatches = 20;
    constexpr int kRounds = 1000;
    float sink = 0.0f;
    double best = 0.0;
    QElapsedTimer timer;
    for (int batch = 0; batch < kBatches; ++batch) {
        timer.start();
        for (int i = 0; i < kRounds; ++i)
            sink += SpectrumMath::computeBands(left.data(), right.data())[i % 64];
        const double us = timer.nsecsElapsed() / 1e3 / kRounds;
        best = batch == 0 ? us : std::min(best, us);
    }
    if (sink < -1.0f)
        std::printf("%f\n", sink); // keeps the loop from being optimised away
    return best;
}

class NoAnalysisBackend : public LibVlcMediaBackend
{
public:
    using LibVlcMediaBackend::LibVlcMediaBackend;

protected:
    libvlc_media_player_t *createAnalysisPlayer() override { return nullptr; }
};

// Share of one core the process uses while `backend` plays `file` (after a warm-up).
double playingShare(LibVlcMediaBackend &backend, const QString &file, int measureMs)
{
    bool playing = false;
    QObject::connect(&backend, &IMediaBackend::changed, &backend,
        [&](const MediaStatus &s) { playing = s.playing; });
    backend.open(QUrl::fromLocalFile(file));
    bench::runFor(2000);
    if (!playing)
        return -1;
    bench::CpuMeter meter;
    meter.start();
    bench::runFor(measureMs);
    const double share = meter.sharePercent();
    backend.stop();
    bench::runFor(300);
    return share;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = benchFixture(QStringLiteral("bench60s.mp3"));
    if (file.isEmpty())
        return 1;

    constexpr int n = SpectrumMath::kWindowSize;
    QRandomGenerator random(1);
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        left[i] = float(random.generateDouble() - 0.5);
        right[i] = float(random.generateDouble() - 0.5);
    }
    SpectrumMath::tables();
    const double stereoUs = microsecondsPerWindow(left, right);
    const double monoUs = microsecondsPerWindow(left, left);
    // 44100 / 512 windows a second (75 % overlap).
    const double windowsPerSecond = 44100.0 / 512.0;
    std::printf("computeBands: %.1f us per window for stereo, %.1f us for mono (one FFT each, best "
                "of 20 batches)\n",
        stereoUs, monoUs);
    std::printf("  at %.1f windows a second: %.2f %% of one core for stereo material\n",
        windowsPerSecond, stereoUs * windowsPerSecond / 1e4);

    const QStringList args { QStringLiteral("--aout=adummy"), QStringLiteral("--vout=dummy") };
    constexpr int measureMs = 15000;
    double with = 0, without = 0;
    {
        LibVlcMediaBackend backend(args);
        with = playingShare(backend, file, measureMs);
    }
    {
        NoAnalysisBackend backend(args);
        without = playingShare(backend, file, measureMs);
    }
    std::printf("playing %s (stereo 44.1 kHz MP3, dummy output), whole process:\n",
        qPrintable(QFileInfo(file).fileName()));
    std::printf("  with the spectrum tap    %.2f %% of one core\n", with);
    std::printf("  without the analysis player %.2f %% of one core\n", without);
    std::printf("  the tap costs            %.2f %% of one core\n", with - without);
    return 0;
}
