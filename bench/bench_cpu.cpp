// CPU share and resident memory of the player while it plays audio, side by side with a bare
// libVLC program (bench_bare_vlc, run as a child) playing the same 60 s MP3 with the same paced
// null audio output. Figures are printed, nothing is asserted. Run on a display, e.g.:
//   xvfb-run -s "-screen 0 1680x945x24" build/bench/bench_cpu
//
// The window is the real main window (with a throw-away session file) at 1680x945, playing
// the file from its playlist. By default the status-row analyzer animates and the playlist tab
// is shown, as the player starts; --view=visualizer shows the VISUALIZER tab, so both
// analyzers animate. Also printed: how often each kind of widget paints a second while
// playing, which shows what the per-status updates repaint.
#include "BenchFixtures.h"
#include "BenchWindow.h"
#include "CpuMeter.h"
#include "playback/IMediaBackend.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"
#include "ui/PlaylistCard.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

int kPlaySeconds = 20;
int kPauseSeconds = 10;
constexpr int kWarmUpMs = 2000;

// Counts paint events per widget class (and update requests of the window).
class PaintCounter : public QObject
{
public:
    QHash<QString, int> paints;
    int updateRequests = 0;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints[QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ')
                + watched->objectName()];
        else if (e->type() == QEvent::UpdateRequest)
            ++updateRequests;
        return false;
    }
};

struct Figures
{
    double playing = -1;
    double paused = -1;
    double residentMiB = -1;
};

Figures runBare(const QString &file)
{
    Figures f;
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_bare_vlc"));
    QProcess child;
    child.start(program, { file, QString::number(kPlaySeconds), QString::number(kPauseSeconds) });
    if (!child.waitForFinished((kPlaySeconds + kPauseSeconds + 30) * 1000))
        return f;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const auto grab = [&out](const QString &pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(out);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    f.playing = grab(QStringLiteral("playing: ([0-9.]+) %"));
    f.paused = grab(QStringLiteral("paused: ([0-9.]+) %"));
    f.residentMiB = grab(QStringLiteral("resident: ([0-9.]+) MiB"));
    return f;
}

Figures runPlayer(const QString &file, bool visualizer)
{
    Figures f;
    QTemporaryDir dir;
    const std::unique_ptr<MainWindow> owned = benchWindow(dir.path());
    MainWindow &window = *owned;
    if (visualizer)
        window.playlistCard()->tabs->setCurrentIndex(PlaylistCard::VisualizerTab);
    bool playing = false;
    QObject::connect(window.backend(), &IMediaBackend::changed, &window,
        [&playing](const MediaStatus &s) { playing = s.playing; });
    bench::runFor(300);
    window.addPaths({ file }, true);
    bench::runFor(kWarmUpMs);
    if (!playing)
        return f;
    // The CPU figures are taken without the paint counter (an application-wide event filter
    // costs time of its own); the paints are counted in a few seconds after each.
    constexpr int kCountSeconds = 3;
    PaintCounter counter;
    bench::CpuMeter meter;
    meter.start();
    bench::runFor(kPlaySeconds * 1000);
    f.playing = meter.sharePercent();
    f.residentMiB = bench::residentMiB();
    qApp->installEventFilter(&counter);
    bench::runFor(kCountSeconds * 1000);
    qApp->removeEventFilter(&counter);
    std::printf("paints a second while playing (update requests %.1f):\n",
        counter.updateRequests / double(kCountSeconds));
    QList<QPair<int, QString>> sorted;
    for (auto it = counter.paints.cbegin(); it != counter.paints.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const auto &[count, name] : sorted.mid(0, 12))
        std::printf("  %7.1f  %s\n", count / double(kCountSeconds), qPrintable(name));
    window.backend()->togglePause();
    bench::runFor(1000);
    const QHash<QString, bench::ThreadTimes> before = bench::threadTimes();
    meter.start();
    bench::runFor(kPauseSeconds * 1000);
    f.paused = meter.sharePercent();
    const QHash<QString, bench::ThreadTimes> after = bench::threadTimes();
    std::printf("threads while paused (share of a core, wake-ups a second):\n");
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const bench::ThreadTimes was = before.value(it.key(), { it->name, 0, 0 });
        const double share = (it->cpuSeconds - was.cpuSeconds) * 100.0 / kPauseSeconds;
        const double wakeUps = double(it->wakeUps - was.wakeUps) / kPauseSeconds;
        if (share > 0 || wakeUps >= 1)
            std::printf("  %-16s %5.2f %%  %6.1f\n", qPrintable(it->name), share, wakeUps);
    }
    counter.paints.clear();
    qApp->installEventFilter(&counter);
    bench::runFor(kCountSeconds * 1000);
    qApp->removeEventFilter(&counter);
    int pausedPaints = 0;
    for (int n : std::as_const(counter.paints))
        pausedPaints += n;
    std::printf("paints a second while paused: %.1f\n", pausedPaints / double(kCountSeconds));
    window.backend()->stop();
    bench::runFor(300);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initNoctyrResources();
    installAppStyle(app);
    // Options: --seconds=N (playing; paused is half of it), --view=visualizer, --no-bare.
    bool withBare = true;
    bool visualizer = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--seconds="))) {
            kPlaySeconds = std::max(2, arg.mid(10).toInt());
            kPauseSeconds = std::max(1, kPlaySeconds / 2);
        } else if (arg == QStringLiteral("--view=visualizer")) {
            visualizer = true;
        } else if (arg == QStringLiteral("--no-bare")) {
            withBare = false;
        }
    }
    const QString file = benchFixture(QStringLiteral("bench60s.mp3"));
    if (file.isEmpty())
        return 1;
    std::printf("platform %s; %d s playing and %d s paused each, after %d ms of warm-up\n",
        qPrintable(QGuiApplication::platformName()), kPlaySeconds, kPauseSeconds, kWarmUpMs);
    const Figures bare = withBare ? runBare(file) : Figures {};
    const Figures player = runPlayer(file, visualizer);
    std::printf("%-34s %8s %8s %10s\n", "", "playing", "paused", "resident");
    std::printf("%-34s %7.2f%% %7.2f%% %6.1f MiB\n", "bare libVLC program", bare.playing,
        bare.paused, bare.residentMiB);
    const QString label = visualizer ? QStringLiteral("player, VISUALIZER tab (2 analyzers)")
                                     : QStringLiteral("player, PLAYLIST tab (1 analyzer)");
    std::printf("%-34s %7.2f%% %7.2f%% %6.1f MiB\n", qPrintable(label), player.playing,
        player.paused, player.residentMiB);
    if (bare.playing > 0)
        std::printf(
            "player / bare engine while playing: %.2f times\n", player.playing / bare.playing);
    return 0;
}
