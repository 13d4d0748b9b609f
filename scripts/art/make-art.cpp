// Draws Noctyr Player's artwork: the default background (a cathedral under a crescent moon,
// lit from within by stained glass, thorns in the foreground), the twelve backgrounds of the
// appearance card (Backgrounds.cpp), the sidebar picture, the beauty-card banner, the header
// crest and wordmark, and the application icon; and renders the raven of the progress bar from
// its drawing, raven-sprite.svg beside this file.
//
// Everything is built from paths and gradients with a fixed random seed, so the pictures are
// the same on every run and need no font or image from elsewhere.
//
//   make-art OUTPUT_DIR [NAME...]
//
// With names (file names without their folder, "Fenris.png", "header-logo.png"), only those
// pictures are drawn.

#include "ArtKit.h"
#include "Backgrounds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QtMath>

#include <cstdio>

namespace {

using namespace art;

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

// JPEG quality of the backgrounds: they are shown dimmed to 42 % behind glass, where quality 80
// shows no blocks in the dark gradients and keeps each picture near 100 KB.
constexpr int kJpegQuality = 80;

// The two PNG backgrounds (PNG because sessions store their names) drop the lowest bit of each
// colour: a step of two levels vanishes behind the backdrop's dimming, and the files come out
// a fifth to a third smaller (and decode that much faster).
QImage withoutLowestBit(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] &= 0xfffefefe;
    }
    return image;
}

bool save(const QImage &image, const QString &path, bool opaque)
{
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    const QImage out = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (!out.save(path, jpeg ? "JPEG" : "PNG", jpeg ? kJpegQuality : 9)) {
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
        std::fprintf(stderr, "usage: make-art OUTPUT_DIR [NAME...]\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&](const QString &name) { return only.isEmpty() || only.contains(name); };
    const auto picture = [&](const QString &name, auto draw, bool opaque) {
        return !wanted(name) || save(draw(), out.filePath(name), opaque);
    };
    bool ok = true;
    ok &= picture(
        QStringLiteral("cathedral.png"), [] { return drawCathedral(1920, 1080); }, true);
    ok &= picture(
        QStringLiteral("sidebar-background.png"), [] { return drawSidebar(570, 1400); }, true);
    ok &= picture(
        QStringLiteral("widget-top-right.png"), [] { return drawBanner(920, 400); }, true);
    ok &= picture(
        QStringLiteral("header-logo.png"), [] { return drawLogo(128); }, false);
    ok &= picture(
        QStringLiteral("header-wordmark.png"), [] { return drawWordmark(980, 88); }, false);
    if (wanted(QStringLiteral("app-icon.ico")))
        ok &= writeIco(
            out.filePath(QStringLiteral("app-icon.ico")), { 16, 24, 32, 48, 64, 128, 256 });
    if (!out.mkpath(QStringLiteral("backgrounds"))) {
        std::fprintf(stderr, "cannot create %s/backgrounds\n", qPrintable(out.path()));
        return 1;
    }
    for (const BackgroundArt &background : backgroundArt()) {
        if (!wanted(background.fileName))
            continue;
        QImage picture = background.draw(1920, 1080).convertToFormat(QImage::Format_RGB32);
        if (background.fileName.endsWith(QLatin1String(".png")))
            picture = withoutLowestBit(std::move(picture));
        ok &= save(
            picture, out.filePath(QStringLiteral("backgrounds/") + background.fileName), true);
    }
    if (wanted(QStringLiteral("raven-sprite.png"))) {
        const QImage raven = renderRaven(QStringLiteral(ART_SOURCE_DIR "/raven-sprite.svg"));
        ok &= !raven.isNull()
            && save(raven, out.filePath(QStringLiteral("raven-sprite.png")), false);
    }
    return ok ? 0 : 1;
}
