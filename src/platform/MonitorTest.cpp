/*
 * Drives a real window through placing, maximizing and fullscreen on each screen, and compares
 * what the toolkit then reports with what the fitting rules predict. runMonitorTest passes each
 * screen to Run, which checks the rules by arithmetic alone and then performs a chain of steps. A
 * step calls one of the target's operations and sits in waitUntil, a nested event loop, until
 * state, screen and geometry match together or time runs out. Steps depend on their order, since a
 * toggle acts on the state the previous step left. Both kinds of check add to one shared report,
 * whose failures decide the exit code.
 */
#include "platform/MonitorTest.h"

#include "platform/ChromeGeometry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// A state change that arrives without any of the window's signals (a minimum size set by
// the deferred refresh) is still seen this often.
constexpr int kPollMs = 10;

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

enum class Expected { Normal, Maximized, FullScreen };

// Tests fullscreen first, so a window that is both maximized and fullscreen reads "fullscreen", in
// line with inState.
QString stateText(Qt::WindowStates states)
{
    if (states & Qt::WindowFullScreen)
        return QStringLiteral("fullscreen");
    if (states & Qt::WindowMaximized)
        return QStringLiteral("maximized");
    if (states & Qt::WindowMinimized)
        return QStringLiteral("minimized");
    return QStringLiteral("normal");
}

// State flags can be combined, as when a maximized window goes fullscreen. Fullscreen therefore
// outranks the maximized bit: Maximized holds only once the fullscreen bit is gone, and Normal
// only when none of the three bits is set.
bool inState(const QWindow *window, Expected expected)
{
    const Qt::WindowStates states = window->windowStates();
    switch (expected) {
    case Expected::Normal:
        return !(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    case Expected::Maximized:
        return (states & Qt::WindowMaximized) && !(states & Qt::WindowFullScreen);
    case Expected::FullScreen:
        return bool(states & Qt::WindowFullScreen);
    }
    return false;
}

QString expectedText(Expected expected)
{
    switch (expected) {
    case Expected::Normal:
        return QStringLiteral("normal");
    case Expected::Maximized:
        return QStringLiteral("maximized");
    case Expected::FullScreen:
        return QStringLiteral("fullscreen");
    }
    return {};
}

// Runs the event loop until `arrived` holds, checking it at every change of the window and
// every kPollMs; the milliseconds it took, or -1 after `timeoutMs`.
qint64 waitUntil(QWindow *window, const std::function<bool()> &arrived, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds is reported as 0 ms without entering the loop.
    if (arrived())
        return 0;
    QEventLoop loop;
    qint64 took = -1;
    auto check = [&] {
        // Further checks may already be queued when one succeeds; this keeps the first time
        // measured.
        if (took >= 0)
            return;
        // The condition is tested before the clock, so a state that arrives right at the limit
        // still counts.
        if (arrived()) {
            took = clock.elapsed();
            loop.quit();
        } else if (clock.elapsed() >= timeoutMs) {
            loop.quit();
        }
    };
    // Queued, so that the check runs from the event loop after the code that emitted the signal
    // has returned, not halfway through a change of several properties.
    QList<QMetaObject::Connection> connections {
        QObject::connect(window, &QWindow::windowStateChanged, &loop, check, Qt::QueuedConnection),
        QObject::connect(window, &QWindow::xChanged, &loop, check, Qt::QueuedConnection),
        QObject::connect(window, &QWindow::yChanged, &loop, check, Qt::QueuedConnection),
        QObject::connect(window, &QWindow::widthChanged, &loop, check, Qt::QueuedConnection),
        QObject::connect(window, &QWindow::heightChanged, &loop, check, Qt::QueuedConnection),
        QObject::connect(window, &QWindow::screenChanged, &loop, check, Qt::QueuedConnection),
    };
    // The timeout is noticed only inside check, so this timer is also what ends the loop when the
    // window emits nothing. A wait can therefore overrun its limit by about one interval.
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start();
    loop.exec();
    // The lambda refers to local variables of this call, so no connection may outlive it.
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    return took;
}

// Keeps references to the target and the report, so both must outlive it.
class Run
{
public:
    Run(const MonitorTestWindow &target, int stepTimeoutMs, MonitorTestReport &report)
        : m_target(target)
        , m_timeoutMs(stepTimeoutMs)
        , m_report(report)
    { }

    // One step: `action`, then wait until the window is in `expected` state on `screen` with
    // `geometry` (and, when given, the minimum size). False when it did not arrive.
    bool step(const QString &name, QScreen *screen, const std::function<void()> &action,
        Expected expected, const QRect &geometry, const QSize &minimum = {})
    {
        QWindow *window = m_target.window;
        action();
        // A window system may carry out the request after the action has returned, so the result
        // is awaited, not read at once.
        const qint64 took = waitUntil(
            window,
            [&] {
                // All parts must hold in the same check, because state and geometry can change one
                // after the other. An omitted minimum is a default QSize, which is invalid, and is
                // then not compared.
                return inState(window, expected) && window->screen() == screen
                    && window->geometry() == geometry
                    && (!minimum.isValid() || window->minimumSize() == minimum);
            },
            m_timeoutMs);
        const QString where = QStringLiteral("screen \"%1\": %2").arg(screen->name(), name);
        if (took >= 0) {
            m_report.steps.append(QStringLiteral("%1: %2 ms").arg(where).arg(took));
            return true;
        }
        // Read after the wait, so the text shows where the window stood when time ran out.
        QString found = QStringLiteral("%1 %2 on \"%3\"")
                            .arg(stateText(window->windowStates()), rectText(window->geometry()),
                                window->screen() ? window->screen()->name() : QString());
        QString wanted = QStringLiteral("%1 %2 on \"%3\"")
                             .arg(expectedText(expected), rectText(geometry), screen->name());
        if (minimum.isValid()) {
            found += QStringLiteral(", minimum ") + sizeText(window->minimumSize());
            wanted += QStringLiteral(", minimum ") + sizeText(minimum);
        }
        m_report.failures.append(QStringLiteral("%1: %2 after %3 ms, expected %4")
                                     .arg(where, found)
                                     .arg(m_timeoutMs)
                                     .arg(wanted));
        return false;
    }

    // Runs the window-free rule checks first and then the steps; a broken rule is reported but
    // does not keep the steps from running.
    void screen(QScreen *screen)
    {
        const QRect area = screen->availableGeometry();
        for (const QString &fault : checkFittingRules(area, m_target.wantedMinimum))
            m_report.failures.append(
                QStringLiteral("screen \"%1\": %2").arg(screen->name(), fault));

        // A place that is no screen's edge, at least the window's minimum size.
        const QSize size = QSize(area.width() * 6 / 10, area.height() * 6 / 10)
                               .expandedTo(m_target.wantedMinimum);
        // With an area of 1920x1040 at 0,0 and a wanted minimum of 1280x720, 60 percent is
        // 1152x624, which grows to 1280x720. A tenth of the area puts it at 192,104, so it ends
        // inside the area at 1472 by 824.
        const QRect home = fitToScreen(
            QRect(area.topLeft() + QPoint(area.width() / 10, area.height() / 10), size), area);
        const QSize minimum = minimumWindowSize(area, m_target.wantedMinimum);

        auto maximize = [this] { m_target.toggleMaximized(); };
        auto fullScreen = [this] { m_target.toggleFullScreen(); };
        // The later restores expect to come back to `home`, so a window that never got there ends
        // this screen's run. Only this step also waits for the minimum size.
        if (!step(
                QStringLiteral("place"), screen, [&] { m_target.place(screen, home); },
                Expected::Normal, home, minimum))
            return;
        // The && stops at the first failure: the same toggle both enters and leaves a state, so
        // after a missed step the next one would go the wrong way. Maximized is compared with the
        // available area, fullscreen with the whole screen.
        step(QStringLiteral("maximize"), screen, maximize, Expected::Maximized, area)
            && step(QStringLiteral("restore"), screen, maximize, Expected::Normal, home)
            && step(QStringLiteral("fullscreen"), screen, fullScreen, Expected::FullScreen,
                screen->geometry())
            && step(QStringLiteral("leave fullscreen"), screen, fullScreen, Expected::Normal, home)
            && step(QStringLiteral("maximize again"), screen, maximize, Expected::Maximized, area)
            && step(QStringLiteral("fullscreen from maximized"), screen, fullScreen,
                Expected::FullScreen, screen->geometry())
            && step(
                QStringLiteral("back to maximized"), screen, fullScreen, Expected::Maximized, area)
            && step(QStringLiteral("restore after fullscreen"), screen, maximize, Expected::Normal,
                home);
    }

private:
    const MonitorTestWindow &m_target;
    int m_timeoutMs;
    MonitorTestReport &m_report;
};

} // namespace

QStringList checkFittingRules(const QRect &availableArea, const QSize &wantedMinimum)
{
    const QRect &a = availableArea;
    QStringList faults;
    // The probes below are computed from the area, so an invalid one is reported alone.
    if (!a.isValid())
        return { QStringLiteral("no available area") };
    const QSize big = a.size() * 2;
    // Placed relative to the area, so they also work on a screen whose origin is not 0,0. For an
    // area 1920 wide at 0,0, right() is 1919 and the far right probe starts at 2919.
    const struct
    {
        const char *name;
        QRect rect;
    } probes[] = {
        { "an invalid rectangle", QRect() },
        { "one larger than the screen", QRect(a.topLeft(), big) },
        { "one far right of the screen", QRect(a.right() + 1000, a.top(), 400, 300) },
        { "one above and left of the screen", QRect(a.left() - 5000, a.top() - 5000, 400, 300) },
        { "one across the left edge", QRect(a.left() - 100, a.top() + 10, 400, 300) },
        { "one across the bottom edge", QRect(a.left() + 10, a.bottom() - 100, 400, 300) },
    };
    for (const auto &probe : probes) {
        const QRect fitted = fitToScreen(probe.rect, a);
        if (!a.contains(fitted) || !fitted.isValid())
            faults.append(QStringLiteral("%1 was fitted to %2, outside the available area %3")
                              .arg(QLatin1String(probe.name), rectText(fitted), rectText(a)));
    }
    // Half the size, a quarter in from the top-left: for 1920x1040 at 0,0 this is 960x520 at
    // 480,260, which fitting must return unchanged.
    const QRect inside(a.topLeft() + QPoint(a.width() / 4, a.height() / 4), a.size() / 2);
    if (fitToScreen(inside, a) != inside)
        faults.append(QStringLiteral("a rectangle inside the area was moved"));
    // The saved geometry equals the area and Qt's own record is empty, so neither is a usable
    // normal size and the fallback is expected, cut down to the area where that is smaller.
    const QRect restored = fitToScreen(restoreCandidate(a, QRect(), a), a);
    const QRect fallback = QRect(a.topLeft(), kFallbackRestoreSize.boundedTo(a.size()));
    if (restored != fallback)
        faults.append(
            QStringLiteral("a normal geometry as large as the area restored to %1, not %2")
                .arg(rectText(restored), rectText(fallback)));
    const QSize minimum = minimumWindowSize(a, wantedMinimum);
    if (minimum.width() > a.width() || minimum.height() > a.height())
        faults.append(
            QStringLiteral("the minimum size %1 is larger than the area").arg(sizeText(minimum)));
    return faults;
}

MonitorTestReport runMonitorTest(
    const MonitorTestWindow &target, const QList<QScreen *> &screens, int stepTimeoutMs)
{
    MonitorTestReport report;
    QWindow *window = target.window;
    // The report starts out with the failed exit code, so this early return counts as a failed
    // test.
    if (!window || !target.place || !target.toggleMaximized || !target.toggleFullScreen) {
        report.failures.append(QStringLiteral("no window to test"));
        return report;
    }
    const QList<QScreen *> all = screens.isEmpty() ? QGuiApplication::screens() : screens;
    // A screen can be unplugged while the nested loops run; the QPointer then becomes null and the
    // way back is skipped.
    QPointer<QScreen> homeScreen = window->screen();
    const QRect homeGeometry = window->geometry();

    Run run(target, stepTimeoutMs, report);
    for (QScreen *screen : all)
        run.screen(screen);

    // Puts the window back in the normal state. The outcome of this wait is not recorded, so it
    // does not affect the exit code.
    if (homeScreen) {
        target.place(homeScreen, homeGeometry);
        waitUntil(
            window,
            [&] { return inState(window, Expected::Normal) && window->geometry() == homeGeometry; },
            stepTimeoutMs);
    }
    report.exitCode = report.failures.isEmpty() ? kMonitorTestPassed : kMonitorTestFailed;
    return report;
}
