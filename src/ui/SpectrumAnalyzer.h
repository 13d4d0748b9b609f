#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <array>

class GlassPanel;
class QPainter;
class QTimer;

// The bar visualizer: 64 bars with falling peak marks in the accent colour. It does no signal
// analysis itself; it smooths the band levels it is fed (from each playback status) and
// animates them at about 60 frames per second while active.
//
// Use:
//   - setActive(playing && animateSpectrum) on every status; the animation timer runs only
//     while active, and switching off shows the idle picture (one-pixel stubs) at once.
//   - setLevels(status.spectrum) on every status (64 values in 0..1; missing entries count
//     as 0, extra ones are ignored, values are clamped).
//   - reset() when a new playlist entry starts, to drop the previous track's bars and peaks.
//   - setAccent("#rrggbb") from the accent application; an invalid colour keeps the old one.
// Geometry: fixed width 318 (64 bars of 3 px, 2 px apart), minimum height 74, vertically fixed
// (give it a larger minimum height to make it taller).
class SpectrumAnalyzer : public QWidget
{
public:
    static constexpr int kBars = 64;

    explicit SpectrumAnalyzer(QWidget *parent = nullptr);

    void setActive(bool active);
    void setLevels(const QList<float> &levels);
    void reset();
    void setAccent(const QString &accent);

    bool isActive() const { return m_active; }
    QColor accent() const { return m_colour; }
    const std::array<float, kBars> &levels() const { return m_levels; }
    const std::array<float, kBars> &peaks() const { return m_peaks; }
    const std::array<float, kBars> &targets() const { return m_targets; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Painting opaquely, the analyzer would otherwise be moved as pixels by Qt, with the
    // glass of its old place under the bars.
    void moveEvent(QMoveEvent *event) override;

private:
    void tick();
    void zeroAll();
    void rebuildCache(const QSize &size, qreal dpr);
    void paintBars(QPainter &painter);
    int device(int logical) const;

    std::array<float, kBars> m_levels {};
    std::array<float, kBars> m_peaks {};
    std::array<float, kBars> m_targets {};
    QTimer *m_timer = nullptr;
    bool m_active = false;
    QColor m_colour { 0xef, 0x30, 0x48 };

    // Painting cache, rebuilt when the size, the device pixel ratio or the colour changes.
    // The atlas holds one pre-drawn gradient bar, in device pixels, for every possible bar
    // height (column h-1 is a bar h pixels high, standing on the baseline), so a frame is 64
    // small copies out of it and no gradient is built while animating.
    QPixmap m_atlas;
    QSize m_cacheSize;
    qreal m_cacheDpr = 0.0;
    QRgb m_cacheColour = 0;
    int m_atlasColumn = 0;

    // Inside a glass card that paints itself fully the analyzer paints opaquely: what lies
    // behind it is the card's cached rendering (the widgets between paint nothing), static
    // while the bars move, so each frame starts with a copy of that part of it. Qt then
    // repaints only the analyzer's own rectangle instead of the card under it too.
    GlassPanel *opaqueCard() const;
};
