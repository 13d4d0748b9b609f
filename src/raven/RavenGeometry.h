#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

// Where the raven's parts are and where the bird stands. Coordinates of the parts are pixels of
// the 400 × 560 canvas the picture is placed on (x column, y row); the picture
// ":/art/raven-sprite.png" is drawn to fit them (scripts/art/raven-sprite.svg).
namespace RavenGeometry {

inline constexpr int kCanvasWidth = 400;
inline constexpr int kCanvasHeight = 560;
// The picture's top-left corner on the canvas, and the most of it that is used.
inline constexpr int kPictureX = 16;
inline constexpr int kPictureY = 4;
inline constexpr int kPictureMaxWidth = 362;
inline constexpr int kPictureMaxHeight = 543;

// The bird on screen, in logical pixels.
inline constexpr double kDisplayWidth = 52.0;
inline constexpr double kDisplayHeight = 72.8;

// The eye and the box its lid and glow cover (half-axes of the eye ellipse).
inline constexpr QPointF kEye { 126.0, 136.5 };
inline constexpr double kEyeRadiusX = 8.2;
inline constexpr double kEyeRadiusY = 6.4;
inline constexpr QRect kEyeScan { QPoint(115, 128), QPoint(136, 144) };

// The lower beak lies inside this box and opens about its hinge.
inline constexpr QRect kBeakBox { QPoint(51, 142), QPoint(109, 166) };
inline constexpr QPointF kBeakHinge { 108.0, 138.0 };

inline constexpr QPointF kHeadPivot { 152.0, 198.0 };
inline constexpr QPointF kShoulder { 176.0, 202.0 };
inline constexpr QPointF kTailPivot { 222.0, 355.0 };
inline constexpr QPointF kFeet { 165.0, 348.0 };

// Feet and perch: the block below and left of these never moves.
inline constexpr double kPerchTop = 367.0;
inline constexpr double kPerchRight = 226.0;
inline constexpr bool inPerchBlock(double x, double y)
{
    return y >= kPerchTop && x <= kPerchRight;
}

// The bird's size in device pixels at a device pixel ratio: max(1, round(52 × ratio)) by
// max(1, round(72.8 × ratio)).
QSize displayPixels(double ratio);

// Where the bird stands on a progress slider: `slider` is the slider's own rectangle
// (QWidget::rect()), `sliderOrigin` its top-left corner in the coordinates of the widget that
// paints the bird. The bird's left edge sits 52.5 px left of the groove's right end (the
// slider shrunk by 6 px on each side) and its top 57.85 px above the groove's centre line, both
// rounded to whole device pixels, so that its feet stand on the groove.
QRectF renderBounds(const QRect &slider, const QPointF &sliderOrigin, double ratio);

} // namespace RavenGeometry
