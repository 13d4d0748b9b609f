// Draws Noctyr Player's artwork: the default background (a cathedral under a crescent moon,
// lit from within by stained glass, thorns in the foreground), the sidebar picture, the
// beauty-card banner, the header crest and wordmark, and the application icon; and renders
// the raven of the progress bar from its drawing, raven-sprite.svg beside this file.
//
// Everything is built from paths and gradients with a fixed random seed, so the pictures are
// the same on every run and need no font or image from elsewhere.
//
//   make-art OUTPUT_DIR

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QtMath>

#include <cstdio>

namespace {

const QColor kNight0(0x04, 0x03, 0x06);
const QColor kNight1(0x10, 0x06, 0x0b);
const QColor kCrimson(0xef, 0x30, 0x48);
const QColor kDeepCrimson(0x5c, 0x0c, 0x1a);
const QColor kAmber(0xe8, 0x9a, 0x3c);
const QColor kViolet(0x6b, 0x3f, 0xa0);
const QColor kMoon(0xf1, 0xe7, 0xdc);
const QColor kStone(0x07, 0x05, 0x09);

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A pointed (gothic) arch standing on `r`'s bottom edge: straight sides up to `spring`
// (fraction of the height from the top), then two curves meeting at the apex.
QPainterPath gothicArch(const QRectF &r, qreal spring = 0.42)
{
    const qreal ys = r.top() + r.height() * spring;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), ys);
    path.cubicTo(r.left(), ys - (ys - r.top()) * 0.55, r.center().x() - r.width() * 0.18,
        r.top() + (ys - r.top()) * 0.18, r.center().x(), r.top());
    path.cubicTo(r.center().x() + r.width() * 0.18, r.top() + (ys - r.top()) * 0.18, r.right(),
        ys - (ys - r.top()) * 0.55, r.right(), ys);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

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

struct Cathedral
{
    QPainterPath body;
    QList<QPainterPath> windows; // lit openings, in the same coordinates
    QPointF rose;
    qreal roseRadius = 0;
};

// A cathedral front in a box `width` wide standing on y = `ground`, centred on `cx`.
Cathedral cathedral(qreal cx, qreal ground, qreal width)
{
    const qreal u = width / 1000.0; // design units: the front is 1000 wide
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
    b.addPath(spike(X(500), Y(598), 10 * u, 70 * u));
    // Two towers with spires and corner pinnacles.
    for (int side = -1; side <= 1; side += 2) {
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
        const qreal outer = 500 + side * 390;
        QPainterPath aisle;
        aisle.moveTo(X(inner), ground);
        aisle.lineTo(X(inner), Y(380));
        aisle.lineTo(X(outer), Y(300));
        aisle.lineTo(X(outer), ground);
        aisle.closeSubpath();
        b.addPath(aisle);
        for (int k = 0; k < 3; ++k) {
            const qreal bx = 500 + side * (290 + k * 55);
            b.addPath(rect(X(bx - 9), Y(400 - k * 28), X(bx + 9), ground));
            b.addPath(spike(X(bx), Y(398 - k * 28), 18 * u, 64 * u));
        }
        // Low wings at the ends.
        const qreal far = 500 + side * 500;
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
            c.windows.append(gothicArch(
                QRectF(QPointF(X(wx - 12), Y(250 - k * 20)), QPointF(X(wx + 12), Y(150)))));
        }
    }
    c.body = b.simplified();
    // The portal and the rose window above it.
    c.windows.append(gothicArch(QRectF(QPointF(X(452), Y(190)), QPointF(X(548), ground))));
    c.rose = QPointF(X(500), Y(320));
    c.roseRadius = 72 * u;
    return c;
}

// Coloured glass behind lead lines: a warm crimson core with amber and violet panes.
void paintStainedGlass(QPainter &p, const QPainterPath &window, quint32 seed)
{
    const QRectF r = window.boundingRect();
    p.save();
    p.setClipPath(window);
    QRadialGradient core(r.center().x(), r.bottom() - r.height() * 0.35, r.height() * 0.8);
    core.setColorAt(0.0, QColor(0xff, 0xb0, 0x70));
    core.setColorAt(0.35, kCrimson);
    core.setColorAt(1.0, kDeepCrimson);
    p.fillRect(r, core);
    QRandomGenerator rng(seed);
    const qreal pane = qMax<qreal>(3.0, r.width() / 3.0);
    for (qreal y = r.top(); y < r.bottom(); y += pane) {
        for (qreal x = r.left(); x < r.right(); x += pane) {
            const int pick = rng.bounded(5);
            QColor tint = pick == 0 ? kAmber : pick == 1 ? kViolet : kCrimson;
            p.fillRect(QRectF(x, y, pane, pane), withAlpha(tint, 60 + rng.bounded(80)));
        }
    }
    QPen lead(QColor(10, 4, 8, 200), qMax<qreal>(0.8, pane * 0.14));
    p.setPen(lead);
    for (qreal y = r.top() + pane; y < r.bottom(); y += pane)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.restore();
}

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

// A soft glow of `colour` around a point.
void glow(QPainter &p, QPointF c, qreal radius, QColor colour, int alpha)
{
    QRadialGradient g(c, radius);
    g.setColorAt(0.0, withAlpha(colour, alpha));
    g.setColorAt(0.4, withAlpha(colour, alpha / 3));
    g.setColorAt(1.0, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
}

void paintSky(QPainter &p, const QRectF &area, qreal horizon)
{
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
        const qreal size = 0.5 + rng.bounded(1.4);
        p.setBrush(QColor(235, 225, 230, 40 + rng.bounded(150)));
        p.drawEllipse(at, size, size);
    }
    p.restore();
}

// A crescent opening to the lower left, with a pale halo.
void paintMoon(QPainter &p, QPointF c, qreal r)
{
    glow(p, c, r * 4.0, QColor(0xd8, 0xc8, 0xc8), 34);
    glow(p, c, r * 1.8, kMoon, 40);
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(-r * 0.42, r * 0.22), r * 0.9, r * 0.9);
    const QPainterPath crescent = disc.subtracted(bite);
    QRadialGradient light(c + QPointF(r * 0.5, -r * 0.3), r * 1.3);
    light.setColorAt(0.0, QColor(0xff, 0xf8, 0xf0));
    light.setColorAt(1.0, QColor(0xcf, 0xc0, 0xb8));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(crescent);
}

// A briar along a cubic curve: a tapering stem with hooked thorns on alternate sides.
QPainterPath thornVine(
    QPointF a, QPointF c1, QPointF c2, QPointF b, qreal thickness, int thorns, quint32 seed)
{
    QPainterPath curve(a);
    curve.cubicTo(c1, c2, b);
    QRandomGenerator rng(seed);
    QPainterPath vine;
    vine.setFillRule(Qt::WindingFill);
    const int steps = 90;
    QPolygonF left, right;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const QPointF at = curve.pointAtPercent(t);
        const qreal angle = qDegreesToRadians(curve.angleAtPercent(t));
        const QPointF normal(-std::sin(angle), -std::cos(angle));
        const qreal w = thickness * (1.0 - 0.8 * t) / 2.0;
        left.append(at + normal * w);
        right.prepend(at - normal * w);
    }
    QPolygonF outline = left;
    outline += right;
    vine.addPolygon(outline);
    for (int i = 0; i < thorns; ++i) {
        const qreal t = (i + 0.5 + rng.bounded(0.4) - 0.2) / thorns;
        const QPointF at = curve.pointAtPercent(t);
        const qreal angle = qDegreesToRadians(curve.angleAtPercent(t));
        const QPointF tangent(std::cos(angle), -std::sin(angle));
        const qreal side = (i % 2) ? 1.0 : -1.0;
        const QPointF normal(-std::sin(angle) * side, -std::cos(angle) * side);
        const qreal w = thickness * (1.0 - 0.8 * t);
        const qreal length = w * (1.6 + rng.bounded(0.8));
        QPainterPath thorn;
        thorn.moveTo(at - tangent * w * 0.55);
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

// Light falling from the rose window: a fan of translucent crimson and amber.
void paintLightShafts(QPainter &p, QPointF from, qreal ground, qreal spread)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    for (int i = -2; i <= 2; ++i) {
        QPainterPath beam;
        beam.moveTo(from + QPointF(i * spread * 0.05, 0));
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
        glow(p, r.center(), r.width() * 2.2, kCrimson, 50);
        paintStainedGlass(p, window, s++);
    }
    glow(p, c.rose, c.roseRadius * 2.6, kCrimson, 90);
    paintRoseWindow(p, c.rose, c.roseRadius);
}

QImage newImage(int w, int h, bool transparent = false)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : kNight0);
    return image;
}

void setupPainter(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// The default background and default cover: a cathedral front under a crescent moon.
QImage drawCathedral(int w, int h)
{
    QImage image = newImage(w, h);
    QPainter p(&image);
    setupPainter(p);
    const qreal ground = h * 0.9;
    const QRectF area(0, 0, w, h);
    paintSky(p, area, ground);
    paintStars(p, QRectF(0, 0, w, h * 0.6), w / 5, 7);
    const QPointF moon(w * 0.77, h * 0.2);
    paintMoon(p, moon, h * 0.075);
    // Distant hills, then the cathedral.
    QPainterPath hills;
    hills.moveTo(0, ground - h * 0.05);
    hills.cubicTo(
        w * 0.25, ground - h * 0.12, w * 0.4, ground - h * 0.02, w * 0.6, ground - h * 0.06);
    hills.cubicTo(w * 0.78, ground - h * 0.1, w * 0.9, ground - h * 0.03, w, ground - h * 0.07);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x0d, 0x06, 0x0a));
    const Cathedral c = cathedral(w * 0.5, ground, w * 0.44);
    paintLightShafts(p, c.rose, h, w * 0.5);
    paintCathedral(p, c, moon, 11);
    paintFog(p, area, ground - h * 0.08);
    paintThorns(p,
        { thornVine(QPointF(-10, h * 0.78), QPointF(w * 0.12, h * 0.7), QPointF(w * 0.18, h * 0.98),
              QPointF(w * 0.34, h + 10), h * 0.03, 14, 3),
            thornVine(QPointF(-10, h + 5), QPointF(w * 0.05, h * 0.86), QPointF(w * 0.1, h * 0.8),
                QPointF(w * 0.2, h * 0.84), h * 0.022, 10, 4),
            thornVine(QPointF(w + 10, h * 0.74), QPointF(w * 0.88, h * 0.7),
                QPointF(w * 0.84, h * 0.96), QPointF(w * 0.66, h + 10), h * 0.03, 14, 5),
            thornVine(QPointF(w + 10, h + 5), QPointF(w * 0.95, h * 0.88),
                QPointF(w * 0.9, h * 0.82), QPointF(w * 0.8, h * 0.86), h * 0.02, 9, 6) },
        kCrimson);
    // Vignette.
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), w * 0.7);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 150));
    p.fillRect(area, vignette);
    return image;
}

// The sidebar column's picture: dark at the top for the menu, a cathedral rising from thorns
// under the moon at the bottom.
QImage drawSidebar(int w, int h)
{
    QImage image = newImage(w, h);
    QPainter p(&image);
    setupPainter(p);
    const QRectF area(0, 0, w, h);
    const qreal ground = h * 0.93;
    paintSky(p, area, ground);
    paintStars(p, QRectF(0, h * 0.45, w, h * 0.3), w / 6, 21);
    const QPointF moon(w * 0.72, h * 0.6);
    paintMoon(p, moon, w * 0.07);
    const Cathedral c = cathedral(w * 0.5, ground, w * 0.95);
    paintLightShafts(p, c.rose, h, w * 0.8);
    paintCathedral(p, c, moon, 31);
    paintFog(p, area, ground - h * 0.04);
    paintThorns(p,
        { thornVine(QPointF(-5, h * 0.86), QPointF(w * 0.3, h * 0.84), QPointF(w * 0.35, h * 0.98),
              QPointF(w * 0.7, h + 6), w * 0.045, 9, 8),
            thornVine(QPointF(w + 5, h * 0.9), QPointF(w * 0.8, h * 0.88),
                QPointF(w * 0.7, h * 0.97), QPointF(w * 0.45, h + 6), w * 0.035, 7, 9) },
        kCrimson);
    // The top half fades to near black so the menu stays readable.
    QLinearGradient shade(QPointF(0, 0), QPointF(0, h * 0.62));
    shade.setColorAt(0.0, QColor(4, 3, 6, 255));
    shade.setColorAt(0.55, QColor(4, 3, 6, 235));
    shade.setColorAt(1.0, QColor(4, 3, 6, 0));
    p.fillRect(area, shade);
    return image;
}

// The beauty card's banner: a rose window over spires, framed by thorns.
QImage drawBanner(int w, int h)
{
    QImage image = newImage(w, h);
    QPainter p(&image);
    setupPainter(p);
    const QRectF area(0, 0, w, h);
    const qreal ground = h * 0.97;
    paintSky(p, area, ground);
    paintStars(p, QRectF(0, 0, w, h * 0.7), w / 6, 41);
    const QPointF moon(w * 0.84, h * 0.26);
    paintMoon(p, moon, h * 0.11);
    const Cathedral c = cathedral(w * 0.42, ground, w * 0.4);
    paintLightShafts(p, c.rose, h, w * 0.6);
    paintCathedral(p, c, moon, 51);
    paintFog(p, area, h * 0.72);
    paintThorns(p,
        { thornVine(QPointF(-6, h * 0.62), QPointF(w * 0.1, h * 0.66), QPointF(w * 0.12, h * 0.95),
              QPointF(w * 0.28, h + 8), h * 0.05, 8, 12),
            thornVine(QPointF(w + 6, h * 0.58), QPointF(w * 0.9, h * 0.7),
                QPointF(w * 0.86, h * 0.92), QPointF(w * 0.7, h + 8), h * 0.05, 8, 13) },
        kCrimson);
    return image;
}

// The header crest: a crescent moon inside a ring of thorns around a spire.
void paintCrest(QPainter &p, QPointF c, qreal r)
{
    glow(p, c, r * 1.05, kCrimson, 70);
    // Ring of thorns.
    QPainterPath ring;
    ring.setFillRule(Qt::WindingFill);
    QPainterPath band;
    band.addEllipse(c, r * 0.82, r * 0.82);
    QPainterPath hole;
    hole.addEllipse(c, r * 0.72, r * 0.72);
    ring.addPath(band.subtracted(hole));
    const int thorns = 14;
    for (int i = 0; i < thorns; ++i) {
        const qreal a = 2 * M_PI * i / thorns - M_PI / 2;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF along(-dir.y(), dir.x());
        QPainterPath thorn;
        thorn.moveTo(c + dir * r * 0.8 - along * r * 0.07);
        thorn.quadTo(c + dir * r * 0.92, c + dir * r * 1.0 + along * r * 0.1);
        thorn.lineTo(c + dir * r * 0.8 + along * r * 0.07);
        thorn.closeSubpath();
        ring.addPath(thorn);
    }
    QLinearGradient metal(c - QPointF(0, r), c + QPointF(0, r));
    metal.setColorAt(0.0, QColor(0xe6, 0xdc, 0xdc));
    metal.setColorAt(0.5, QColor(0x9a, 0x8c, 0x90));
    metal.setColorAt(1.0, QColor(0x4a, 0x3c, 0x42));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawPath(ring.simplified());
    // Inner disc of night with a crimson glow.
    QRadialGradient night(c + QPointF(0, r * 0.25), r * 0.72);
    night.setColorAt(0.0, QColor(0x7a, 0x12, 0x24));
    night.setColorAt(0.7, QColor(0x1e, 0x06, 0x0c));
    night.setColorAt(1.0, QColor(0x08, 0x03, 0x05));
    p.setBrush(night);
    p.drawEllipse(c, r * 0.72, r * 0.72);
    // Crescent.
    QPainterPath disc;
    disc.addEllipse(c + QPointF(r * 0.05, -r * 0.12), r * 0.5, r * 0.5);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(-r * 0.17, -r * 0.2), r * 0.44, r * 0.44);
    QLinearGradient moon(c - QPointF(0, r * 0.6), c + QPointF(0, r * 0.4));
    moon.setColorAt(0.0, QColor(0xff, 0xf4, 0xea));
    moon.setColorAt(1.0, kCrimson);
    p.setBrush(moon);
    p.drawPath(disc.subtracted(bite));
    // A spire rising through the moon.
    QPainterPath spire;
    spire.moveTo(c + QPointF(-r * 0.2, r * 0.72));
    spire.lineTo(c + QPointF(-r * 0.2, r * 0.2));
    spire.lineTo(c + QPointF(-r * 0.07, r * 0.05));
    spire.lineTo(c + QPointF(0, -r * 0.5));
    spire.lineTo(c + QPointF(r * 0.07, r * 0.05));
    spire.lineTo(c + QPointF(r * 0.2, r * 0.2));
    spire.lineTo(c + QPointF(r * 0.2, r * 0.72));
    spire.closeSubpath();
    QPainterPath inside;
    inside.addEllipse(c, r * 0.72, r * 0.72);
    p.setBrush(QColor(0x05, 0x03, 0x05));
    p.drawPath(spire.intersected(inside));
    QPainterPath lancet
        = gothicArch(QRectF(c + QPointF(-r * 0.05, r * 0.2), c + QPointF(r * 0.05, r * 0.45)));
    p.setBrush(QColor(0xff, 0x70, 0x60));
    p.drawPath(lancet);
}

QImage drawLogo(int size)
{
    QImage image = newImage(size, size, true);
    QPainter p(&image);
    setupPainter(p);
    paintCrest(p, QPointF(size / 2.0, size / 2.0), size * 0.47);
    return image;
}

// Letters of the wordmark, broken-stroke textura style: stems with pointed feet and heads,
// angular bowls. Each letter is built in a box 60 tall; returns its advance.
qreal gothicLetter(QPainterPath &out, QChar letter, qreal x)
{
    const qreal H = 60; // cap height
    const qreal S = 11; // stem width
    const qreal D = 6; // depth of the diamond ends
    auto stem = [&](qreal sx, qreal top, qreal bottom) {
        QPainterPath s;
        s.moveTo(sx, top + D);
        s.lineTo(sx + S / 2, top);
        s.lineTo(sx + S, top + D);
        s.lineTo(sx + S, bottom - D);
        s.lineTo(sx + S / 2, bottom);
        s.lineTo(sx, bottom - D);
        s.closeSubpath();
        return s;
    };
    auto quad = [&](QPointF a, QPointF b, QPointF c, QPointF d) {
        QPainterPath q;
        q.moveTo(a);
        q.lineTo(b);
        q.lineTo(c);
        q.lineTo(d);
        q.closeSubpath();
        return q;
    };
    auto hair = [&](QPointF a, QPointF b) {
        // A thin slanted hairline joining two strokes.
        return quad(a, b, b + QPointF(0, 3.5), a + QPointF(0, 3.5));
    };
    QPainterPath g;
    g.setFillRule(Qt::WindingFill);
    qreal advance = 0;
    switch (letter.unicode()) {
    case 'U':
        g.addPath(stem(x, 0, H - 2));
        g.addPath(stem(x + 30, 0, H));
        g.addPath(quad({ x + 3, H - 12 }, { x + 33, H - 12 }, { x + 33, H - 3 }, { x + 10, H }));
        advance = 41 + S;
        break;
    case 'M':
        g.addPath(stem(x, 8, H));
        g.addPath(stem(x + 24, 8, H));
        g.addPath(stem(x + 48, 8, H));
        g.addPath(quad({ x + 2, 12 }, { x + 14, 0 }, { x + 28, 10 }, { x + 24, 20 }));
        g.addPath(quad({ x + 26, 12 }, { x + 38, 0 }, { x + 52, 10 }, { x + 48, 20 }));
        advance = 59 + S;
        break;
    case 'B':
        g.addPath(stem(x, 0, H));
        g.addPath(quad({ x + 4, 2 }, { x + 28, 2 }, { x + 36, 12 }, { x + 8, 10 }));
        g.addPath(quad({ x + 26, 4 }, { x + 36, 12 }, { x + 36, 24 }, { x + 26, 28 }));
        g.addPath(quad({ x + 8, 26 }, { x + 30, 25 }, { x + 32, 33 }, { x + 8, 33 }));
        g.addPath(quad({ x + 28, 28 }, { x + 40, 38 }, { x + 40, 52 }, { x + 28, 56 }));
        g.addPath(quad({ x + 4, 52 }, { x + 28, 50 }, { x + 38, 50 }, { x + 28, 60 }));
        g.addPath(quad({ x + 4, 52 }, { x + 28, 50 }, { x + 28, 60 }, { x + 6, 60 }));
        advance = 44 + 4;
        break;
    case 'R':
        g.addPath(stem(x, 0, H));
        g.addPath(quad({ x + 4, 2 }, { x + 28, 2 }, { x + 36, 12 }, { x + 8, 10 }));
        g.addPath(quad({ x + 26, 4 }, { x + 36, 12 }, { x + 36, 24 }, { x + 26, 30 }));
        g.addPath(quad({ x + 8, 28 }, { x + 30, 26 }, { x + 32, 34 }, { x + 8, 35 }));
        g.addPath(quad({ x + 16, 33 }, { x + 27, 32 }, { x + 44, H }, { x + 32, H }));
        g.addPath(spike(x + 40, H, 14, 6));
        advance = 46 + 2;
        break;
    case 'A':
        g.addPath(quad({ x + 20, 0 }, { x + 32, 0 }, { x + 14, H }, { x + 2, H }));
        g.addPath(quad({ x + 22, 0 }, { x + 32, 0 }, { x + 50, H }, { x + 38, H }));
        g.addPath(hair({ x + 10, 38 }, { x + 42, 38 }));
        g.addPath(spike(x + 8, H + 0.5, 16, 5));
        g.addPath(spike(x + 44, H + 0.5, 16, 5));
        g.addPath(spike(x + 26, 1, 12, 8));
        advance = 52 + 4;
        break;
    case 'V':
        g.addPath(quad({ x + 2, 0 }, { x + 14, 0 }, { x + 32, H }, { x + 20, H }));
        g.addPath(quad({ x + 38, 0 }, { x + 50, 0 }, { x + 32, H }, { x + 22, H }));
        g.addPath(spike(x + 8, 0.5, 16, -5));
        g.addPath(spike(x + 44, 0.5, 16, -5));
        advance = 52 + 4;
        break;
    case 'O':
        g.addPath(stem(x, 6, H - 6));
        g.addPath(stem(x + 36, 6, H - 6));
        g.addPath(quad({ x + 2, 10 }, { x + 16, 0 }, { x + 30, 0 }, { x + 8, 16 }));
        g.addPath(quad({ x + 16, 0 }, { x + 30, 0 }, { x + 46, 10 }, { x + 40, 16 }));
        g.addPath(quad({ x + 2, H - 10 }, { x + 8, H - 16 }, { x + 30, H }, { x + 16, H }));
        g.addPath(quad({ x + 40, H - 16 }, { x + 46, H - 10 }, { x + 30, H }, { x + 16, H }));
        advance = 47 + 4;
        break;
    case 'X':
        g.addPath(quad({ x + 2, 0 }, { x + 14, 0 }, { x + 48, H }, { x + 36, H }));
        g.addPath(quad({ x + 36, 0 }, { x + 46, 0 }, { x + 12, H }, { x + 2, H }));
        g.addPath(spike(x + 8, 0.5, 16, -5));
        g.addPath(spike(x + 42, H + 0.5, 16, 5));
        advance = 50 + 4;
        break;
    default:
        break;
    }
    out.addPath(g);
    return advance;
}

// The wordmark: the maker's name in broken gothic capitals, silver fading to crimson, between
// two thorned rules.
QImage drawWordmark(int w, int h)
{
    QImage image = newImage(w, h, true);
    QPainter p(&image);
    setupPainter(p);
    QPainterPath word;
    word.setFillRule(Qt::WindingFill);
    qreal x = 0;
    const qreal tracking = 16;
    for (QChar letter : QStringLiteral("UMBRAVOX"))
        x += gothicLetter(word, letter, x) + tracking;
    word = word.simplified();
    const QRectF bounds = word.boundingRect();
    // Letters fill most of the height; rules with thorns on each side use the rest.
    const qreal scale = (h * 0.78) / bounds.height();
    const qreal wordWidth = bounds.width() * scale;
    const qreal left = (w - wordWidth) / 2.0;
    QTransform t;
    t.translate(left, (h - bounds.height() * scale) / 2.0);
    t.scale(scale, scale);
    t.translate(-bounds.left(), -bounds.top());
    const QPainterPath placed = t.map(word);

    // Rules with thorns, fading outwards.
    const qreal mid = h / 2.0;
    for (int side = -1; side <= 1; side += 2) {
        const qreal inner = side < 0 ? left - h * 0.25 : left + wordWidth + h * 0.25;
        const qreal outer = side < 0 ? h * 0.1 : w - h * 0.1;
        QLinearGradient fade(QPointF(inner, 0), QPointF(outer, 0));
        fade.setColorAt(0.0, withAlpha(kCrimson, 230));
        fade.setColorAt(1.0, withAlpha(kCrimson, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(fade);
        QPainterPath rule;
        rule.moveTo(inner, mid - h * 0.025);
        rule.lineTo(outer, mid);
        rule.lineTo(inner, mid + h * 0.025);
        rule.closeSubpath();
        for (int k = 1; k <= 4; ++k) {
            const qreal tx = inner + (outer - inner) * k / 5.0;
            const qreal dir = (k % 2) ? -1 : 1;
            QPainterPath thorn;
            thorn.moveTo(tx - side * h * 0.05, mid);
            thorn.lineTo(tx + side * h * 0.05, mid + dir * h * 0.12);
            thorn.lineTo(tx + side * h * 0.04, mid);
            thorn.closeSubpath();
            rule.addPath(thorn);
        }
        // A diamond where the rule meets the word.
        QPainterPath diamond;
        diamond.moveTo(inner, mid - h * 0.09);
        diamond.lineTo(inner + side * h * 0.09, mid);
        diamond.lineTo(inner, mid + h * 0.09);
        diamond.lineTo(inner - side * h * 0.09, mid);
        diamond.closeSubpath();
        rule.addPath(diamond);
        p.drawPath(rule);
    }

    // A dark drop shadow under the letters, then the letters in silver with a crimson foot.
    p.save();
    p.translate(h * 0.015, h * 0.03);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawPath(placed);
    p.restore();
    QLinearGradient metal(
        QPointF(0, placed.boundingRect().top()), QPointF(0, placed.boundingRect().bottom()));
    metal.setColorAt(0.0, QColor(0xfb, 0xf4, 0xf0));
    metal.setColorAt(0.45, QColor(0xcf, 0xc4, 0xc4));
    metal.setColorAt(0.75, QColor(0xb8, 0x5a, 0x68));
    metal.setColorAt(1.0, QColor(0xc8, 0x1e, 0x38));
    p.setPen(QPen(QColor(0x1a, 0x06, 0x0b), h * 0.012));
    p.setBrush(metal);
    p.drawPath(placed);
    return image;
}

QImage drawAppIcon(int size)
{
    QImage image = newImage(size, size, true);
    QPainter p(&image);
    setupPainter(p);
    const qreal r = size * 0.5;
    QRectF tile(size * 0.02, size * 0.02, size * 0.96, size * 0.96);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0.0, QColor(0x1c, 0x0a, 0x10));
    bg.setColorAt(1.0, QColor(0x05, 0x03, 0x05));
    p.setPen(QPen(withAlpha(kCrimson, 160), qMax<qreal>(1.0, size / 64.0)));
    p.setBrush(bg);
    p.drawRoundedRect(tile, size * 0.2, size * 0.2);
    paintCrest(p, QPointF(r, r), size * 0.43);
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 9);
    return bytes;
}

// An ICO file of PNG-compressed images (the form Windows has read since Vista; Qt reads
// it too), one per size.
bool writeIco(const QString &path, const QList<int> &sizes)
{
    QList<QByteArray> images;
    for (int size : sizes)
        images.append(pngBytes(drawAppIcon(size).convertToFormat(QImage::Format_ARGB32)));
    QByteArray out;
    auto u16 = [&](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    u16(0);
    u16(1); // icon
    u16(int(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const int s = sizes.at(i);
        out.append(char(s >= 256 ? 0 : s)); // 0 means 256
        out.append(char(s >= 256 ? 0 : s));
        out.append(char(0)); // no palette
        out.append(char(0));
        u16(1); // colour planes
        u16(32); // bits per pixel
        u32(quint32(images.at(i).size()));
        u32(offset);
        offset += quint32(images.at(i).size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// The raven is drawn in SVG at its final size (at most 362 x 543, the part of the picture the
// player uses), in the coordinates of the canvas the player cuts it on.
QImage renderRaven(const QString &svgPath)
{
    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svgPath));
        return {};
    }
    QImage image = newImage(svg.defaultSize().width(), svg.defaultSize().height(), true);
    QPainter p(&image);
    setupPainter(p);
    svg.render(&p);
    p.end();
    return image;
}

bool save(const QImage &image, const QString &path, bool opaque)
{
    const QImage out = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (!out.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-art OUTPUT_DIR\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    ok &= save(drawCathedral(1920, 1080), out.filePath(QStringLiteral("cathedral.png")), true);
    ok &= save(
        drawSidebar(570, 1400), out.filePath(QStringLiteral("sidebar-background.png")), true);
    ok &= save(drawBanner(920, 400), out.filePath(QStringLiteral("widget-top-right.png")), true);
    ok &= save(drawLogo(128), out.filePath(QStringLiteral("header-logo.png")), false);
    ok &= save(drawWordmark(980, 88), out.filePath(QStringLiteral("header-wordmark.png")), false);
    ok &= writeIco(out.filePath(QStringLiteral("app-icon.ico")), { 16, 24, 32, 48, 64, 128, 256 });
    const QImage raven = renderRaven(QStringLiteral(ART_SOURCE_DIR "/raven-sprite.svg"));
    ok &= !raven.isNull() && save(raven, out.filePath(QStringLiteral("raven-sprite.png")), false);
    return ok ? 0 : 1;
}
