/*
 * Turns mouse events over the window's chrome into an action for the caller: start a move or
 * resize, toggle maximize, swallow the event or let it pass. With ChromeDragStart::OnPress a left
 * press starts the drag at once; otherwise the press is only armed, and a later move starts it
 * after enough distance.
 */
#include "platform/ChromePress.h"

ChromePress::ChromePress(ChromeDragStart start, int moveDistance, int resizeDistance)
    : m_start(start)
    , m_moveDistance(moveDistance)
    , m_resizeDistance(resizeDistance)
{ }

ChromePress::Action ChromePress::begin(ChromeHit hit)
{
    m_armed = false;
    if (hit == ChromeHit::Caption)
        return Action::Move;
    m_edges = resizeEdges(hit);
    return Action::Resize;
}

ChromePress::Action ChromePress::mouseEvent(QEvent::Type type, Qt::MouseButton button,
    Qt::MouseButtons buttons, const QPoint &globalPos, ChromeHit hit)
{
    const bool draggable = hit == ChromeHit::Caption || resizeEdges(hit);
    switch (type) {
    case QEvent::MouseButtonDblClick:
        m_armed = false;
        if (button == Qt::LeftButton && hit == ChromeHit::Caption)
            return Action::ToggleMaximized;
        return Action::Pass;
    case QEvent::MouseButtonPress:
        m_armed = false;
        if (button != Qt::LeftButton || !draggable)
            return Action::Pass;
        if (m_start == ChromeDragStart::OnPress)
            return begin(hit);
        m_armed = true;
        m_pressPos = globalPos;
        // The hit is kept from the press, as the pointer may have left the narrow border before
        // the drag starts.
        m_pressHit = hit;
        return Action::Consume;
    case QEvent::MouseMove: {
        if (!m_armed)
            return Action::Pass;
        // The button was let go without a release arriving here, so this move mustn't start a
        // drag.
        if (!(buttons & Qt::LeftButton)) {
            m_armed = false;
            return Action::Pass;
        }
        const int distance = m_pressHit == ChromeHit::Caption ? m_moveDistance : m_resizeDistance;
        // Horizontal and vertical travel add up: 3 across and 4 down count as 7.
        if ((globalPos - m_pressPos).manhattanLength() < distance)
            return Action::Consume;
        return begin(m_pressHit);
    }
    case QEvent::MouseButtonRelease:
        if (m_armed && button == Qt::LeftButton) {
            m_armed = false;
            return Action::Consume;
        }
        return Action::Pass;
    default:
        return Action::Pass;
    }
}
