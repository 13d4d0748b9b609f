#pragma once

// The artwork banner of the beauty card (":/art/widget-top-right.png"): an overlay that hangs
// 20 px above its anchor (the card's content area) and follows it as the anchor or any of
// its ancestors moves, resizes, shows or hides. The anchor's height is set to fit the banner.
// Inside a scroll area the overlay is clipped to the visible viewport (at scroll position 0
// it may overhang the viewport's top by those 20 px). It ignores the mouse.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class BeautyArtwork : public QWidget
{
    Q_OBJECT

public:
    BeautyArtwork(QWidget *anchor, QWidget *parent);

    static QString picturePath();

    // How far the banner rises above its anchor.
    static constexpr int kOverhang = 20;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleReposition();
    void reposition();

    QPointer<QWidget> m_anchor;
    QPixmap m_picture;
    // The picture scaled and clipped for the current size and device pixel ratio.
    QPixmap m_rendering;
    bool m_pending = false;
};
