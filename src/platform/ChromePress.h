#pragma once

#include "platform/ChromeGeometry.h"

#include <QEvent>
#include <QPoint>

// When a press on the window's chrome becomes the system's interactive move or resize.
enum class ChromeDragStart {
    // At the press. Windows runs its own move and resize loop from there and tells a click
    // from a drag itself.
    OnPress,
    // At the first motion past a distance with the left button still held. An X11 window
    // manager takes the pointer only when it has read the request, and a click is often over
    // by then: measured with openbox, a double-click on the header whose presses each asked
    // for a move left the window manager holding the pointer, and the next click was lost.
    // Here a click or a double-click on the header starts nothing.
    OnMotion,
};

#ifdef Q_OS_WIN
inline constexpr ChromeDragStart kChromeDragStart = ChromeDragStart::OnPress;
#else
inline constexpr ChromeDragStart kChromeDragStart = ChromeDragStart::OnMotion;
#endif
// The pointer's travel, in logical pixels (Manhattan length), that makes a press on the
// header a move and a press on the border a resize. Qt can only ask the window manager to
// move from where the pointer is when the move starts, so the window trails the pointer by
// this much: the move's is the least that tells a click's jitter from a drag (not the
// toolkit's 10 px start-drag distance), the resize's the least there is.
inline constexpr int kChromeMoveDistance = 3;
inline constexpr int kChromeResizeDistance = 1;

// The mouse handling of the chrome: the header's event filter and the window's own mouse
// events hand every mouse event to one ChromePress together with what lies under it
// (headerHit for the header and its labels, chromeHitTest for the window's own area) and do
// what it answers. A left double-click on the header toggles maximize; a left press on the
// header or the border becomes a move or a resize (see ChromeDragStart). Other buttons, the
// content and everything while fullscreen pass.
class ChromePress
{
public:
    enum class Action {
        Pass, // hand the event on
        Consume, // the chrome keeps the event
        Move, // QWindow::startSystemMove(); keep the event when it started
        Resize, // QWindow::startSystemResize(edges()); keep the event when it started
        ToggleMaximized, // keep the event
    };

    explicit ChromePress(ChromeDragStart start = kChromeDragStart,
        int moveDistance = kChromeMoveDistance, int resizeDistance = kChromeResizeDistance);

    // `globalPos` in logical screen coordinates (QMouseEvent::globalPosition()).
    Action mouseEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
        const QPoint &globalPos, ChromeHit hit);

    // The edges of the last Resize.
    Qt::Edges edges() const { return m_edges; }
    // A press is waiting for the motion that makes it a move or resize.
    bool isArmed() const { return m_armed; }

private:
    ChromeDragStart m_start;
    int m_moveDistance;
    int m_resizeDistance;
    bool m_armed = false;
    QPoint m_pressPos;
    ChromeHit m_pressHit = ChromeHit::Default;
    Qt::Edges m_edges;

    Action begin(ChromeHit hit);
};
