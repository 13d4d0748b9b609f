/*
 * Reduces screenshots to numbers and those numbers to a verdict. flatThemeProblem tests the cheap
 * 5-pixel grid first (colour count, then share of light grey), then the mean lightness, and
 * returns the first failure as text. No state is kept between calls.
 */
#include "ImageChecks.h"

#include <QDir>
#include <QSet>

QRect onImage(const QImage &image, const QRect &logical)
{
    // At a ratio of 2, a 30x40 rectangle at (10, 20) becomes 60x80 at (20, 40).
    const qreal r = image.devicePixelRatio();
    return QRectF(QPointF(logical.topLeft()) * r, QSizeF(logical.size()) * r).toRect();
}

double hueDistance(const QColor &a, const QColor &b)
{
    const double d = qAbs(a.hsvHueF() - b.hsvHueF());
    // Hue is a circle, so the shorter way round counts: 0.95 and 0.05 differ by 0.9, and min(0.9,
    // 0.1) * 360 gives 36 degrees.
    return qMin(d, 1.0 - d) * 360.0;
}

double meanLightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    int n = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); y += 2)
        for (int x = clipped.left(); x <= clipped.right(); x += 2) {
            sum += image.pixelColor(x, y).lightnessF();
            ++n;
        }
    // An area outside the image leaves n at 0, and the result is then 0 instead of a division by
    // zero.
    return n ? sum / n : 0;
}

int accentPixels(const QImage &image, const QRect &area, const QColor &accent)
{
    int n = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Greys have hue -1, which hueDistance puts at 0 degrees from pure red, so the
            // saturation limit is what keeps them out.
            n += hueDistance(c, accent) < 12 && c.saturationF() > 0.45 && c.valueF() > 0.45;
        }
    return n;
}

FlatnessSample sampleFlatness(const QImage &image)
{
    FlatnessSample s;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) {
            const QColor pixel = image.pixelColor(x, y);
            colours.insert(pixel.rgb());
            s.defaultGrey += pixel.lightness() > 200 && pixel.saturation() < 20;
            ++s.samples;
        }
    s.colours = int(colours.size());
    return s;
}

QString flatThemeProblem(const QImage &image)
{
    const FlatnessSample flat = sampleFlatness(image);
    // Passing this test needs over 2000 samples, so the samples / 50 limit below is at least 40
    // and cannot round down to 0.
    if (flat.colours <= 2000)
        return QStringLiteral("only %1 colours").arg(flat.colours);
    // Light, unsaturated pixels are text and the moon, never whole surfaces.
    if (flat.defaultGrey >= flat.samples / 50)
        return QStringLiteral("%1 light-grey samples of %2")
            .arg(flat.defaultGrey)
            .arg(flat.samples);
    const double lightness = meanLightness(image, image.rect());
    if (lightness >= 0.25)
        return QStringLiteral("mean lightness %1").arg(lightness);
    return {};
}

QString saveScreenshot(const QImage &image, const QString &fileName)
{
    const QString folder = QStringLiteral(NOCTYR_BINARY_DIR "/screenshots");
    if (!QDir().mkpath(folder))
        return {};
    const QString file = folder + QLatin1Char('/') + fileName;
    return image.save(file) ? file : QString();
}
