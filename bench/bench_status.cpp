// What one playback status costs the main window: the time from the backend's `changed` to
// the end of the status handler, for a paused snapshot that repeats unchanged and for playing
// snapshots whose time and bands move, each with warm caches (back to back) and with cold ones
// (a large buffer walked between calls, as other programs do to the caches in the 33 ms between
// two polls). Figures are printed, nothing is asserted. Run on a display, e.g.:
//   xvfb-run -s "-screen 0 1680x945x24" build/bench/bench_status
#include "BenchFixtures.h"
#include "BenchWindow.h"
#include "playback/IMediaBackend.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include "CpuMeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Touches every cache line of a buffer larger than the caches.
void evictCaches()
{
    static std::vector<char> buffer(32 * 1024 * 1024);
    static char sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 64) {
        buffer[i] = char(buffer[i] + 1);
        sum = char(sum + buffer[i]);
    }
    if (sum == 42)
        std::printf(" ");
}

// Median handler time in microseconds over `rounds` snapshots made by `next`.
template<typename Next>
double medianMicroseconds(IMediaBackend *backend, int rounds, bool cold, Next next)
{
    std::vector<double> times;
    times.reserve(rounds);
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        const MediaStatus status = next(i);
        if (cold)
            evictCaches();
        timer.start();
        Q_EMIT backend->changed(status);
        times.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initNoctyrResources();
    installAppStyle(app);
    const QString file = benchFixture(QStringLiteral("bench60s.mp3"));
    if (file.isEmpty())
        return 1;

    QTemporaryDir dir;
    const std::unique_ptr<MainWindow> owned = benchWindow(dir.path());
    MainWindow &window = *owned;
    MediaStatus last;
    QObject::connect(window.backend(), &IMediaBackend::changed, &window,
        [&last](const MediaStatus &s) { last = s; });
    bench::runFor(300);
    window.addPaths({ file }, true);
    bench::runFor(2000);
    if (!last.playing) {
        std::fprintf(stderr, "the file did not play\n");
        return 1;
    }
    const MediaStatus playing = last;
    window.backend()->togglePause();
    bench::runFor(500);
    const MediaStatus paused = last;
    // From here on only this program emits statuses: the window's own poll does not run while
    // the event loop does not.

    constexpr int kRounds = 400;
    const auto pausedNext = [&paused](int) { return paused; };
    const auto playingNext = [&playing](int i) {
        MediaStatus s = playing;
        s.positionMs += i * 33;
        for (int b = 0; b < s.spectrum.size(); ++b)
            s.spectrum[b] = float((b * 7 + i * 13) % 100) / 100.0f;
        return s;
    };
    IMediaBackend *backend = window.backend();
    std::printf("status handler, median of %d snapshots:\n", kRounds);
    std::printf("  paused snapshot   warm %6.1f us   cold %6.1f us\n",
        medianMicroseconds(backend, kRounds, false, pausedNext),
        medianMicroseconds(backend, kRounds, true, pausedNext));
    std::printf("  playing snapshots warm %6.1f us   cold %6.1f us\n",
        medianMicroseconds(backend, kRounds, false, playingNext),
        medianMicroseconds(backend, kRounds, true, playingNext));
    window.backend()->stop();
    bench::runFor(300);
    return 0;
}
