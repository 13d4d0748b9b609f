// The maximize and fullscreen rules of the frameless window, played through as the window
// would report its states: the normal geometry kept across maximize and fullscreen, the
// return to maximized after F11 twice, Escape outside fullscreen, and restores on another or
// a smaller screen.
#include "platform/WindowChromeState.h"

#include <QtTest>

namespace {

const QRect kLeftArea(0, 0, 1920, 1040);
const QRect kRightArea(1920, 0, 1366, 728);

WindowSnapshot at(
    WindowMode mode, const QRect &geometry, const QRect &area, const QRect &normalGeometry = {})
{
    return { mode, geometry, normalGeometry, area };
}

using Show = WindowChange::Show;

// Applies a change the way the window would and reports the snapshot after it.
WindowSnapshot applied(const WindowSnapshot &before, const WindowChange &change)
{
    WindowSnapshot after = before;
    switch (change.show) {
    case Show::Nothing:
        break;
    case Show::Normal:
        after.mode = WindowMode::Normal;
        after.geometry = change.geometry;
        after.normalGeometry = change.geometry;
        break;
    case Show::Maximized:
        if (before.mode == WindowMode::Normal)
            after.normalGeometry = before.geometry;
        after.mode = WindowMode::Maximized;
        after.geometry = before.availableArea;
        break;
    case Show::FullScreen:
        if (before.mode == WindowMode::Normal)
            after.normalGeometry = before.geometry;
        after.mode = WindowMode::FullScreen;
        after.geometry = before.availableArea;
        break;
    }
    return after;
}

} // namespace

class TestWindowChromeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maximizeAndRestore()
    {
        WindowChromeState chrome;
        const QRect normal(200, 150, 1400, 800);
        WindowSnapshot now = at(WindowMode::Normal, normal, kLeftArea);
        const WindowChange maximize = chrome.toggleMaximized(now);
        QCOMPARE(maximize, (WindowChange { Show::Maximized, {}, false }));
        QCOMPARE(chrome.savedNormalGeometry(), normal);
        now = applied(now, maximize);
        chrome.windowStateChanged(now);

        const WindowChange restore = chrome.toggleMaximized(now);
        QCOMPARE(restore, (WindowChange { Show::Normal, normal, true }));
    }

    void restoreOnTheScreenItWasMaximizedOn()
    {
        // Maximized on the left screen, then moved (by the desktop) to the right one while
        // maximized: the restore stays on the right screen, re-centred there.
        WindowChromeState chrome;
        WindowSnapshot now = at(WindowMode::Normal, QRect(200, 150, 1000, 600), kLeftArea);
        now = applied(now, chrome.toggleMaximized(now));
        now.availableArea = kRightArea;
        now.geometry = kRightArea;
        const WindowChange restore = chrome.toggleMaximized(now);
        QCOMPARE(restore.show, Show::Normal);
        QCOMPARE(restore.geometry, QRect(2103, 64, 1000, 600));
        QVERIFY(kRightArea.contains(restore.geometry));
    }

    void restoreOnASmallerScreen()
    {
        WindowChromeState chrome;
        const QRect small(0, 0, 1152, 648);
        WindowSnapshot now = at(WindowMode::Normal, QRect(100, 100, 1400, 800), kLeftArea);
        now = applied(now, chrome.toggleMaximized(now));
        now.availableArea = small;
        QCOMPARE(chrome.toggleMaximized(now).geometry, small);
    }

    void restoreFromAMaximizedSizedGeometry()
    {
        // A window that started maximized has Qt's normal geometry as large as the screen.
        WindowChromeState chrome;
        const WindowSnapshot now = at(WindowMode::Maximized, kRightArea, kRightArea, kRightArea);
        const WindowChange restore = chrome.toggleMaximized(now);
        QCOMPARE(restore, (WindowChange { Show::Normal, QRect(1920, 0, 1320, 728), true }));
    }

    void restoreWithoutAnyNormalGeometry()
    {
        WindowChromeState chrome;
        const WindowSnapshot now = at(WindowMode::Maximized, kLeftArea, kLeftArea);
        QCOMPARE(chrome.toggleMaximized(now).geometry, QRect(0, 0, 1320, 760));
    }

    void fullScreenFromNormalAndBack()
    {
        WindowChromeState chrome;
        const QRect normal(300, 200, 1300, 740);
        WindowSnapshot now = at(WindowMode::Normal, normal, kLeftArea);
        const WindowChange enter = chrome.toggleFullScreen(now);
        QCOMPARE(enter, (WindowChange { Show::FullScreen, {}, false }));
        QCOMPARE(chrome.maximizedBeforeFullScreen(), false);
        now = applied(now, enter);
        QCOMPARE(chrome.toggleFullScreen(now), (WindowChange { Show::Normal, normal, true }));
    }

    void fullScreenFromMaximizedReturnsToMaximized()
    {
        WindowChromeState chrome;
        const QRect normal(300, 200, 1300, 740);
        WindowSnapshot now = at(WindowMode::Normal, normal, kLeftArea);
        now = applied(now, chrome.toggleMaximized(now));
        chrome.windowStateChanged(now);

        // F11 from maximized, F11 again: maximized again.
        const WindowChange enter = chrome.toggleFullScreen(now);
        QCOMPARE(enter.show, Show::FullScreen);
        QCOMPARE(chrome.maximizedBeforeFullScreen(), true);
        now = applied(now, enter);
        chrome.windowStateChanged(now);
        const WindowChange leave = chrome.toggleFullScreen(now);
        QCOMPARE(leave, (WindowChange { Show::Maximized, {}, true }));
        now = applied(now, leave);
        chrome.windowStateChanged(now);

        // The normal geometry from before is still the one a restore returns to.
        QCOMPARE(chrome.savedNormalGeometry(), normal);
        QCOMPARE(chrome.toggleMaximized(now), (WindowChange { Show::Normal, normal, true }));
    }

    void fullScreenFromAWindowThatStartedMaximized()
    {
        // Nothing saved yet: fullscreen takes Qt's normal geometry for the later restore.
        WindowChromeState chrome;
        const QRect toolkitNormal(50, 60, 1300, 740);
        WindowSnapshot now = at(WindowMode::Maximized, kLeftArea, kLeftArea, toolkitNormal);
        now = applied(now, chrome.toggleFullScreen(now));
        QCOMPARE(chrome.savedNormalGeometry(), toolkitNormal);
        now = applied(now, chrome.leaveFullScreen(now));
        QCOMPARE(now.mode, WindowMode::Maximized);
        QCOMPARE(chrome.toggleMaximized(now).geometry, toolkitNormal);
    }

    void leaveFullScreenOnAnotherScreen()
    {
        WindowChromeState chrome;
        WindowSnapshot now = at(WindowMode::Normal, QRect(100, 100, 1000, 600), kLeftArea);
        now = applied(now, chrome.toggleFullScreen(now));
        now.availableArea = kRightArea;
        const WindowChange leave = chrome.leaveFullScreen(now);
        QCOMPARE(leave.show, Show::Normal);
        QCOMPARE(leave.geometry, QRect(2103, 64, 1000, 600));
    }

    void maximizeWhileFullScreenLeavesFullScreen()
    {
        WindowChromeState chrome;
        const QRect normal(100, 100, 1000, 600);
        WindowSnapshot now = at(WindowMode::Normal, normal, kLeftArea);
        now = applied(now, chrome.toggleFullScreen(now));
        QCOMPARE(chrome.toggleMaximized(now), (WindowChange { Show::Normal, normal, true }));
    }

    void escapeOutsideFullScreen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("normal") << int(WindowMode::Normal);
        QTest::newRow("maximized") << int(WindowMode::Maximized);
    }

    void escapeOutsideFullScreen()
    {
        QFETCH(int, mode);
        WindowChromeState chrome;
        const QRect normal(100, 100, 1000, 600);
        WindowSnapshot now = at(WindowMode::Normal, normal, kLeftArea);
        if (WindowMode(mode) == WindowMode::Maximized)
            now = applied(now, chrome.toggleMaximized(now));
        const QRect saved = chrome.savedNormalGeometry();
        QCOMPARE(chrome.leaveFullScreen(now), WindowChange {});
        QCOMPARE(chrome.savedNormalGeometry(), saved);
        QCOMPARE(chrome.maximizedBeforeFullScreen(), false);
    }

    void desktopMaximizeRestoresToTheLatestPlace()
    {
        WindowChromeState chrome;
        const QRect first(100, 100, 1000, 600);
        WindowSnapshot now = at(WindowMode::Normal, first, kLeftArea);
        chrome.noteGeometry(now);
        now = applied(now, chrome.toggleMaximized(now));
        chrome.windowStateChanged(now);
        now = applied(now, chrome.toggleMaximized(now));
        chrome.windowStateChanged(now);
        chrome.noteGeometry(now);
        QCOMPARE(now.geometry, first);

        // The user moves the window; then the desktop maximizes it (a drag against the top of
        // the screen), and the platform reports the maximized size while the window still
        // counts as normal, before the new state.
        const QRect moved(600, 300, 1100, 650);
        now.geometry = moved;
        chrome.noteGeometry(now);
        now.geometry = kLeftArea;
        chrome.noteGeometry(now);
        now.mode = WindowMode::Maximized;
        now.normalGeometry = kLeftArea;
        chrome.windowStateChanged(now);
        QCOMPARE(chrome.savedNormalGeometry(), moved);
        QCOMPARE(chrome.toggleMaximized(now).geometry, moved);
    }

    void desktopMaximizeBeforeAnyMove()
    {
        // Nothing noted: the saved geometry (none) stays, and Qt's own record decides.
        WindowChromeState chrome;
        const QRect toolkitNormal(40, 50, 900, 500);
        WindowSnapshot now = at(WindowMode::Maximized, kLeftArea, kLeftArea, toolkitNormal);
        chrome.windowStateChanged(now);
        QVERIFY(!chrome.savedNormalGeometry().isValid());
        QCOMPARE(chrome.toggleMaximized(now).geometry, toolkitNormal);
    }

    void ownMaximizeKeepsTheSavedPlace()
    {
        // The maximize the chrome asked for keeps the geometry it saved, whatever was noted
        // and whatever Qt recorded.
        WindowChromeState chrome;
        const QRect normal(100, 100, 1000, 600);
        WindowSnapshot now = at(WindowMode::Normal, QRect(5, 5, 700, 400), kLeftArea);
        chrome.noteGeometry(now);
        now.geometry = normal;
        now = applied(now, chrome.toggleMaximized(now));
        now.normalGeometry = kLeftArea;
        chrome.windowStateChanged(now);
        QCOMPARE(chrome.savedNormalGeometry(), normal);
        QCOMPARE(chrome.toggleMaximized(now).geometry, normal);
    }
};

QTEST_APPLESS_MAIN(TestWindowChromeState)

#include "tst_windowchromestate.moc"
