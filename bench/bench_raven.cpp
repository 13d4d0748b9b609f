// What the raven of the progress bar costs: cutting the picture into its layers (once per run),
// scaling them for a device pixel ratio (once per ratio), and composing one animation frame at
// ratios 1, 1.5 and 2, playing and paused. Figures are printed, nothing is asserted; the goal
// for a frame is well under 1 ms at ratio 2 (a tick is 16 ms).
//
//   build/bench/bench_raven
#include "raven/RavenChoreography.h"
#include "raven/RavenLayers.h"
#include "raven/RavenRenderer.h"
#include "ui/Resources.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

// The best of several batches: the machine's other load only ever adds time.
template<typename Work>
double bestMs(int batches, int rounds, Work work)
{
    double best = 1e9;
    for (int b = 0; b < batches; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            work(i);
        best = std::min(best, timer.nsecsElapsed() / 1e6 / rounds);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    initNoctyrResources();
    const QImage picture(QString::fromLatin1(RavenRenderer::kSpritePath));
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot load %s\n", RavenRenderer::kSpritePath);
        return 1;
    }

    const QImage canvas = RavenLayers::canvasFrom(picture);
    qint64 sink = 0;
    const double buildMs
        = bestMs(5, 1, [&](int) { sink += RavenLayers::build(canvas).body.width(); });
    std::printf("layer build (once per run):      %7.2f ms\n", buildMs);

    for (double ratio : { 1.0, 1.5, 2.0 }) {
        RavenRenderer raven(picture);
        raven.buildLayers();
        // Alternating ratios forces a scale every time.
        const double scaleMs = bestMs(5, 10, [&](int i) {
            raven.prepare(i % 2 ? ratio : ratio + 0.25);
            sink += raven.staticImage().width();
        });
        raven.prepare(ratio);
        // A sweep over the whole loop: 600 frames, a second apart at 60 Hz.
        constexpr int kFrames = 600;
        const auto frameAt = [&](bool playing) {
            return bestMs(5, kFrames,
                [&](int i) { sink += raven.frame(i / 60.0 * 10.0 / 6.0, playing, ratio).width(); });
        };
        const double playingMs = frameAt(true);
        const double pausedMs = frameAt(false);
        std::printf(
            "ratio %.1f: scale %6.2f ms, frame %6.3f ms playing, %6.3f ms paused (%dx%d px)\n",
            ratio, scaleMs, playingMs, pausedMs, raven.staticImage().width(),
            raven.staticImage().height());
    }
    if (sink == 42)
        std::printf("\n"); // keeps the work from being optimised away
    return 0;
}
