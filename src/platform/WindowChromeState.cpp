/*
 * Decides how the window moves between normal, maximized and fullscreen, and which rectangle it
 * returns to. The toggles answer with a change and record it as requested; noteGeometry and
 * windowStateChanged follow what really happens, so a maximize from elsewhere can be told from a
 * requested one.
 */
#include "platform/WindowChromeState.h"

#include "platform/ChromeGeometry.h"

WindowChange WindowChromeState::request(WindowChange change)
{
    m_requested = change.show;
    return change;
}

WindowChange WindowChromeState::toggleMaximized(const WindowSnapshot &now)
{
    if (now.mode == WindowMode::FullScreen)
        return leaveFullScreen(now);
    if (now.mode == WindowMode::Maximized) {
        const QRect candidate
            = restoreCandidate(m_savedNormalGeometry, now.normalGeometry, now.availableArea);
        return request(
            { WindowChange::Show::Normal, fitToScreen(candidate, now.availableArea), true });
    }
    m_savedNormalGeometry = now.geometry;
    return request({ WindowChange::Show::Maximized, {}, false });
}

WindowChange WindowChromeState::toggleFullScreen(const WindowSnapshot &now)
{
    if (now.mode == WindowMode::FullScreen)
        return leaveFullScreen(now);
    m_maximizedBeforeFullScreen = now.mode == WindowMode::Maximized;
    // From maximized, the current geometry is the maximized one, so an earlier saved rectangle is
    // kept and Qt's record only fills a gap.
    if (!m_maximizedBeforeFullScreen)
        m_savedNormalGeometry = now.geometry;
    else if (!m_savedNormalGeometry.isValid())
        m_savedNormalGeometry = now.normalGeometry;
    return request({ WindowChange::Show::FullScreen, {}, false });
}

WindowChange WindowChromeState::leaveFullScreen(const WindowSnapshot &now)
{
    if (now.mode != WindowMode::FullScreen)
        return {};
    const QRect fitted = fitToScreen(m_savedNormalGeometry, now.availableArea);
    // Needs no rectangle; the saved one stays for a later restore.
    if (m_maximizedBeforeFullScreen)
        return request({ WindowChange::Show::Maximized, {}, true });
    return request({ WindowChange::Show::Normal, fitted, true });
}

void WindowChromeState::noteGeometry(const WindowSnapshot &now)
{
    const QRect &area = now.availableArea;
    // Both sides must reach the area: in 1920x1040, a window of 960x1040 is still noted as normal.
    const bool fillsArea = area.isValid() && now.geometry.width() >= area.width()
        && now.geometry.height() >= area.height();
    if (now.mode == WindowMode::Normal && now.geometry.isValid() && !fillsArea)
        m_lastNormalGeometry = now.geometry;
}

void WindowChromeState::windowStateChanged(const WindowSnapshot &now)
{
    // Runs before the request is cleared below, since a pending Maximized means toggleMaximized
    // has already saved the geometry.
    if (now.mode == WindowMode::Maximized && m_lastMode == WindowMode::Normal
        && m_requested != WindowChange::Show::Maximized && m_lastNormalGeometry.isValid())
        m_savedNormalGeometry = m_lastNormalGeometry;
    const bool arrived
        = (now.mode == WindowMode::Normal && m_requested == WindowChange::Show::Normal)
        || (now.mode == WindowMode::Maximized && m_requested == WindowChange::Show::Maximized)
        || (now.mode == WindowMode::FullScreen && m_requested == WindowChange::Show::FullScreen);
    if (arrived)
        m_requested = WindowChange::Show::Nothing;
    // Updated last, because the test above needs the previous mode.
    m_lastMode = now.mode;
}
