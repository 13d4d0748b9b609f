/*
 * Builds outlines as QPainterPath values and paints scenery, light and weather through a QPainter
 * that the caller supplies. The shape builders paint nothing: they return paths that can then be
 * handed to painters such as paintCathedral, paintThorns or paintRimLit. Nothing is remembered
 * between calls. A seeded function starts its own generator, so adding, removing or moving a
 * random draw changes what follows it within that call and leaves other pictures' elements alone.
 * Later calls cover earlier ones, so a scene is painted from back to front, with the sky first
 * because it fills its whole area. Device y grows downwards, which is why heights are subtracted
 * and sines negated throughout.
 */
#include "ArtKit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace art {

namespace {

// The outline of a band along `curve` whose width at `t` (0 … 1) is `width(t)`, sampled at
// `steps` + 1 points: down one side and back up the other.
QPolygonF bandOutline(
    const QPainterPath &curve, int steps, const std::function<qreal(qreal)> &width)
{
    // `right` is filled from the front, so it ends up running from the curve's end to its start.
    // Appended to `left`, it gives one loop that does not cross over at the ends.
    QPolygonF left, right;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const QPointF at = curve.pointAtPercent(t);
        const qreal angle = qDegreesToRadians(curve.angleAtPercent(t));
        // Qt measures path angles counter-clockwise while y grows downwards, so the tangent is
        // (cos, -sin) and this is its perpendicular. At angle 0, a curve heading right, it is (0,
        // -1), which points up the screen.
        const QPointF normal(-std::sin(angle), -std::cos(angle));
        // Half the width goes to either side, so the curve stays the centre line of the band.
        const qreal w = width(t) / 2.0;
        left.append(at + normal * w);
        right.prepend(at - normal * w);
    }
    QPolygonF outline = left;
    outline += right;
    return outline;
}

} // namespace

// Replaces the alpha the colour already has instead of scaling it. `c` is a copy, so palette
// constants can be passed without being changed; `alpha` is expected in 0 … 255.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QPainterPath gothicArch(const QRectF &r, qreal spring)
{
    const qreal ys = r.top() + r.height() * spring;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), ys);
    // The first control lies straight above the spring point, so the curve leaves the side without
    // a kink. The second lies below and beside the apex, so the two halves meet at an angle and
    // form the point. For a 100 x 200 rectangle at the origin, with spring at 0.42, ys is 84 and
    // the controls are (0, 37.8) and (32, 15.12).
    path.cubicTo(r.left(), ys - (ys - r.top()) * 0.55, r.center().x() - r.width() * 0.18,
        r.top() + (ys - r.top()) * 0.18, r.center().x(), r.top());
    path.cubicTo(r.center().x() + r.width() * 0.18, r.top() + (ys - r.top()) * 0.18, r.right(),
        ys - (ys - r.top()) * 0.55, r.right(), ys);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// `base` is the y of the bottom edge and `height` is measured upwards from it, so the tip lies at
// base - height.
QPainterPath spike(qreal cx, qreal base, qreal width, qreal height)
{
    QPainterPath path;
    path.moveTo(cx - width / 2, base);
    path.lineTo(cx, base - height);
    path.lineTo(cx + width / 2, base);
    path.closeSubpath();
    return path;
}

QPainterPath rect(qreal x0, qreal y0, qreal x1, qreal y1)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    return path;
}

// Lays the front out in design units and maps them to the target box. X() and Y() convert
// positions, while bare lengths such as spike widths must be multiplied by `u` by hand. The result
// is only geometry; paintCathedral gives it colour.
Cathedral cathedral(qreal cx, qreal ground, qreal width)
{
    const qreal u = width / 1000.0; // design units: the front is 1000 wide
    // Design x = 500 falls on `cx`, and design y is a height above the ground. With width 2000, u
    // is 2, so X(370) is cx - 260 and Y(430) is ground - 860.
    auto X = [&](qreal x) { return cx + (x - 500) * u; };
    auto Y = [&](qreal y) { return ground - y * u; };
    Cathedral c;
    QPainterPath b;
    b.setFillRule(Qt::WindingFill);
    // Nave with its steep gable.
    b.addPath(rect(X(370), Y(430), X(630), ground));
    QPainterPath gable;
    gable.moveTo(X(360), Y(430));
    gable.lineTo(X(500), Y(600));
    gable.lineTo(X(640), Y(430));
    gable.closeSubpath();
    b.addPath(gable);
    // The foot sits 2 units below the gable's apex at 600, so the two overlap and no hairline gap
    // shows. The spires and pinnacles further down are sunk by 2 units in the same way.
    b.addPath(spike(X(500), Y(598), 10 * u, 70 * u));
    // Two towers with spires and corner pinnacles.
    for (int side = -1; side <= 1; side += 2) {
        // The tower centres come out at 310 and 690. The other horizontal offsets in this loop are
        // also multiplied by `side`, or placed symmetrically about `mid`, so both halves of the
        // front match.
        const qreal mid = 500 + side * 190;
        b.addPath(rect(X(mid - 62), Y(620), X(mid + 62), ground));
        b.addPath(rect(X(mid - 70), Y(628), X(mid + 70), Y(612)));
        b.addPath(spike(X(mid), Y(626), 96 * u, 330 * u));
        for (int k = -1; k <= 1; k += 2) {
            b.addPath(rect(X(mid + k * 62 - 7), Y(690), X(mid + k * 62 + 7), Y(612)));
            b.addPath(spike(X(mid + k * 62), Y(688), 16 * u, 70 * u));
        }
        // Side aisle with a sloping roof, its buttresses and their pinnacles.
        const qreal inner = 500 + side * 252;
        // On the right the aisle runs from 752, the tower's outer wall, to 890, and its roof falls
        // from 380 to 300.
        const qreal outer = 500 + side * 390;
        QPainterPath aisle;
        aisle.moveTo(X(inner), ground);
        aisle.lineTo(X(inner), Y(380));
        aisle.lineTo(X(outer), Y(300));
        aisle.lineTo(X(outer), ground);
        aisle.closeSubpath();
        b.addPath(aisle);
        for (int k = 0; k < 3; ++k) {
            // The buttresses stand at 290, 345 and 400 from the centre, with tops at 400, 372 and
            // 344. They drop with the roof but stay above it: at k = 1 the top is 372 where the
            // roof is at about 326.
            const qreal bx = 500 + side * (290 + k * 55);
            b.addPath(rect(X(bx - 9), Y(400 - k * 28), X(bx + 9), ground));
            b.addPath(spike(X(bx), Y(398 - k * 28), 18 * u, 64 * u));
        }
        // Low wings at the ends.
        const qreal far = 500 + side * 500;
        // rect() does not sort its corners, and on the left side `far` (0) lies left of `outer`
        // (110). Taking the minimum and maximum keeps the width positive on both sides.
        b.addPath(rect(qMin(X(outer), X(far)), Y(190), qMax(X(outer), X(far)), ground));
        b.addPath(spike(X(500 + side * 470), Y(188), 14 * u, 50 * u));
        // Tower lancets, two tiers.
        c.windows.append(
            gothicArch(QRectF(QPointF(X(mid - 22), Y(560)), QPointF(X(mid + 22), Y(430)))));
        c.windows.append(
            gothicArch(QRectF(QPointF(X(mid - 16), Y(330)), QPointF(X(mid + 16), Y(220)))));
        // Aisle windows.
        for (int k = 0; k < 2; ++k) {
            const qreal wx = 500 + side * (318 + k * 55);
            // The order of this list matters: paintCathedral derives the seed of a window's glass
            // from its position, so inserting a window here changes the panes of those after it.
            c.windows.append(gothicArch(
                QRectF(QPointF(X(wx - 12), Y(250 - k * 20)), QPointF(X(wx + 12), Y(150)))));
        }
    }
    // Resolves the overlapping pieces into a path without crossing edges. paintCathedral strokes
    // this path as well as filling it.
    c.body = b.simplified();
    // The portal and the rose window above it.
    c.windows.append(gothicArch(QRectF(QPointF(X(452), Y(190)), QPointF(X(548), ground))));
    // With a radius of 72 the rose spans heights 248 to 392, which leaves 58 units above the top
    // of the portal at 190.
    c.rose = QPointF(X(500), Y(320));
    c.roseRadius = 72 * u;
    return c;
}

// Works over the window's bounding rectangle and lets the clip cut everything to the arch, so
// panes and lead lines may overrun the outline freely. The clip replaces one set by the caller
// until restore() brings that back.
void paintStainedGlass(QPainter &p, const QPainterPath &window, quint32 seed)
{
    const QRectF r = window.boundingRect();
    p.save();
    p.setClipPath(window);
    // The bright centre lies 35 % of the height above the sill, so the glass is warmest in its
    // lower half and darkens towards the apex.
    QRadialGradient core(r.center().x(), r.bottom() - r.height() * 0.35, r.height() * 0.8);
    core.setColorAt(0.0, QColor(0xff, 0xb0, 0x70));
    core.setColorAt(0.35, kCrimson);
    core.setColorAt(1.0, kDeepCrimson);
    p.fillRect(r, core);
    QRandomGenerator rng(seed);
    // Three panes fit across the width. The floor of 3 keeps the step of both loops above zero and
    // stops tiny windows from breaking up into specks.
    const qreal pane = qMax<qreal>(3.0, r.width() / 3.0);
    for (qreal y = r.top(); y < r.bottom(); y += pane) {
        for (qreal x = r.left(); x < r.right(); x += pane) {
            const int pick = rng.bounded(5);
            // Out of five equally likely picks one gives amber, one violet and three crimson. The
            // alpha of 60 to 139 lets the core gradient show through.
            QColor tint = pick == 0 ? kAmber : pick == 1 ? kViolet : kCrimson;
            p.fillRect(QRectF(x, y, pane, pane), withAlpha(tint, 60 + rng.bounded(80)));
        }
    }
    QPen lead(QColor(10, 4, 8, 200), qMax<qreal>(0.8, pane * 0.14));
    p.setPen(lead);
    // Starts one pane down and uses the same step as the fill above, so the bars lie on the joints
    // between rows of panes.
    for (qreal y = r.top() + pane; y < r.bottom(); y += pane)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.restore();
}

// Paints glass first and stone last, so that the tracery covers the places where the coloured
// discs meet. All sizes are fractions of `radius`, so the window scales as a whole.
void paintRoseWindow(QPainter &p, QPointF c, qreal radius)
{
    p.save();
    QRadialGradient glass(c, radius);
    glass.setColorAt(0.0, QColor(0xff, 0xd2, 0x8a));
    glass.setColorAt(0.22, kAmber);
    glass.setColorAt(0.5, kCrimson);
    glass.setColorAt(0.85, QColor(0x8a, 0x16, 0x2c));
    glass.setColorAt(1.0, kDeepCrimson);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, radius, radius);
    // Petals of violet and crimson glass between the tracery.
    const int petals = 12;
    for (int i = 0; i < petals; ++i) {
        const qreal a = 2 * M_PI * i / petals;
        // Petal discs reach from 0.46 to 0.86 of the radius, between the inner ring at 0.36 and
        // the rim. Neighbouring centres are about 0.34 radius apart, so discs 0.4 across overlap
        // by about 0.06, which the spokes, 0.07 wide, cover.
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * radius * 0.66;
        p.setBrush(withAlpha(i % 2 ? kViolet : QColor(0xff, 0x5a, 0x4a), 120));
        p.drawEllipse(at, radius * 0.2, radius * 0.2);
    }
    // Tracery: rim, spokes and an inner ring, in dark stone.
    QPen stone(kStone, radius * 0.07);
    stone.setCapStyle(Qt::FlatCap);
    p.setPen(stone);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
    p.drawEllipse(c, radius * 0.36, radius * 0.36);
    for (int i = 0; i < petals; ++i) {
        // The half step puts the spokes between the petals: petals at 0°, 30°, 60° and spokes at
        // 15°, 45°, 75°.
        const qreal a = 2 * M_PI * (i + 0.5) / petals;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c + dir * radius * 0.36, c + dir * radius);
    }
    for (int i = 0; i < 6; ++i) {
        const qreal a = 2 * M_PI * i / 6;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c, c + dir * radius * 0.36);
    }
    p.restore();
}

// Leaves the painter with no pen and the glow's brush, so a caller must set its own pen and brush
// afterwards or wrap the call in save() and restore().
void glow(QPainter &p, QPointF c, qreal radius, QColor colour, int alpha)
{
    QRadialGradient g(c, radius);
    g.setColorAt(0.0, withAlpha(colour, alpha));
    // The quick fall to a third followed by a long tail gives a small bright centre and a wide
    // halo. An alpha of 60 becomes 20 at 40 % of the radius and 0 at the edge, so no rim shows.
    g.setColorAt(0.4, withAlpha(colour, alpha / 3));
    g.setColorAt(1.0, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
}

void paintSky(QPainter &p, const QRectF &area, qreal horizon)
{
    // The gradient ends at `horizon` although the whole area is filled; Qt extends the last
    // colour, so everything below the horizon has the final stop's shade.
    QLinearGradient sky(area.topLeft(), QPointF(area.left(), horizon));
    sky.setColorAt(0.0, kNight0);
    sky.setColorAt(0.55, kNight1);
    sky.setColorAt(0.9, QColor(0x2a, 0x08, 0x12));
    sky.setColorAt(1.0, QColor(0x3c, 0x0b, 0x18));
    p.fillRect(area, sky);
}

void paintStars(QPainter &p, const QRectF &area, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(
            area.left() + rng.bounded(area.width()), area.top() + rng.bounded(area.height()));
        // This is a radius, from 0.5 up to 1.9. Together with the varying alpha below it makes
        // some stars look nearer than others.
        const qreal size = 0.5 + rng.bounded(1.4);
        p.setBrush(QColor(235, 225, 230, 40 + rng.bounded(150)));
        p.drawEllipse(at, size, size);
    }
    p.restore();
}

// The halos go first so that the crescent lies on top of them. The dark part of the moon is not
// painted, so the halo and the sky show through it. Pen and brush stay changed on return.
void paintMoon(QPainter &p, QPointF c, qreal r)
{
    glow(p, c, r * 4.0, QColor(0xd8, 0xc8, 0xc8), 34);
    glow(p, c, r * 1.8, kMoon, 40);
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QPainterPath bite;
    // The cutting circle is shifted by about 0.47 r and has a radius of 0.9 r. For r = 100 its
    // edge passes about 43 from the centre on the upper right, leaving a crescent about 57 thick
    // at its widest.
    bite.addEllipse(c + QPointF(-r * 0.42, r * 0.22), r * 0.9, r * 0.9);
    const QPainterPath crescent = disc.subtracted(bite);
    QRadialGradient light(c + QPointF(r * 0.5, -r * 0.3), r * 1.3);
    light.setColorAt(0.0, QColor(0xff, 0xf8, 0xf0));
    light.setColorAt(1.0, QColor(0xcf, 0xc0, 0xb8));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(crescent);
}

QPainterPath thornVine(
    QPointF a, QPointF c1, QPointF c2, QPointF b, qreal thickness, int thorns, quint32 seed)
{
    QPainterPath curve(a);
    curve.cubicTo(c1, c2, b);
    QRandomGenerator rng(seed);
    QPainterPath vine;
    vine.setFillRule(Qt::WindingFill);
    vine.addPolygon(
        bandOutline(curve, 90, [thickness](qreal t) { return thickness * (1.0 - 0.8 * t); }));
    for (int i = 0; i < thorns; ++i) {
        // The jitter lies between -0.2 and 0.2 of a slot, so thorns keep their order and `t` stays
        // inside 0 … 1. With 10 thorns the first falls between 0.03 and 0.07.
        const qreal t = (i + 0.5 + rng.bounded(0.4) - 0.2) / thorns;
        const QPointF at = curve.pointAtPercent(t);
        const qreal angle = qDegreesToRadians(curve.angleAtPercent(t));
        const QPointF tangent(std::cos(angle), -std::sin(angle));
        const qreal side = (i % 2) ? 1.0 : -1.0;
        const QPointF normal(-std::sin(angle) * side, -std::cos(angle) * side);
        // Repeats the taper given to bandOutline, so thorns shrink with the stem. The two formulas
        // must be changed together.
        const qreal w = thickness * (1.0 - 0.8 * t);
        const qreal length = w * (1.6 + rng.bounded(0.8));
        QPainterPath thorn;
        thorn.moveTo(at - tangent * w * 0.55);
        // The tip is carried forward along the curve by 0.45 of the thorn's length, which bends it
        // into a hook pointing towards the vine's end.
        thorn.quadTo(at + normal * length * 0.6, at + normal * length + tangent * length * 0.45);
        thorn.quadTo(at + normal * length * 0.3 + tangent * w * 0.2, at + tangent * w * 0.55);
        thorn.closeSubpath();
        vine.addPath(thorn);
    }
    return vine;
}

void paintThorns(QPainter &p, const QList<QPainterPath> &vines, QColor rim)
{
    p.save();
    p.setPen(QPen(withAlpha(rim, 70), 1.2));
    p.setBrush(kStone);
    for (const QPainterPath &vine : vines)
        p.drawPath(vine);
    p.restore();
}

void paintLightShafts(QPainter &p, QPointF from, qreal ground, qreal spread)
{
    p.save();
    // Screen blending can only lighten what is below, so the beams brighten the scene where they
    // cross instead of covering it.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    for (int i = -2; i <= 2; ++i) {
        QPainterPath beam;
        beam.moveTo(from + QPointF(i * spread * 0.05, 0));
        // Beams are 0.35 `spread` apart at the ground and 0.315 wide, which leaves narrow dark
        // gaps. For a spread of 1000 the middle beam covers -157.5 to 157.5 and the next starts at
        // 192.5; the whole fan reaches 857.5 to either side.
        beam.lineTo(QPointF(from.x() + (i - 0.45) * spread * 0.35, ground));
        beam.lineTo(QPointF(from.x() + (i + 0.45) * spread * 0.35, ground));
        beam.closeSubpath();
        QLinearGradient g(from, QPointF(from.x(), ground));
        const QColor tint = i == 0 ? kAmber : kCrimson;
        g.setColorAt(0.0, withAlpha(tint, 70));
        g.setColorAt(1.0, withAlpha(tint, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(beam);
    }
    p.restore();
}

// Must come after whatever it is meant to veil: the fog begins fully transparent at `top` and is
// opaque at the bottom edge, where it hides everything beneath it.
void paintFog(QPainter &p, const QRectF &area, qreal top)
{
    QLinearGradient fog(QPointF(0, top), QPointF(0, area.bottom()));
    fog.setColorAt(0.0, QColor(60, 20, 32, 0));
    fog.setColorAt(0.45, QColor(70, 22, 34, 70));
    fog.setColorAt(1.0, QColor(8, 4, 7, 255));
    p.fillRect(QRectF(area.left(), top, area.width(), area.bottom() - top), fog);
}

void paintCathedral(QPainter &p, const Cathedral &c, QPointF moon, quint32 seed)
{
    // Glow behind the building, then the stone with a faint moonlit rim.
    const QRectF box = c.body.boundingRect();
    glow(p, QPointF(box.center().x(), box.bottom() - box.height() * 0.25), box.width() * 0.6,
        kCrimson, 60);
    p.save();
    QLinearGradient rim(moon, box.center());
    // The gradient runs from the moon to the middle of the building, so edges nearer the moon
    // catch a stronger, paler rim. The pen width grows with the building but never falls below 1.
    rim.setColorAt(0.0, QColor(200, 180, 190, 90));
    rim.setColorAt(1.0, QColor(120, 40, 60, 30));
    p.setPen(QPen(QBrush(rim), qMax<qreal>(1.0, box.width() / 900.0)));
    QLinearGradient stone(box.topLeft(), box.bottomLeft());
    stone.setColorAt(0.0, QColor(0x0b, 0x08, 0x0d));
    stone.setColorAt(1.0, kStone);
    p.setBrush(stone);
    p.drawPath(c.body);
    p.restore();
    quint32 s = seed;
    for (const QPainterPath &window : c.windows) {
        const QRectF r = window.boundingRect();
        // This glow is wider than the window and is painted over the stone, so light seems to
        // spill onto the wall around the glass. The glass then goes on top of it.
        glow(p, r.center(), r.width() * 2.2, kCrimson, 50);
        paintStainedGlass(p, window, s++);
    }
    glow(p, c.rose, c.roseRadius * 2.6, kCrimson, 90);
    paintRoseWindow(p, c.rose, c.roseRadius);
}

// A new QImage holds uninitialised pixels, so the fill is needed even for the transparent case. If
// the image cannot be allocated, a null image comes back.
QImage newImage(int w, int h, bool transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : kNight0);
    return image;
}

// Call it once the painter is active on its device, because Qt ignores render hints set before
// that.
void setupPainter(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // The clamp keeps the channels valid even when `t` lies outside 0 … 1. For example, 200
    // towards 100 at 0.35 gives 165.
    const auto lerp = [t](int x, int y) { return qBound(0, qRound(x + (y - x) * t), 255); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
        lerp(a.alpha(), b.alpha()));
}

QPainterPath polygonPath(const QList<QPointF> &points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

namespace {

// Catmull-Rom through p1 and p2 with neighbours p0 and p3, as the two Bézier controls.
void catmullRomSegment(QPainterPath &path, QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    // The path must already stand at p1, where the new curve begins. The tangent at p1 is half of
    // p2 - p0 and a Bézier control sits a third along it, hence the sixth. Evenly spaced values 0,
    // 6, 12, 18 give controls at 8 and 10.
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
}

} // namespace

QPainterPath smoothClosed(const QList<QPointF> &points)
{
    QPainterPath path;
    // With fewer than three points there is no area to round, so the points are simply joined with
    // straight lines.
    const qsizetype n = points.size();
    if (n < 3)
        return polygonPath(points);
    path.moveTo(points.at(0));
    // Indices wrap round, and adding n - 1 instead of subtracting 1 keeps the first one from going
    // negative. With four points, i = 0 uses points 3, 0, 1, 2, and the last segment ends back at
    // point 0.
    for (qsizetype i = 0; i < n; ++i)
        catmullRomSegment(path, points.at((i + n - 1) % n), points.at(i), points.at((i + 1) % n),
            points.at((i + 2) % n));
    path.closeSubpath();
    return path;
}

QPainterPath smoothOpen(const QList<QPointF> &points)
{
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0)
        return path;
    path.moveTo(points.at(0));
    // An open curve has no neighbours beyond its ends, so the end point is repeated there. With
    // three points the segments use 0, 0, 1, 2 and 0, 1, 2, 2. A single point leaves just the
    // starting move.
    for (qsizetype i = 0; i + 1 < n; ++i)
        catmullRomSegment(path, points.at(qMax<qsizetype>(0, i - 1)), points.at(i),
            points.at(i + 1), points.at(qMin(n - 1, i + 2)));
    return path;
}

QPainterPath taperedStroke(const QPainterPath &curve, qreal startWidth, qreal endWidth)
{
    QPainterPath band;
    band.addPolygon(
        bandOutline(curve, 80, [&](qreal t) { return startWidth + (endWidth - startWidth) * t; }));
    band.closeSubpath();
    return band;
}

namespace {

// Adds `polygon` wound the same way as every other piece, so overlapping pieces of a winding-
// filled path never cancel into holes.
void addSolid(QPainterPath &path, QPolygonF polygon)
{
    // The shoelace sum is twice the signed area, and its sign tells the winding. The triangle
    // (0,0), (0,10), (10,0) gives -100 and is reversed; `polygon` is a copy, so the caller's
    // points keep their order.
    qreal area = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i);
        const QPointF b = polygon.at((i + 1) % polygon.size());
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (area < 0)
        std::reverse(polygon.begin(), polygon.end());
    path.addPolygon(polygon);
    path.closeSubpath();
}

// A twelve-sided approximation of a circle. growBranch puts one at the end of each segment to
// round the joint and fill the wedge that opens where two segments bend.
QPolygonF disc(QPointF c, qreal r)
{
    QPolygonF polygon;
    for (int i = 0; i < 12; ++i) {
        const qreal a = 2 * M_PI * i / 12;
        polygon.append(c + QPointF(std::cos(a), std::sin(a)) * r);
    }
    return polygon;
}

// Adds one branch and then calls itself for the branches growing from its end. The generator is
// shared by reference and subtrees are finished one after another, so a change in the draws of an
// early branch reshapes all those grown later.
void growBranch(QPainterPath &tree, QPointF from, qreal length, qreal width, qreal angle, int depth,
    QRandomGenerator &rng)
{
    // A branch is three short segments with a slight random bend between them.
    QPointF at = from;
    qreal heading = angle;
    qreal w = width;
    for (int s = 0; s < 3; ++s) {
        // Bends by up to 12° either way, and the bends add up, because the next segment starts
        // from this heading.
        heading += rng.bounded(24.0) - 12.0;
        const qreal a = qDegreesToRadians(heading);
        const QPointF next = at + QPointF(std::cos(a), -std::sin(a)) * (length / 3.0);
        const qreal nextWidth = w * 0.86;
        const QPointF normal(std::sin(a), std::cos(a));
        addSolid(tree,
            QPolygonF({ at + normal * w / 2, next + normal * nextWidth / 2,
                next - normal * nextWidth / 2, at - normal * w / 2 }));
        addSolid(tree, disc(next, nextWidth / 2));
        at = next;
        w = nextWidth;
    }
    // Growth ends when the levels are used up or the twig is thinner than 0.8, whichever comes
    // first. The end is closed with a pointed tip 0.3 of the branch's length; a depth of 0
    // therefore gives a single unforked trunk.
    if (depth <= 0 || w < 0.8) {
        const qreal a = qDegreesToRadians(heading);
        const QPointF normal(std::sin(a), std::cos(a));
        addSolid(tree,
            QPolygonF({ at + normal * w / 2, at - normal * w / 2,
                at + QPointF(std::cos(a), -std::sin(a)) * length * 0.3 }));
        return;
    }
    // Two forks in two cases out of three, otherwise three. The number of twigs can thus grow up
    // to threefold per level: a depth of 6 allows as many as 729.
    const int forks = 2 + (rng.bounded(3) == 0 ? 1 : 0);
    for (int f = 0; f < forks; ++f) {
        // Two forks lean to opposite sides by 18° to 40°; with three, the middle one gets a spread
        // of 0 and carries straight on.
        const qreal spread = forks == 2 ? (f == 0 ? -1.0 : 1.0) : (f - 1.0);
        const qreal childAngle = heading + spread * (18 + rng.bounded(22.0));
        // Three segments at 0.86 and this 0.72 leave about 0.46 of the width per level: a branch
        // 20 wide ends at about 12.7 and its children start at about 9.2.
        growBranch(
            tree, at, length * (0.62 + rng.bounded(0.18)), w * 0.72, childAngle, depth - 1, rng);
    }
}

} // namespace

QPainterPath deadTree(QPointF base, qreal height, qreal width, qreal angle, int depth, quint32 seed)
{
    QRandomGenerator rng(seed);
    QPainterPath tree;
    tree.setFillRule(Qt::WindingFill);
    // Roots flare out at the foot.
    addSolid(tree,
        QPolygonF({ base + QPointF(-width * 1.4, 0), base + QPointF(-width * 0.4, -height * 0.08),
            base + QPointF(width * 0.4, -height * 0.08), base + QPointF(width * 1.5, 0) }));
    // The trunk takes 0.42 of `height` and the rest comes from the forks, so `height` sets the
    // scale and is not an exact limit. The real extent depends on `depth` and the random draws.
    growBranch(tree, base, height * 0.42, width, angle, depth, rng);
    return tree;
}

QPainterPath bird(QPointF c, qreal span, qreal lift)
{
    const qreal s = span / 2.0;
    // Negative is up. With a span of 200 and a lift of 1, s is 100, up is -50 and the wing tips
    // lie 42 above the centre.
    const qreal up = -lift * s * 0.5;
    QPainterPath path;
    path.moveTo(c + QPointF(0, s * 0.06));
    // Left wing: leading edge out to the tip, trailing edge back in with ragged feathers.
    path.cubicTo(c + QPointF(-s * 0.3, up * 0.6 - s * 0.12), c + QPointF(-s * 0.7, up - s * 0.05),
        c + QPointF(-s, up + s * 0.08));
    path.lineTo(c + QPointF(-s * 0.82, up * 0.7 + s * 0.1));
    path.lineTo(c + QPointF(-s * 0.74, up * 0.6 + s * 0.16));
    path.lineTo(c + QPointF(-s * 0.6, up * 0.45 + s * 0.14));
    path.lineTo(c + QPointF(-s * 0.5, up * 0.35 + s * 0.2));
    path.cubicTo(c + QPointF(-s * 0.3, up * 0.2 + s * 0.12), c + QPointF(-s * 0.12, s * 0.12),
        c + QPointF(-s * 0.05, s * 0.2));
    // Tail.
    path.lineTo(c + QPointF(-s * 0.08, s * 0.34));
    // From here the outline returns along the right wing with the left wing's points mirrored and
    // in reverse order. A change to one wing has to be made to the other to keep the bird
    // symmetrical.
    path.lineTo(c + QPointF(s * 0.08, s * 0.34));
    path.lineTo(c + QPointF(s * 0.05, s * 0.2));
    path.cubicTo(c + QPointF(s * 0.12, s * 0.12), c + QPointF(s * 0.3, up * 0.2 + s * 0.12),
        c + QPointF(s * 0.5, up * 0.35 + s * 0.2));
    path.lineTo(c + QPointF(s * 0.6, up * 0.45 + s * 0.14));
    path.lineTo(c + QPointF(s * 0.74, up * 0.6 + s * 0.16));
    path.lineTo(c + QPointF(s * 0.82, up * 0.7 + s * 0.1));
    path.lineTo(c + QPointF(s, up + s * 0.08));
    path.cubicTo(c + QPointF(s * 0.7, up - s * 0.05), c + QPointF(s * 0.3, up * 0.6 - s * 0.12),
        c + QPointF(0, s * 0.06));
    path.closeSubpath();
    // Head.
    path.addEllipse(c + QPointF(0, -s * 0.02), s * 0.07, s * 0.08);
    path.setFillRule(Qt::WindingFill);
    return path;
}

// `band` must stay below twice `radius`, or the inner circle that cuts the hole has no positive
// radius.
QPainterPath thornRing(QPointF c, qreal radius, qreal band, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QPainterPath outer;
    outer.addEllipse(c, radius + band / 2, radius + band / 2);
    QPainterPath inner;
    inner.addEllipse(c, radius - band / 2, radius - band / 2);
    // United piece by piece: each keeps its own fill, so the ring keeps its hole.
    QPainterPath ring = outer.subtracted(inner);
    for (int i = 0; i < count; ++i) {
        // The jitter is less than half a step, so thorns never change places around the ring.
        const qreal a = 2 * M_PI * (i + rng.bounded(0.4)) / count;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF along(-dir.y(), dir.x());
        // Measured from the middle of the band, so between 1.1 and 2.5 band widths stand out
        // beyond the ring's outer edge.
        const qreal length = band * (1.6 + rng.bounded(1.4));
        const qreal hook = (i % 2 ? 1.0 : -1.0) * band * 0.5;
        QPainterPath thorn;
        thorn.moveTo(c + dir * radius - along * band * 0.5);
        thorn.quadTo(c + dir * (radius + length * 0.6), c + dir * (radius + length) + along * hook);
        thorn.quadTo(c + dir * (radius + length * 0.4), c + dir * radius + along * band * 0.5);
        thorn.closeSubpath();
        ring = ring.united(thorn);
    }
    return ring;
}

void glowEllipse(QPainter &p, QPointF c, qreal rx, qreal ry, QColor colour, int alpha)
{
    p.save();
    p.translate(c);
    // Moving the origin to the centre first makes the squeeze happen around that point. With rx =
    // 200 and ry = 50, the round glow is flattened to a quarter of its height. `rx` must not be
    // zero.
    p.scale(1.0, ry / rx);
    glow(p, QPointF(0, 0), rx, colour, alpha);
    p.restore();
}

void paintSkyColours(QPainter &p, const QRectF &area, qreal horizon, const QColor &top,
    const QColor &middle, const QColor &bottom)
{
    QLinearGradient sky(area.topLeft(), QPointF(area.left(), horizon));
    sky.setColorAt(0.0, top);
    sky.setColorAt(0.55, middle);
    sky.setColorAt(1.0, bottom);
    p.fillRect(area, sky);
}

// Works outwards in: halos, then the lit face, then the seas clipped to it. The face's bright spot
// is set to the upper left, and its edge is mixed towards the night colour so that the disc looks
// round.
void paintFullMoon(QPainter &p, QPointF c, qreal r, const QColor &tint, quint32 seed)
{
    glow(p, c, r * 3.6, tint, 40);
    glow(p, c, r * 1.6, tint, 70);
    QRadialGradient face(c + QPointF(-r * 0.25, -r * 0.3), r * 1.25);
    face.setColorAt(0.0, mix(tint, Qt::white, 0.6));
    face.setColorAt(0.7, tint);
    face.setColorAt(1.0, mix(tint, kNight0, 0.35));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(c, r, r);
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    // Seas near the edge reach past the disc, so the clip stops them at the moon's outline.
    p.setClipPath(disc);
    QRandomGenerator rng(seed);
    // Darker seas, faint and soft-edged.
    for (int i = 0; i < 14; ++i) {
        const qreal a = rng.bounded(2 * M_PI);
        // The square root spreads the seas evenly over the area; without it they would crowd
        // around the centre. A draw of 0.25 lands at 0.5 r, and the largest distance is about 0.74
        // r.
        const qreal d = r * std::sqrt(rng.bounded(0.55));
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * d + QPointF(-r * 0.1, -r * 0.1);
        glowEllipse(p, at, r * (0.12 + rng.bounded(0.2)), r * (0.1 + rng.bounded(0.14)),
            mix(tint, QColor(0x50, 0x48, 0x50), 0.5), 44);
    }
    p.restore();
}

void paintRimLit(QPainter &p, const QPainterPath &shape, const QBrush &fill, const QColor &rim,
    QPointF towardsShade)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Keeps the shifted copy from spilling past the shape on the shaded side. Intersecting, where
    // paintStainedGlass replaces, means a clip set by the caller still holds.
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillPath(shape, rim);
    // Covers all but a strip along the lit edges: a shift of (3, 3) leaves the rim on the left and
    // top. Parts of the shape thinner than the shift stay entirely in the rim colour, and a
    // translucent `fill` lets the rim show through.
    p.fillPath(shape.translated(towardsShade), fill);
    p.restore();
}

void paintMist(
    QPainter &p, const QRectF &band, const QColor &colour, int alpha, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF at(
            band.left() + rng.bounded(band.width()), band.top() + rng.bounded(band.height()));
        const qreal rx = band.width() * (0.12 + rng.bounded(0.22));
        const qreal ry = band.height() * (0.18 + rng.bounded(0.3));
        // The maximum keeps the bound of the draw positive when `alpha` is 0 or 1. An alpha of 40
        // gives values from 20 to 39. Just the centres lie inside `band`; the ellipses extend
        // beyond it.
        glowEllipse(p, at, rx, ry, colour, alpha / 2 + rng.bounded(qMax(1, alpha / 2)));
    }
}

void paintRays(
    QPainter &p, QPointF c, qreal length, int count, const QColor &colour, int alpha, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const qreal a = 2 * M_PI * (i + rng.bounded(0.6)) / count;
        // Half the opening angle in radians. At 0.02 a ray with a reach of 1000 is about 40 wide
        // at its far end.
        const qreal half = (0.012 + rng.bounded(0.03));
        const qreal reach = length * (0.55 + rng.bounded(0.45));
        QPainterPath ray;
        ray.moveTo(c);
        ray.lineTo(c + QPointF(std::cos(a - half), std::sin(a - half)) * reach);
        ray.lineTo(c + QPointF(std::cos(a + half), std::sin(a + half)) * reach);
        ray.closeSubpath();
        // The gradient ends at this ray's own reach, so short rays fade out fully too, instead of
        // being cut off.
        QRadialGradient g(c, reach);
        g.setColorAt(0.0, withAlpha(colour, alpha));
        g.setColorAt(1.0, withAlpha(colour, 0));
        p.setBrush(g);
        p.drawPath(ray);
    }
    p.restore();
}

void paintEmbers(QPainter &p, const QRectF &area, int count, const QColor &colour, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    for (int i = 0; i < count; ++i) {
        const qreal t = rng.bounded(1.0);
        const qreal depth = t * t; // more of them low down
        const QPointF at(
            area.left() + rng.bounded(area.width()), area.bottom() - (1.0 - depth) * area.height());
        // `depth` is 0 at the top edge and 1 at the bottom, so the size runs from 0.8 … 2.0 at the
        // top to 3.4 … 4.6 at the bottom.
        const qreal size = 0.8 + depth * 2.6 + rng.bounded(1.2);
        glow(p, at, size * 4, colour, 60 + rng.bounded(80));
        p.setPen(Qt::NoPen);
        // Has to be set again for each spark, because glow() leaves its own gradient as the brush.
        p.setBrush(mix(colour, QColor(0xff, 0xe8, 0xb0), 0.5));
        p.drawEllipse(at, size * 0.6, size * 0.6);
    }
    p.restore();
}

// `colours` must hold at least one entry, since the index is drawn from its size.
void paintBokeh(
    QPainter &p, const QRectF &area, int count, const QList<QColor> &colours, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(
            area.left() + rng.bounded(area.width()), area.top() + rng.bounded(area.height()));
        const qreal r = 14 + rng.bounded(46.0);
        const QColor c = colours.at(rng.bounded(int(colours.size())));
        QRadialGradient disc(at, r);
        disc.setColorAt(0.0, withAlpha(c, 26));
        // Alpha rises towards the edge before it drops to 0, which gives the disc the brighter
        // border of an unfocused light.
        disc.setColorAt(0.8, withAlpha(c, 40));
        disc.setColorAt(1.0, withAlpha(c, 0));
        p.setBrush(disc);
        p.drawEllipse(at, r, r);
    }
    p.restore();
}

void paintClouds(QPainter &p, const QRectF &band, const QColor &dark, const QColor &light,
    int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    // Paints in a moved and squeezed coordinate system, so `rx` must not be zero. The colour's own
    // alpha is the strongest value, so callers control the density of the cloud through it.
    const auto puff = [&](QPointF c, qreal rx, qreal ry, const QColor &colour) {
        QRadialGradient g(QPointF(0, 0), rx);
        g.setColorAt(0.0, colour);
        g.setColorAt(0.5, withAlpha(colour, colour.alpha() * 3 / 4));
        g.setColorAt(1.0, withAlpha(colour, 0));
        p.save();
        p.translate(c);
        p.scale(1.0, ry / rx);
        p.setBrush(g);
        p.drawEllipse(QPointF(0, 0), rx, rx);
        p.restore();
    };
    for (int i = 0; i < count; ++i) {
        // A bank of cloud: a row of puffs, largest in the middle, its top edge lit.
        const QPointF at(
            band.left() + rng.bounded(band.width()), band.top() + rng.bounded(band.height()));
        const qreal width = band.width() * (0.1 + rng.bounded(0.18));
        const int puffs = 5 + rng.bounded(5);
        struct Puff
        {
            QPointF c;
            qreal r;
        };
        // The puffs are stored first because both passes below need the same positions and radii.
        QList<Puff> bank;
        for (int k = 0; k < puffs; ++k) {
            // Runs from -0.5 to 0.5 across the bank, and the radius factor from 0.5 at the ends to
            // 1 in the middle. There are 5 to 9 puffs, so the divisor is never zero.
            const qreal u = k / qreal(puffs - 1) - 0.5;
            const qreal r = width * (0.14 + rng.bounded(0.1)) * (1.0 - std::abs(u));
            bank.append({ QPointF(at.x() + u * width, at.y() - r * 0.4 + rng.bounded(r * 0.5)),
                r + width * 0.04 });
        }
        // All the lit puffs go down before the dark ones; painted pair by pair, a light puff would
        // land on its dark neighbour. The light reaches 1.18 r above the centre and the dark 0.85
        // r, so a bright edge remains on top.
        for (const Puff &b : bank)
            puff(b.c + QPointF(0, -b.r * 0.28), b.r * 1.6, b.r * 0.9, light);
        for (const Puff &b : bank)
            puff(b.c, b.r * 1.7, b.r * 0.85, dark);
    }
    p.restore();
}

void paintRain(QPainter &p, const QRectF &area, int count, qreal slant, quint32 seed)
{
    QRandomGenerator rng(seed);
    p.save();
    for (int i = 0; i < count; ++i) {
        const QPointF at(
            area.left() + rng.bounded(area.width()), area.top() + rng.bounded(area.height()));
        const qreal length = 18 + rng.bounded(40.0);
        p.setPen(QPen(QColor(200, 190, 210, 18 + rng.bounded(30)), 1.0));
        // `slant` is the sideways shift per unit of fall: 0.2 over a length of 40 moves the streak
        // 8 to the right, and a negative value leans it left. Streaks starting near the bottom run
        // past the area.
        p.drawLine(at, at + QPointF(slant * length, length));
    }
    p.restore();
}

void paintVignette(QPainter &p, const QRectF &area, int alpha)
{
    // Darkening begins at 0.385 of the width from the centre. In a 1600 x 900 area that is 616, so
    // the middle of the top edge, 450 away, stays clear, while a corner, about 918 away, gets
    // about 60 % of `alpha`.
    QRadialGradient vignette(area.center(), area.width() * 0.7);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, alpha));
    p.fillRect(area, vignette);
}

} // namespace art
