#pragma once

#include <QImage>

// The raven picture placed on its canvas and cut into the five layers the animation moves:
// tail, body, body with the eye shut, lower beak and wing. Each layer is the canvas
// (premultiplied ARGB, 400 × 560) with every pixel scaled by a soft mask, so the layers laid over
// one another at rest give back the picture. The body keeps the parts under the wing, tail and
// lower beak (the part under the wing darkened up to a half) so that nothing tears open when they
// move, except the end of the tail below and right of (252, 428), which belongs to the tail alone.
//
// All masks ease with RavenMath::smoothstep; x and y are canvas pixels (column, row).
class RavenLayers
{
public:
    QImage tail;
    QImage body;
    QImage closedEyeBody;
    QImage lowerBeak;
    QImage wing;

    bool isNull() const { return body.isNull(); }

    // The picture, converted to premultiplied ARGB, copied to (16, 4) of a transparent 400 × 560
    // canvas; at most 362 × 543 of it is used. A null picture gives a null canvas.
    static QImage canvasFrom(const QImage &picture);

    // The canvas with its eye shut: opaque pixels inside the eye ellipse blended toward a dark
    // lid by lidWeight, darker on the lid line, never brighter than their alpha.
    static QImage closeEye(const QImage &canvas);

    // Cuts a canvas (as from canvasFrom) into the layers; a null canvas gives null layers.
    static RavenLayers build(const QImage &canvas);

    // Weight of the lid colour on a pixel: 1 within 0.45 of the eye's centre (in units of the
    // ellipse), 0 from its rim outwards.
    static double lidWeight(double x, double y);

    // The wing is everything right of this line in its rows; the tail right of its line.
    static double wingBoundary(double y);
    static double tailBoundary(double y);

    static double wingMask(double x, double y);
    static double tailMask(double x, double y);
    static double beakMask(double x, double y);
    // Factors of the body layer's alpha (removes the tail's end) and colours (also darkens
    // under the wing).
    static double bodyAlpha(double x, double y);
    static double bodyColour(double x, double y);
};
