// Repaint cost of the real main window (a throw-away session, ten generated tracks in the
// playlist, the first one playing): a full repaint after warm-up at 1680x945 and 2560x1440,
// a resize step, and what each card costs alone. With --shot=FILE.png it also saves a picture
// of the window at 1680x945 (or the size --shot-size=WxH gives), to compare the look before
// and after a change; --classes adds what each kind of widget costs painted alone.
//
//   build/bench/bench_window          (offscreen by default; set QT_QPA_PLATFORM to override)
#include "playback/IMediaBackend.h"
#include "ui/AppStyle.h"
#include "ui/GlassPanel.h"
#include "ui/MainWindow.h"
#include "ui/PaintCache.h"
#include "ui/Resources.h"

#include "BenchWindow.h"
#include "CpuMeter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The best of five batches of whole-window renders: other load only ever adds time. Besides
// the wall time, the CPU time of the painting thread alone, which is steadier on a busy
// machine (it leaves out time the thread waited, and the raster engine's worker threads).
struct RenderCost
{
    double wallMs = 1e9;
    double cpuMs = 1e9;
};

RenderCost msPerRender(QWidget *w, int frames)
{
    QPixmap target(w->size() * w->devicePixelRatioF());
    target.setDevicePixelRatio(w->devicePixelRatioF());
    w->render(&target);
    RenderCost best;
    for (int b = 0; b < 5; ++b) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        for (int i = 0; i < frames; ++i)
            w->render(&target);
        best.cpuMs = qMin(best.cpuMs, (threadCpuMs() - cpu) / frames);
        best.wallMs = qMin(best.wallMs, timer.nsecsElapsed() / 1e6 / frames);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initNoctyrResources();
    installAppStyle(app);
    QString shot;
    bool profile = false; // "--profile": only full renders at 1680x945, for running under perf
    bool profileResize = false; // "--profile-resize": only resize steps, for running under perf
    QSize shotSize(1680, 945); // "--shot-size=WxH": the window size of the --shot picture
    bool classes = false; // "--classes": what each kind of widget costs alone, summed
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--shot=")))
            shot = arg.mid(7);
        profile = profile || arg == QStringLiteral("--profile");
        profileResize = profileResize || arg == QStringLiteral("--profile-resize");
        classes = classes || arg == QStringLiteral("--classes");
        if (arg.startsWith(QStringLiteral("--shot-size="))) {
            const QStringList wh = arg.mid(12).split(QLatin1Char('x'));
            if (wh.size() == 2)
                shotSize = QSize(wh.at(0).toInt(), wh.at(1).toInt());
        }
    }

    QTemporaryDir dir;
    const std::unique_ptr<MainWindow> owned = benchWindow(dir.path());
    MainWindow &window = *owned;
    QStringList tracks;
    const QDir fixtures(QStringLiteral(NOCTYR_FIXTURE_DIR));
    for (const QString &name : fixtures.entryList({ QStringLiteral("*.mp3") }, QDir::Files))
        if (tracks.size() < 10)
            tracks.append(fixtures.filePath(name));
    window.addPaths(tracks, true);
    bench::runFor(2500);
    window.backend()->togglePause(); // a still picture: same frames before and after
    bench::runFor(500);
    // A fixed position, so that pictures taken by two builds show the same time and slider.
    window.backend()->seek(1500);
    bench::runFor(700);
    if (profileResize) {
        QPixmap target(window.size());
        for (int i = 1; i <= 60; ++i) {
            window.resize(1680 + 4 * i, 945 + 2 * i);
            QCoreApplication::processEvents();
            window.render(&target);
        }
        window.backend()->stop();
        return 0;
    }
    if (profile) {
        QPixmap target(window.size());
        for (int i = 0; i < 400; ++i)
            window.render(&target);
        window.backend()->stop();
        return 0;
    }
    std::printf("Main window repaint (platform %s, ratio %.1f, %lld tracks)\n",
        qPrintable(QGuiApplication::platformName()), window.devicePixelRatioF(),
        static_cast<long long>(tracks.size()));

    for (const QSize size : { QSize(1680, 945), QSize(2560, 1440) }) {
        window.resize(size);
        bench::runFor(200);
        msPerRender(&window, 5); // warm-up
        const RenderCost cost = msPerRender(&window, 10);
        std::printf("  full repaint %4dx%-4d : %6.2f ms/frame (best batch of 10; %.2f ms CPU of "
                    "the painting thread)\n",
            size.width(), size.height(), cost.wallMs, cost.cpuMs);
    }
    window.resize(1680, 945);
    bench::runFor(200);
    {
        QElapsedTimer timer;
        timer.start();
        const int steps = 20;
        QPixmap target(window.size());
        for (int i = 1; i <= steps; ++i) {
            window.resize(1680 + 8 * i, 945 + 4 * i);
            QCoreApplication::processEvents();
            window.render(&target);
        }
        std::printf("  resize step (new size)  : %6.2f ms/step (layout + repaint)\n",
            timer.nsecsElapsed() / 1e6 / steps);
    }
    window.resize(1680, 945);
    bench::runFor(200);
    for (GlassPanel *card : window.findChildren<GlassPanel *>()) {
        if (!card->isVisible() || card->parentWidget() == nullptr)
            continue;
        QString name = card->property("layoutId").toString();
        if (name.isEmpty())
            name = QString::fromLatin1(card->metaObject()->className());
        msPerRender(card, 3);
        std::printf("    %-28s %4dx%-4d %6.2f ms\n", qPrintable(name), card->width(),
            card->height(), msPerRender(card, 10).wallMs);
    }
    if (classes) {
        // Each visible widget painted alone (without its children), summed per class: where
        // a full repaint spends its time.
        QMap<QString, QPair<double, int>> perClass;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (!w->isVisible() || w->size().isEmpty())
                continue;
            QPixmap target(w->size());
            target.fill(Qt::transparent);
            const auto flags = QWidget::RenderFlags();
            w->render(&target, QPoint(), QRegion(), flags);
            QElapsedTimer timer;
            timer.start();
            const int frames = 20;
            for (int i = 0; i < frames; ++i)
                w->render(&target, QPoint(), QRegion(), flags);
            QString name = QString::fromLatin1(w->metaObject()->className());
            if (!w->objectName().isEmpty())
                name += QLatin1Char('#') + w->objectName();
            auto &entry = perClass[name];
            entry.first += timer.nsecsElapsed() / 1e6 / frames;
            ++entry.second;
        }
        QList<QPair<double, QString>> sorted;
        for (auto it = perClass.cbegin(); it != perClass.cend(); ++it)
            sorted.append(
                { it.value().first, it.key() + QStringLiteral(" x%1").arg(it.value().second) });
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (const auto &[ms, name] : sorted)
            if (ms >= 0.01)
                std::printf("    %-48s %6.3f ms\n", qPrintable(name), ms);
    }
    if (PaintCache *cache = window.paintCache())
        std::printf("  widget pictures         : %d copied, %d painted, %d made\n", cache->hits(),
            cache->misses(), cache->renders());
    if (!shot.isEmpty()) {
        window.resize(shotSize);
        bench::runFor(300);
        // On a display, what the screen shows (the window's own painting, flushed); offscreen
        // a rendering of the window.
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            window.move(0, 0);
            window.update();
            bench::runFor(500);
            picture = window.screen()->grabWindow(
                0, window.x(), window.y(), window.width(), window.height());
        } else {
            picture = window.grab();
        }
        picture.save(shot);
    }
    window.backend()->stop();
    bench::runFor(200);
    return 0;
}
