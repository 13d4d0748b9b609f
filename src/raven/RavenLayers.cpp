/*
 * Places the picture on a fixed canvas and multiplies its pixels by weights that depend on their
 * position to get the movable layers. canvasFrom() makes the canvas; build() derives a shut-eyed
 * copy with closeEye(), then walks both row by row and asks the mask functions about each visible
 * pixel. The masks look only at x and y, not at the image, so the picture has to be drawn to match
 * their numbers.
 */
#include "raven/RavenLayers.h"

#include "raven/RavenGeometry.h"
#include "raven/RavenMath.h"

#include <algorithm>
#include <cmath>

using RavenMath::smoothstep;

namespace {

using namespace RavenGeometry;

double wingRows(double y)
{
    // The second ramp has its ends reversed and therefore falls: the weight rises over rows 186 to
    // 204, holds at 1 until 405 and is back at 0 by 452.
    return smoothstep(186, 204, y) * smoothstep(452, 405, y);
}

double tailRows(double y)
{
    return smoothstep(335, 365, y);
}

double cutOutRows(double y)
{
    return smoothstep(405, 428, y);
}

// Wing mask and the darkening under the wing share the boundary of the row.
double wingMaskAt(double x, double y, double boundary)
{
    // In row 250 the boundary is 182, so the mask is 0 up to column 177 and 1 from 189.
    return smoothstep(boundary - 5, boundary + 7, x) * wingRows(y);
}

int scaled(int value, double factor)
{
    return int(std::lround(value * factor));
}

// A pixel with its alpha and colours scaled, colours capped by the new alpha.
QRgb scalePixel(QRgb p, double alphaFactor, double colourFactor)
{
    // Premultiplied colours may not exceed their alpha. The cap matters where the two factors
    // differ or rounding goes different ways.
    const int a = scaled(qAlpha(p), alphaFactor);
    return qRgba(std::min(scaled(qRed(p), colourFactor), a),
        std::min(scaled(qGreen(p), colourFactor), a), std::min(scaled(qBlue(p), colourFactor), a),
        a);
}

QImage blankCanvas()
{
    QImage image(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and both canvasFrom() and build() leave some of them
    // unwritten.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage RavenLayers::canvasFrom(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage canvas = blankCanvas();
    // The width is the smallest of the picture, the part in use and the room right of the offset,
    // so the copy below cannot run past a canvas row; the height works the same way.
    const int w = std::min({ source.width(), kPictureMaxWidth, kCanvasWidth - kPictureX });
    const int h = std::min({ source.height(), kPictureMaxHeight, kCanvasHeight - kPictureY });
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y + kPictureY)) + kPictureX;
        std::copy(in, in + w, out);
    }
    return canvas;
}

double RavenLayers::lidWeight(double x, double y)
{
    const double dx = (x - kEye.x()) / kEyeRadiusX;
    const double dy = (y - kEye.y()) / kEyeRadiusY;
    // The falling ramp gives 0.5 at a distance of 0.725, midway between 0.45 and the rim at 1.
    return smoothstep(1.0, 0.45, std::sqrt(dx * dx + dy * dy));
}

QImage RavenLayers::closeEye(const QImage &canvas)
{
    // The copy shares its pixels until the first non-const scanLine() detaches it, so the caller's
    // canvas stays unchanged.
    QImage out = canvas;
    if (out.isNull())
        return out;
    // The lid's colour, and the darker line where its edges meet.
    constexpr int kLid[3] = { 24, 22, 25 };
    constexpr int kLidLine[3] = { 8, 7, 9 };
    for (int y = kEyeScan.top(); y <= kEyeScan.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = kEyeScan.left(); x <= kEyeScan.right(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            const double w = lidWeight(x, y);
            if (a == 0 || w <= 0.0)
                continue;
            // The line covers columns 120 to 132, since 0.82 × 8.2 is about 6.7 either side of
            // 126; it stops short of the rim, where the lid fades out.
            const bool onLine
                = std::abs(y - 137.1) < 1.1 && std::abs(x - kEye.x()) / kEyeRadiusX < 0.82;
            const int *lid = onLine ? kLidLine : kLid;
            const int in[3] = { qRed(p), qGreen(p), qBlue(p) };
            int c[3];
            for (int i = 0; i < 3; ++i) {
                // The lid colour is premultiplied by the pixel's alpha before blending. For an
                // opaque pixel with red 100 and weight 0.5, the target is 24 and the result 100 +
                // (24 - 100) × 0.5 = 62.
                const double target = a * lid[i] / 255.0;
                c[i] = std::min(int(std::lround(in[i] + (target - in[i]) * w)), a);
            }
            row[x] = qRgba(c[0], c[1], c[2], a);
        }
    }
    return out;
}

double RavenLayers::wingBoundary(double y)
{
    // The three slopes meet at 182 in row 250 and at 232 in row 360; changing one means changing
    // its neighbour, or the wing's edge gets a notch.
    if (y < 250)
        return 172 + (y - 195) * 2.0 / 11.0;
    if (y < 360)
        return 182 + (y - 250) * 5.0 / 11.0;
    return 232 + (y - 360) * 0.64;
}

double RavenLayers::tailBoundary(double y)
{
    return y < 385 ? 218 + (y - 345) * 0.4 : 235;
}

double RavenLayers::wingMask(double x, double y)
{
    return wingMaskAt(x, y, wingBoundary(y));
}

double RavenLayers::tailMask(double x, double y)
{
    const double t = tailBoundary(y);
    return smoothstep(t - 2, t + 8, x) * tailRows(y);
}

double RavenLayers::beakMask(double x, double y)
{
    if (x < kBeakBox.left() || x > kBeakBox.right() || y < kBeakBox.top() || y > kBeakBox.bottom())
        return 0.0;
    // The gape: highest a third of the way from the hinge, lowest at the tip.
    const double f = std::clamp((108.0 - x) / 56.0, 0.0, 1.0) - 0.35;
    // Rows count downwards, so the smallest e is the highest point: 144 where f is 0, near column
    // 88. It is about 145.2 at the hinge and 148.2 at the tip.
    const double e = 144.0 + 10.0 * f * f;
    return smoothstep(51, 56, x) * smoothstep(109, 96, x) * smoothstep(e - 0.8, e + 1.2, y)
        * smoothstep(166, 155, y);
}

double RavenLayers::bodyAlpha(double x, double y)
{
    // Both ramps must be up to remove anything: down to row 405 the body stays whole at any
    // column, and at (245, 428) half of it is left.
    return 1.0 - smoothstep(238, 252, x) * cutOutRows(y);
}

double RavenLayers::bodyColour(double x, double y)
{
    const double o = wingBoundary(y);
    // The body's alpha is a factor here too, because the colours are premultiplied and have to
    // fade along with it.
    return (1.0 - 0.5 * wingMaskAt(x, y, o) * smoothstep(o + 2, o + 24, x)) * bodyAlpha(x, y);
}

RavenLayers RavenLayers::build(const QImage &canvas)
{
    RavenLayers layers;
    if (canvas.isNull())
        return layers;
    // The conversion comes first because closeEye() and the loop below read the rows as
    // premultiplied QRgb values.
    const QImage source = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage shut = closeEye(source);
    layers.tail = blankCanvas();
    layers.body = blankCanvas();
    layers.closedEyeBody = blankCanvas();
    layers.lowerBeak = blankCanvas();
    layers.wing = blankCanvas();
    const int w = std::min(source.width(), kCanvasWidth);
    const int h = std::min(source.height(), kCanvasHeight);
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const auto *inShut = reinterpret_cast<const QRgb *>(shut.constScanLine(y));
        auto *tail = reinterpret_cast<QRgb *>(layers.tail.scanLine(y));
        auto *body = reinterpret_cast<QRgb *>(layers.body.scanLine(y));
        auto *bodyShut = reinterpret_cast<QRgb *>(layers.closedEyeBody.scanLine(y));
        auto *beak = reinterpret_cast<QRgb *>(layers.lowerBeak.scanLine(y));
        auto *wing = reinterpret_cast<QRgb *>(layers.wing.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Scaling a fully transparent pixel changes nothing, and the layers are already
            // transparent there, so the masks need not be worked out.
            if (qAlpha(in[x]) == 0)
                continue;
            const double ba = bodyAlpha(x, y);
            const double bc = bodyColour(x, y);
            const double tm = tailMask(x, y);
            const double wm = wingMask(x, y);
            const double bm = beakMask(x, y);
            // One factor for alpha and colours fades a premultiplied pixel without changing its
            // hue. The body takes two, so that it can darken under the wing and stay opaque.
            tail[x] = scalePixel(in[x], tm, tm);
            wing[x] = scalePixel(in[x], wm, wm);
            beak[x] = scalePixel(in[x], bm, bm);
            body[x] = scalePixel(in[x], ba, bc);
            // The shut-eyed body uses the same factors as the open one, so swapping them changes
            // only the eye.
            bodyShut[x] = scalePixel(inShut[x], ba, bc);
        }
    }
    return layers;
}
