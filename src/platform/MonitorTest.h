#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

#include <functional>

class QScreen;
class QWindow;

// The monitor-placement self-test (--monitor-test): the window is placed on every screen in
// turn and, on each, maximized and restored, made fullscreen and back, and made fullscreen
// from maximized and back; each step must end on that screen with the geometry the fitting
// rules give (ChromeGeometry.h), and the window's minimum size must follow the screen. The
// fitting rules are also checked against each screen's available area on their own.

// The process exit codes of the self-test.
inline constexpr int kMonitorTestPassed = 0;
inline constexpr int kMonitorTestFailed = 8;
// The self-test starts this long after the window has been shown.
inline constexpr int kMonitorTestDelayMs = 600;
// How long one step may take to arrive before it counts as failed.
inline constexpr int kMonitorStepTimeoutMs = 3000;

// The window the test drives, and the chrome operations it calls (the main window's own).
struct MonitorTestWindow
{
    // The window's native window (QWidget::windowHandle()); its geometry, state and screen are
    // what the test reads.
    QWindow *window = nullptr;
    // Shows the window normal on `screen` with `geometry`, as a restore does (show normal,
    // bind the native window to the screen, set the geometry, queue the refresh).
    std::function<void(QScreen *screen, const QRect &geometry)> place;
    std::function<void()> toggleMaximized;
    std::function<void()> toggleFullScreen;
    // The minimum size the window has on a screen large enough for it.
    QSize wantedMinimum = QSize(1280, 720);
};

struct MonitorTestReport
{
    int exitCode = kMonitorTestFailed;
    // One line per failed check, naming the screen and the step.
    QStringList failures;
    // One line per step: the screen, the step and how long it took to arrive.
    QStringList steps;
};

// Runs the test on `screens` (all of the application's when empty) in a local event loop and
// returns when it is done, with the window back where it was. Each step waits at most
// `stepTimeoutMs` for its state and geometry.
MonitorTestReport runMonitorTest(const MonitorTestWindow &target,
    const QList<QScreen *> &screens = {}, int stepTimeoutMs = kMonitorStepTimeoutMs);

// The fitting rules' checks against one available area, without a window: every fitted
// rectangle lies inside the area, one already inside stays as it is, one as large as the area
// restores to the fallback size at its top-left, and the minimum size fits. Empty when all
// hold, else one line per fault.
QStringList checkFittingRules(const QRect &availableArea, const QSize &wantedMinimum);
