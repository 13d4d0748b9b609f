#pragma once

// The main window's central widget: the background picture, dimmed and scaled to cover the
// window, behind every card; and a blurred copy of it from which the glass cards take their
// fill (paintGlass).

#include <QList>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;
class QPainterPath;

class Backdrop : public QWidget
{
    Q_OBJECT

public:
    // The default picture, used when the path is empty, names no file or does not load.
    static QString defaultImagePath();

    explicit Backdrop(const QString &imagePath, QWidget *parent = nullptr);

    QString imagePath() const { return m_imagePath; }

    // Changes the picture and repaints every descendant (their glass depends on it). A path
    // that does not load leaves a plain dark background; there is no fallback here.
    void setImagePath(const QString &path);

    // The widget-sized pictures for the current size, made on demand: the background as
    // painted, and the blurred copy the glass takes its fill from.
    const QPixmap &backdropPicture();
    const QPixmap &glassPicture();

    // For tests and benchmarks: the sizes whose pictures are kept (most recent first, at
    // most kSizeCacheEntries), how often the blur was computed and how often size-dependent
    // pictures were drawn (cache misses).
    QList<QSize> cachedSizes() const;
    int blurCount() const { return m_blurCount; }
    int sizePictureCount() const { return m_sizePictureCount; }

    // Window sizes whose pictures are kept, so resizing back and forth reuses them.
    static constexpr int kSizeCacheEntries = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct SizeEntry
    {
        QSize size;
        qreal ratio = 1.0;
        QPixmap backdrop;
        QPixmap glass;
    };

    void loadSource();
    void rebuildBlur();
    void makeSizePictures();

    QString m_imagePath;
    QPixmap m_sourceImage;
    QPixmap m_blurred;
    QPixmap m_backdrop;
    QPixmap m_glass;
    QSize m_cachedSize;
    qreal m_cachedRatio = 0.0;
    QList<SizeEntry> m_sizeCache;
    int m_blurCount = 0;
    int m_sizePictureCount = 0;
};

// Paints a frosted fill for `widget` (normally a descendant of a Backdrop) inside
// `clipPath`, in the widget's own coordinates: the part of the Backdrop's blurred picture
// lying behind the widget, darkened by a diagonal gradient (black alpha 215 at the top left,
// 120 at 0.55, 0 at the bottom right). Outside any Backdrop only the gradient is painted.
void paintGlass(QPainter *painter, QWidget *widget, const QPainterPath &clipPath);

// Starts a card's cached rendering: a pixmap of `widget`'s size at `ratio`. Inside a Backdrop
// it is opaque, already holding the background picture behind the widget (so rounded corners
// show the backdrop), and the widget is marked as painting itself fully, which spares
// painting the backdrop under it and lets the copy to the screen be a plain blit. Outside
// one it is transparent. The key changes whenever what lies behind the widget changes.
struct CardCanvas
{
    QPixmap pixmap;
    QString key;
    bool opaque = false;
};
QString cardKey(QWidget *widget, qreal ratio);
CardCanvas newCardCanvas(QWidget *widget, qreal ratio);

// To call from a card's moveEvent: Qt carries the pixels of a widget that paints itself
// fully (and of what it holds) to the new place, but the glass behind the new place differs,
// so the card and every such card inside it repaint.
void refreshMovedCard(QWidget *card);

// Draws the part of a card's rendering (or of any widget-sized picture) under `exposed`
// (widget coordinates).
void drawCard(QPainter *painter, const QPixmap &card, const QRegion &exposed);
