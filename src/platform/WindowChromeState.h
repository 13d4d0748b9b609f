#pragma once

#include <QRect>

// The three window states the chrome tells apart (minimized is left to the system).
enum class WindowMode { Normal, Maximized, FullScreen };

// What the window is now, as the toolkit reports it.
struct WindowSnapshot
{
    WindowMode mode = WindowMode::Normal;
    QRect geometry; // QWidget::geometry()
    QRect normalGeometry; // QWidget::normalGeometry(): Qt's own record of the normal state
    QRect availableArea; // the available geometry of the window's current screen
};

// What the window does next.
struct WindowChange
{
    enum class Show {
        Nothing, // leave the window as it is
        Normal, // show normal, bind the native window to the current screen, set `geometry`
        Maximized,
        FullScreen,
    };
    Show show = Show::Nothing;
    // With Show::Normal: the rectangle, fitted to the current screen, for both the widget and
    // its native window.
    QRect geometry;
    // Queue the deferred window refresh afterwards.
    bool refresh = false;

    friend bool operator==(const WindowChange &, const WindowChange &) = default;
};

// The maximize and fullscreen rules of the frameless window, without the window: the main
// window keeps one, hands it a snapshot and applies the change it returns.
// - Normal -> maximized saves the normal geometry; maximized -> normal restores it (see
//   restoreCandidate), fitted to the current screen, so that a window maximized on one screen
//   and restored there stays there.
// - Normal or maximized -> fullscreen remembers which of the two to return to; leaving
//   fullscreen returns there, with the saved geometry fitted to the current screen. F11 from
//   maximized and F11 again is maximized again, and a later restore still finds the normal
//   geometry saved before.
// - Leaving fullscreen while not fullscreen (Escape) changes nothing.
class WindowChromeState
{
public:
    // The maximize button, a double-click on the header and the native maximize click.
    WindowChange toggleMaximized(const WindowSnapshot &now);
    // F11.
    WindowChange toggleFullScreen(const WindowSnapshot &now);
    // Escape, and both toggles while fullscreen.
    WindowChange leaveFullScreen(const WindowSnapshot &now);

    // From the window's move and resize events: the last geometry the window had while it was
    // normal and smaller than its screen's area. (A platform may report the maximized size
    // before the maximized state; such a geometry is not a normal one.)
    void noteGeometry(const WindowSnapshot &now);

    // From the window's state-change event. A maximize that did not come through
    // toggleMaximized (the desktop's own: a drag against the screen's top, a keyboard
    // shortcut) saves the last normal geometry noted, so that the restore after it returns
    // to where the window was then, not to where an earlier maximize left it.
    void windowStateChanged(const WindowSnapshot &now);

    QRect savedNormalGeometry() const { return m_savedNormalGeometry; }
    bool maximizedBeforeFullScreen() const { return m_maximizedBeforeFullScreen; }

private:
    QRect m_savedNormalGeometry;
    bool m_maximizedBeforeFullScreen = false;
    // The last state this asked for and has not seen arrive yet.
    WindowChange::Show m_requested = WindowChange::Show::Nothing;
    WindowMode m_lastMode = WindowMode::Normal;
    QRect m_lastNormalGeometry;

    WindowChange request(WindowChange change);
};
