/*
 * Paints twelve gothic scenes with QPainter and offers them as a list that pairs a file name with
 * a function rendering that scene at a given size. An entry goes through one wrapper, which makes
 * the image, maps a fixed canvas onto it and calls the scene's painter, so scenes use plain canvas
 * coordinates. A scene is painted back to front straight onto the painter, which makes the order
 * of statements the order of depth. Helpers build outlines as paths that scenes unite, clip and
 * light. Random detail comes from generators with fixed seeds, so one extra draw shifts whatever
 * is drawn later from the same generator.
 */
#include "Backgrounds.h"

#include "ArtKit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <cmath>

namespace art {

namespace {

// Every background is laid out on a 1920 × 1080 canvas and scaled to the size asked for.
constexpr qreal kW = 1920;
constexpr qreal kH = 1080;
// Passed wherever a sky, star field, rain or vignette has to cover the whole canvas; scenes give
// narrower rectangles when an effect belongs to one band of the picture.
const QRectF kArea(0, 0, kW, kH);

// `paint` is a plain function pointer, so a free function such as the scene painters below fits,
// but a lambda with captures does not.
QImage render(int w, int h, void (*paint)(QPainter &))
{
    QImage image = newImage(w, h);
    QPainter p(&image);
    setupPainter(p);
    // Width and height are scaled independently, and kW and kH are floating point, so the
    // divisions keep their fractions. At 960 × 540 both factors are 0.5; at 1000 × 1000 they are
    // about 0.52 and 0.93, and circles come out as upright ellipses. This has to precede the paint
    // call, because the scenes know nothing of the real size.
    p.scale(w / kW, h / kH);
    paint(p);
    return image;
}

// Reflects points across the vertical line x = axis and returns them in reverse order. With an
// axis of 960, a point at 900 lands on 1020 and its height stays the same.
QList<QPointF> mirroredX(const QList<QPointF> &points, qreal axis)
{
    QList<QPointF> out;
    // Walking backwards lets the result be joined to the original half: that half ends at the
    // bottom, so the mirrored one has to begin there and climb back to the top.
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        out.append(QPointF(2 * axis - it->x(), it->y()));
    return out;
}

// A symmetric outline from its left half, given top to bottom.
QPainterPath symmetricSmooth(const QList<QPointF> &leftHalf, qreal axis)
{
    // The copy is extended with the mirrored half so that the outline runs once round the shape
    // instead of crossing itself. A point lying on the axis is its own mirror image and ends up in
    // the list twice, side by side; the scenes begin and end their halves on the axis, which is
    // what closes the shape at top and bottom.
    QList<QPointF> all = leftHalf;
    all += mirroredX(leftHalf, axis);
    return smoothClosed(all);
}

// A clear night over the whole picture: the sky from `top` down to `bottom`, stars, and a
// large full moon in a crimson halo.
struct MoonlitNight
{
    // The scenes fill this struct by position, without naming fields, so inserting or reordering
    // one silently changes what the numbers in the Queen of the Noctyr and Fenris scenes mean.
    QColor top, middle, bottom;
    int stars;
    QPointF moon;
    // In canvas units, like `haloRadius`. The halo has to be the larger of the two to show round
    // the disc: the scenes pair 360 with 620 and 330 with 700.
    qreal moonRadius;
    QColor moonTint;
    qreal haloRadius;
    int haloAlpha;
    quint32 seed; // the stars' seed; the moon's is the next
};

// Uses up two seeds. Given 301, the moon gets 302, so the calling scene has to number its own
// effects from 303 to keep them different.
void paintMoonlitNight(QPainter &p, const MoonlitNight &night)
{
    paintSkyColours(p, kArea, kH, night.top, night.middle, night.bottom);
    paintStars(p, kArea, night.stars, night.seed);
    paintFullMoon(p, night.moon, night.moonRadius, night.moonTint, night.seed + 1);
    // The halo shares the moon's centre and goes on after it, so its crimson lies over the disc as
    // well as over the sky around it.
    glow(p, night.moon, night.haloRadius, kCrimson, night.haloAlpha);
}

// A silhouette lit from behind: a soft halo of `rim` around it, then the dark shape with a
// thin bright edge.
void paintBacklit(
    QPainter &p, const QPainterPath &shape, const QColor &fill, const QColor &rim, qreal halo)
{
    // Simplifying merges overlapping parts into one outline. Callers pass paths put together from
    // several rectangles and spikes, and without this the strokes below would trace the seams
    // where those parts overlap.
    const QPainterPath outline = shape.simplified();
    p.save();
    p.setBrush(Qt::NoBrush);
    // Four faint strokes from widest to narrowest. With a halo of 8 the pens are 16, 12, 8 and 4
    // wide; half of a stroke falls outside the outline, so the light reaches 8 units out and
    // builds up towards the edge, where the strokes overlap.
    for (int i = 4; i >= 1; --i) {
        p.setPen(
            QPen(withAlpha(rim, 18), halo * i / 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(outline);
    }
    // This last pass draws the fill and the crisp edge together. It must follow the halo strokes,
    // whose inner halves lie over the shape and are covered by an opaque fill.
    p.setPen(QPen(withAlpha(rim, 150), 1.6));
    p.setBrush(fill);
    p.drawPath(outline);
    p.restore();
}

// Takes a centre and two radii, unlike the QRectF shapes in the scenes, which take a top left
// corner and a full width and height.
QPainterPath ellipsePath(QPointF c, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

// Rolling ground along y ≈ `y`, filled down to the bottom edge.
QPainterPath hills(qreal y, qreal amplitude, int bumps, quint32 seed)
{
    // The ridge has `bumps` + 1 points spread evenly from x = -40 to x = 1960, so `bumps` must be
    // at least 1 because it divides the width. Every point is raised above `y` by 0.3 up to 1.0 of
    // the amplitude: hills(840, 40, 6, ...) puts a point about every 333 units, between y = 828
    // and y = 800.
    QRandomGenerator rng(seed);
    QList<QPointF> ridge;
    for (int i = 0; i <= bumps; ++i)
        ridge.append(
            QPointF(-40 + (kW + 80) * i / bumps, y - amplitude * (0.3 + rng.bounded(0.7))));
    QPainterPath path = smoothOpen(ridge);
    // The corners lie 40 units outside the sides and 10 below the bottom, so no edge of the filled
    // ground shows inside the picture.
    path.lineTo(kW + 40, kH + 10);
    path.lineTo(-40, kH + 10);
    path.closeSubpath();
    return path;
}

// A gravestone or cross standing on `ground`, `height` tall.
QPainterPath grave(qreal x, qreal ground, qreal height, int kind, qreal lean)
{
    // `x` and `ground` give the middle of the foot. `kind` 0 is a slab, 1 a cross, and any other
    // value the pointed stone, so callers can pass a random number below 3.
    QPainterPath path;
    const qreal w = height * 0.5;
    if (kind == 0) {
        // Rounded slab.
        path.moveTo(x - w / 2, ground);
        // The straight side stops half a width below the top to leave room for a half circle. For
        // a height of 100 the slab is 50 wide, its sides end 75 above the ground and the arc adds
        // the last 25.
        path.lineTo(x - w / 2, ground - height + w / 2);
        // Qt measures arc angles anticlockwise from three o'clock, so starting at 180 and sweeping
        // -180 goes from the left side over the top to the right side.
        path.arcTo(QRectF(x - w / 2, ground - height, w, w), 180, -180);
        path.lineTo(x + w / 2, ground);
        path.closeSubpath();
    } else if (kind == 1) {
        // Cross.
        path.addRect(QRectF(x - height * 0.07, ground - height, height * 0.14, height));
        path.addRect(QRectF(x - height * 0.3, ground - height * 0.78, height * 0.6, height * 0.13));
        // The shaft and the crossbar overlap. Under the default odd-even rule the overlap would be
        // left as a hole; the winding rule fills it.
        path.setFillRule(Qt::WindingFill);
    } else {
        // Pointed gothic stone.
        path = gothicArch(QRectF(x - w / 2, ground - height, w, height), 0.35);
    }
    // Qt applies these steps to a point in reverse order: the foot is moved to the origin, the
    // stone is turned there, and it is moved back. The foot therefore stays where it was placed,
    // and a positive `lean` tips the stone clockwise.
    QTransform t;
    t.translate(x, ground);
    t.rotate(lean);
    t.translate(-x, -ground);
    return t.map(path);
}

// One feather of a wing: a long blade from `root` towards `tip`.
QPainterPath feather(QPointF root, QPointF tip, qreal width)
{
    const QPointF d = tip - root;
    const qreal length = std::hypot(d.x(), d.y());
    // A feather without length has no direction, and the division below would be by zero, so an
    // empty path is returned; painting or uniting it changes nothing.
    if (length <= 0)
        return {};
    // The unit normal of the feather's axis; adding or subtracting multiples of it gives the
    // points on the two sides.
    const QPointF n(-d.y() / length, d.x() / length);
    // The points run up one side to the tip and back down the other. The two sides differ a
    // little, 0.5 of the width against 0.45 at the widest place, so the blade is not quite
    // symmetrical.
    return smoothClosed({ root + n * width * 0.3, root + d * 0.45 + n * width * 0.5,
        root + d * 0.85 + n * width * 0.34, tip, root + d * 0.88 - n * width * 0.2,
        root + d * 0.45 - n * width * 0.45, root - n * width * 0.3 });
}

// Returns the direction of `v` with length 1. A zero vector gives (0, 0) instead of a division by
// zero.
QPointF unit(QPointF v)
{
    const qreal length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF(0, 0);
}

// The feathers of a wing from `shoulder` to `tip`, back to front: the flight feathers hanging
// from the leading edge towards `trailing` and, by `fan`, turning out along the wing near its
// tip (0 for a folded wing), then two rows of shorter coverts over their roots, then the
// leading edge itself. `length` is the longest feather.
QList<QPainterPath> wingFeathers(
    QPointF shoulder, QPointF tip, QPointF trailing, int count, qreal length, qreal fan = 0.8)
{
    const QPointF span = tip - shoulder;
    const QPointF along = unit(span);
    // Just the direction of `trailing` matters; its length is dropped here, so callers may pass
    // rough pairs such as (0.3, 1.0).
    const QPointF back = unit(trailing);
    const qreal spanLength = std::hypot(span.x(), span.y());
    QPainterPath edge(shoulder);
    // The leading edge bows away from the feathers. The control point sits 14 percent of the span
    // off the straight line, and a quadratic curve goes half as far as its control point, so the
    // bow is about 7 percent deep in the middle.
    edge.quadTo((shoulder + tip) / 2 - back * spanLength * 0.14, tip);
    QList<QPainterPath> feathers;
    // Length of the feathers in each row relative to the flight feathers. Later rows are appended
    // later and so are painted over the roots of the longer ones.
    const qreal rowLength[] = { 1.0, 0.5, 0.26 };
    for (int row = 0; row < 3; ++row) {
        // Shorter rows carry fewer feathers: a count of 11 gives 11, 9 and 7. The minimum of 3
        // also keeps n - 1, the divisor below, above zero.
        const int n = qMax(3, count - row * 2);
        for (int i = 0; i < n; ++i) {
            // Position along the edge, 0 at the shoulder and 1 at the tip. Later rows are shifted
            // by half a step per row so that coverts do not sit exactly over the feathers beneath;
            // with n = 9 in the second row the first feather is at 0.0625, and the last would be
            // at 1.0625 but is held at 1.
            const qreal u = qBound(0.0, (i + 0.5 * row) / (n - 1), 1.0);
            // Maps 0 to 1 onto 0.04 to 0.98, which keeps roots off the very ends of the edge and
            // inside the range pointAtPercent accepts.
            const QPointF root = edge.pointAtPercent(0.04 + 0.94 * u);
            // Squaring keeps the inner feathers hanging and turns mainly the outer ones. With a
            // fan of 0.8 the turn is 0.2 halfway along and 0.8 at the tip, where the feather
            // points mostly along the wing.
            const qreal turn = fan * u * u;
            const QPointF dir = unit(back * (1 - turn) + along * turn);
            // Feathers grow from half their row's length at the shoulder to the full length at the
            // tip. A length of 340 gives 170 to 340 in the first row and 85 to 170 in the second.
            const qreal reach = length * rowLength[row] * (0.5 + 0.5 * u);
            feathers.append(feather(root, root + dir * reach, reach * (row == 0 ? 0.2 : 0.3)));
        }
    }
    // Appended last so that it is painted over the roots of the feathers; `paintFeathers` relies
    // on this list order.
    feathers.append(taperedStroke(edge, length * 0.12, length * 0.02));
    return feathers;
}

// Paints feathers back to front, each dark with a lit edge.
void paintFeathers(QPainter &p, const QList<QPainterPath> &feathers, const QColor &fill,
    const QColor &edge, qreal edgeWidth)
{
    // Feathers are drawn one by one rather than as a single united shape, so a feather's lit edge
    // stays visible where it lies over its neighbour.
    p.save();
    p.setPen(QPen(edge, edgeWidth));
    p.setBrush(fill);
    for (const QPainterPath &f : feathers)
        p.drawPath(f);
    p.restore();
}

// The outline of all `pieces` together.
QPainterPath unite(const QList<QPainterPath> &pieces)
{
    // Uniting removes the edges inside overlaps, which addPath would keep. An empty list gives an
    // empty path, and an empty piece leaves the result as it is.
    QPainterPath all;
    for (const QPainterPath &piece : pieces)
        all = all.united(piece);
    return all;
}

// ---------------------------------------------------------------------------------------------
// 1. Cathedral of the Fallen: the roofless nave of a ruined cathedral, its arches broken, the
//    great window at the far end still burning crimson under the moon.

void paintFallenCathedral(QPainter &p)
{
    paintSkyColours(p, kArea, 760, kNight0, QColor(0x12, 0x06, 0x0d), QColor(0x3c, 0x0c, 0x18));
    // The seeds of this scene run from 101. Each scene numbers its seeds from a hundred times its
    // own number, so the scenes do not share any.
    paintStars(p, QRectF(0, 0, kW, 560), 320, 101);
    paintMoon(p, QPointF(1100, 200), 52);
    paintClouds(
        p, QRectF(0, 140, kW, 200), QColor(24, 10, 18, 120), QColor(80, 46, 58, 90), 12, 102);
    // The window at the far end lights everything.
    glow(p, QPointF(960, 560), 760, kCrimson, 70);
    glow(p, QPointF(960, 600), 320, kAmber, 60);

    // The nave is drawn in simple perspective with its vanishing point at (960, 600): the helpers
    // below divide a fixed distance by the depth `z`. At z = 1 the columns stand at x = 60 and
    // 1860 with their feet at y = 1160, below the picture; at the far wall, z = 3.8, they have
    // closed in to about 723 and 1197 with feet at about 747.
    const qreal zBack = 3.8;
    const QList<qreal> depths = { 3.1, 2.35, 1.75, 1.3, 1.0 }; // far to near
    const auto X = [](int side, qreal z) { return 960 + side * 900 / z; };
    const auto floorY = [](qreal z) { return 600 + 560 / z; };
    const auto capY = [](qreal z) { return 600 - 430 / z; };
    const auto apexY = [](qreal z) { return 600 - 900 / z; };
    // Haze runs from 0 at z = 1 to 1 at the far wall and is then weighted by 0.8, so the far wall
    // keeps a trace of the plain stone colour. The depth 1.75 gets a weight of about 0.21.
    const auto stoneAt = [&](qreal z) {
        const qreal haze = qBound(0.0, (z - 1.0) / (zBack - 1.0), 1.0);
        return mix(QColor(0x07, 0x04, 0x07), QColor(0x3a, 0x0e, 0x1a), haze * 0.8);
    };

    // The far wall and its great window, the upper tracery broken away.
    {
        // The wall reaches 60 units past the column line on both sides, so its ends lie behind the
        // nearer arcades.
        const qreal left = X(-1, zBack) - 60;
        const qreal right = X(1, zBack) + 60;
        const qreal floor = floorY(zBack);
        QPainterPath wall = polygonPath({ { left, floor }, { left, 420 }, { left + 50, 400 },
            { 860, 300 }, { 900, 330 }, { 930, 250 }, { 990, 275 }, { 1030, 230 }, { 1070, 330 },
            { right - 40, 380 }, { right, 430 }, { right, floor } });
        // Starting at y = 390 with a height of floor - 392, the window ends 2 units above the
        // floor line.
        const QPainterPath window = gothicArch(QRectF(850, 390, 220, floor - 392), 0.38);
        // The tracery at its head has fallen: a ragged hole open to the burning sky.
        const QPainterPath hole = smoothClosed({ { 900, 380 }, { 1020, 380 }, { 1060, 470 },
            { 1030, 500 }, { 1000, 470 }, { 972, 520 }, { 944, 478 }, { 912, 512 }, { 870, 480 } });
        // The wall is filled with the window cut out of it, so the burning sky painted earlier
        // shows through the opening. The ragged hole is taken out of the glass instead, and leaves
        // the wall as it is.
        p.fillPath(wall.subtracted(window), stoneAt(zBack));
        glow(p, QPointF(960, 500), 260, QColor(0xff, 0x9a, 0x60), 130);
        const QPainterPath glass = window.subtracted(hole);
        // Three lights, 66 wide and 71 apart, fill the window from 856 to 1064, inside its span of
        // 850 to 1070. Intersecting them with the glass removes whatever falls in the ragged hole.
        for (int i = 0; i < 3; ++i) {
            const QPainterPath light
                = gothicArch(QRectF(856 + i * 71, 470, 66, floor - 472), 0.3).intersected(glass);
            paintStainedGlass(p, light, 103 + i);
        }
        p.save();
        // Clipping to the glass breaks off the stone bars where the glass is gone. The restore
        // below lifts the clip, so the window's own outline is then stroked whole.
        p.setClipPath(glass);
        p.setPen(QPen(stoneAt(zBack), 6));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i)
            p.drawPath(gothicArch(QRectF(856 + i * 71, 470, 66, floor - 472), 0.3));
        p.restore();
        p.save();
        p.setPen(QPen(stoneAt(zBack), 8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(window);
        p.restore();
    }

    // Floor of the nave, catching the window's light.
    {
        // The near corners lie 400 units outside the sides and 200 below the bottom, so the
        // floor's sides slant outwards like the perspective and no near edge shows.
        QPainterPath floor = polygonPath({ { X(-1, zBack) - 60, floorY(zBack) },
            { X(1, zBack) + 60, floorY(zBack) }, { kW + 400, kH + 200 }, { -400, kH + 200 } });
        QLinearGradient g(QPointF(0, floorY(zBack)), QPointF(0, kH));
        g.setColorAt(0.0, QColor(0x2c, 0x0a, 0x12));
        g.setColorAt(1.0, QColor(0x06, 0x03, 0x05));
        p.fillPath(floor, g);
        paintLightShafts(p, QPointF(960, 600), kH, 900);
    }

    // One generator serves all depths and both sides, with six draws per side. Adding a draw or a
    // depth changes the broken edges of everything nearer.
    QRandomGenerator rng(104);
    // Depths are painted from far to near, so nearer stone covers what is behind it.
    for (int k = 0; k < depths.size(); ++k) {
        const qreal z = depths.at(k);
        // The farthest bay has no column behind it and runs back to the far wall instead.
        const qreal zFar = k == 0 ? zBack : depths.at(k - 1);
        const QColor stone = stoneAt(z);
        const QColor rim = mix(kCrimson, QColor(0xff, 0xa0, 0x70), 0.3);
        const qreal colW = 110 / z;
        for (int side = -1; side <= 1; side += 2) {
            // The arcade between this column and the one further in, with a broken wall above.
            const QPointF nearCap(X(side, z), capY(z));
            const QPointF farCap(X(side, zFar), capY(zFar));
            // The arch between two columns takes the average of their depths. For the nearest bay,
            // between 1.0 and 1.3, that is 1.15, which puts this value at about y = 43.
            const qreal arcadeApex = 600 - 640 / ((z + zFar) / 2);
            // The outline starts at the near capital, follows the arch to the far one, rises at
            // the far end and returns along a broken top, so the arch itself is the lower edge of
            // the wall.
            QPainterPath wall;
            wall.moveTo(nearCap);
            wall.quadTo(QPointF((nearCap.x() + farCap.x()) / 2, arcadeApex - 40 / z), farCap);
            const qreal top = 600 - (760 + rng.bounded(260.0)) / z;
            wall.lineTo(farCap.x(), 600 - (700 + rng.bounded(200.0)) / zFar);
            // Four ragged points between the far and the near end, each up to 60 / z above or
            // below `top`; dividing by z makes the damage shrink with distance.
            for (int j = 1; j < 5; ++j) {
                const qreal t = j / 5.0;
                wall.lineTo(farCap.x() + (nearCap.x() - farCap.x()) * t,
                    top + rng.bounded(120.0) / z - 60 / z);
            }
            wall.lineTo(nearCap.x(), top);
            wall.closeSubpath();
            // A lancet of the clerestory, open to the sky.
            const qreal lx = (nearCap.x() * 0.45 + farCap.x() * 0.55);
            const QPainterPath lancet
                = gothicArch(QRectF(lx - 26 / z, arcadeApex - 330 / z, 52 / z, 220 / z), 0.4);
            // Cutting the lancet out leaves a real opening, through which the sky and the farther
            // bays already painted can be seen.
            paintRimLit(p, wall.subtracted(lancet), stone, withAlpha(rim, 80),
                QPointF(side * 4 / z, -3 / z));
        }
        // The transverse arch across the nave at this depth: whole, or broken off.
        const QPointF l(X(-1, z), capY(z));
        const QPointF r(X(1, z), capY(z));
        const QPointF apex(960, apexY(z));
        // Both halves of the arch start at their capital and end at the apex, so shortening a half
        // from its end breaks it off at the crown and leaves it standing on its column.
        QPainterPath leftHalf(l);
        leftHalf.cubicTo(QPointF(l.x(), l.y() - (l.y() - apex.y()) * 0.6),
            QPointF(apex.x() - (apex.x() - l.x()) * 0.35, apex.y() + 20 / z), apex);
        QPainterPath rightHalf(r);
        rightHalf.cubicTo(QPointF(r.x(), r.y() - (r.y() - apex.y()) * 0.6),
            QPointF(apex.x() + (r.x() - apex.x()) * 0.35, apex.y() + 20 / z), apex);
        // The second and fourth depths are broken, the others whole. At the second, 0.55 of the
        // left half and 0.2 of the right remain; at the fourth, 0.3 and 0.7.
        const qreal keepLeft = k == 1 ? 0.55 : k == 3 ? 0.3 : 1.0;
        const qreal keepRight = k == 1 ? 0.2 : k == 3 ? 0.7 : 1.0;
        for (const auto &[half, keep] :
            { std::pair { leftHalf, keepLeft }, std::pair { rightHalf, keepRight } }) {
            QPainterPath piece;
            const int steps = 30;
            QList<QPointF> pts;
            // Samples 31 points of the half up to the fraction `keep`, and the smooth curve
            // through them becomes the centre line of the stone rib.
            for (int i = 0; i <= steps; ++i)
                pts.append(half.pointAtPercent(keep * i / steps));
            piece.addPath(taperedStroke(smoothOpen(pts), 70 / z, 58 / z));
            if (keep < 1.0) {
                // A jagged break.
                const QPointF end = pts.last();
                // A small triangle placed on the last point hides the clean end of the stroke and
                // makes it look snapped.
                piece.addPath(polygonPath({ end + QPointF(-28 / z, 10 / z),
                    end + QPointF(8 / z, -30 / z), end + QPointF(24 / z, 14 / z) }));
            }
            paintRimLit(p, piece, stone, withAlpha(rim, 90), QPointF(0, -4 / z));
        }
        // Columns with capitals and plinths.
        for (int side = -1; side <= 1; side += 2) {
            const qreal cx = X(side, z);
            QPainterPath column;
            // Capital and plinth overlap the shaft, and the winding rule keeps those overlaps
            // filled.
            column.setFillRule(Qt::WindingFill);
            column.addRect(QRectF(cx - colW / 2, capY(z), colW, floorY(z) - capY(z)));
            // The capital straddles the line where the arches spring: 14 / z above it and 12 / z
            // below.
            column.addRect(QRectF(cx - colW * 0.75, capY(z) - 14 / z, colW * 1.5, 26 / z));
            column.addRect(QRectF(cx - colW * 0.7, floorY(z) - 40 / z, colW * 1.4, 40 / z));
            paintRimLit(p, column, stone, withAlpha(rim, 100), QPointF(side * colW * 0.07, 0));
        }
        // Haze between the depths.
        p.fillRect(QRectF(0, 0, kW, kH), QColor(0x24, 0x08, 0x10, 8));
    }

    // Rubble and a fallen column drum in the foreground, briars over the nearest stones.
    {
        // The rubble has a generator of its own, so changes to the ruins above do not move the
        // stones.
        QRandomGenerator stones(105);
        for (int i = 0; i < 26; ++i) {
            const qreal x = stones.bounded(kW);
            const qreal y = 900 + stones.bounded(200.0);
            // Stones grow with nearness. At y = 900 the random part is scaled by about 0.18, at y
            // = 1100 by about 1.09, so the largest are a little over 80 across the half width
            // factor.
            const qreal s = 16 + stones.bounded(60.0) * (y - 860) / 220;
            QList<QPointF> rock;
            for (int j = 0; j < 6; ++j) {
                // The jitter of up to 0.5 radians is less than the spacing of about 1.05 between
                // corners, so the corners keep their order and the rock's outline does not cross
                // itself.
                const qreal a = 2 * M_PI * j / 6 + stones.bounded(0.5);
                rock.append(QPointF(
                    x + std::cos(a) * s * (0.7 + stones.bounded(0.5)), y + std::sin(a) * s * 0.55));
            }
            paintRimLit(p, polygonPath(rock), QColor(0x08, 0x05, 0x07), withAlpha(kCrimson, 110),
                QPointF(0, s * 0.15));
        }
        // A fallen column drum, lying on its side, its broken face towards the light.
        p.save();
        // From here to the restore the drum is drawn in its own coordinates, centred on (0, 0) and
        // tilted by 8 degrees anticlockwise.
        p.translate(420, 985);
        p.rotate(-8);
        QLinearGradient body(QPointF(0, -70), QPointF(0, 70));
        body.setColorAt(0, QColor(0x30, 0x0c, 0x16));
        body.setColorAt(0.3, QColor(0x0c, 0x06, 0x08));
        body.setColorAt(1, QColor(0x05, 0x03, 0x04));
        p.fillRect(QRectF(-190, -70, 360, 140), body);
        p.setPen(QPen(QColor(0x05, 0x03, 0x04), 3));
        for (int i = 1; i < 5; ++i)
            p.drawLine(QPointF(-190, -70 + i * 28), QPointF(170, -70 + i * 28));
        p.setPen(QPen(withAlpha(kCrimson, 110), 2));
        p.setBrush(QColor(0x1c, 0x08, 0x0e));
        // The body runs from x = -190 to 170, so this ellipse sits on its right end; its half
        // height of 70 matches the body's and gives the drum a round face.
        p.drawEllipse(QPointF(170, 0), 34, 70);
        p.restore();
    }
    paintMist(p, QRectF(0, 760, kW, 260), QColor(0x8a, 0x2a, 0x3a), 46, 16, 106);
    // The remainders of `i` push alternate birds out of line, and the sizes fall from 38 to 26, so
    // that the flock does not look like a row.
    for (int i = 0; i < 5; ++i)
        p.fillPath(bird(QPointF(520 + i * 70 + (i % 2) * 30, 300 - i * 24 + (i % 3) * 14),
                       38 - i * 3, (i % 2) ? 0.6 : -0.3),
            QColor(0x05, 0x03, 0x05));
    paintThorns(p,
        { thornVine(QPointF(-10, 1000), QPointF(120, 900), QPointF(160, 700), QPointF(110, 420), 26,
              14, 107),
            thornVine(QPointF(kW + 10, 1010), QPointF(1800, 900), QPointF(1760, 720),
                QPointF(1820, 460), 26, 14, 108),
            thornVine(QPointF(-10, 1090), QPointF(300, 1010), QPointF(600, 1060),
                QPointF(760, 1100), 20, 10, 109) },
        kCrimson);
    // Painted last so that the darkening applies to the foreground briars too.
    paintVignette(p, kArea, 170);
}

// ---------------------------------------------------------------------------------------------
// 2. The Dark Queen: a crowned queen in a lace fan collar and a long veil, standing between the
//    spires of her throne before a great violet window.

void paintDarkQueen(QPainter &p)
{
    paintSkyColours(
        p, kArea, kH, QColor(0x05, 0x03, 0x08), QColor(0x10, 0x07, 0x16), QColor(0x1c, 0x08, 0x14));
    // The window: five lancets under a rose, all in cold violet and crimson glass.
    const QPainterPath frame = gothicArch(QRectF(560, 40, 800, 980), 0.42);
    glow(p, QPointF(960, 420), 760, kViolet, 90);
    p.fillPath(frame, QColor(0x14, 0x08, 0x1a));
    // The five lancets are 146 apart, from x = 610 to 1310, inside the frame. Their tops follow
    // the arch: 420, 400, 360, 400, 420.
    for (int i = 0; i < 5; ++i) {
        const QRectF lancet(610 + i * 146, 420 - (i == 2 ? 60 : (i % 2 ? 20 : 0)), 116, 560);
        const QPainterPath shape = gothicArch(lancet, 0.28);
        p.save();
        // The opacity also applies to the violet wash. The clip is set after the glass, and keeps
        // the rectangle of the wash inside the lancet's arch.
        p.setOpacity(0.7);
        paintStainedGlass(p, shape, 201 + i);
        p.setClipPath(shape);
        p.fillRect(lancet, QColor(0x6b, 0x3f, 0xa0, 120));
        p.restore();
    }
    paintRoseWindow(p, QPointF(960, 250), 150);
    // Dims the window and the rest of the scene so far, pushing them back. The dark frame, the
    // throne and the queen come after it and keep their full strength.
    p.fillRect(kArea, QColor(0x0a, 0x04, 0x10, 80));
    p.save();
    p.setPen(QPen(QColor(0x0b, 0x06, 0x0c), 18));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.restore();
    // A pale glow behind her, so that she stands out from the glass.
    glowEllipse(p, QPointF(960, 560), 330, 520, QColor(0xd8, 0x9a, 0xd0), 80);

    const qreal cx = 960;
    const QColor dark(0x06, 0x04, 0x07);
    // The throne: two tall posts with spires and a pointed back of open tracery.
    QPainterPath posts;
    // The rectangles and spikes overlap where they join; the winding rule keeps the joints filled
    // until `paintBacklit` merges them into one outline.
    posts.setFillRule(Qt::WindingFill);
    for (int side = -1; side <= 1; side += 2) {
        const qreal x = cx + side * 250;
        posts.addRect(QRectF(x - 20, 300, 40, 700));
        posts.addRect(QRectF(x - 28, 290, 56, 20));
        posts.addPath(spike(x, 292, 40, 230));
        // Two smaller pinnacles flank each post, 30 units either side of its middle.
        for (int k = -1; k <= 1; k += 2) {
            posts.addRect(QRectF(x + k * 30 - 6, 360, 12, 80));
            posts.addPath(spike(x + k * 30, 362, 14, 70));
        }
    }
    paintBacklit(p, posts, dark, kViolet, 8);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dark, 14));
    p.drawPath(gothicArch(QRectF(cx - 230, 170, 460, 560), 0.5));
    p.setPen(QPen(dark, 6));
    p.drawPath(gothicArch(QRectF(cx - 190, 230, 380, 500), 0.5));
    p.restore();

    // Her veil, falling from the crown to the floor behind her.
    const QPainterPath veil
        = symmetricSmooth({ { cx, 330 }, { cx - 60, 340 }, { cx - 120, 430 }, { cx - 200, 620 },
                              { cx - 300, 840 }, { cx - 400, 1000 }, { cx, 1010 } },
            cx);
    // The veil's fill is translucent, so the throne painted just before shows faintly through it,
    // while the gown painted later hides its middle.
    p.save();
    p.setPen(QPen(withAlpha(QColor(0xd8, 0x9a, 0xd0), 90), 1.5));
    p.setBrush(QColor(0x0a, 0x05, 0x0e, 170));
    p.drawPath(veil);
    p.restore();

    // The lace fan collar, light showing through it.
    const QPainterPath collar = symmetricSmooth(
        { { cx, 472 }, { cx - 30, 470 }, { cx - 70, 440 }, { cx - 112, 380 }, { cx - 134, 320 },
            { cx - 116, 312 }, { cx - 104, 290 }, { cx - 82, 296 }, { cx - 66, 270 },
            { cx - 44, 284 }, { cx - 22, 262 }, { cx, 276 } },
        cx);
    p.save();
    p.setPen(QPen(withAlpha(kCrimson, 160), 2));
    p.setBrush(QColor(0x08, 0x04, 0x0a, 200));
    p.drawPath(collar);
    // The clip comes after the collar's own outline has been drawn, so that the edge keeps its
    // full width; it then trims the ribs and rings to the lace.
    p.setClipPath(collar);
    p.setPen(QPen(QColor(0xc8, 0x70, 0xa0, 70), 2));
    // Seventeen ribs fan out over half a turn. With y pointing down, angles from pi to 2 pi lie
    // above the centre: i = 0 points left, i = 8 straight up, i = 16 right.
    for (int i = 0; i <= 16; ++i) {
        const qreal a = M_PI + M_PI * i / 16;
        p.drawLine(QPointF(cx, 470), QPointF(cx, 470) + QPointF(std::cos(a), std::sin(a)) * 220);
    }
    for (int r = 1; r <= 3; ++r)
        p.drawEllipse(QPointF(cx, 470), 60.0 * r, 60.0 * r);
    p.restore();

    // The gown: pointed shoulders, narrow waist, a skirt spreading over the steps.
    const QPainterPath gown = symmetricSmooth(
        { { cx, 462 }, { cx - 30, 470 }, { cx - 70, 478 }, { cx - 102, 466 }, { cx - 104, 490 },
            { cx - 96, 540 }, { cx - 84, 600 }, { cx - 66, 660 }, { cx - 60, 700 },
            { cx - 74, 740 }, { cx - 130, 810 }, { cx - 220, 890 }, { cx - 320, 960 },
            { cx - 380, 1000 }, { cx, 1004 } },
        cx);
    // Head, neck, sceptre and hand are united with the gown before painting, so the rim light runs
    // round the whole figure and draws no lines where the parts meet.
    QPainterPath body = gown.united(ellipsePath(QPointF(cx, 392), 36, 46))
                            .united(rect(cx - 15, 420, cx + 15, 470));
    // The sceptre in her left hand.
    QPainterPath sceptre;
    sceptre.setFillRule(Qt::WindingFill);
    sceptre.addRect(QRectF(cx + 104, 430, 10, 560));
    sceptre.addPath(spike(cx + 109, 402, 14, 80));
    body = body.united(sceptre).united(ellipsePath(QPointF(cx + 96, 640), 18, 14));
    paintBacklit(p, body, dark, kCrimson, 10);
    // A faint sheen down the gown.
    p.save();
    // Clipped to the gown alone, so the sheen does not spread onto the steps or the throne beside
    // her.
    p.setClipPath(gown);
    glowEllipse(p, QPointF(cx - 60, 800), 60, 260, QColor(0x60, 0x20, 0x50), 60);
    p.restore();
    // The light and the orb share the point (1069, 428), at the foot of the sceptre's spike;
    // moving the sceptre means moving these as well.
    glow(p, QPointF(cx + 109, 428), 70, kCrimson, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x6a, 0x70));
    p.drawEllipse(QPointF(cx + 109, 428), 9, 9);

    // The crown.
    QPainterPath crown;
    crown.setFillRule(Qt::WindingFill);
    crown.addRect(QRectF(cx - 40, 338, 80, 18));
    // Seven spikes, 12.5 apart, end 37.5 from the middle and so fit the band's half width of 40.
    // The size argument is 96 in the middle, then 62, 48 and 34 towards the sides.
    for (int i = -3; i <= 3; ++i)
        crown.addPath(spike(cx + i * 12.5, 342, 12, i == 0 ? 96 : 76 - std::abs(i) * 14));
    glow(p, QPointF(cx, 300), 120, kCrimson, 90);
    // The gradient covers the crown exactly: 246 is the spike base of 342 less the tallest size of
    // 96, and 356 is the lower edge of the band.
    QLinearGradient metal(QPointF(0, 246), QPointF(0, 356));
    metal.setColorAt(0, QColor(0xf4, 0xe6, 0xf0));
    metal.setColorAt(1, QColor(0x70, 0x50, 0x70));
    p.setPen(QPen(dark, 1.5));
    p.setBrush(metal);
    p.drawPath(crown.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(kCrimson);
    p.drawEllipse(QPointF(cx, 347), 6, 5);
    // Her eyes catch the light.
    for (int e = -1; e <= 1; e += 2) {
        glow(p, QPointF(cx + e * 13, 392), 11, kCrimson, 220);
        p.setBrush(QColor(0xff, 0x80, 0x80));
        p.drawEllipse(QPointF(cx + e * 13, 392), 2.4, 1.4);
    }

    // Steps, candelabra and mist at her feet.
    for (int s = 0; s < 3; ++s) {
        // Going down, a step starts 120 further left and is 240 wider, so the steps stay centred
        // on 960. The last one ends at y = 1082, just past the bottom of the picture.
        const QRectF step(520 - s * 120, 980 + s * 34, 880 + s * 240, 34);
        QLinearGradient g(step.topLeft(), step.bottomLeft());
        g.setColorAt(0, QColor(0x2a, 0x10, 0x22));
        // Placing this stop at 0.15 confines the light to the top 5 units or so of a step, which
        // reads as its lit edge.
        g.setColorAt(0.15, QColor(0x0a, 0x05, 0x0a));
        g.setColorAt(1, QColor(0x05, 0x03, 0x05));
        p.fillRect(step, g);
    }
    for (int side = -1; side <= 1; side += 2) {
        const qreal x = cx + side * 560;
        QPainterPath stand;
        stand.setFillRule(Qt::WindingFill);
        stand.addRect(QRectF(x - 8, 640, 16, 340));
        stand.addPath(polygonPath({ { x - 60, 990 }, { x, 930 }, { x + 60, 990 } }));
        for (int c = -1; c <= 1; c += 2) {
            QPainterPath arm;
            arm.moveTo(x, 730);
            arm.cubicTo(x + c * 20, 760, x + c * 80, 740, x + c * 80, 640);
            stand.addPath(taperedStroke(arm, 10, 8));
            stand.addRect(QRectF(x + c * 80 - 7, 600, 14, 44));
        }
        stand.addRect(QRectF(x - 7, 560, 14, 84));
        paintBacklit(p, stand, dark, kAmber, 4);
        // The flames sit 15 units above their candles: the middle candle starts at y = 560 and the
        // outer two at 600. A wide dim glow and a small bright one together make a flame.
        for (int c = -1; c <= 1; ++c) {
            const QPointF flame(x + c * 80, (c == 0 ? 545 : 585));
            glow(p, flame, 90, kAmber, 90);
            glow(p, flame, 24, QColor(0xff, 0xd0, 0x90), 230);
        }
    }
    paintMist(p, QRectF(0, 900, kW, 180), QColor(0x6b, 0x3f, 0xa0), 40, 14, 210);
    paintMist(p, QRectF(0, 960, kW, 120), QColor(0x8a, 0x1e, 0x30), 40, 10, 211);
    paintVignette(p, kArea, 190);
}

// ---------------------------------------------------------------------------------------------
// 3. Queen of the Noctyr: the queen of the night in profile against a vast moon, a crescent
//    crown on her brow, her hair full of stars.

void paintQueenOfTheNight(QPainter &p)
{
    paintMoonlitNight(p,
        { QColor(0x03, 0x03, 0x08), QColor(0x0e, 0x06, 0x12), QColor(0x3a, 0x0c, 0x1c), 420,
            QPointF(1150, 470), 360, QColor(0xe6, 0xd2, 0xcf), 620, 36, 301 });

    // Hair flowing back from her head in long locks that spread into the night.
    QPainterPath hair = smoothClosed({ { 1090, 280 }, { 1150, 236 }, { 1250, 240 }, { 1330, 300 },
        { 1350, 420 }, { 1320, 560 }, { 1300, 700 }, { 1240, 700 }, { 1210, 560 }, { 1150, 420 } });
    // The locks have their own generator. Three values are drawn per lock, so the number of locks
    // can grow without changing the earlier ones, apart from the spacing that `t` sets.
    QRandomGenerator locks(306);
    for (int i = 0; i < 16; ++i) {
        // `t` runs from 0 at the crown of the head to 1 at the nape, moving the roots from (1170,
        // 250) to (1330, 690).
        const qreal t = i / 15.0;
        const QPointF root(1170 + 160 * std::sin(t * M_PI * 0.5), 250 + 440 * t);
        const qreal reach = 340 + locks.bounded(260.0);
        const qreal sway = 40 + locks.bounded(90.0);
        // Upper locks stream sideways and lower ones fall: at t = 0 the end lies 0.95 of the reach
        // across and 0.2 down, at t = 1 it is 0.5 across and 0.85 down.
        const QPointF end = root + QPointF(reach * (0.95 - 0.45 * t), reach * (0.2 + 0.65 * t));
        QPainterPath lock(root);
        lock.cubicTo(
            root + QPointF(reach * 0.35, -sway), end + QPointF(-reach * 0.3, sway * 0.6), end);
        hair = hair.united(taperedStroke(lock, 90 - 30 * t + locks.bounded(20.0), 2));
    }
    const QPainterPath face = smoothClosed({ { 1150, 250 }, { 1090, 268 }, { 1058, 310 },
        { 1046, 352 }, { 1040, 380 }, { 1046, 396 }, { 1034, 414 }, { 1018, 440 }, { 1006, 456 },
        { 1016, 464 }, { 1032, 466 }, { 1030, 478 }, { 1022, 486 }, { 1032, 494 }, { 1028, 506 },
        { 1040, 520 }, { 1036, 540 }, { 1046, 556 }, { 1076, 566 }, { 1092, 600 }, { 1096, 660 },
        { 1070, 730 }, { 1000, 800 }, { 960, 900 }, { 940, 1100 }, { 1360, 1100 }, { 1300, 760 },
        { 1240, 560 }, { 1220, 380 }, { 1200, 290 } });
    // Hair and face are filled as one silhouette, so no line shows between them. The two paths are
    // still needed apart for the stars below.
    const QPainterPath figure = hair.united(face);
    p.save();
    p.setPen(QPen(QColor(0xf4, 0xe8, 0xe4, 120), 2.0));
    p.setBrush(QColor(0x05, 0x03, 0x07));
    p.drawPath(figure);
    // Stars caught in her hair.
    p.setClipPath(hair.subtracted(face));
    paintStars(p, QRectF(1100, 200, 800, 900), 320, 303);
    glow(p, QPointF(1560, 640), 300, kViolet, 50);
    p.restore();

    // A crescent crown on her brow.
    {
        // The crescent is a disc of radius 72 with a slightly smaller ellipse, centred 36 units
        // higher, taken out of it. That leaves 46 units of metal at the bottom, from y = 252 to
        // 298, and an opening at the top.
        QPainterPath disc = ellipsePath(QPointF(1130, 226), 72, 72);
        QPainterPath bite = ellipsePath(QPointF(1130, 190), 66, 62);
        QPainterPath crescent = disc.subtracted(bite);
        // Turns the crescent 14 degrees anticlockwise about (1130, 250) to follow the tilt of her
        // brow. The gradient and the jewel below are placed in canvas coordinates and do not turn
        // with it.
        QTransform t;
        t.translate(1130, 250);
        t.rotate(-14);
        t.translate(-1130, -250);
        crescent = t.map(crescent);
        glow(p, QPointF(1120, 230), 170, kCrimson, 70);
        QLinearGradient metal(QPointF(0, 150), QPointF(0, 300));
        metal.setColorAt(0, QColor(0xff, 0xf6, 0xf0));
        metal.setColorAt(0.6, QColor(0xd8, 0xc4, 0xc8));
        metal.setColorAt(1, QColor(0xa0, 0x30, 0x44));
        p.setPen(Qt::NoPen);
        p.setBrush(metal);
        p.drawPath(crescent);
        p.setBrush(QColor(0xff, 0x60, 0x70));
        p.drawEllipse(QPointF(1126, 274), 7, 9);
        glow(p, QPointF(1126, 274), 30, kCrimson, 200);
    }
    // Ravens crossing the moon.
    for (int i = 0; i < 6; ++i) {
        // The birds drift down to the right while the remainders of `i` scatter them; the sizes
        // shrink from 60 to 35 along the way.
        const QPointF at(760 + i * 80 - (i % 2) * 30, 240 + i * 28 - (i % 3) * 30);
        p.fillPath(bird(at, 60 - i * 5, (i % 2) ? 0.7 : -0.4), QColor(0x05, 0x03, 0x06));
    }
    // Clouds below, lit crimson from beneath.
    paintClouds(p, QRectF(-100, 930, 1200, 160), QColor(0x16, 0x05, 0x0c, 230),
        QColor(0x9a, 0x28, 0x3c, 150), 10, 304);
    paintMist(p, QRectF(0, 960, kW, 120), QColor(0x5c, 0x0c, 0x1a), 80, 10, 305);
    paintVignette(p, kArea, 160);
}

// ---------------------------------------------------------------------------------------------
// 4. Crimson Mother: a veiled mother in a niche of red glass, a halo of crimson light about her
//    head, candles burning at her feet.

void paintCrimsonMother(QPainter &p)
{
    paintSkyColours(
        p, kArea, kH, QColor(0x08, 0x02, 0x04), QColor(0x1c, 0x04, 0x0a), QColor(0x30, 0x06, 0x10));
    const qreal cx = 960;
    // The niche: a deep pointed arch with red glass in its back.
    const QPainterPath niche = gothicArch(QRectF(640, 80, 640, 940), 0.4);
    glow(p, QPointF(cx, 420), 780, kCrimson, 90);
    p.fillPath(niche, QColor(0x22, 0x05, 0x0c));
    p.save();
    // The red light and the rays are painted as plain areas and rely on this clip for the shape of
    // the arch.
    p.setClipPath(niche);
    QRadialGradient inner(QPointF(cx, 380), 460);
    inner.setColorAt(0, QColor(0xb0, 0x1c, 0x30));
    inner.setColorAt(0.5, QColor(0x5c, 0x0a, 0x18));
    inner.setColorAt(1, QColor(0x16, 0x03, 0x08));
    p.fillRect(niche.boundingRect(), inner);
    paintRays(p, QPointF(cx, 360), 700, 44, QColor(0xff, 0x80, 0x70), 70, 401);
    p.restore();
    p.save();
    p.setPen(QPen(QColor(0x0a, 0x03, 0x05), 26));
    p.setBrush(Qt::NoBrush);
    p.drawPath(niche);
    // The same outline is stroked twice: a thin crimson line runs along the middle of the 26 unit
    // dark frame.
    p.setPen(QPen(withAlpha(kCrimson, 90), 2));
    p.drawPath(niche);
    p.restore();
    // Columns beside the niche.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath column;
        column.setFillRule(Qt::WindingFill);
        const qreal x = cx + side * 390;
        column.addRect(QRectF(x - 34, 260, 68, 800));
        column.addRect(QRectF(x - 46, 240, 92, 30));
        column.addPath(spike(x, 244, 60, 200));
        paintRimLit(
            p, column, QColor(0x0a, 0x03, 0x05), withAlpha(kCrimson, 90), QPointF(side * 4, 0));
    }

    // The halo: rings of light about her head.
    const QPointF haloAt(cx, 350);
    // The halo is painted before the veil, so the figure covers the part of the rings that lies
    // behind her.
    glow(p, haloAt, 260, QColor(0xff, 0x90, 0x70), 140);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xff, 0xc8, 0xa0, 210), 5));
    p.drawEllipse(haloAt, 150, 150);
    p.setPen(QPen(QColor(0xff, 0x70, 0x60, 120), 2));
    // The two thin rings lie 22 units outside and inside the main ring of radius 150.
    p.drawEllipse(haloAt, 172, 172);
    p.drawEllipse(haloAt, 128, 128);
    // Twenty-four rays, 15 degrees apart, start just outside the outer ring of radius 172 and end
    // by turns at 214 and 196.
    for (int i = 0; i < 24; ++i) {
        const qreal a = 2 * M_PI * i / 24;
        const QPointF d(std::cos(a), std::sin(a));
        p.drawLine(haloAt + d * 176, haloAt + d * (i % 2 ? 196 : 214));
    }
    p.restore();

    // The veiled figure, hands folded.
    const QPainterPath veil = symmetricSmooth(
        { { 960, 262 }, { 908, 276 }, { 884, 320 }, { 878, 380 }, { 850, 440 }, { 800, 500 },
            { 770, 620 }, { 740, 780 }, { 700, 930 }, { 680, 990 }, { 960, 1000 } },
        cx);
    paintBacklit(p, veil, QColor(0x0a, 0x02, 0x05), QColor(0xff, 0x70, 0x60), 12);
    p.save();
    // The clip is lifted after the hands, so folds, face and hands can be drawn a little
    // generously without spilling past the veil.
    p.setClipPath(veil);
    // Folds of the veil.
    p.setPen(QPen(QColor(0x60, 0x10, 0x1e, 110), 3));
    p.setBrush(Qt::NoBrush);
    // The middle fold is skipped because the face and the folded hands lie on that line. The
    // others spread as they fall: for i = 3 from 54 to 234 units off the centre.
    for (int i = -3; i <= 3; ++i) {
        if (i == 0)
            continue;
        QPainterPath fold;
        fold.moveTo(cx + i * 18, 520);
        fold.cubicTo(cx + i * 36, 700, cx + i * 52, 820, cx + i * 78, 1000);
        p.drawPath(fold);
    }
    // The face in shadow under the veil.
    p.setPen(Qt::NoPen);
    QRadialGradient face(QPointF(cx, 356), 60);
    face.setColorAt(0, QColor(0x3a, 0x0a, 0x12));
    face.setColorAt(1, QColor(0x0e, 0x02, 0x05));
    p.setBrush(face);
    p.drawEllipse(QPointF(cx, 360), 44, 58);
    // Folded hands.
    const QPainterPath hands = smoothClosed({ { cx, 508 }, { cx - 14, 530 }, { cx - 20, 570 },
        { cx - 14, 600 }, { cx + 14, 600 }, { cx + 20, 570 }, { cx + 14, 530 } });
    // The gradient runs from the fingertips to the wrists, the same heights as the outline of the
    // hands, so the light falls from above.
    QLinearGradient handLight(QPointF(cx, 508), QPointF(cx, 600));
    handLight.setColorAt(0, QColor(0x90, 0x34, 0x3a));
    handLight.setColorAt(1, QColor(0x2a, 0x06, 0x0c));
    p.setBrush(handLight);
    p.drawPath(hands);
    p.setPen(QPen(QColor(0x1a, 0x03, 0x06), 1.5));
    p.drawLine(QPointF(cx, 512), QPointF(cx, 598));
    p.restore();
    // A tear of light.
    glow(p, QPointF(cx + 16, 392), 12, QColor(0xff, 0xb0, 0xa0), 150);

    // Candles on tiers at her feet.
    QRandomGenerator rng(402);
    // Tiers are painted from the back forwards, 30 units lower each time and with one candle fewer
    // per side: 9, 8 and 7, or 48 candles in the end.
    for (int tier = 0; tier < 3; ++tier) {
        const qreal y = 1000 + tier * 30;
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 9 - tier; ++i) {
                // The random shift stays below 20 while the spacing is 58, so neighbours in a tier
                // are at least 38 apart and their 18 unit bodies cannot touch.
                const qreal x = cx + side * (240 + i * 58 + tier * 40 + rng.bounded(20.0));
                const qreal h = 50 + rng.bounded(60.0);
                // Gradients are placed in canvas coordinates, not relative to the shape, so a new
                // one has to be made for each candle's position.
                QLinearGradient wax(QPointF(x - 9, 0), QPointF(x + 9, 0));
                wax.setColorAt(0, QColor(0x5a, 0x16, 0x1c));
                wax.setColorAt(0.5, QColor(0xa8, 0x50, 0x46));
                wax.setColorAt(1, QColor(0x30, 0x08, 0x0e));
                // The wax goes on 40 units below the tier line, so the candles' feet are not all
                // in view above the next tier's line.
                p.fillRect(QRectF(x - 9, y - h, 18, h + 40), wax);
                const QPointF flame(x, y - h - 12);
                glow(p, flame, 70, kAmber, 70);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xff, 0xe0, 0xa8));
                p.drawEllipse(flame, 4, 10);
            }
        }
    }
    paintMist(p, QRectF(0, 860, kW, 220), QColor(0xa0, 0x20, 0x30), 50, 14, 403);
    paintVignette(p, kArea, 200);
}

// ---------------------------------------------------------------------------------------------
// 5. Black Rose: one black rose rimmed in crimson on a thorned stem, petals drifting down
//    through blurred lights.

QPainterPath petal(qreal length, qreal width)
{
    // The petal starts at the origin and grows along positive y, so an unrotated petal points down
    // the screen. The middle of the far edge stops at 0.94 of the length between two lobes at 1.0,
    // which gives a shallow notch.
    return smoothClosed(
        { { 0, 0 }, { -width * 0.28, length * 0.2 }, { -width * 0.5, length * 0.55 },
            { -width * 0.42, length * 0.86 }, { -width * 0.16, length * 1.0 }, { 0, length * 0.94 },
            { width * 0.16, length * 1.0 }, { width * 0.42, length * 0.86 },
            { width * 0.5, length * 0.55 }, { width * 0.28, length * 0.2 } });
}

void paintPetal(
    QPainter &p, QPointF c, qreal angle, qreal length, qreal width, qreal squash, int shade)
{
    QTransform t;
    t.translate(c.x(), c.y());
    // Points are turned first, then squashed, then moved. The squash is therefore vertical on the
    // canvas whichever way the petal points, and the whole bloom looks tilted by the same amount.
    // Swapping the two calls would squash each petal along its own length instead.
    t.scale(1.0, squash);
    t.rotate(angle);
    const QPainterPath shape = t.map(petal(length, width));
    // The tip goes through the same transform as the outline, so the gradient follows the petal
    // from its dark base to its lighter end.
    const QPointF tip = t.map(QPointF(0, length));
    QLinearGradient g(c, tip);
    g.setColorAt(0.0, QColor(0x02, 0x01, 0x02));
    // `shade` is added to the red channel here and to 0x3a, which is 58, below, so it has to stay
    // under 198 to remain a valid colour; the callers pass 0 to 20.
    g.setColorAt(0.65, QColor(0x0e + shade, 0x03, 0x06));
    g.setColorAt(1.0, QColor(0x3a + shade, 0x08, 0x12));
    p.save();
    p.setPen(QPen(QColor(0xef, 0x30, 0x48, 190), 2.4));
    p.setBrush(g);
    p.drawPath(shape);
    p.restore();
}

void paintBlackRose(QPainter &p)
{
    paintSkyColours(
        p, kArea, kH, QColor(0x04, 0x02, 0x04), QColor(0x0e, 0x03, 0x07), QColor(0x16, 0x04, 0x0a));
    paintBokeh(p, kArea, 40,
        { kCrimson, QColor(0xa0, 0x18, 0x30), kAmber, kViolet, QColor(0xff, 0x60, 0x70) }, 501);
    // The heart of the rose. The glow, sepals, petals, curls and the gap in the drifting petals
    // are measured from it, while the stem and its leaves have fixed coordinates.
    const QPointF c(960, 440);
    glow(p, c, 640, kCrimson, 100);
    glow(p, QPointF(700, 180), 500, QColor(0xc8, 0xc0, 0xd8), 24);

    // Stem with thorns and two leaves.
    paintThorns(p,
        { thornVine(QPointF(960, 560), QPointF(1000, 760), QPointF(860, 880), QPointF(900, 1100),
            30, 9, 502) },
        kCrimson);
    for (int side = -1; side <= 1; side += 2) {
        // The leaves sit on the stem at different heights, the left one lower. A leaf is drawn
        // pointing down, so 120 degrees turns it up to the left and -110 degrees up to the right.
        const QPointF base(side < 0 ? 945 : 968, side < 0 ? 840 : 700);
        QTransform t;
        t.translate(base.x(), base.y());
        t.rotate(side < 0 ? 120 : -110);
        const QPainterPath leaf = t.map(smoothClosed({ { 0, 0 }, { -40, 60 }, { -46, 130 },
            { -20, 190 }, { 0, 220 }, { 20, 190 }, { 46, 130 }, { 40, 60 } }));
        paintRimLit(
            p, leaf, QColor(0x08, 0x05, 0x06), withAlpha(kCrimson, 150), QPointF(side * 4, 6));
        p.save();
        p.setPen(QPen(withAlpha(kCrimson, 110), 2));
        // The midrib ends at 210, just short of the leaf's tip at 220, and goes through the same
        // transform so that it stays on the leaf.
        p.drawLine(base, t.map(QPointF(0, 210)));
        p.restore();
    }
    // Sepals under the bloom.
    for (int i = 0; i < 5; ++i) {
        // With 0 degrees pointing down, the five angles from 110 to 254 fan the sepals upwards
        // from a point 110 units below the heart; they are painted first so that the petals lie
        // over them.
        QTransform t;
        t.translate(c.x(), c.y() + 110);
        t.scale(1.0, 0.6);
        t.rotate(200 + i * 36 - 90);
        p.fillPath(t.map(smoothClosed({ { 0, 0 }, { -16, 60 }, { 0, 150 }, { 16, 60 } })),
            QColor(0x0a, 0x05, 0x06));
    }

    // The bloom: petals set in a spiral, each a little further round and smaller than the
    // last, so the inner ones wrap the heart the way a rose's do.
    const int petals = 30;
    for (int i = 0; i < petals; ++i) {
        // Runs from 0 for the outermost petal to 1 for the innermost; the divisor means there must
        // be at least two petals.
        const qreal t = i / qreal(petals - 1);
        // Lengths shrink from 270 to 40. The large petals come first so that the small ones are
        // painted over them.
        const qreal length = 40 + 230 * std::pow(1.0 - t, 0.9);
        // 137.5 degrees is the golden angle, at which successive petals avoid lining up with
        // earlier ones. The first petal, at 180 degrees, points straight up.
        const qreal angle = 180 + i * 137.5;
        const QPointF at = c + QPointF(0, 24 * (1.0 - t) - 10 * t);
        paintPetal(p, at, angle, length, length * (1.05 - 0.25 * t), 0.74 + 0.12 * t, int(18 * t));
    }
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        QPainterPath curl;
        // Three nested curls with radii 34, 24 and 14, flattened to 0.7 of their width like the
        // bloom around them.
        const qreal r = 34 - i * 10;
        const QRectF box(c.x() - r, c.y() - 14 - r * 0.7, 2 * r, 1.4 * r);
        // Moves to the start of the arc first; arcTo alone would add a straight line from the
        // path's current point. The sweep of 250 degrees leaves a gap, which is turned by 110
        // degrees from one curl to the next.
        curl.arcMoveTo(box, 200 + i * 110);
        curl.arcTo(box, 200 + i * 110, 250);
        p.setPen(QPen(QColor(0x02, 0x01, 0x02), 8 - i * 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(curl);
        p.setPen(QPen(withAlpha(kCrimson, 150), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The same curl, drawn thin and 3 units higher, reads as light on the upper edge of the
        // dark fold.
        p.drawPath(curl.translated(0, -3));
    }
    p.restore();
    // Moonlight on the top petals.
    glow(p, c + QPointF(-80, -140), 200, QColor(0xd8, 0xc8, 0xd8), 30);

    // Drifting petals.
    QRandomGenerator rng(503);
    for (int i = 0; i < 14; ++i) {
        const QPointF at(rng.bounded(kW), 120 + rng.bounded(900.0));
        // Leaves the bloom and its surroundings clear: a petal within 340 units of the rose's
        // centre line and above y = 760 is dropped, so 14 is the upper limit, not the number seen.
        if (std::abs(at.x() - c.x()) < 340 && at.y() < 760)
            continue;
        const qreal s = 20 + rng.bounded(30.0);
        paintPetal(p, at, rng.bounded(360.0), s * 1.6, s * 1.5, 0.6 + rng.bounded(0.4), 20);
    }
    paintMist(p, QRectF(0, 900, kW, 180), QColor(0x5c, 0x0c, 0x1a), 60, 12, 504);
    paintVignette(p, kArea, 180);
}

// ---------------------------------------------------------------------------------------------
// 6. Sorrow: a stone angel kneeling on a tomb, her face in her hands and her wings folded,
//    rain over the crosses of a graveyard.

void paintSorrow(QPainter &p)
{
    paintSkyColours(p, kArea, 860, QColor(0x05, 0x05, 0x09), QColor(0x12, 0x0e, 0x18),
        QColor(0x38, 0x10, 0x1e));
    paintStars(p, QRectF(0, 0, kW, 300), 140, 601);
    const QPointF moonAt(1380, 250);
    paintFullMoon(p, moonAt, 96, QColor(0xd8, 0xd0, 0xd8), 602);
    // These clouds follow the moon and their band crosses its disc, so they veil part of it.
    paintClouds(p, QRectF(760, 180, 1160, 200), QColor(0x12, 0x0e, 0x18, 230),
        QColor(0x90, 0x86, 0x98, 150), 12, 603);
    paintClouds(p, QRectF(0, 80, 900, 200), QColor(0x10, 0x0c, 0x14, 200),
        QColor(0x50, 0x48, 0x58, 110), 9, 604);

    // Far graves, hazy, then the near ground.
    const QColor farStone(0x1c, 0x10, 0x1a);
    p.fillPath(hills(840, 40, 6, 605), QColor(0x12, 0x09, 0x10));
    QRandomGenerator rng(606);
    for (int i = 0; i < 26; ++i) {
        const qreal x = rng.bounded(kW);
        // Skips graves that would stand behind the tomb. The 820 is the same centre as `cx`
        // further down and has to change with it.
        if (std::abs(x - 820) < 260)
            continue;
        p.fillPath(grave(x, 850 + rng.bounded(30.0), 40 + rng.bounded(50.0), rng.bounded(3),
                       rng.bounded(16.0) - 8),
            farStone);
    }
    paintMist(p, QRectF(0, 760, kW, 160), QColor(0x8a, 0x80, 0x96), 40, 16, 607);
    // Painted over the far graves and their mist, so this nearer ridge closes off their feet.
    p.fillPath(hills(930, 50, 5, 608), QColor(0x07, 0x05, 0x08));

    const QColor stone(0x0c, 0x0a, 0x10);
    const QColor moonlight(0xc8, 0xc0, 0xd4);
    // The tomb she kneels on.
    const qreal cx = 820;
    QPainterPath tomb;
    // Lid and plinth overlap the body of the tomb, and the winding rule keeps those strips filled.
    tomb.setFillRule(Qt::WindingFill);
    tomb.addRect(QRectF(cx - 220, 760, 440, 190));
    tomb.addRect(QRectF(cx - 245, 740, 490, 30));
    tomb.addRect(QRectF(cx - 250, 930, 500, 40));
    paintRimLit(p, tomb, stone, withAlpha(moonlight, 70), QPointF(-4, 3));
    p.save();
    p.setPen(QPen(withAlpha(moonlight, 40), 2));
    p.setBrush(Qt::NoBrush);
    // Reuses the cross of the graveyard as a drawn line on the face of the tomb, upright because
    // its lean is 0.
    p.drawPath(grave(cx, 900, 110, 1, 0));
    p.restore();

    // The statue, drawn at its own scale over the tomb's top.
    p.save();
    // Scales by 1.3 about (820, 744), the line where she kneels, so the statue grows upwards from
    // the tomb's top: her head at y = 496 ends up near 422. Pen widths inside are enlarged as
    // well.
    p.translate(cx, 744);
    p.scale(1.3, 1.3);
    p.translate(-cx, -744);
    const QColor wingEdge = withAlpha(moonlight, 90);
    // Her wings rise behind her shoulders and fold down her sides to the tomb.
    for (int side = -1; side <= 1; side += 2) {
        // The low fan of 0.1 keeps the feathers hanging almost parallel, as in a folded wing. The
        // wings come before the figure, so her body covers their roots.
        paintFeathers(p,
            wingFeathers(QPointF(cx + side * 36, 566), QPointF(cx + side * 150, 372),
                QPointF(side * 0.3, 1.0), 11, 340, 0.1),
            QColor(0x0b, 0x09, 0x0e), wingEdge, 1.3);
    }
    // Kneeling, head bowed into her hands, elbows out, her robe spread over the stone.
    const QPainterPath figure
        = symmetricSmooth({ { cx, 496 }, { cx - 28, 504 }, { cx - 36, 528 }, { cx - 30, 554 },
                              { cx - 52, 574 }, { cx - 72, 600 }, { cx - 66, 632 },
                              { cx - 82, 684 }, { cx - 112, 730 }, { cx - 146, 746 }, { cx, 746 } },
            cx);
    paintRimLit(p, figure, stone, withAlpha(moonlight, 110), QPointF(-3, 3));
    p.save();
    p.setPen(QPen(withAlpha(moonlight, 55), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, 526), 26, 28);
    // Her hands over her face, her forearms, the folds of her robe.
    p.drawPath(smoothOpen({ { cx - 24, 560 }, { cx - 10, 540 }, { cx, 552 } }));
    p.drawPath(smoothOpen({ { cx + 24, 560 }, { cx + 10, 540 }, { cx, 552 } }));
    p.drawPath(smoothOpen({ { cx - 26, 562 }, { cx - 50, 590 }, { cx - 64, 610 } }));
    p.drawPath(smoothOpen({ { cx + 26, 562 }, { cx + 50, 590 }, { cx + 64, 610 } }));
    for (int i = -2; i <= 2; ++i)
        p.drawPath(
            smoothOpen({ { cx + i * 14, 640 }, { cx + i * 26, 700 }, { cx + i * 44, 744 } }));
    p.restore();
    // Ends the enlargement of the statue; the roses and graves that follow are in plain canvas
    // units again.
    p.restore();
    // Roses laid on the tomb.
    for (int i = 0; i < 3; ++i) {
        // The roses lie around y = 740, the upper edge of the lid, to the right of her robe.
        const QPointF at(cx + 150 + i * 22, 736 + (i % 2) * 4);
        glow(p, at, 20, kCrimson, 120);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x90, 0x14, 0x28));
        p.drawEllipse(at, 7, 5);
    }

    // Near graves, a bare tree with a crow.
    for (int i = 0; i < 7; ++i) {
        const qreal x = 120 + i * 290 + rng.bounded(60.0);
        // Of the seven places, i = 2 and i = 3 fall within 300 units of the tomb whatever the
        // random shift, so five graves are drawn.
        if (std::abs(x - cx) < 300)
            continue;
        paintRimLit(p,
            grave(
                x, 960 + rng.bounded(50.0), 120 + rng.bounded(90.0), i % 3, rng.bounded(14.0) - 7),
            stone, withAlpha(moonlight, 70), QPointF(-3, 3));
    }
    const QPainterPath tree = deadTree(QPointF(1650, 990), 760, 44, 96, 6, 609);
    paintRimLit(p, tree, QColor(0x06, 0x05, 0x08), withAlpha(moonlight, 90), QPointF(-4, 2));
    p.fillPath(bird(QPointF(1530, 540), 54, 0.9), QColor(0x05, 0x04, 0x06));
    // The rain goes over statue, graves and tree alike, so nothing solid may be painted after it
    // without looking dry.
    paintRain(p, kArea, 900, -0.18, 610);
    paintMist(p, QRectF(0, 900, kW, 180), QColor(0x60, 0x50, 0x68), 46, 14, 611);
    p.fillRect(QRectF(0, 880, kW, 200), QColor(0x5c, 0x0c, 0x1a, 24));
    paintVignette(p, kArea, 180);
}

// ---------------------------------------------------------------------------------------------
// 7. Night Hag: a hooded crone with a crooked staff on a hill of dead trees under a blood moon.

void paintNightHag(QPainter &p)
{
    paintSkyColours(p, kArea, 900, QColor(0x05, 0x02, 0x03), QColor(0x18, 0x04, 0x08),
        QColor(0x4a, 0x0a, 0x14));
    paintStars(p, QRectF(0, 0, kW, 500), 200, 701);
    const QPointF moonAt(1180, 420);
    paintFullMoon(p, moonAt, 260, QColor(0xc8, 0x38, 0x38), 702);
    glow(p, moonAt, 700, kCrimson, 50);

    // Far trees in haze.
    QRandomGenerator rng(703);
    // Nine trees, about 220 units apart, with seeds 704 to 712 so that their branches differ.
    for (int i = 0; i < 9; ++i) {
        const qreal x = 80 + i * 220 + rng.bounded(80.0);
        p.fillPath(deadTree(QPointF(x, 860), 300 + rng.bounded(160.0), 16, 90, 5, 704 + i),
            QColor(0x26, 0x06, 0x0c));
    }
    paintMist(p, QRectF(0, 720, kW, 200), QColor(0x80, 0x18, 0x26), 50, 16, 714);
    // The hill and the near trees.
    const QColor dark(0x05, 0x02, 0x03);
    QPainterPath hill = smoothOpen(
        { { -40, 900 }, { 400, 860 }, { 800, 800 }, { 1180, 780 }, { 1500, 820 }, { 1960, 880 } });
    // Carries the ridge down past the bottom and the sides of the picture, so the filled hill
    // shows no edge but its top.
    hill.lineTo(1960, 1100);
    hill.lineTo(-40, 1100);
    hill.closeSubpath();
    p.fillPath(hill, dark);
    // The near trees share the hill's colour, so trunk and ground merge into a single silhouette
    // without a visible joint.
    p.fillPath(deadTree(QPointF(240, 960), 1100, 70, 84, 7, 715), dark);
    p.fillPath(deadTree(QPointF(1760, 940), 780, 50, 100, 6, 716), dark);

    // The hag, facing left: a drooping hood over a hooked nose and jutting chin, a hunched
    // back, a ragged cloak, one hand on a crooked staff hung with a lantern.
    const QPainterPath hag = smoothClosed(
        { { 1150, 352 }, { 1110, 362 }, { 1070, 382 }, { 1042, 406 }, { 1026, 432 }, { 1020, 448 },
            { 1010, 456 }, { 1000, 466 }, { 982, 482 }, { 966, 496 }, { 986, 496 }, { 992, 506 },
            { 984, 514 }, { 974, 526 }, { 998, 532 }, { 1018, 540 }, { 1028, 560 }, { 990, 572 },
            { 950, 576 }, { 918, 578 }, { 906, 590 }, { 916, 600 }, { 960, 598 }, { 1000, 598 },
            { 1030, 606 }, { 1026, 650 }, { 1012, 700 }, { 990, 750 }, { 968, 800 }, { 1270, 800 },
            { 1262, 740 }, { 1256, 660 }, { 1258, 580 }, { 1250, 500 }, { 1226, 440 },
            { 1196, 396 },
            { 1170, 364 } }).united(polygonPath({ { 1150, 354 }, { 1290, 446 }, { 1214, 410 } }));
    // The hem torn into rags.
    QList<QPointF> hem = { { 975, 760 }, { 966, 790 } };
    // Fourteen points, 22 units apart, zigzag between y = 792 and tatters reaching 812, 818 or
    // 824. The patch begins at y = 760, above the cloak's lower edge at 800, so that the two
    // overlap and unite.
    for (int i = 0; i <= 13; ++i)
        hem.append(QPointF(970 + i * 22, i % 2 ? 812 + (i % 3) * 6 : 792));
    hem.append(QPointF(1272, 790));
    hem.append(QPointF(1266, 760));
    QPainterPath staff(QPointF(884, 800));
    staff.cubicTo(QPointF(900, 700), QPointF(890, 560), QPointF(908, 440));
    QPainterPath staffShape = taperedStroke(staff, 14, 10);
    // The crook starts 2 units below the end of the staff, so the two strokes overlap and unite
    // without a gap. It ends at x = 852, the line from which the lantern hangs.
    QPainterPath crook(QPointF(908, 442));
    crook.cubicTo(QPointF(914, 400), QPointF(860, 384), QPointF(852, 420));
    staffShape = staffShape.united(taperedStroke(crook, 10, 5));
    // Bony fingers wrapped about the staff.
    QPainterPath fingers;
    fingers.setFillRule(Qt::WindingFill);
    // The fingers are 8 units apart and 10 high, so they overlap slightly; simplifying them below
    // turns them into one shape before the union.
    for (int f = 0; f < 4; ++f)
        fingers.addEllipse(QPointF(898 + (f % 2) * 3, 580 + f * 8), 9, 5);
    const QPainterPath figure
        = hag.united(polygonPath(hem)).united(staffShape).united(fingers.simplified());
    // Hag, hem, staff and fingers arrive as one path, so the crimson rim goes round the whole
    // silhouette and not between its parts.
    paintBacklit(p, figure, dark, kCrimson, 8);
    // The lantern, hung from the crook.
    p.save();
    p.setPen(QPen(dark, 3));
    p.drawLine(QPointF(852, 418), QPointF(852, 446));
    p.restore();
    const QRectF lantern(838, 446, 28, 44);
    glow(p, lantern.center(), 130, kAmber, 120);
    p.fillPath(gothicArch(lantern, 0.4), QColor(0xff, 0xc0, 0x70));
    p.save();
    p.setPen(QPen(dark, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(gothicArch(lantern, 0.4));
    p.drawLine(QPointF(852, 446), QPointF(852, 490));
    p.restore();
    // Its light on her face, and her eye under the hood.
    p.save();
    // Keeps the lantern's light on the hag herself; unclipped, this second glow would also
    // brighten the sky before her face.
    p.setClipPath(hag);
    glow(p, QPointF(975, 500), 70, kAmber, 70);
    p.restore();
    glow(p, QPointF(1016, 462), 13, kCrimson, 230);

    // Crows on the branches and in the air.
    for (int i = 0; i < 7; ++i) {
        const QPointF at(500 + i * 150 + (i % 2) * 40, 200 + (i % 3) * 60 + i * 8);
        p.fillPath(bird(at, 50 - i * 3, (i % 2) ? 0.8 : -0.2), dark);
    }
    paintMist(p, QRectF(0, 860, kW, 220), QColor(0x70, 0x12, 0x20), 60, 14, 717);
    paintVignette(p, kArea, 190);
}

// ---------------------------------------------------------------------------------------------
// 8. Seraph's Thorn: a six-winged seraph in a burst of crimson light, crowned with thorns, a
//    briar wound about its robe.

void paintSeraphsThorn(QPainter &p)
{
    paintSkyColours(
        p, kArea, kH, QColor(0x05, 0x02, 0x05), QColor(0x14, 0x05, 0x0c), QColor(0x20, 0x06, 0x0e));
    paintStars(p, kArea, 260, 801);
    const QPointF heart(960, 470);
    glow(p, heart, 900, kCrimson, 110);
    paintRays(p, heart, 1100, 70, QColor(0xff, 0x70, 0x60), 60, 802);
    paintRays(p, heart, 800, 40, kAmber, 50, 803);
    glow(p, heart, 380, QColor(0xff, 0xb0, 0x80), 120);

    const QColor dark(0x07, 0x03, 0x05);
    const QColor edge(0xff, 0x88, 0x70, 150);
    const qreal cx = 960;
    // Three pairs: the lower pair falling, the great middle pair spread, the upper pair
    // crossing over the head.
    struct Pair
    {
        // The x values are distances from the seraph's centre line, given for the right side,
        // while the y values are canvas heights. One entry thus serves both wings of a pair; the x
        // of `trailing` is mirrored too.
        QPointF shoulder, tip, trailing;
        int count;
        qreal length;
    };
    // The order matters: the lower pair is painted first, the great middle pair over it and the
    // upper pair on top.
    const Pair pairs[] = {
        { { 36, 600 }, { 330, 860 }, { 0.1, 1.0 }, 10, 220 },
        { { 44, 470 }, { 720, 300 }, { 0.15, 1.0 }, 16, 300 },
        { { 30, 400 }, { 250, 110 }, { 0.9, 0.5 }, 10, 200 },
    };
    QList<QPainterPath> all;
    // No fan is passed, so these wings use the default of 0.8 and spread their outer feathers,
    // unlike the folded wings of the stone angel.
    for (const Pair &pair : pairs) {
        for (int side = -1; side <= 1; side += 2) {
            const QList<QPainterPath> feathers
                = wingFeathers(QPointF(cx + side * pair.shoulder.x(), pair.shoulder.y()),
                    QPointF(cx + side * pair.tip.x(), pair.tip.y()),
                    QPointF(side * pair.trailing.x(), pair.trailing.y()), pair.count, pair.length);
            all += feathers;
        }
    }
    // The halo is laid round the outline of the wings taken together, then the feathers are drawn
    // singly on top to bring back their edges. A halo per feather would shine through between
    // them. The union takes in 186 paths one after another, which makes it a heavy step.
    paintBacklit(p, unite(all), dark, QColor(0xff, 0x80, 0x70), 10);
    paintFeathers(p, all, dark, edge, 1.4);

    const QPainterPath robe = symmetricSmooth(
        { { cx, 330 }, { cx - 28, 340 }, { cx - 34, 380 }, { cx - 24, 420 }, { cx - 60, 450 },
            { cx - 70, 560 }, { cx - 90, 760 }, { cx - 120, 960 }, { cx - 60, 1000 }, { cx, 980 } },
        cx);
    // The robe follows the wings, so it covers the feather roots on both sides of the body.
    paintBacklit(p, robe, dark, QColor(0xff, 0xc0, 0xa0), 10);
    // Hands folded at the breast.
    p.save();
    p.setPen(QPen(withAlpha(edge, 120), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smoothOpen({ { cx - 50, 470 }, { cx - 20, 540 }, { cx, 520 } }));
    p.drawPath(smoothOpen({ { cx + 50, 470 }, { cx + 20, 540 }, { cx, 520 } }));
    for (int i = -2; i <= 2; ++i)
        p.drawPath(
            smoothOpen({ { cx + i * 12, 600 }, { cx + i * 22, 780 }, { cx + i * 36, 980 } }));
    p.restore();
    // The thorn crown about the head, dark against the brightest light.
    glow(p, QPointF(cx, 360), 170, QColor(0xff, 0xd8, 0xb0), 160);
    // The ring is painted after the glow behind it and after the robe, so it stands dark against
    // the light.
    paintBacklit(p, thornRing(QPointF(cx, 360), 74, 10, 20, 804), dark, kCrimson, 4);
    // A briar wound about the robe.
    QPainterPath briar = thornVine(QPointF(cx - 160, 1090), QPointF(cx + 170, 930),
        QPointF(cx - 180, 780), QPointF(cx + 60, 580), 30, 12, 805);
    paintBacklit(p, briar, dark, QColor(0xff, 0x70, 0x60), 5);
    paintEmbers(p, QRectF(300, 200, 1320, 880), 80, QColor(0xff, 0x90, 0x70), 806);
    paintVignette(p, kArea, 170);
}

// ---------------------------------------------------------------------------------------------
// 9. Crown of Ash: an iron crown on a broken pillar, glowing like coals, ash and embers
//    rising from a burnt land.

void paintCrownOfAsh(QPainter &p)
{
    paintSkyColours(p, kArea, 860, QColor(0x06, 0x04, 0x04), QColor(0x18, 0x0a, 0x08),
        QColor(0x60, 0x16, 0x10));
    // Smoke rolling across the sky.
    paintClouds(p, QRectF(-100, 80, 2120, 500), QColor(0x1c, 0x14, 0x14, 160),
        QColor(0x4a, 0x36, 0x34, 110), 24, 901);
    glow(p, QPointF(960, 900), 900, QColor(0xe0, 0x40, 0x20), 90);
    // A burnt land: broken towers and dead trees on the skyline, fires behind.
    const QColor dark(0x07, 0x04, 0x04);
    QPainterPath land = hills(860, 40, 7, 902);
    p.fillPath(land, QColor(0x10, 0x06, 0x06));
    QRandomGenerator rng(903);
    for (int i = 0; i < 10; ++i) {
        const qreal x = 60 + i * 200 + rng.bounded(80.0);
        // Keeps the skyline clear behind the pillar, whose half width is 250. The places i = 4 and
        // i = 5 always drop out, and i = 3 does for some values of the shift.
        if (std::abs(x - 960) < 280)
            continue;
        if (i % 3 == 0) {
            QPainterPath tower = polygonPath({ { x - 30, 880 }, { x - 28, 700 }, { x - 10, 690 },
                { x - 4, 720 }, { x + 12, 680 }, { x + 30, 730 }, { x + 30, 880 } });
            p.fillPath(tower, QColor(0x14, 0x07, 0x06));
        } else {
            p.fillPath(deadTree(QPointF(x, 880), 200 + rng.bounded(120.0), 10, 90, 4, 904 + i),
                QColor(0x14, 0x07, 0x06));
        }
    }
    for (int i = 0; i < 6; ++i)
        glowEllipse(p, QPointF(150 + i * 330 + rng.bounded(80.0), 870), 200, 40,
            QColor(0xff, 0x60, 0x20), 80);

    // The broken pillar: a fluted drum with a jagged top, cracks glowing from within.
    const qreal cx = 960;
    const qreal top = 700;
    const qreal pillarRx = 250;
    QList<QPointF> rim;
    // Traces the near half of the pillar's top from left to right: the sine bulges it down by 50
    // in the middle. Every third point is raised by 18 to 48 units and the others by less than 10,
    // which makes the break jagged.
    for (int i = 0; i <= 24; ++i) {
        const qreal a = M_PI * i / 24;
        rim.append(QPointF(cx - std::cos(a) * pillarRx,
            top + std::sin(a) * 50 - (i % 3 == 1 ? 18 + rng.bounded(30.0) : rng.bounded(10.0))));
    }
    QList<QPointF> outline = rim;
    // The foot is 20 units wider than the top on each side and lies 10 below the picture, so the
    // pillar flares slightly and shows no lower edge.
    outline.append(QPointF(cx + pillarRx + 20, kH + 10));
    outline.append(QPointF(cx - pillarRx - 20, kH + 10));
    const QPainterPath pillar = polygonPath(outline);
    QLinearGradient flutes(QPointF(cx - pillarRx, 0), QPointF(cx + pillarRx, 0));
    for (int i = 0; i <= 12; ++i) {
        const qreal t = i / 12.0;
        // The sine makes the pillar round, dark at both sides and lightest in the middle, and
        // dimming the odd stops to 0.6 adds the flutes: the middle stop gets 1.0, the next one
        // about 0.58.
        const qreal light = std::sin(t * M_PI) * (i % 2 ? 0.6 : 1.0);
        flutes.setColorAt(t, mix(QColor(0x06, 0x04, 0x04), QColor(0x3a, 0x1c, 0x16), light));
    }
    // Its broken top, seen from above, behind the jagged near edge.
    p.fillPath(ellipsePath(QPointF(cx, top), pillarRx, 50), QColor(0x2a, 0x16, 0x12));
    // The near side goes on after the top surface, so its jagged edge stands in front of it.
    p.fillPath(pillar, flutes);
    p.save();
    p.setPen(QPen(QColor(0xff, 0x70, 0x30, 150), 2.0));
    p.setBrush(Qt::NoBrush);
    p.setClipPath(pillar);
    for (int i = 0; i < 7; ++i) {
        QPolygonF crack;
        qreal x = cx - 210 + i * 70 + rng.bounded(30.0);
        // A crack steps down by 30 to 70 units at a time while drifting up to 25 sideways, until
        // it leaves the canvas. The clip set above cuts off whatever wanders past the pillar.
        for (qreal y = top + 40 + rng.bounded(80.0); y < kH; y += 30 + rng.bounded(40.0)) {
            crack.append(QPointF(x, y));
            x += rng.bounded(50.0) - 25;
        }
        p.drawPolyline(crack);
    }
    p.restore();

    // The crown: an iron band in perspective with spikes, the far ones behind, the near ones
    // before, embers glowing inside it.
    const QPointF base(cx, 650);
    const qreal rx = 220;
    const qreal ry = 50;
    const qreal bandHeight = 80;
    // Builds the far or the near spikes as one path. The two sets are painted at different
    // moments, with the band and its coals in between.
    const auto spikes = [&](bool front) {
        QPainterPath out;
        const int n = 14;
        // Reseeded on both calls, and the lean is drawn before the front test, so a spike gets the
        // same lean whichever half is asked for. Moving the draw below the test would change the
        // leans.
        QRandomGenerator bent(908);
        for (int i = 0; i < n; ++i) {
            // The half step of pi / n keeps spikes off the extreme left and right, where the sine
            // is zero and front and back could not be told apart. Of the 14 spikes, seven fall on
            // each side.
            const qreal a = 2 * M_PI * i / n + M_PI / n;
            const qreal lean = bent.bounded(16.0) - 8;
            const bool isFront = std::sin(a) > 0;
            if (isFront != front)
                continue;
            const QPointF at(base.x() + std::cos(a) * rx, base.y() - bandHeight + std::sin(a) * ry);
            // Tall and short spikes alternate, and distance shortens them: the factor is 1.0 at
            // the front and 0.7 at the back.
            const qreal h = (i % 2 ? 130 : 200) * (0.85 + 0.15 * std::sin(a));
            // Spikes near the sides are seen almost edge on, so they narrow towards 0.6 of the
            // full width of 46.
            const qreal w = 46 * (0.6 + 0.4 * std::abs(std::sin(a)));
            QPainterPath spikePath = polygonPath({ at + QPointF(-w / 2, 6),
                at + QPointF(-w * 0.14, -h * 0.7), at + QPointF(lean, -h),
                at + QPointF(w * 0.14, -h * 0.7), at + QPointF(w / 2, 6) });
            spikePath.addEllipse(at + QPointF(lean, -h), w * 0.13, w * 0.13);
            out = out.united(spikePath);
        }
        return out;
    };
    glow(p, base + QPointF(0, -90), 480, QColor(0xff, 0x60, 0x30), 100);
    // The far spikes go first, so that the band and the heaped coals cover their feet.
    paintBacklit(p, spikes(false), QColor(0x0e, 0x08, 0x07), QColor(0xff, 0x80, 0x40), 4);
    const QPainterPath rimTop = ellipsePath(base + QPointF(0, -bandHeight), rx, ry);
    const QPainterPath rimBottom = ellipsePath(base, rx, ry);
    const QPainterPath bandBody
        = rimTop.united(rimBottom).united(rect(cx - rx, base.y() - bandHeight, cx + rx, base.y()));
    // The opening is 18 units narrower and 7 shallower on each side than the rim; the difference
    // is the thickness of the iron as seen in perspective.
    const QPainterPath inside = ellipsePath(base + QPointF(0, -bandHeight), rx - 18, ry - 7);
    // Embers heaped inside the ring.
    QRadialGradient coals(base + QPointF(0, -bandHeight + 10), rx);
    coals.setColorAt(0, QColor(0xff, 0xa0, 0x50));
    coals.setColorAt(0.4, QColor(0xc0, 0x30, 0x18));
    coals.setColorAt(1, QColor(0x20, 0x06, 0x04));
    QLinearGradient iron(QPointF(0, base.y() - bandHeight - ry), QPointF(0, base.y() + ry));
    iron.setColorAt(0, QColor(0x1a, 0x10, 0x0e));
    iron.setColorAt(0.6, QColor(0x30, 0x16, 0x10));
    iron.setColorAt(1, QColor(0xd0, 0x50, 0x20));
    // The band is filled with its opening cut out, and the coals then fill exactly that opening.
    p.fillPath(bandBody.subtracted(inside), iron);
    p.fillPath(inside, coals);
    p.save();
    p.setPen(QPen(QColor(0xff, 0x90, 0x50, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rimBottom.subtracted(rimTop.united(rect(cx - rx - 2, 0, cx + rx + 2, base.y()))));
    p.setPen(QPen(QColor(0xff, 0x80, 0x40, 90), 1.5));
    p.drawPath(rimTop.subtracted(inside));
    p.restore();
    paintBacklit(p, spikes(true), QColor(0x1c, 0x0e, 0x0a), QColor(0xff, 0x90, 0x50), 5);
    // Jewels like coals along the band.
    for (int i = -3; i <= 3; ++i) {
        // The jewels are spaced 0.34 radians apart around pi / 2, which is the front of the ring.
        // They follow its curve: the middle one sits at y = 660 and the outermost at about 636.
        const qreal a = M_PI / 2 + i * 0.34;
        const QPointF at(
            base.x() + std::cos(a) * rx * 0.98, base.y() - bandHeight / 2 + std::sin(a) * ry);
        glow(p, at, 36, kCrimson, 200);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x50, 0x40));
        p.drawEllipse(at, 7, 9);
    }
    // Smoke from the crown, ash falling, embers rising.
    paintClouds(p, QRectF(760, 240, 400, 260), QColor(0x40, 0x34, 0x32, 70),
        QColor(0x90, 0x60, 0x50, 50), 6, 905);
    paintEmbers(p, QRectF(0, 200, kW, 880), 160, QColor(0xff, 0x70, 0x30), 906);
    QRandomGenerator ash(907);
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const QPointF at(ash.bounded(kW), ash.bounded(kH));
        const qreal s = 1.5 + ash.bounded(3.5);
        // The alpha lies between 40 and 119, as bounded(80) stops at 79.
        p.setBrush(QColor(0xa8, 0xa0, 0x9c, 40 + ash.bounded(80)));
        // A save per flake keeps its shift and turn from adding up with those of the next one.
        p.save();
        p.translate(at);
        p.rotate(ash.bounded(180.0));
        p.drawRect(QRectF(-s, -s * 0.4, 2 * s, s * 0.8));
        p.restore();
    }
    p.restore();
    paintVignette(p, kArea, 200);
}

// ---------------------------------------------------------------------------------------------
// 10. Fenris: a crowned wolf howling from a crag against the full moon, a broken chain at its
//     throat.

void paintFenris(QPainter &p)
{
    paintMoonlitNight(p,
        { QColor(0x03, 0x03, 0x07), QColor(0x0c, 0x08, 0x14), QColor(0x34, 0x0c, 0x1a), 380,
            QPointF(1060, 420), 330, QColor(0xe8, 0xe0, 0xe4), 700, 40, 1001 });

    // Far mountains and pines.
    QPainterPath range = polygonPath({ { -40, 900 }, { 180, 720 }, { 320, 800 }, { 520, 660 },
        { 700, 780 }, { 860, 740 }, { 1040, 860 }, { 1300, 700 }, { 1500, 790 }, { 1700, 680 },
        { 1960, 820 }, { 1960, 1100 }, { -40, 1100 } });
    p.fillPath(range, QColor(0x14, 0x0a, 0x14));
    paintMist(p, QRectF(0, 780, kW, 160), QColor(0x70, 0x50, 0x70), 40, 12, 1003);
    QRandomGenerator rng(1004);
    for (int i = 0; i < 40; ++i) {
        const qreal x = rng.bounded(kW);
        const qreal y = 880 + rng.bounded(80.0);
        const qreal h = 60 + rng.bounded(90.0);
        QPainterPath pine;
        pine.setFillRule(Qt::WindingFill);
        // A pine is four overlapping tiers. They climb by 0.22 of the height while the sizes
        // passed on shrink from 0.5 to 0.2 and from 0.45 to 0.3, so the tree tapers to its top.
        for (int t = 0; t < 4; ++t)
            pine.addPath(spike(x, y - t * h * 0.22, h * (0.5 - t * 0.1), h * (0.45 - t * 0.05)));
        p.fillPath(pine, QColor(0x0a, 0x05, 0x0a));
    }

    // The crag, rising from the right.
    const QColor dark(0x05, 0x03, 0x06);
    const QColor moonRim(0xe8, 0xe0, 0xe4);
    QPainterPath crag = polygonPath({ { 760, 1100 }, { 820, 960 }, { 880, 900 }, { 940, 860 },
        { 1010, 830 }, { 1100, 824 }, { 1200, 836 }, { 1260, 870 }, { 1340, 880 }, { 1420, 940 },
        { 1560, 960 }, { 1680, 1020 }, { 1760, 1100 } });
    // The rock is painted before the wolf, whose feet at y = 834 lie just below its upper edge of
    // 824 to 836 and so stand on it.
    paintRimLit(p, crag, dark, withAlpha(moonRim, 110), QPointF(0, 7));

    // The wolf, sitting, its head thrown back to howl: muzzle up, ears laid back, a ruff at
    // the throat, the forelegs straight, the haunch folded, the tail along the rock.
    const QPainterPath wolf = smoothClosed({ { 922, 376 }, { 955, 397 }, { 992, 420 },
        { 1020, 425 }, { 1035, 429 }, { 1075, 394 }, { 1060, 451 }, { 1075, 469 }, { 1090, 500 },
        { 1104, 517 }, { 1130, 561 }, { 1165, 614 }, { 1200, 667 }, { 1220, 724 }, { 1215, 790 },
        { 1225, 812 }, { 1340, 816 }, { 1330, 832 }, { 1240, 834 }, { 1180, 834 }, { 1130, 834 },
        { 1120, 821 }, { 1090, 781 }, { 1050, 812 }, { 1045, 834 }, { 980, 834 }, { 968, 830 },
        { 978, 799 }, { 980, 702 }, { 970, 636 }, { 958, 592 }, { 946, 572 }, { 962, 557 },
        { 950, 535 }, { 960, 504 }, { 952, 473 }, { 942, 447 }, { 910, 402 }, { 976, 436 },
        { 930, 392 } });
    paintBacklit(p, wolf, dark, moonRim, 8);
    p.save();
    // Holds the two faint body lines inside the silhouette; the collar, chain and crown come after
    // the restore because they reach beyond it.
    p.setClipPath(wolf);
    // The far foreleg and the haunch, just visible in the moon's light.
    p.setPen(QPen(withAlpha(moonRim, 45), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smoothOpen({ { 1010, 640 }, { 1016, 740 }, { 1020, 830 } }));
    p.drawPath(smoothOpen({ { 1196, 690 }, { 1150, 730 }, { 1130, 790 }, { 1122, 826 } }));
    p.restore();
    // The crown on its brow.
    QPainterPath crown;
    crown.setFillRule(Qt::WindingFill);
    // The crown is built round the origin, with the middle of its band at (0, 0), and is then
    // moved into place, so its shape can be changed without touching its position on the head.
    crown.addRect(QRectF(-24, -6, 48, 12));
    for (int i = -2; i <= 2; ++i)
        crown.addPath(spike(i * 10, -4, 10, i == 0 ? 34 : 26 - std::abs(i) * 3));
    QTransform t;
    // Points are turned by 24 degrees anticlockwise first and moved afterwards, so the crown tilts
    // about the middle of its band.
    t.translate(1016, 420);
    t.rotate(-24);
    const QPainterPath placed = t.map(crown).simplified();
    glow(p, QPointF(1010, 404), 80, kCrimson, 110);
    QLinearGradient gold(QPointF(0, 370), QPointF(0, 430));
    gold.setColorAt(0, QColor(0xff, 0xf0, 0xdc));
    gold.setColorAt(0.6, QColor(0xc8, 0xa0, 0x80));
    gold.setColorAt(1, QColor(0x70, 0x40, 0x38));
    p.setPen(QPen(dark, 1.5));
    p.setBrush(gold);
    p.drawPath(placed);
    p.setPen(Qt::NoPen);
    p.setBrush(kCrimson);
    // Sends the band's middle through the crown's transform, so the jewel follows when the crown
    // is moved or tilted.
    p.drawEllipse(t.map(QPointF(0, 0)), 5, 4);
    // A broken chain from its throat, lying over the rock.
    p.save();
    p.setBrush(Qt::NoBrush);
    // The collar it broke free with, and what is left of the chain.
    p.save();
    p.setPen(QPen(dark, 16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(952, 528), QPointF(1098, 508));
    p.setPen(QPen(withAlpha(moonRim, 120), 2));
    // This line runs 8 units above the collar's, half the collar's width of 16, and so lights its
    // upper edge.
    p.drawLine(QPointF(952, 520), QPointF(1098, 500));
    for (int i = 0; i < 5; ++i)
        p.drawPoint(QPointF(966 + i * 30, 526 - i * 4));
    p.restore();
    QPainterPath chainCurve(QPointF(950, 532));
    chainCurve.cubicTo(QPointF(920, 600), QPointF(900, 760), QPointF(860, 900));
    for (int i = 0; i < 12; ++i) {
        // The last link is at 11/12 of the curve, so the chain stops a little short of the curve's
        // end.
        const QPointF at = chainCurve.pointAtPercent(i / 12.0);
        // QPainterPath reports angles anticlockwise while QPainter turns clockwise, hence the
        // minus sign; without it the links would lie across the chain.
        const qreal angle = -chainCurve.angleAtPercent(i / 12.0);
        p.save();
        p.translate(at);
        p.rotate(angle);
        p.setPen(QPen(dark, 7));
        // Links alternate as in a real chain: odd ones are seen edge on as a bar, even ones from
        // the front as an open ring.
        if (i % 2)
            p.drawLine(QPointF(-12, 0), QPointF(12, 0));
        else
            p.drawEllipse(QPointF(0, 0), 15, 8);
        p.setPen(QPen(withAlpha(moonRim, 110), 1.5));
        if (i % 2 == 0)
            p.drawArc(QRectF(-15, -8, 30, 16), 0, 180 * 16);
        p.restore();
    }
    p.restore();
    // Its eye.
    glow(p, QPointF(1000, 436), 12, kCrimson, 240);
    paintMist(p, QRectF(0, 960, kW, 120), QColor(0x50, 0x30, 0x50), 50, 10, 1005);
    paintVignette(p, kArea, 170);
}

// ---------------------------------------------------------------------------------------------
// 11. Behemoth: a horned beast the size of mountains rising behind a burning city, its eyes
//     like furnaces, lightning in the storm above.

void paintBehemoth(QPainter &p)
{
    paintSkyColours(p, kArea, 900, QColor(0x05, 0x03, 0x05), QColor(0x1c, 0x06, 0x0c),
        QColor(0x6a, 0x14, 0x18));
    paintClouds(p, QRectF(-100, 0, 2120, 420), QColor(0x16, 0x08, 0x0e, 220),
        QColor(0x5a, 0x2a, 0x3a, 150), 34, 1101);
    // Lightning.
    QRandomGenerator rng(1102);
    for (int b = 0; b < 2; ++b) {
        QPolygonF bolt;
        QPointF at(b == 0 ? 380 : 1560, 0);
        // A step goes down by at least 30, so the loop ends after at most 18 points. The first
        // point at y = 0 is always added, so the bolt is not empty when its last point is used for
        // the glow below. These draws come from the generator that later places the city, so
        // changing the bolts rearranges the towers.
        while (at.y() < 520) {
            bolt.append(at);
            at += QPointF(rng.bounded(80.0) - 40, 30 + rng.bounded(50.0));
        }
        p.save();
        // A wide faint stroke under a thin bright one gives the bolt its glow.
        p.setPen(QPen(QColor(0xd0, 0xb0, 0xff, 36), 12));
        p.drawPolyline(bolt);
        p.setPen(QPen(QColor(0xf4, 0xec, 0xff, 170), 2.0));
        p.drawPolyline(bolt);
        p.restore();
        glow(p, bolt.last(), 260, QColor(0xb0, 0x90, 0xe0), 60);
    }
    glow(p, QPointF(960, 960), 1000, QColor(0xe0, 0x38, 0x28), 100);

    const QColor dark(0x06, 0x03, 0x05);
    const QColor lightning(0xb0, 0x90, 0xe0);
    const qreal cx = 960;
    // Shoulders like mountain ridges, hunched above a lowered head; spines along them.
    QPainterPath body
        = symmetricSmooth({ { cx, 520 }, { cx - 150, 500 }, { cx - 260, 430 }, { cx - 360, 390 },
                              { cx - 470, 420 }, { cx - 560, 500 }, { cx - 640, 640 },
                              { cx - 700, 820 }, { cx - 780, 1100 }, { cx, 1100 } },
            cx);
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 6; ++i) {
            const qreal x = cx + side * (250 + i * 55);
            // The spines follow the hump of the shoulders. Their feet reach 30 below this line
            // into the body so that they unite with it, and their height above it falls from 70 to
            // 30 on the way out.
            const qreal y = 430 - 40 * std::sin((i + 0.5) / 6.0 * M_PI) + i * 8;
            body = body.united(polygonPath(
                { { x - 22, y + 30 }, { x + side * 18, y - 70 + i * 8 }, { x + 22, y + 30 } }));
        }
    }
    // The head: a broad brow over a long muzzle, tusks at the corners of the mouth.
    const QPainterPath head = symmetricSmooth(
        { { cx, 360 }, { cx - 70, 366 }, { cx - 130, 392 }, { cx - 150, 440 }, { cx - 128, 480 },
            { cx - 116, 560 }, { cx - 92, 640 }, { cx - 60, 700 }, { cx, 716 } },
        cx);
    QPainterPath horns;
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath horn(QPointF(cx + side * 110, 390));
        horn.cubicTo(QPointF(cx + side * 300, 400), QPointF(cx + side * 470, 330),
            QPointF(cx + side * 430, 120));
        // The curl begins 2 units inside the end of the horn, with the same width of 22, so the
        // two strokes join smoothly before tapering to a point.
        QPainterPath curl(QPointF(cx + side * 430, 122));
        curl.quadTo(QPointF(cx + side * 410, 60), QPointF(cx + side * 350, 80));
        horns = horns.united(taperedStroke(horn, 96, 22)).united(taperedStroke(curl, 22, 3));
        QPainterPath tusk(QPointF(cx + side * 70, 660));
        tusk.quadTo(QPointF(cx + side * 120, 640), QPointF(cx + side * 110, 560));
        horns = horns.united(taperedStroke(tusk, 22, 3));
    }
    paintBacklit(p, body, dark, lightning, 8);
    p.save();
    // The fire's glow is centred below the picture; clipped to the body, it lights the beast from
    // underneath without touching the sky.
    p.setClipPath(body);
    glow(p, QPointF(cx, 1100), 760, QColor(0xe0, 0x40, 0x28), 110);
    p.restore();
    // Forelegs like towers, their claws over the mountains.
    for (int side = -1; side <= 1; side += 2) {
        const qreal x = cx + side * 390;
        QPainterPath leg = smoothClosed({ { x - side * 120, 560 }, { x + side * 110, 520 },
            { x + side * 150, 700 }, { x + side * 120, 880 }, { x + side * 150, 960 },
            { x - side * 150, 960 }, { x - side * 110, 880 }, { x - side * 120, 720 } });
        for (int c = 0; c < 4; ++c) {
            // Multiplying by `side` mirrors the claws with the leg: they sit at -120, -40, 40 and
            // 120 from its middle, measured outwards.
            const qreal cxw = x - side * 120 + side * c * 80;
            leg = leg.united(
                polygonPath({ { cxw - 26, 950 }, { cxw + side * 10, 1000 }, { cxw + 26, 950 } }));
        }
        paintRimLit(p, leg, QColor(0x08, 0x04, 0x06), withAlpha(QColor(0xff, 0x70, 0x40), 70),
            QPointF(side * 6, 6));
    }
    // Head, horns and tusks are painted as one shape after the body and legs, so the lowered head
    // stands in front of them.
    const QPainterPath skull = head.united(horns);
    paintBacklit(p, skull, dark, kCrimson, 6);
    p.save();
    p.setClipPath(skull);
    // Ridges on the horns and the brow, lit by the storm.
    p.setPen(QPen(withAlpha(lightning, 60), 2));
    p.setBrush(Qt::NoBrush);
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 1; i < 8; ++i) {
            const qreal t = i / 8.0;
            // A formula that roughly follows the horn: at t = 1 it gives (450, 122) from the
            // centre line, close to the horn's end at (430, 120). The ridges shorten with 1 - t,
            // and the clip trims them to the horn.
            const QPointF at(cx + side * (120 + 330 * t), 392 - 40 * t * t - 230 * std::pow(t, 3));
            p.drawLine(at + QPointF(-14, -30 * (1 - t)), at + QPointF(14, 30 * (1 - t)));
        }
        p.drawPath(smoothOpen(
            { { cx + side * 20, 420 }, { cx + side * 70, 404 }, { cx + side * 120, 420 } }));
    }
    p.restore();
    // Furnace eyes, fire in the throat, smoke from the nostrils.
    for (int side = -1; side <= 1; side += 2) {
        const QPointF eye(cx + side * 66, 456);
        glow(p, eye, 70, kCrimson, 210);
        glow(p, eye, 20, QColor(0xff, 0xc0, 0x80), 255);
        // The seed is 1102 on the left and 1104 on the right, so the two nostrils do not smoke
        // alike.
        paintMist(p, QRectF(cx + side * 40 - 60, 660, 120, 80), QColor(0x70, 0x60, 0x66), 60, 5,
            1103 + side);
    }
    glowEllipse(p, QPointF(cx, 690), 60, 18, QColor(0xff, 0x60, 0x30), 200);
    // Mountains before its body.
    QPainterPath range = polygonPath({ { -40, 1100 }, { -40, 900 }, { 160, 820 }, { 300, 880 },
        { 460, 800 }, { 600, 900 }, { 760, 860 }, { 960, 930 }, { 1160, 860 }, { 1320, 900 },
        { 1460, 800 }, { 1620, 880 }, { 1760, 820 }, { 1960, 900 }, { 1960, 1100 } });
    paintRimLit(
        p, range, QColor(0x0a, 0x04, 0x06), withAlpha(QColor(0xff, 0x70, 0x40), 90), QPointF(0, 5));
    // The city at its feet: spires and towers with lit windows.
    QPainterPath city;
    city.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 30; ++i) {
        const qreal x = rng.bounded(kW);
        // The city is tallest in the middle. The random part keeps its full size at the centre and
        // half of it at the edges, so towers reach up to 160 there and 100 at the sides.
        const qreal h = 40 + rng.bounded(120.0) * (1.0 - std::abs(x - cx) / kW);
        const qreal w = 14 + rng.bounded(26.0);
        city.addRect(QRectF(x - w / 2, 1080 - h, w, h + 20));
        // About half of the towers get a spire. The spire's size takes another draw, so this
        // choice also shifts the towers that follow.
        if (rng.bounded(2))
            city.addPath(spike(x, 1080 - h + 2, w * 1.1, 30 + rng.bounded(70.0)));
    }
    paintRimLit(
        p, city, QColor(0x04, 0x02, 0x03), withAlpha(QColor(0xff, 0x60, 0x30), 150), QPointF(0, 5));
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const QPointF at(rng.bounded(kW), 960 + rng.bounded(110.0));
        // Lights are scattered over the whole strip and kept where they fall on a building, so 60
        // is the number of tries, not of windows.
        if (!city.contains(at))
            continue;
        p.setBrush(QColor(0xff, 0xa0, 0x50, 200));
        p.drawRect(QRectF(at, QSizeF(4, 7)));
    }
    p.restore();
    paintEmbers(p, QRectF(0, 700, kW, 380), 90, QColor(0xff, 0x70, 0x30), 1105);
    paintVignette(p, kArea, 190);
}

// ---------------------------------------------------------------------------------------------
// 12. Leviathan: a sea serpent's coils breaking a black sea under the moon, its head raised
//     over a lone ship.

void paintLeviathan(QPainter &p)
{
    // Sky, sea, moon path, coils and reflections are measured from this line. The ship's points
    // are fixed numbers around y = 640 and would have to be moved by hand.
    const qreal horizon = 640;
    paintSkyColours(p, QRectF(0, 0, kW, horizon), horizon, QColor(0x03, 0x04, 0x08),
        QColor(0x0c, 0x0a, 0x16), QColor(0x40, 0x12, 0x22));
    paintStars(p, QRectF(0, 0, kW, 480), 300, 1201);
    const QPointF moonAt(1380, 220);
    paintFullMoon(p, moonAt, 120, QColor(0xe4, 0xdc, 0xe4), 1202);
    paintClouds(p, QRectF(0, 300, kW, 200), QColor(0x10, 0x0a, 0x14, 200),
        QColor(0x40, 0x30, 0x48, 120), 16, 1203);

    // The sea, its moon path and waves.
    QLinearGradient sea(QPointF(0, horizon), QPointF(0, kH));
    sea.setColorAt(0, QColor(0x1a, 0x0a, 0x14));
    sea.setColorAt(0.3, QColor(0x08, 0x06, 0x0c));
    sea.setColorAt(1, QColor(0x03, 0x03, 0x05));
    p.fillRect(QRectF(0, horizon, kW, kH - horizon), sea);
    glowEllipse(p, QPointF(960, horizon), 1100, 60, kCrimson, 70);
    QRandomGenerator rng(1204);
    p.save();
    for (int i = 0; i < 240; ++i) {
        // The exponent gathers the glints near the horizon: a draw of 0.5 becomes about 0.33 and
        // lands near y = 789 instead of 864.
        const qreal y = horizon + 4 + std::pow(rng.bounded(1.0), 1.6) * (kH - horizon);
        // The path widens and its strokes lengthen and thicken towards the viewer; at y = 840 the
        // glints spread 130 units either side of the moon.
        const qreal spread = 30 + (y - horizon) * 0.5;
        const qreal x = moonAt.x() + (rng.bounded(2.0) - 1.0) * spread;
        const qreal len = 8 + (y - horizon) * 0.12 + rng.bounded(20.0);
        p.setPen(QPen(QColor(0xe8, 0xe0, 0xe8, 40 + rng.bounded(120)), 1.5 + (y - horizon) / 200));
        p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
    }
    p.restore();

    // The ship on the horizon.
    const QColor dark(0x04, 0x03, 0x06);
    QPainterPath ship;
    ship.setFillRule(Qt::WindingFill);
    ship.addPath(polygonPath({ { 340, 632 }, { 470, 632 }, { 450, 648 }, { 356, 648 } }));
    ship.addRect(QRectF(396, 560, 4, 74));
    ship.addRect(QRectF(430, 574, 3, 60));
    ship.addPath(polygonPath({ { 372, 574 }, { 396, 566 }, { 396, 620 }, { 366, 620 } }));
    ship.addPath(polygonPath({ { 404, 570 }, { 428, 580 }, { 426, 622 }, { 404, 622 } }));
    p.fillPath(ship, dark);

    // Coils rising from the water: each an arch with a crest of spines.
    const QColor moonRim(0xe0, 0xd8, 0xe8);
    // Builds one coil as an arch with its feet at `left` and `right`. It draws from the scene's
    // generator, so its calls affect the random values used after them.
    const auto coil = [&](qreal left, qreal right, qreal height, qreal thickness) {
        QPainterPath arc(QPointF(left, horizon + 60));
        // The feet start 60 units below the horizon. A cubic with both controls at the same height
        // reaches three quarters of it, so the factor 1.3 brings the crest to about `height`: 140
        // gives 136.5.
        arc.cubicTo(QPointF(left, horizon + 60 - height * 1.3),
            QPointF(right, horizon + 60 - height * 1.3), QPointF(right, horizon + 60));
        QPainterPath shape = taperedStroke(arc, thickness, thickness * 0.9);
        for (int i = 1; i < 9; ++i) {
            const qreal t = i / 9.0;
            const QPointF at = arc.pointAtPercent(t);
            const qreal a = qDegreesToRadians(arc.angleAtPercent(t));
            // Angles are anticlockwise while y points down, which explains the signs: for a curve
            // heading right the angle is 0, `up` is (0, -1) and `along` is (1, 0).
            const QPointF up(-std::sin(a), -std::cos(a));
            const QPointF along(std::cos(a), -std::sin(a));
            // The spines are longest at the crest, where the sine is 1, and shorter towards the
            // water.
            const qreal spine = 14 + 26 * std::sin(t * M_PI) + rng.bounded(10.0);
            shape = shape.united(polygonPath({ at + up * thickness * 0.3 - along * 14,
                at + up * (thickness * 0.5 + spine) - along * 18,
                at + up * thickness * 0.3 + along * 10 }));
        }
        // Cuts the shape off at the waterline, 40 below the horizon, so the feet of the arch are
        // hidden as if under water.
        return shape.intersected(rect(0, 0, kW, horizon + 40));
    };
    const QPainterPath coils = coil(560, 860, 140, 70).united(coil(940, 1180, 110, 62));
    // The neck and head, rising in front of the moon.
    QPainterPath neck(QPointF(1240, horizon + 60));
    neck.cubicTo(QPointF(1260, 420), QPointF(1480, 460), QPointF(1400, 250));
    QPainterPath serpent = taperedStroke(neck, 110, 64);
    for (int i = 1; i < 11; ++i) {
        const qreal t = i / 11.0;
        const QPointF at = neck.pointAtPercent(t);
        const qreal a = qDegreesToRadians(neck.angleAtPercent(t));
        // Points to the opposite side from `up` in the coils: for a neck rising straight up it is
        // (1, 0), so these spines grow along the right-hand side, the back of the neck.
        const QPointF out(std::sin(a), std::cos(a));
        const QPointF along(std::cos(a), -std::sin(a));
        // Half the neck's thickness at this place, falling from 55 to 32 to match the stroke
        // widths of 110 and 64, so the spines start inside the neck.
        const qreal w = 55 - 23 * t;
        serpent = serpent.united(polygonPath(
            { at + out * w * 0.8 - along * 16, at + out * (w + 22 + rng.bounded(16.0)) + along * 8,
                at + out * w * 0.8 + along * 12 }));
    }
    // A dragon's head: long snout, jaws parted, a horn swept back from the brow.
    const QPainterPath head = smoothClosed({ { 1226, 232 }, { 1258, 220 }, { 1276, 212 },
        { 1320, 210 }, { 1360, 194 }, { 1410, 160 }, { 1470, 128 }, { 1430, 184 }, { 1446, 218 },
        { 1432, 262 }, { 1370, 292 }, { 1300, 282 }, { 1236, 266 }, { 1296, 254 }, { 1240, 244 } });
    QPainterPath frill;
    for (int i = 0; i < 4; ++i)
        frill = frill.united(polygonPath({ { 1420 + i * 6.0, 220 + i * 16.0 },
            { 1500 + i * 8.0, 190 + i * 30.0 }, { 1426 + i * 6.0, 244 + i * 16.0 } }));
    serpent = serpent.united(head).united(frill);
    // The same waterline as for the coils; it has to be applied to the neck after its parts are
    // united.
    serpent = serpent.intersected(rect(0, 0, kW, horizon + 40));
    const QPainterPath all = coils.united(serpent);
    paintRimLit(p, all, dark, withAlpha(moonRim, 150), QPointF(-4, 4));
    glow(p, QPointF(1352, 222), 22, kCrimson, 240);
    // Teeth in the parted jaws.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0xd0, 0xd0, 200));
    for (int i = 0; i < 5; ++i) {
        const qreal x = 1246 + i * 11;
        p.drawPath(polygonPath({ { x, 244 + i * 1.4 }, { x + 4, 253 }, { x + 8, 245 + i * 1.4 } }));
    }
    p.restore();
    // Foam where the coils meet the water, and their broken reflections.
    p.save();
    p.setOpacity(0.25);
    QTransform flip;
    // Mirrors about the waterline at y = 680: a point at 600 goes to 760, and one on the line
    // stays there. The clip below keeps the reflection on the water.
    flip.translate(0, 2 * (horizon + 40));
    flip.scale(1, -1);
    p.setClipRect(QRectF(0, horizon + 40, kW, 400));
    p.fillPath(flip.map(all), QColor(0x30, 0x10, 0x20));
    p.restore();
    // The places where coils and neck enter the water, repeated from the numbers above; moving a
    // coil means changing them here as well.
    for (const qreal x : { 560.0, 860.0, 940.0, 1180.0, 1240.0 })
        glowEllipse(p, QPointF(x, horizon + 44), 70, 10, QColor(0xd0, 0xc8, 0xd8), 90);
    // Waves in the foreground.
    p.save();
    for (int row = 0; row < 10; ++row) {
        // The distance between rows grows towards the viewer: the first rows are at 720 and about
        // 738, while the eighth is near 1024.
        const qreal y = horizon + 80 + row * row * 4.2 + row * 14;
        QPainterPath wave;
        wave.moveTo(-20, y);
        // After the first short piece, a curve's control point lies three quarters of the way to
        // its end, so the crests lean to the right. Wavelength and height grow with the row.
        for (qreal x = -20; x < kW + 40; x += 60 + row * 8)
            wave.quadTo(x + 15 + row * 2, y - 6 - row * 1.2, x + 30 + row * 4, y);
        p.setPen(QPen(QColor(0x90, 0x80, 0xa0, 30 + row * 4), 1.2 + row * 0.3));
        p.drawPath(wave);
    }
    p.restore();
    paintVignette(p, kArea, 170);
}

} // namespace

// Nothing is painted while the list is built; an entry renders its scene when its function is
// called with a width and a height. The entries follow the order of the scenes above, and a new
// scene needs both a painter and an entry here.
QList<BackgroundArt> backgroundArt()
{
    return {
        { QStringLiteral("Cathedral of the Fallen.jpg"),
            [](int w, int h) { return render(w, h, paintFallenCathedral); } },
        { QStringLiteral("The Dark Queen.jpg"),
            [](int w, int h) { return render(w, h, paintDarkQueen); } },
        { QStringLiteral("Queen of the Noctyr.jpg"),
            [](int w, int h) { return render(w, h, paintQueenOfTheNight); } },
        { QStringLiteral("Crimson Mother.jpg"),
            [](int w, int h) { return render(w, h, paintCrimsonMother); } },
        { QStringLiteral("Black Rose.jpg"),
            [](int w, int h) { return render(w, h, paintBlackRose); } },
        { QStringLiteral("Sorrow.jpg"), [](int w, int h) { return render(w, h, paintSorrow); } },
        { QStringLiteral("Night Hag.jpg"),
            [](int w, int h) { return render(w, h, paintNightHag); } },
        { QStringLiteral("Seraph's Thorn.jpg"),
            [](int w, int h) { return render(w, h, paintSeraphsThorn); } },
        { QStringLiteral("Crown_Of_Ash.png"),
            [](int w, int h) { return render(w, h, paintCrownOfAsh); } },
        { QStringLiteral("Fenris.png"), [](int w, int h) { return render(w, h, paintFenris); } },
        { QStringLiteral("Behemoth.jpg"),
            [](int w, int h) { return render(w, h, paintBehemoth); } },
        { QStringLiteral("Leviathan.jpg"),
            [](int w, int h) { return render(w, h, paintLeviathan); } },
    };
}

} // namespace art
