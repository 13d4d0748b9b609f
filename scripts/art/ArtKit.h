#pragma once

// The painting vocabulary every picture of the generator shares: the player's palette, night
// skies, moons, gothic stonework, stained glass, thorns, mist and the few creatures of the
// backgrounds. Everything is drawn from paths and gradients; randomness always comes from a
// fixed seed, so every picture is the same on every run.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace art {

inline const QColor kNight0(0x04, 0x03, 0x06);
inline const QColor kNight1(0x10, 0x06, 0x0b);
inline const QColor kCrimson(0xef, 0x30, 0x48);
inline const QColor kDeepCrimson(0x5c, 0x0c, 0x1a);
inline const QColor kAmber(0xe8, 0x9a, 0x3c);
inline const QColor kViolet(0x6b, 0x3f, 0xa0);
inline const QColor kMoon(0xf1, 0xe7, 0xdc);
inline const QColor kStone(0x07, 0x05, 0x09);

QColor withAlpha(QColor c, int alpha);
// `a` blended towards `b` by `t` (0 gives a, 1 gives b), alpha included.
QColor mix(const QColor &a, const QColor &b, qreal t);

QImage newImage(int w, int h, bool transparent = false);
void setupPainter(QPainter &p);

// --- Shapes --------------------------------------------------------------------------------

// A pointed (gothic) arch standing on `r`'s bottom edge: straight sides up to `spring`
// (fraction of the height from the top), then two curves meeting at the apex.
QPainterPath gothicArch(const QRectF &r, qreal spring = 0.42);
QPainterPath spike(qreal cx, qreal base, qreal width, qreal height);
QPainterPath rect(qreal x0, qreal y0, qreal x1, qreal y1);
QPainterPath polygonPath(const QList<QPointF> &points);
// A smooth closed outline through `points` (a Catmull-Rom curve as cubic Béziers).
QPainterPath smoothClosed(const QList<QPointF> &points);
// A smooth open curve through `points`.
QPainterPath smoothOpen(const QList<QPointF> &points);
// A band of `width` along `curve`, tapering linearly from `startWidth` to `endWidth`.
QPainterPath taperedStroke(const QPainterPath &curve, qreal startWidth, qreal endWidth);

struct Cathedral
{
    QPainterPath body;
    QList<QPainterPath> windows; // lit openings, in the same coordinates
    QPointF rose;
    qreal roseRadius = 0;
};

// A cathedral front in a box `width` wide standing on y = `ground`, centred on `cx`.
Cathedral cathedral(qreal cx, qreal ground, qreal width);

// A briar along a cubic curve: a tapering stem with hooked thorns on alternate sides.
QPainterPath thornVine(
    QPointF a, QPointF c1, QPointF c2, QPointF b, qreal thickness, int thorns, quint32 seed);

// A leafless tree: a trunk from `base` growing at `angle` degrees (90 is straight up) that
// forks `depth` times, each branch bending a little.
QPainterPath deadTree(
    QPointF base, qreal height, qreal width, qreal angle, int depth, quint32 seed);

// A raven or bat-winged bird in flight, `span` wide, wings raised by `lift` (-1 … 1).
QPainterPath bird(QPointF centre, qreal span, qreal lift);

// A ring of thorns: a band of radius `radius` and thickness `band` with `count` hooked
// thorns pointing outwards.
QPainterPath thornRing(QPointF c, qreal radius, qreal band, int count, quint32 seed);

// --- Painting ------------------------------------------------------------------------------

// Coloured glass behind lead lines: a warm crimson core with amber and violet panes.
void paintStainedGlass(QPainter &p, const QPainterPath &window, quint32 seed);
void paintRoseWindow(QPainter &p, QPointF c, qreal radius);
// A soft glow of `colour` around a point.
void glow(QPainter &p, QPointF c, qreal radius, QColor colour, int alpha);
// The same, squeezed into an ellipse of radii `rx` and `ry`.
void glowEllipse(QPainter &p, QPointF c, qreal rx, qreal ry, QColor colour, int alpha);
void paintSky(QPainter &p, const QRectF &area, qreal horizon);
// A sky from `top` at the top to `bottom` at `horizon`, with `middle` at 55 %.
void paintSkyColours(QPainter &p, const QRectF &area, qreal horizon, const QColor &top,
    const QColor &middle, const QColor &bottom);
void paintStars(QPainter &p, const QRectF &area, int count, quint32 seed);
// A crescent opening to the lower left, with a pale halo.
void paintMoon(QPainter &p, QPointF c, qreal r);
// A full moon of `tint` with darker seas and a wide halo.
void paintFullMoon(QPainter &p, QPointF c, qreal r, const QColor &tint, quint32 seed);
void paintThorns(QPainter &p, const QList<QPainterPath> &vines, QColor rim);
// Light falling from the rose window: a fan of translucent crimson and amber.
void paintLightShafts(QPainter &p, QPointF from, qreal ground, qreal spread);
void paintFog(QPainter &p, const QRectF &area, qreal top);
void paintCathedral(QPainter &p, const Cathedral &c, QPointF moon, quint32 seed);

// A silhouette in `fill` whose edge facing the light shows `rim`: the rim is what the shape
// covers and its copy moved by `towardsShade` does not.
void paintRimLit(QPainter &p, const QPainterPath &shape, const QBrush &fill, const QColor &rim,
    QPointF towardsShade);
// Drifting banks of mist: soft wide ellipses of `colour` inside `band`.
void paintMist(
    QPainter &p, const QRectF &band, const QColor &colour, int alpha, int count, quint32 seed);
// Rays of light from `c`, each a thin translucent wedge.
void paintRays(
    QPainter &p, QPointF c, qreal length, int count, const QColor &colour, int alpha, quint32 seed);
// Glowing sparks rising through `area`, brighter and larger near its bottom.
void paintEmbers(QPainter &p, const QRectF &area, int count, const QColor &colour, quint32 seed);
// Out-of-focus lights: soft discs of the given colours.
void paintBokeh(
    QPainter &p, const QRectF &area, int count, const QList<QColor> &colours, quint32 seed);
// Heavy clouds: overlapping soft blobs, lit from above by `light`.
void paintClouds(QPainter &p, const QRectF &band, const QColor &dark, const QColor &light,
    int count, quint32 seed);
// Slanted streaks of rain.
void paintRain(QPainter &p, const QRectF &area, int count, qreal slant, quint32 seed);
// Darkens the corners.
void paintVignette(QPainter &p, const QRectF &area, int alpha);

} // namespace art
