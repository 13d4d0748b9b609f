#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>

// The geometry of the player's frameless window: where a point of the window resizes, drags
// or is left to the widget under it, and how a window rectangle is fitted to a screen. Pure
// functions; the main window hands them the toolkit's readings and applies the answers.

// Logical pixels along the window's edges that resize it (scaled by the device pixel ratio).
inline constexpr int kResizeBorder = 6;
// Logical pixels from the window's top that form the header band: the brand, the drag surface
// and the three window buttons.
inline constexpr int kHeaderBand = 82;
// The size a window restores to when nothing better is known.
inline constexpr QSize kFallbackRestoreSize { 1320, 760 };
// The window's minimum size on a screen large enough for it.
inline constexpr QSize kMinimumWindowSize { 1280, 720 };
// The size of the first window.
inline constexpr QSize kInitialWindowSize { 1680, 945 };

// The resize border in physical pixels: 6 at a ratio of 1, 9 at 1.5.
int resizeBorderPixels(qreal devicePixelRatio);

// What lies under a point of the window.
enum class ChromeHit {
    // Nothing of the chrome: the widget under the point handles it (the content below the
    // header band, a button in the header, everything while fullscreen).
    Default,
    // The header band outside its buttons. The native answer is "client area", so that the
    // header's event filter sees the press: a drag there moves the window and a double-click
    // toggles maximize (ChromePress).
    Caption,
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    // The maximize button (object name "windowMaximize"): the native answer is the system's
    // maximize-button area, so that its flyout appears; the click toggles maximize.
    MaximizeButton,
};

struct ChromeHitInput
{
    // The window's rectangle in physical screen pixels (the whole window is client area: there
    // is no native frame).
    QRect windowRect;
    qreal devicePixelRatio = 1.0;
    bool maximized = false;
    bool fullScreen = false;
    // The point in physical screen pixels.
    QPoint point;
    // The maximize button's rectangle in logical window coordinates; empty when the window has
    // no such button (then nothing is MaximizeButton).
    QRect maximizeButton;
    int headerBand = kHeaderBand;
};

// Whether a button (a QAbstractButton, or a widget inside one) lies under a point given in
// logical window coordinates. Asked only for points in the header band.
using ButtonAtPoint = std::function<bool(const QPoint &logical)>;

// Decides what a point of the window is. While fullscreen everything is Default. Unless the
// window is maximized, a point within round(6 x ratio) physical pixels of an edge is that edge
// (a corner where two meet). Everything else is taken to logical window coordinates (physical
// offset from the window's top-left divided by the ratio, rounded): the maximize button's
// rectangle is MaximizeButton; the header band (logical y below headerBand) is Caption unless
// `buttonAt` names a button there; the rest is Default. Without `buttonAt` the header band
// has no buttons.
ChromeHit chromeHitTest(const ChromeHitInput &input, const ButtonAtPoint &buttonAt = {});

// The input for a point in logical window coordinates, as a mouse event of the window gives it
// where the platform asks no native hit-test (X11, Wayland): the window's physical rectangle
// at the origin, the point scaled by the ratio into the physical pixel it lies in. The flags
// and the maximize button are left to the caller.
ChromeHitInput chromeHitInputForLogical(
    const QSize &windowSize, const QPointF &point, qreal devicePixelRatio);

// The edges a hit resizes (for QWindow::startSystemResize); none for anything but an edge or
// a corner.
Qt::Edges resizeEdges(ChromeHit hit);

// The cursor over a hit: the matching resize arrows on the edges and corners, the arrow
// everywhere else.
Qt::CursorShape chromeCursor(ChromeHit hit);

// What a mouse event on the header or one of its labels is over, the point mapped into the
// window (logical): Caption above headerBand unless the window is fullscreen, else Default.
// (ChromePress turns it into a move or a maximize toggle.)
ChromeHit headerHit(bool fullScreen, int windowY, int headerBand = kHeaderBand);

// Fits a window rectangle to a screen's available area: an invalid rectangle becomes the
// fallback size at the area's top-left; the size is bounded by the area's; a rectangle whose
// centre lies outside the area (one saved on a screen that is gone) is centred on it; then it
// is moved inside the area.
QRect fitToScreen(const QRect &rect, const QRect &availableArea);

// Bounds a rectangle's size by the area's and moves it inside, without centring it.
QRect clampToArea(const QRect &rect, const QRect &availableArea);

// The rectangle a restore from maximized starts from, before fitting: the saved normal
// geometry when valid, else the toolkit's normal geometry; the fallback size at the area's
// top-left when that is invalid too, or at least as wide and as high as the area (a "normal"
// geometry that was the maximized one).
QRect restoreCandidate(
    const QRect &savedNormal, const QRect &toolkitNormal, const QRect &availableArea);

// The window's minimum size on a screen: `wanted` (1280 x 720), lowered to the available area.
QSize minimumWindowSize(const QRect &availableArea, const QSize &wanted = kMinimumWindowSize);

// What the deferred window refresh reads.
struct ShellRefreshInput
{
    // The available area of the window's screen; invalid when the window has no screen.
    QRect availableArea;
    QSize minimumSize; // the window's minimum size now
    QSize wantedMinimum = kMinimumWindowSize; // its minimum on a screen large enough
    QRect geometry;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
};

// What it changes: each part only when it differs from what the window has.
struct ShellRefreshChange
{
    bool setMinimumSize = false;
    QSize minimumSize;
    bool setGeometry = false;
    QRect geometry;

    friend bool operator==(const ShellRefreshChange &, const ShellRefreshChange &) = default;
};

// The refresh's geometry rule: the minimum size follows the screen (minimumWindowSize), and a
// normal window is bounded by the area and clamped into it (clampToArea). Nothing without a
// screen; no geometry while fullscreen, maximized or minimized.
ShellRefreshChange planShellRefresh(const ShellRefreshInput &input);
