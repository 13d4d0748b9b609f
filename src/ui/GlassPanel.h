#pragma once

// The glass card: a frame whose fill is the blurred backdrop behind it, darkened (paintGlass),
// with a fine light border brighter at the top. Every card of the main window and the sidebar
// column is one. The panel named "layoutSidebar" also paints the picture named by its
// `sidebarBackground` property (a path; default ":/art/sidebar-background.png") between the
// glass and the border, covering the panel and anchored to its bottom edge.

#include <QFrame>
#include <QPixmap>
#include <QSize>
#include <QString>

class GlassPanel : public QFrame
{
    Q_OBJECT

public:
    explicit GlassPanel(QWidget *parent = nullptr);

    static QString defaultSidebarPicture();

    // The card's current rendering (null before its first paint), for widgets inside it that
    // paint what lies behind them themselves.
    const QPixmap &fill() const { return m_fill; }

    // Corner radius of the card shape.
    static constexpr qreal kRadius = 10.0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void paintSidebarPicture(QPainter &painter, const QPainterPath &shape);
    QPixmap fillFor(qreal ratio);

    // The sidebar picture and its rendering at the panel's device size.
    QString m_picturePath;
    QPixmap m_picture;
    QPixmap m_rendering;
    QSize m_renderingSize;
    qreal m_renderingRatio = 0.0;

    // The whole painted panel, rebuilt when the panel moves over the backdrop, changes size
    // or the backdrop's picture changes; repaints are then one pixmap copy.
    QPixmap m_fill;
    QString m_fillKey;
};

// A new glass card named "panel" (the style sheet keeps its own background transparent).
GlassPanel *panel(QWidget *parent = nullptr);
