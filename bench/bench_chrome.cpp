// The frameless window's state changes on a real desktop (Xvfb with openbox, started by
// scripts/with-openbox.sh): how long a maximize, a restore, fullscreen and back take until the
// window's final geometry has been painted and flushed, over several rounds; the deferred
// refresh's turn; and the core's per-event rules (hit-test, responsive plan).
//
//   build/bench/bench_chrome [--rounds=N]
//
// The window measured is a small frameless test window wired like the chrome
// (tests/common/FramelessTestWindow.h). ChromeTarget is all the measurement needs of a
// window: point it at the main window's own widget and chrome operations to measure the
// player.
#include "FramelessTestWindow.h"
#include "OpenboxSession.h"

#include "platform/ChromeGeometry.h"
#include "platform/ResponsiveLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A step that does not arrive within this counts as lost.
constexpr int kStepTimeoutMs = 5000;

// What the benchmark drives and watches.
struct ChromeTarget
{
    QWidget *window = nullptr;
    std::function<void()> toggleMaximized;
    std::function<void()> toggleFullScreen;
    std::function<void()> scheduleRefresh;
    std::function<int()> refreshes; // refreshes run so far
};

// Notes when the watched widget's paints have reached the screen: a paint of the whole widget
// at its size, stamped on the next turn of the event loop, after the backing store's flush.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
        : m_widget(widget)
    {
        m_clock.start();
        widget->installEventFilter(this);
    }

    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    QSize lastSize() const { return m_lastSize; }
    qint64 lastNs() const { return m_lastNs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint)
            return false;
        // The stamp takes the size of the last paint before it.
        m_paintedSize = m_widget->size();
        if (!m_stampPending) {
            m_stampPending = true;
            QTimer::singleShot(0, this, [this] {
                m_stampPending = false;
                m_lastSize = m_paintedSize;
                m_lastNs = m_clock.nsecsElapsed();
            });
        }
        return false;
    }

private:
    QWidget *m_widget;
    QElapsedTimer m_clock;
    bool m_stampPending = false;
    QSize m_paintedSize;
    QSize m_lastSize;
    qint64 m_lastNs = -1;
};

// Runs the event loop until `done` holds; false after kStepTimeoutMs.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(2);
    while (!done()) {
        if (clock.elapsed() > kStepTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Figures
{
    const char *name;
    QList<double> ms;
    int lost = 0;
};

void print(const Figures &f)
{
    if (f.ms.isEmpty()) {
        std::printf("  %-26s lost %d of %d\n", f.name, f.lost, f.lost);
        return;
    }
    QList<double> sorted = f.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %-26s min %6.1f  median %6.1f  max %6.1f ms", f.name, sorted.first(),
        sorted[sorted.size() / 2], sorted.last());
    if (f.lost)
        std::printf("  (%d lost)", f.lost);
    std::printf("\n");
}

// One state change: `action`, then the time until the window's geometry is `geometry` and a
// paint at that size has been flushed.
void measure(PaintWatch &watch, ChromeTarget &target, Figures &figures,
    const std::function<void()> &action, const std::function<QRect()> &geometry)
{
    const qint64 start = watch.nowNs();
    action();
    const bool arrived = runUntil([&] {
        const QRect expected = geometry();
        return target.window->geometry() == expected && watch.lastNs() > start
            && watch.lastSize() == expected.size();
    });
    if (arrived)
        figures.ms.append((watch.lastNs() - start) / 1e6);
    else
        ++figures.lost;
}

template<typename F>
double nsPerCall(int calls, F &&call)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        call(i);
    return double(clock.nsecsElapsed()) / calls;
}

} // namespace

int main(int argc, char **argv)
{
    runUnderOpenbox(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    int rounds = 20;
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(QLatin1String("--rounds=")))
            rounds = qMax(1, arg.mid(9).toInt());
    }

    FramelessTestWindow window;
    const QRect home(160, 120, 640, 420);
    window.setGeometry(home);
    window.show();
    ChromeTarget target;
    target.window = &window;
    target.toggleMaximized = [&] { window.toggleMaximized(); };
    target.toggleFullScreen = [&] { window.toggleFullScreen(); };
    target.scheduleRefresh = [&] { window.scheduleShellRefresh(); };
    target.refreshes = [&] { return window.refreshes; };

    PaintWatch watch(target.window);
    if (!runUntil([&] { return watch.lastSize() == home.size(); })) {
        std::fprintf(stderr, "the window was never painted\n");
        return 1;
    }
    QScreen *screen = target.window->screen();
    std::printf("%s on %s (window manager openbox), %d rounds\n",
        qPrintable(QGuiApplication::platformName()), qPrintable(screen->name()), rounds);
    std::printf("Until the final geometry is painted:\n");

    const auto area = [&] { return screen->availableGeometry(); };
    const auto full = [&] { return screen->geometry(); };
    const auto normal = [&] { return home; };
    Figures maximize { "maximize", {}, 0 };
    Figures restore { "restore", {}, 0 };
    Figures fullScreen { "fullscreen", {}, 0 };
    Figures leave { "leave fullscreen", {}, 0 };
    Figures fromMaximized { "fullscreen from maximized", {}, 0 };
    Figures backToMaximized { "back to maximized", {}, 0 };
    for (int i = 0; i < rounds; ++i) {
        measure(watch, target, maximize, target.toggleMaximized, area);
        measure(watch, target, restore, target.toggleMaximized, normal);
        measure(watch, target, fullScreen, target.toggleFullScreen, full);
        measure(watch, target, leave, target.toggleFullScreen, normal);
        measure(watch, target, maximize, target.toggleMaximized, area);
        measure(watch, target, fromMaximized, target.toggleFullScreen, full);
        measure(watch, target, backToMaximized, target.toggleFullScreen, area);
        measure(watch, target, restore, target.toggleMaximized, normal);
    }
    for (const Figures *f :
        { &maximize, &restore, &fullScreen, &leave, &fromMaximized, &backToMaximized })
        print(*f);

    // The deferred refresh: from the request to the end of the refresh, one event-loop turn.
    Figures refresh { "deferred refresh (turn)", {}, 0 };
    for (int i = 0; i < rounds * 10; ++i) {
        QElapsedTimer clock;
        clock.start();
        const int before = target.refreshes();
        target.scheduleRefresh();
        if (runUntil([&] { return target.refreshes() > before; }))
            refresh.ms.append(clock.nsecsElapsed() / 1e6);
        else
            ++refresh.lost;
    }
    print(refresh);

    // The rules the chrome asks on every mouse motion and resize step.
    std::printf("Per call:\n");
    ChromeHitInput input;
    input.windowRect = QRect(0, 0, 2520, 1418);
    input.devicePixelRatio = 1.5;
    input.maximizeButton = QRect(1600, 24, 32, 32);
    const ButtonAtPoint noButton = [](const QPoint &) { return false; };
    volatile int sink = 0;
    const double hit = nsPerCall(1000000, [&](int i) {
        input.point = QPoint(i % 2520, (i / 2520) % 1418);
        sink = sink + int(chromeHitTest(input, noButton));
    });
    ResponsiveInput layout;
    layout.mainCards = { { 452, 390 }, { 120, 200 }, { 88, 0 } };
    layout.railCards = { { 150, 190 }, { 230, 0 }, { 310, 0 } };
    const double plan = nsPerCall(1000000, [&](int i) {
        layout.windowWidth = 1280 + i % 1280;
        layout.mainColumnWidth = 540 + i % 900;
        sink = sink + planResponsiveLayout(layout).mainCardsMinimumHeight;
    });
    std::printf("  %-26s %8.1f ns\n", "chromeHitTest", hit);
    std::printf("  %-26s %8.1f ns\n", "planResponsiveLayout", plan);
    return 0;
}
