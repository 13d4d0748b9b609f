#include "DesktopPointer.h"

#include "FramelessTestWindow.h"
#include "OpenboxSession.h"

#include <QtTest>

namespace {

// Steps of a drag after the one that starts it.
constexpr int kDragSteps = 8;
// How often the pointer is nudged while the window manager has not yet taken it, and how long
// a nudge's motion may take to reach the window before the pointer counts as taken.
constexpr int kNudges = 50;
constexpr int kTakenAfterMs = 150;

QString number(int value)
{
    return QString::number(value);
}

} // namespace

std::unique_ptr<FramelessTestWindow> shownFramelessWindow(const QRect &geometry)
{
    auto window = std::make_unique<FramelessTestWindow>();
    window->setGeometry(geometry);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !QTest::qWaitFor([&] {
            return window->geometry() == geometry && window->lastPaintSize == geometry.size();
        }))
        return nullptr;
    return window;
}

QPoint physicalPoint(const QWidget *widget, const QPoint &local)
{
    const QPointF global = widget->mapToGlobal(QPointF(local));
    const qreal ratio = widget->devicePixelRatioF();
    return QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio));
}

QPoint physicalCentre(const QWidget *widget)
{
    return physicalPoint(widget, widget->rect().center());
}

// The server has handled the motion when xdotool returns (it closes its display, which waits
// for the server). Its --sync would wait for the pointer to arrive, which during a resize it
// may never do exactly where asked, and which it never does when it is there already.
bool pointerTo(const QPoint &physical)
{
    return xdotool({ QStringLiteral("mousemove"), number(physical.x()), number(physical.y()) });
}

QPoint dragPointer(FramelessTestWindow &window, const QPoint &from, const QPoint &to,
    const std::function<bool()> &started)
{
    if (!pointerTo(from) || !xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }))
        return {};
    if (!QTest::qWaitFor([&] { return window.press.isArmed(); }))
        return {};
    const int travel = qCeil((kChromeMoveDistance + 1) * window.devicePixelRatioF());
    const QPoint first = from + QPoint(travel, 0);
    if (!pointerTo(first) || !QTest::qWaitFor(started))
        return {};
    for (int i = 1; i <= kDragSteps; ++i) {
        if (!pointerTo(first + (to - first) * i / kDragSteps))
            return {};
    }
    bool taken = false;
    for (int i = 0; i < kNudges && !taken; ++i) {
        const int seen = window.pointerMoves;
        if (!pointerTo(to + QPoint(1, 0)) || !pointerTo(to))
            return {};
        taken = !QTest::qWaitFor([&] { return window.pointerMoves > seen; }, kTakenAfterMs);
    }
    if (!xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }) || !taken)
        return {};
    return first;
}

bool pointerReleased(FramelessTestWindow &window)
{
    const QRect before = window.geometry();
    const int moves = window.pointerMoves;
    return pointerTo(physicalPoint(&window, QPoint(window.width() / 2, 8)))
        && QTest::qWaitFor([&] { return window.pointerMoves > moves; })
        && window.geometry() == before;
}

bool doubleClickAt(const QPoint &physical)
{
    return pointerTo(physical)
        && xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
            QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1") });
}

bool clickAt(const QPoint &physical)
{
    return pointerTo(physical) && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}
