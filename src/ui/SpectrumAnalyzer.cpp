/*
 * Animates the bars in two separate steps. setLevels stores targets, and the timer's tick moves
 * the shown levels and peaks towards them, asking for a repaint when something visibly changed.
 * paintEvent refreshes the atlas if its size, scale or colour is out of date, lays down the card's
 * background where it can, and lets paintBars copy one atlas column per bar. The three arrays
 * share one index per bar and hold values in 0..1.
 */
#include "ui/SpectrumAnalyzer.h"

#include "ui/GlassPanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickMs = 16; // about 60 frames per second
// Share of the remaining distance a rising bar covers per tick: from 0 towards 1 it shows 0.72,
// then about 0.92.
constexpr float kAttack = 0.72f;
// The same for a falling bar, which is much slower: from 1 towards 0 it shows 0.86, then about
// 0.74.
constexpr float kRelease = 0.14f;
// A full peak takes 40 ticks to reach zero, about 0.64 seconds.
constexpr float kPeakFallPerTick = 0.025f;
constexpr float kMoveEpsilon = 0.0001f;
// Peaks below this are not drawn, so a fallen peak does not sit on the bar stubs.
constexpr float kPeakVisible = 0.035f;
constexpr int kBarWidth = 3;
constexpr int kBarPitch = 5;
constexpr int kBaselineFromBottom = 7;
constexpr int kHeadroom = 18; // baseline gap plus room for the peak marks above a full bar
// The gap after the last bar is left off: 64 × 5 − 2 = 318.
constexpr int kWidth = SpectrumAnalyzer::kBars * kBarPitch - (kBarPitch - kBarWidth);
constexpr int kMinHeight = 74;

float clampLevel(float v)
{
    // `!(v > 0)` also catches NaN.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    setMinimumHeight(kMinHeight);
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Repeated calls with the same state return early, so a running animation is not disturbed.
// Switching off clears the targets too, or the next start would rise towards old levels. The
// update is needed because no tick will ask for it.
void SpectrumAnalyzer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        m_timer->start();
    } else {
        m_timer->stop();
        zeroAll();
    }
    update();
}

// Changes the targets and nothing on screen; the next tick picks them up.
void SpectrumAnalyzer::setLevels(const QList<float> &levels)
{
    const qsizetype given = levels.size();
    for (int i = 0; i < kBars; ++i)
        m_targets[i] = i < given ? clampLevel(levels[i]) : 0.0f;
}

void SpectrumAnalyzer::reset()
{
    zeroAll();
    update();
}

// The atlas is not touched here: paintEvent notices the new colour and rebuilds it.
void SpectrumAnalyzer::setAccent(const QString &accent)
{
    const QColor colour = QColor::fromString(accent);
    if (!colour.isValid())
        return;
    m_colour = colour;
    update();
}

void SpectrumAnalyzer::zeroAll()
{
    m_levels.fill(0.0f);
    m_peaks.fill(0.0f);
    m_targets.fill(0.0f);
}

void SpectrumAnalyzer::tick()
{
    bool moved = false;
    for (int i = 0; i < kBars; ++i) {
        const float t = m_targets[i];
        const float l = m_levels[i];
        const float level = l + (t - l) * (t > l ? kAttack : kRelease);
        // A peak sinks steadily but is pushed up by its bar, so it is never below it: with a peak
        // of 0.5 and a level of 0.3 the result is 0.475.
        const float peak = std::max(m_peaks[i] - kPeakFallPerTick, level);
        if (std::abs(level - l) > kMoveEpsilon || std::abs(peak - m_peaks[i]) > kMoveEpsilon)
            moved = true;
        m_levels[i] = level;
        m_peaks[i] = peak;
    }
    // Settled bars cost no repaint although the timer runs on. A hidden widget keeps its values
    // moving without painting.
    if (moved && isVisible())
        update();
}

// Uses the cached ratio, so rebuildCache must store `dpr` before its first call to this.
int SpectrumAnalyzer::device(int logical) const
{
    return qRound(logical * m_cacheDpr);
}

void SpectrumAnalyzer::rebuildCache(const QSize &size, qreal dpr)
{
    m_cacheSize = size;
    m_cacheDpr = dpr;
    m_cacheColour = m_colour.rgba();

    // Everything is drawn in device pixels with edges rounded from logical ones, so bars stay
    // crisp and evenly placed at fractional scale factors too.
    const int baseline = size.height() - kBaselineFromBottom;
    const int drawable = std::max(1, size.height() - kHeadroom);
    // Rounding both edges makes bar widths vary: at a ratio of 1.25 the first bar covers pixels 0
    // to 4 and the third 13 to 16. The extra pixel leaves room for the wider ones.
    m_atlasColumn = device(kBarWidth) + 1;
    QColor light;
    light.setRgbF(m_colour.redF() * 0.25f + 0.75f, m_colour.greenF() * 0.25f + 0.75f,
        m_colour.blueF() * 0.25f + 0.75f, 1.0f);
    QColor mid = m_colour;
    mid.setAlpha(255);
    QColor dark = m_colour.darker(220);
    dark.setAlpha(255);

    m_atlas = QPixmap(m_atlasColumn * drawable, std::max(1, device(baseline)));
    // Only the bars' own opaque pixels are ever copied out, so the atlas needs no alpha
    // channel, and blitting from it is a plain copy rather than a blend.
    m_atlas.fill(Qt::black);
    QPainter p(&m_atlas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int h = 1; h <= drawable; ++h) {
        // Each column uses the widget's own vertical positions, so paintBars can use one `top` for
        // source and target. The gradient spans the bar's own height, so short bars show all its
        // colours too.
        const int top = device(baseline - h);
        const int bottom = device(baseline);
        QLinearGradient gradient(0, top, 0, bottom);
        gradient.setColorAt(0.0, light);
        gradient.setColorAt(0.34, mid);
        gradient.setColorAt(1.0, dark);
        p.fillRect(QRect(m_atlasColumn * (h - 1), top, m_atlasColumn, bottom - top), gradient);
    }
    p.end();
}

void SpectrumAnalyzer::paintBars(QPainter &p)
{
    const int height = m_cacheSize.height();
    const int baseline = height - kBaselineFromBottom;
    const int drawable = std::max(1, height - kHeadroom);

    QColor peakColour;
    peakColour.setRgbF(m_colour.redF() * 0.25f + 0.75f, m_colour.greenF() * 0.25f + 0.75f,
        m_colour.blueF() * 0.25f + 0.75f);
    peakColour.setAlpha(m_active ? 210 : 110);
    QColor floorColour = m_colour;
    floorColour.setAlpha(110);

    // Bars are blitted in device pixels, so the painter works unscaled for this part.
    p.save();
    p.resetTransform();
    // Cancels the painter's scaling to device pixels, so that one unit is one pixel of the atlas.
    p.scale(1.0 / m_cacheDpr, 1.0 / m_cacheDpr);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    const int bottom = device(baseline);
    for (int i = 0; i < kBars; ++i) {
        const int left = device(kBarPitch * i);
        const int barWidth = device(kBarPitch * i + kBarWidth) - left;
        // With a height of 74, `drawable` is 56 and a level of 0.5 gives 28, found in column 27.
        // The lower bound of 1 produces the idle stubs and keeps the column index from going
        // negative.
        const int h = std::clamp(static_cast<int>(drawable * m_levels[i]), 1, drawable);
        const int top = device(baseline - h);
        p.drawPixmap(left, top, m_atlas, m_atlasColumn * (h - 1), top, barWidth, bottom - top);
        if (m_peaks[i] > kPeakVisible) {
            const int y = baseline - static_cast<int>(drawable * m_peaks[i]) - 2;
            p.fillRect(QRect(left, device(y), barWidth, device(y + 1) - device(y)), peakColour);
        }
    }
    const int floorY = device(baseline + 2);
    p.fillRect(
        QRect(0, floorY, device(m_cacheSize.width()), device(baseline + 3) - floorY), floorColour);
    p.restore();
}

// The nearest glass panel decides; if it is not opaque or has no rendering yet, panels further out
// are not considered.
GlassPanel *SpectrumAnalyzer::opaqueCard() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *card = qobject_cast<GlassPanel *>(w))
            return card->testAttribute(Qt::WA_OpaquePaintEvent) && !card->fill().isNull() ? card
                                                                                          : nullptr;
    }
    return nullptr;
}

void SpectrumAnalyzer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    update();
}

void SpectrumAnalyzer::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    if (size() != m_cacheSize || dpr != m_cacheDpr || m_colour.rgba() != m_cacheColour)
        rebuildCache(size(), dpr);
    GlassPanel *card = opaqueCard();
    // Switching takes effect from the next update; this frame is already composed.
    if (testAttribute(Qt::WA_OpaquePaintEvent) != (card != nullptr))
        setAttribute(Qt::WA_OpaquePaintEvent, card != nullptr);
    QPainter p(this);
    if (card) {
        const QPixmap &fill = card->fill();
        const qreal ratio = fill.devicePixelRatio();
        const QPoint origin = mapTo(card, QPoint(0, 0));
        // The source rectangle is in the pixmap's pixels: at a ratio of 2, an origin of (20, 10)
        // on the card reads from (40, 20).
        p.drawPixmap(QRectF(rect()), fill, QRectF(QPointF(origin) * ratio, QSizeF(size()) * ratio));
    }
    paintBars(p);
}
