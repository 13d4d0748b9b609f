#pragma once

#include <QPoint>

#include <QRect>

#include <functional>
#include <memory>

class FramelessTestWindow;
class QWidget;

// Real pointer input on the desktop that scripts/with-openbox.sh starts (xdotool through the
// X server), on a FramelessTestWindow. Points are physical screen pixels, as X has them;
// physicalPoint converts from a widget's own coordinates.

// A FramelessTestWindow shown at `geometry` (logical), once the window manager has placed it
// there and it has been painted at that size; null when that did not happen.
std::unique_ptr<FramelessTestWindow> shownFramelessWindow(const QRect &geometry);

// Where a point of `widget` (its own logical coordinates) is on the screen, in physical
// pixels (the screen at the origin, scaled by the widget's ratio).
QPoint physicalPoint(const QWidget *widget, const QPoint &local);
// The centre of `widget`, the same way.
QPoint physicalCentre(const QWidget *widget);

// Moves the pointer; false when xdotool failed.
bool pointerTo(const QPoint &physical);

// Drags with the left button from `from` to `to` the way a hand does: press, a short first
// motion that makes the press a move or a resize (`started` says the window asked for one),
// the rest in steps, release. The window manager takes the pointer only once it has read the
// request, and a release before that would end the drag where it began: until the window stops
// seeing the pointer's motions, the pointer is nudged about `to`. Returns where the pointer
// was when the first motion ended (physical), or a null point on failure. Openbox tells the
// window where a move took it only at the release.
QPoint dragPointer(FramelessTestWindow &window, const QPoint &from, const QPoint &to,
    const std::function<bool()> &started);

// After a drag the window manager has let the pointer go: a motion over the window's own area
// reaches the window again, and the window stays where it is.
bool pointerReleased(FramelessTestWindow &window);

// A left double-click, as xdotool clicks: press and release at once, 60 ms between clicks.
bool doubleClickAt(const QPoint &physical);

// A single left click.
bool clickAt(const QPoint &physical);
