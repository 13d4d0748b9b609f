#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// Measurements on screenshots that tell a working theme from a broken one.

// A rectangle in widget (logical) coordinates on a grabbed image, which is in device pixels.
QRect onImage(const QImage &image, const QRect &logical);

// Hue difference in degrees (0..180).
double hueDistance(const QColor &a, const QColor &b);
// Mean HSL lightness (0..1) of every second pixel in the part of `area` inside the image.
double meanLightness(const QImage &image, const QRect &area);
// Saturated, bright pixels within 12 degrees of the accent's hue, inside `area`.
int accentPixels(const QImage &image, const QRect &area, const QColor &accent);

// A theme that failed to load shows few colours and large light-grey surfaces.
struct FlatnessSample
{
    int colours = 0; // distinct colours on a 5-pixel grid
    int defaultGrey = 0; // light, unsaturated grid pixels
    int samples = 0; // grid pixels looked at
};
FlatnessSample sampleFlatness(const QImage &image);
// Empty when the screenshot looks themed (many colours, no light-grey surfaces, dark overall),
// else what gives a broken theme away.
QString flatThemeProblem(const QImage &image);

// Saves the image as build/screenshots/<fileName> and returns the path, or empty on failure.
QString saveScreenshot(const QImage &image, const QString &fileName);
