#include "raven/RavenRenderer.h"

#include "raven/RavenChoreography.h"
#include "raven/RavenGeometry.h"
#include "raven/RavenMath.h"

#include <algorithm>
#include <cmath>

using namespace RavenGeometry;
using RavenMath::smoothstep;

namespace {

// How far each part moves per unit of its channel, and where each warp fades out. The pivots
// and angles per unit come with the choreography; the falloffs are ours, fitted to our picture.

// The sway turns everything above the legs; it is gone at the perch's top and beyond the tail's
// root, so the feet and perch stay where they are.
constexpr double kSwayFullBelowY = 318.0;
constexpr double kSwayRightX = 262.0;
constexpr double kSwayGoneRightX = 330.0;

// The head moves above the line through the throat and nape, n = y + 0.34 (x − 152) − 186:
// fully where n < −22, not at all where n > 24 (the shoulder and the breast).
constexpr double kNeckSlope = 0.34;
constexpr double kNeckLine = 186.0;
constexpr double kHeadFull = -22.0;
constexpr double kHeadNone = 24.0;

// The breath swells the breast outwards (to the left) by up to this many pixels per unit,
// fully within 30 px of its centre and not at all from 80 px.
constexpr double kBreathPixels = 2.5;
constexpr double kChestX = 126.0;
constexpr double kChestY = 262.0;
constexpr double kChestFull = 30.0;
constexpr double kChestNone = 80.0;

// Radians per unit of beak open and of wing lift.
constexpr double kBeakTurn = 0.08;
constexpr double kWingTurn = 0.26;
// The wing turns 60 % of its angle at the shoulder, rising to all of it 230 px out (the tip).
constexpr double kWingTurnAtShoulder = 0.6;
constexpr double kWingTurnNear = 30.0;
constexpr double kWingTurnFar = 230.0;
// Along the folded wing, from the shoulder to the tip of the longest primary of our picture.
constexpr double kWingAxisX = 102.0;
constexpr double kWingAxisY = 218.0;
// Stretch per unit of reach (along the wing) and of spread (across it).
constexpr double kReachStretch = 0.08;
constexpr double kSpreadStretch = 0.14;

// The glow: exp(−1.7 d²), d in units of the eye's half-axes, adding this much red, green and
// blue at full strength; from d² = 3.2 on it would add less than half a level.
constexpr double kGlowFalloff = 1.7;
constexpr double kGlowReachSquared = 3.2;
constexpr double kGlowRed = 105.0;
constexpr double kGlowGreen = 15.0;
constexpr double kGlowBlue = 18.0;

// Premultiplied 0xAARRGGBB arithmetic, two channels per 32-bit word.

// x × a + y × b with a + b = 256.
inline quint32 mix256(quint32 x, uint a, quint32 y, uint b)
{
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = (((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b) & 0xff00ff00;
    return x | t;
}

// x × a / 255, rounded.
inline quint32 byteMul(quint32 x, uint a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

inline quint32 over(quint32 source, quint32 destination)
{
    return source + byteMul(destination, 255 - qAlpha(source));
}

struct Vec
{
    double x, y;
};

// sin and cos of the small angles of the rig (|a| < 0.6: off by less than 1e−4).
struct Turn
{
    double c = 1.0, s = 0.0;
    explicit Turn(double a = 0.0)
    {
        const double a2 = a * a;
        s = a * (1.0 - a2 * (1.0 / 6.0 - a2 / 120.0));
        c = 1.0 - a2 * (0.5 - a2 / 24.0);
    }
    Vec about(Vec p, Vec pivot) const
    {
        const double dx = p.x - pivot.x;
        const double dy = p.y - pivot.y;
        return { pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c };
    }
};

// A scaled layer as the composer reads it, in its own pixel coordinates (pixel centres at
// whole numbers): bilinear samples whose 2 × 2 pixels miss the layer's opaque rectangle are
// transparent without a read.
struct LayerView
{
    const quint32 *bits = nullptr;
    qsizetype stride = 0;
    float minU = 1, maxU = 0, minV = 1, maxV = 0;

    LayerView(const QImage &image, const QRect &opaque)
        : bits(reinterpret_cast<const quint32 *>(image.constBits()))
        , stride(image.bytesPerLine() / 4)
    {
        if (opaque.isEmpty())
            return;
        minU = float(std::max(opaque.left() - 1, 0));
        maxU = float(std::min(opaque.right() + 1, image.width() - 1));
        minV = float(std::max(opaque.top() - 1, 0));
        maxV = float(std::min(opaque.bottom() + 1, image.height() - 1));
    }

    bool touches(float u, float v) const { return u >= minU && u < maxU && v >= minV && v < maxV; }

    // Whether any point between four corners (the warp is linear between grid nodes) may
    // touch the layer: false when all four lie beyond the same edge of its opaque rectangle.
    bool mayTouch(const float *u[4], const float *v[4]) const
    {
        const auto all = [&](auto test) {
            return test(*u[0], *v[0]) && test(*u[1], *v[1]) && test(*u[2], *v[2])
                && test(*u[3], *v[3]);
        };
        return !(all([&](float a, float) { return a < minU; })
            || all([&](float a, float) { return a >= maxU; })
            || all([&](float, float b) { return b < minV; })
            || all([&](float, float b) { return b >= maxV; }));
    }

    quint32 read(float u, float v) const
    {
        if (!touches(u, v))
            return 0;
        const int x0 = int(u);
        const int y0 = int(v);
        const uint fx = uint((u - float(x0)) * 256.0f);
        const uint fy = uint((v - float(y0)) * 256.0f);
        const quint32 *p = bits + y0 * stride + x0;
        const quint32 top = mix256(p[0], 256 - fx, p[1], fx);
        const quint32 bottom = mix256(p[stride], 256 - fx, p[stride + 1], fx);
        return mix256(top, 256 - fy, bottom, fy);
    }
};

// Where one output sample reads each layer, in the layers' pixels: u and v of the body (and
// shut-eye body), tail, wing and lower beak.
using Sources = RavenRenderer::WarpNode;
enum Source { BodyU, BodyV, TailU, TailV, WingU, WingV, BeakU, BeakV };

inline Sources lerp(const Sources &a, const Sources &b, float f)
{
    Sources r;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = a[i] + (b[i] - a[i]) * f;
    return r;
}

inline Sources step(const Sources &from, const Sources &to, float perCount)
{
    Sources r;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = (to[i] - from[i]) * perCount;
    return r;
}

inline void advance(Sources &s, const Sources &d)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += d[i];
}

// A pose turned into what the backward warp needs per sample.
struct Warp
{
    const RavenRig &rig;
    Turn swayBack;
    Turn headBack;
    Turn beakBack;
    Turn tailBack;
    uint blink;
    double glow;
    double wingAxisX, wingAxisY;
    double reach, spread;

    explicit Warp(const RavenRig &r)
        : rig(r)
        , swayBack(-r.bodySway)
        , headBack(-r.headTilt)
        , beakBack(r.beakOpen * kBeakTurn) // the lower beak turns down (counter-clockwise)
        , tailBack(-r.tailAngle)
        , blink(uint(std::lround(std::clamp(r.blink, 0.0, 1.0) * 256.0)))
        , glow(std::clamp(r.glowStrength(), 0.0, 1.0))
        , reach(1.0 + kReachStretch * r.wingReach)
        , spread(1.0 + kSpreadStretch * r.wingSpread)
    {
        const double length = std::hypot(kWingAxisX, kWingAxisY);
        wingAxisX = kWingAxisX / length;
        wingAxisY = kWingAxisY / length;
    }

    Vec unsway(Vec p) const
    {
        if (rig.bodySway == 0.0 || p.y >= kPerchTop || p.x >= kSwayGoneRightX)
            return p;
        const double fade = smoothstep(kPerchTop, kSwayFullBelowY, p.y)
            * smoothstep(kSwayGoneRightX, kSwayRightX, p.x);
        return (fade >= 1.0 ? swayBack : Turn(-rig.bodySway * fade))
            .about(p, { kFeet.x(), kFeet.y() });
    }

    Vec unbreathe(Vec p) const
    {
        if (rig.breath == 0.0)
            return p;
        const double dx = p.x - kChestX;
        const double dy = p.y - kChestY;
        const double d2 = dx * dx + dy * dy;
        if (d2 >= kChestNone * kChestNone)
            return p;
        return { p.x
                + rig.breath * kBreathPixels * smoothstep(kChestNone, kChestFull, std::sqrt(d2)),
            p.y };
    }

    Vec unturnHead(Vec p) const
    {
        const double n = p.y + kNeckSlope * (p.x - kHeadPivot.x()) - kNeckLine;
        if (n >= kHeadNone)
            return p;
        const double w = n <= kHeadFull ? 1.0 : smoothstep(kHeadNone, kHeadFull, n);
        const Vec shifted { p.x - w * rig.headShiftX, p.y - w * rig.headShiftY };
        return (w >= 1.0 ? headBack : Turn(-rig.headTilt * w))
            .about(shifted, { kHeadPivot.x(), kHeadPivot.y() });
    }

    Vec unmoveWing(Vec p) const
    {
        const double dx = p.x - kShoulder.x();
        const double dy = p.y - kShoulder.y();
        const double r = std::sqrt(dx * dx + dy * dy);
        const double share = kWingTurnAtShoulder
            + (1.0 - kWingTurnAtShoulder) * smoothstep(kWingTurnNear, kWingTurnFar, r);
        // Lifting turns the tip up and back (counter-clockwise); undo that, then the stretch.
        const Turn back(rig.wingLift * kWingTurn * share);
        const double tx = dx * back.c - dy * back.s;
        const double ty = dx * back.s + dy * back.c;
        const double along = (tx * wingAxisX + ty * wingAxisY) / reach;
        const double across = (-tx * wingAxisY + ty * wingAxisX) / spread;
        return { kShoulder.x() + along * wingAxisX - across * wingAxisY,
            kShoulder.y() + along * wingAxisY + across * wingAxisX };
    }
};

QRect opaqueRect(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect differenceRect(const QImage &a, const QImage &b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x])
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

QImage scaledTo(const QImage &image, const QSize &size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

RavenRenderer::RavenRenderer(const QImage &picture)
    : m_canvas(RavenLayers::canvasFrom(picture))
{ }

void RavenRenderer::buildLayers()
{
    if (m_layersReady || isNull())
        return;
    m_layers = RavenLayers::build(m_canvas);
    m_layersReady = true;
}

bool RavenRenderer::prepare(double ratio)
{
    if (isNull())
        return false;
    if (!(ratio > 0.0))
        ratio = 1.0;
    const bool sameRatio = m_preparedRatio > 0.0
        && std::abs(ratio - m_preparedRatio) <= 1e-12 * std::max(ratio, m_preparedRatio);
    const bool layersMissing = m_layersReady && m_scaled[Body].image.isNull();
    if (sameRatio && !m_static.isNull() && !layersMissing)
        return false;

    const QSize size = displayPixels(ratio);
    if (!sameRatio || m_static.isNull()) {
        m_preparedRatio = ratio;
        m_static = scaledTo(m_canvas, size);
        m_static.setDevicePixelRatio(ratio);
        for (ScaledLayer &layer : m_scaled)
            layer = {};
    }
    if (m_layersReady) {
        const QSize twice = size * 2;
        const QImage *sources[LayerCount] = { &m_layers.tail, &m_layers.body,
            &m_layers.closedEyeBody, &m_layers.lowerBeak, &m_layers.wing };
        for (int i = 0; i < LayerCount; ++i) {
            m_scaled[i].image = scaledTo(*sources[i], twice);
            m_scaled[i].opaque = opaqueRect(m_scaled[i].image);
        }
        m_eyeChange = differenceRect(m_scaled[Body].image, m_scaled[ClosedEye].image);
    }
    ++m_scaleCount;
    return true;
}

QImage RavenRenderer::frame(double seconds, bool playing, double ratio)
{
    return compose(RavenChoreography::rigAt(seconds, playing), ratio);
}

QImage RavenRenderer::compose(const RavenRig &rig, double ratio)
{
    if (isNull())
        return {};
    buildLayers();
    prepare(ratio);

    const int width = m_static.width();
    const int height = m_static.height();
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(m_static.devicePixelRatio());

    const LayerView tail(m_scaled[Tail].image, m_scaled[Tail].opaque);
    const LayerView body(m_scaled[Body].image, m_scaled[Body].opaque);
    const LayerView shut(m_scaled[ClosedEye].image, m_eyeChange);
    const LayerView beak(m_scaled[LowerBeak].image, m_scaled[LowerBeak].opaque);
    const LayerView wing(m_scaled[Wing].image, m_scaled[Wing].opaque);
    const Warp warp(rig);

    // Samples sit on a lattice of half output pixels: sample i is at (i + 0.5) / 2. Canvas
    // pixels per sample step, and layer pixels per canvas pixel (the layers are twice the
    // output size).
    const int samplesX = 2 * width;
    const int samplesY = 2 * height;
    const double canvasPerSampleX = double(kCanvasWidth) / samplesX;
    const double canvasPerSampleY = double(kCanvasHeight) / samplesY;
    const double layerPerCanvasX = double(m_scaled[Body].image.width()) / kCanvasWidth;
    const double layerPerCanvasY = double(m_scaled[Body].image.height()) / kCanvasHeight;

    // The warp is smooth at the scale of a few canvas pixels, so it is worked out on a grid of
    // nodes about kGridCanvasPixels apart and followed linearly between them: per sample, the
    // layer positions cost eight additions instead of the whole backward warp.
    constexpr double kGridCanvasPixels = 8.0;
    const int cell = std::max(1, int(std::lround(kGridCanvasPixels / canvasPerSampleX)));
    const int nodesX = samplesX / cell + 2;
    const int nodesY = samplesY / cell + 2;
    m_nodes.resize(std::size_t(nodesX) * std::size_t(nodesY));
    for (int j = 0; j < nodesY; ++j) {
        const double cy = (j * cell + 0.5) * canvasPerSampleY;
        for (int i = 0; i < nodesX; ++i) {
            const Vec c { (i * cell + 0.5) * canvasPerSampleX, cy };
            const Vec p = warp.unsway(c);
            const Vec q = warp.unturnHead(warp.unbreathe(p));
            const Vec t = warp.tailBack.about(p, { kTailPivot.x(), kTailPivot.y() });
            const Vec w = warp.unmoveWing(p);
            const Vec b = warp.beakBack.about(q, { kBeakHinge.x(), kBeakHinge.y() });
            const auto u = [&](double x) { return float(x * layerPerCanvasX - 0.5); };
            const auto v = [&](double y) { return float(y * layerPerCanvasY - 0.5); };
            m_nodes[std::size_t(j * nodesX + i)]
                = { u(q.x), v(q.y), u(t.x), v(t.y), u(w.x), v(w.y), u(b.x), v(b.y) };
        }
    }

    // The eye's glow, in units of the eye's half-axes, from the body layer's position.
    const float eyeU = float(kEye.x() * layerPerCanvasX - 0.5);
    const float eyeV = float(kEye.y() * layerPerCanvasY - 0.5);
    const float perEyeU = float(1.0 / (kEyeRadiusX * layerPerCanvasX));
    const float perEyeV = float(1.0 / (kEyeRadiusY * layerPerCanvasY));

    // Which layers a cell of the grid may show, from its corners.
    enum Present : uint { HasBody = 1, HasTail = 2, HasWing = 4, HasBeak = 8 };
    const auto present = [&](const Sources &a, const Sources &b, const Sources &c,
                             const Sources &d) {
        const auto test = [&](const LayerView &layer, Source u, Source v) {
            const float *us[4] = { &a[u], &b[u], &c[u], &d[u] };
            const float *vs[4] = { &a[v], &b[v], &c[v], &d[v] };
            return layer.mayTouch(us, vs);
        };
        return (test(body, BodyU, BodyV) ? HasBody : 0u) | (test(tail, TailU, TailV) ? HasTail : 0u)
            | (test(wing, WingU, WingV) ? HasWing : 0u) | (test(beak, BeakU, BeakV) ? HasBeak : 0u);
    };

    const auto shade = [&](const Sources &s, uint layers) -> quint32 {
        quint32 result = 0;
        if (layers & HasBody) {
            result = body.read(s[BodyU], s[BodyV]);
            if (warp.blink > 0 && shut.touches(s[BodyU], s[BodyV]))
                result
                    = mix256(result, 256 - warp.blink, shut.read(s[BodyU], s[BodyV]), warp.blink);
            if (warp.glow > 0.0 && (result >> 24)) {
                const float dx = (s[BodyU] - eyeU) * perEyeU;
                const float dy = (s[BodyV] - eyeV) * perEyeV;
                if (dx * dx + dy * dy < float(kGlowReachSquared)) {
                    const int a = int(result >> 24);
                    const double g
                        = std::exp(-kGlowFalloff * (dx * dx + dy * dy)) * warp.glow * a / 255.0;
                    const int r = std::min(int(qRed(result) + std::lround(kGlowRed * g)), a);
                    const int gr = std::min(int(qGreen(result) + std::lround(kGlowGreen * g)), a);
                    const int b = std::min(int(qBlue(result) + std::lround(kGlowBlue * g)), a);
                    result = quint32(qRgba(r, gr, b, a));
                }
            }
        }
        if (layers & HasTail)
            if (const quint32 t = tail.read(s[TailU], s[TailV]))
                result = over(t, result);
        if (layers & HasWing)
            if (const quint32 w = wing.read(s[WingU], s[WingV]))
                result = over(w, result);
        if (layers & HasBeak)
            if (const quint32 b = beak.read(s[BeakU], s[BeakV]))
                result = over(b, result);
        return result;
    };

    // Columns of samples on the feet and perch, for rows below the perch's top.
    int perchColumns = 0;
    while (perchColumns < samplesX && (perchColumns + 0.5) * canvasPerSampleX <= kPerchRight)
        ++perchColumns;

    const float perCell = 1.0f / float(cell);
    m_sampleRows.resize(std::size_t(2 * samplesX));
    std::vector<uint> cellLayers(static_cast<std::size_t>(nodesX));
    int cellRow = -1;
    for (int y = 0; y < height; ++y) {
        const auto *still = reinterpret_cast<const quint32 *>(m_static.constScanLine(y));
        for (int half = 0; half < 2; ++half) {
            const int sy = 2 * y + half;
            quint32 *samples = m_sampleRows.data() + half * samplesX;
            const int j = sy / cell;
            const float fy = float(sy - j * cell) * perCell;
            const Sources *top = m_nodes.data() + std::size_t(j * nodesX);
            const Sources *below = top + nodesX;
            const bool perchRow = (sy + 0.5) * canvasPerSampleY >= kPerchTop;
            if (j != cellRow) {
                cellRow = j;
                for (int i = 0; i + 1 < nodesX; ++i)
                    cellLayers[std::size_t(i)]
                        = present(top[i], top[i + 1], below[i], below[i + 1]);
            }
            for (int i = 0; i * cell < samplesX; ++i) {
                const int begin = i * cell;
                const int end = std::min(begin + cell, samplesX);
                const uint layers = cellLayers[std::size_t(i)];
                if (layers == 0) {
                    for (int sx = begin; sx < end; ++sx)
                        samples[sx] = perchRow && sx < perchColumns ? still[sx / 2] : 0;
                    continue;
                }
                Sources s = lerp(top[i], below[i], fy);
                const Sources d = step(s, lerp(top[i + 1], below[i + 1], fy), perCell);
                for (int sx = begin; sx < end; ++sx, advance(s, d))
                    samples[sx] = perchRow && sx < perchColumns ? still[sx / 2] : shade(s, layers);
            }
        }
        auto *row = reinterpret_cast<quint32 *>(out.scanLine(y));
        const quint32 *upper = m_sampleRows.data();
        const quint32 *lower = upper + samplesX;
        for (int x = 0; x < width; ++x) {
            // Two channels per word in 16-bit lanes: four samples never carry into the next.
            const quint32 a = upper[2 * x], b = upper[2 * x + 1], c = lower[2 * x],
                          d = lower[2 * x + 1];
            const quint32 redBlue
                = (a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff) + 0x20002;
            const quint32 alphaGreen = ((a >> 8) & 0xff00ff) + ((b >> 8) & 0xff00ff)
                + ((c >> 8) & 0xff00ff) + ((d >> 8) & 0xff00ff) + 0x20002;
            row[x] = (((alphaGreen >> 2) & 0xff00ff) << 8) | ((redBlue >> 2) & 0xff00ff);
        }
    }
    return out;
}
