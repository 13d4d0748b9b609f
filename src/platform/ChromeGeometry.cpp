/*
 * Classifies points of a window that has no native frame and works out the size and place a window
 * gets on a screen. The hit test measures the resize border in physical pixels and the header in
 * logical ones; its result is then translated into the edges to resize and the cursor to show. On
 * the rectangle side, fitting and refreshing both finish in clampToArea, while restoreCandidate
 * only picks a rectangle that still needs fitting.
 */
#include "platform/ChromeGeometry.h"

#include <QtMath>

// Rounded to whole pixels: at a ratio of 1.25 the border is 7.5, so 8.
int resizeBorderPixels(qreal devicePixelRatio)
{
    return qRound(kResizeBorder * devicePixelRatio);
}

ChromeHit chromeHitTest(const ChromeHitInput &input, const ButtonAtPoint &buttonAt)
{
    if (input.fullScreen)
        return ChromeHit::Default;
    const QRect &window = input.windowRect;
    const QPoint &p = input.point;

    // Tested before the header, so the topmost pixels resize instead of dragging. A maximized
    // window has no border, and its header reaches up to the screen's edge.
    if (!input.maximized) {
        // Window rectangles are edge-exclusive on the right and at the bottom, as the native
        // ones are: a window 100 wide at 0 ends before 100.
        const int d = resizeBorderPixels(input.devicePixelRatio);
        const int left = window.left() + d;
        const int top = window.top() + d;
        // Not QRect::right(), which is one less. A window at 100, 800 wide, at a ratio of 1.5 has
        // d = 9 and right = 891: 891 to 899 resize, as 100 to 108 do on the left.
        const int right = window.left() + window.width() - d;
        const int bottom = window.top() + window.height() - d;
        if (p.y() < top) {
            if (p.x() < left)
                return ChromeHit::TopLeft;
            return p.x() < right ? ChromeHit::Top : ChromeHit::TopRight;
        }
        if (p.y() >= bottom) {
            if (p.x() < left)
                return ChromeHit::BottomLeft;
            return p.x() < right ? ChromeHit::Bottom : ChromeHit::BottomRight;
        }
        if (p.x() < left)
            return ChromeHit::Left;
        if (p.x() >= right)
            return ChromeHit::Right;
    }

    const qreal ratio = input.devicePixelRatio > 0 ? input.devicePixelRatio : 1.0;
    const QPoint offset = p - window.topLeft();
    // At a ratio of 1.5, 122 pixels down is logical 81 and still in a band of 82; 123 is 82 and
    // below it.
    const QPoint logical(qRound(offset.x() / ratio), qRound(offset.y() / ratio));
    // Comes before `buttonAt`, which could name this button too and turn the answer into Default.
    if (!input.maximizeButton.isEmpty() && input.maximizeButton.contains(logical))
        return ChromeHit::MaximizeButton;
    if (logical.y() < input.headerBand)
        return buttonAt && buttonAt(logical) ? ChromeHit::Default : ChromeHit::Caption;
    return ChromeHit::Default;
}

ChromeHitInput chromeHitInputForLogical(
    const QSize &windowSize, const QPointF &point, qreal devicePixelRatio)
{
    ChromeHitInput input;
    input.devicePixelRatio = devicePixelRatio;
    input.windowRect = QRect(0, 0, qRound(windowSize.width() * devicePixelRatio),
        qRound(windowSize.height() * devicePixelRatio));
    // Rounded down to stay in the window: x = 99.9 of 100 at a ratio of 1.5 is 149.85, pixel 149
    // of 150, where rounding would give 150, just past the end.
    input.point
        = QPoint(qFloor(point.x() * devicePixelRatio), qFloor(point.y() * devicePixelRatio));
    return input;
}

Qt::Edges resizeEdges(ChromeHit hit)
{
    switch (hit) {
    case ChromeHit::Left:
        return Qt::LeftEdge;
    case ChromeHit::Top:
        return Qt::TopEdge;
    case ChromeHit::Right:
        return Qt::RightEdge;
    case ChromeHit::Bottom:
        return Qt::BottomEdge;
    case ChromeHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case ChromeHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case ChromeHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case ChromeHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case ChromeHit::Default:
    case ChromeHit::Caption:
    case ChromeHit::MaximizeButton:
        break;
    }
    return {};
}

Qt::CursorShape chromeCursor(ChromeHit hit)
{
    switch (hit) {
    case ChromeHit::Left:
    case ChromeHit::Right:
        return Qt::SizeHorCursor;
    case ChromeHit::Top:
    case ChromeHit::Bottom:
        return Qt::SizeVerCursor;
    case ChromeHit::TopLeft:
    case ChromeHit::BottomRight:
        return Qt::SizeFDiagCursor;
    case ChromeHit::TopRight:
    case ChromeHit::BottomLeft:
        return Qt::SizeBDiagCursor;
    case ChromeHit::Default:
    case ChromeHit::Caption:
    case ChromeHit::MaximizeButton:
        break;
    }
    return Qt::ArrowCursor;
}

ChromeHit headerHit(bool fullScreen, int windowY, int headerBand)
{
    return !fullScreen && windowY < headerBand ? ChromeHit::Caption : ChromeHit::Default;
}

QRect clampToArea(const QRect &rect, const QRect &availableArea)
{
    const QRect &a = availableArea;
    QRect r(rect.topLeft(), rect.size().boundedTo(a.size()));
    // With the size bounded, the upper limit is never left of the area. An 800 wide window at 1500
    // on an area from 0 to 1920 moves to 1120.
    r.moveLeft(qMax(a.left(), qMin(r.left(), a.right() + 1 - r.width())));
    r.moveTop(qMax(a.top(), qMin(r.top(), a.bottom() + 1 - r.height())));
    return r;
}

QRect fitToScreen(const QRect &rect, const QRect &availableArea)
{
    QRect r = rect.isValid() ? rect : QRect(availableArea.topLeft(), kFallbackRestoreSize);
    r.setSize(r.size().boundedTo(availableArea.size()));
    if (!availableArea.contains(r.center()))
        r.moveCenter(availableArea.center());
    return clampToArea(r, availableArea);
}

QRect restoreCandidate(
    const QRect &savedNormal, const QRect &toolkitNormal, const QRect &availableArea)
{
    const QRect candidate = savedNormal.isValid() ? savedNormal : toolkitNormal;
    // Both sides have to fill the area: 960 x 1040 on 1920 x 1040, a half-screen window, is kept.
    // A saved geometry that fills it goes straight to the fallback, without a look at
    // `toolkitNormal`.
    if (!candidate.isValid()
        || (candidate.width() >= availableArea.width()
            && candidate.height() >= availableArea.height()))
        return QRect(availableArea.topLeft(), kFallbackRestoreSize);
    return candidate;
}

QSize minimumWindowSize(const QRect &availableArea, const QSize &wanted)
{
    return wanted.boundedTo(availableArea.size());
}

// Values that already fit give an empty change, so a repeated refresh does nothing. The minimum is
// lowered along with the geometry, as a window held to 1280 couldn't shrink to an area 1200 wide.
ShellRefreshChange planShellRefresh(const ShellRefreshInput &input)
{
    ShellRefreshChange change;
    if (!input.availableArea.isValid())
        return change;
    const QSize minimum = minimumWindowSize(input.availableArea, input.wantedMinimum);
    if (minimum != input.minimumSize) {
        change.setMinimumSize = true;
        change.minimumSize = minimum;
    }
    if (!input.fullScreen && !input.maximized && !input.minimized) {
        const QRect clamped = clampToArea(input.geometry, input.availableArea);
        if (clamped != input.geometry) {
            change.setGeometry = true;
            change.geometry = clamped;
        }
    }
    return change;
}
