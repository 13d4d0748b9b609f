/*
 * Fits the bird's fixed logical size and its place on a slider to the device's pixel grid.
 */
#include "raven/RavenGeometry.h"

#include <algorithm>
#include <cmath>

namespace RavenGeometry {

QSize displayPixels(double ratio)
{
    return { std::max(1, int(std::lround(kDisplayWidth * ratio))),
        std::max(1, int(std::lround(kDisplayHeight * ratio))) };
}

QRectF renderBounds(const QRect &slider, const QPointF &sliderOrigin, double ratio)
{
    // The groove's right end and centre line; 33 + 19.5 and 57.85 put the perch's feet on it.
    constexpr double kLeftOfGrooveEnd = 33.0 + 19.5;
    constexpr double kAboveGroove = 57.85;
    const QRect groove = slider.adjusted(6, 0, -6, 0);
    // QRect::right() is the last pixel inside: a 300 px slider at 0 has its groove end at 293, so
    // x is 240.5, which becomes 241 at ratio 1 and stays 240.5 at ratio 2.
    const double x
        = std::round((groove.right() + sliderOrigin.x() - kLeftOfGrooveEnd) * ratio) / ratio;
    const double y
        = std::round((groove.center().y() + sliderOrigin.y() - kAboveGroove) * ratio) / ratio;
    return { x, y, kDisplayWidth, kDisplayHeight };
}

} // namespace RavenGeometry
