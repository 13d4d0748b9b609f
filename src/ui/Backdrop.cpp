#include "ui/Backdrop.h"

#include "library/PictureDecoder.h"

#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPixmapCache>

namespace {

const QColor kBase(0x08, 0x08, 0x08);
// The background is shown dimmed so that light text stays readable over any picture.
constexpr qreal kDimOpacity = 0.42;
// Applied to a half-size copy, so the visible blur is about twice as wide.
constexpr qreal kBlurRadius = 2.5;

QPixmap loadCached(const QString &path)
{
    QPixmap pixmap;
    if (path.isEmpty())
        return pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    // Any file the session names, so it gets the same care as a cover.
    pixmap = PictureDecoder::decodeFilePixmap(path, PictureDecoder::kBackgroundSide);
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// Draws `picture` over `target` scaled to cover it, centred, the overflow cut off evenly.
void drawCover(QPainter &painter, const QSizeF &target, const QPixmap &picture)
{
    const QSizeF source = picture.deviceIndependentSize();
    if (source.isEmpty())
        return;
    const qreal scale = qMax(target.height() / source.height(), target.width() / source.width());
    const QSizeF scaled = source * scale;
    const QRectF rect(
        QPointF((target.width() - scaled.width()) / 2.0, (target.height() - scaled.height()) / 2.0),
        scaled);
    painter.drawPixmap(rect, picture, QRectF(QPointF(0, 0), picture.size()));
}

} // namespace

QString Backdrop::defaultImagePath()
{
    return QStringLiteral(":/art/cathedral.png");
}

Backdrop::Backdrop(const QString &imagePath, QWidget *parent)
    : QWidget(parent)
    , m_imagePath(imagePath)
{
    // The backdrop covers itself completely, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (m_imagePath.isEmpty() || !QFileInfo::exists(m_imagePath))
        m_imagePath = defaultImagePath();
    loadSource();
    if (m_sourceImage.isNull()) {
        m_imagePath = defaultImagePath();
        loadSource();
    }
    rebuildBlur();
}

void Backdrop::setImagePath(const QString &path)
{
    if (path == m_imagePath && !m_sourceImage.isNull())
        return;
    m_imagePath = path;
    loadSource();
    m_cachedSize = QSize();
    m_cachedRatio = 0.0;
    m_glass = QPixmap();
    m_backdrop = QPixmap();
    m_sizeCache.clear();
    rebuildBlur();
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
    update();
}

void Backdrop::loadSource()
{
    m_sourceImage = loadCached(m_imagePath);
}

void Backdrop::rebuildBlur()
{
    if (m_sourceImage.isNull()) {
        m_blurred = QPixmap();
        return;
    }
    ++m_blurCount;
    const QSize half(qMax(1, m_sourceImage.width() / 2), qMax(1, m_sourceImage.height() / 2));
    QPixmap small(half);
    small.fill(kBase);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(kDimOpacity);
        painter.drawPixmap(QRect(QPoint(0, 0), half),
            m_sourceImage.scaled(half, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(small);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(kBlurRadius);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);

    QPixmap result(half);
    result.fill(kBase);
    {
        QPainter painter(&result);
        scene.render(&painter, QRectF(result.rect()), QRectF(small.rect()), Qt::IgnoreAspectRatio);
    }
    m_blurred = result;
}

void Backdrop::makeSizePictures()
{
    const qreal ratio = devicePixelRatioF();
    if (size() == m_cachedSize && qFuzzyCompare(ratio, m_cachedRatio) && !m_glass.isNull())
        return;
    m_cachedSize = size();
    m_cachedRatio = ratio;
    if (m_cachedSize.isEmpty())
        return;

    for (int i = 0; i < m_sizeCache.size(); ++i) {
        const SizeEntry &entry = m_sizeCache.at(i);
        if (entry.size == m_cachedSize && qFuzzyCompare(entry.ratio, ratio)) {
            m_sizeCache.move(i, 0);
            m_backdrop = m_sizeCache.first().backdrop;
            m_glass = m_sizeCache.first().glass;
            return;
        }
    }

    ++m_sizePictureCount;
    // The background is kept at device resolution so the picture stays sharp on high-DPI
    // screens; the glass is blurred anyway and stays at logical size, which is what
    // paintGlass maps widget coordinates onto.
    m_backdrop = QPixmap(m_cachedSize * ratio);
    m_backdrop.setDevicePixelRatio(ratio);
    m_backdrop.fill(kBase);
    if (!m_sourceImage.isNull()) {
        QPainter painter(&m_backdrop);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(kDimOpacity);
        drawCover(painter, QSizeF(m_cachedSize), m_sourceImage);
    }

    m_glass = QPixmap(m_cachedSize);
    m_glass.fill(kBase);
    if (!m_blurred.isNull()) {
        QPainter painter(&m_glass);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        drawCover(painter, QSizeF(m_cachedSize), m_blurred);
    }

    m_sizeCache.prepend({ m_cachedSize, ratio, m_backdrop, m_glass });
    while (m_sizeCache.size() > kSizeCacheEntries)
        m_sizeCache.removeLast();
}

const QPixmap &Backdrop::backdropPicture()
{
    makeSizePictures();
    return m_backdrop;
}

const QPixmap &Backdrop::glassPicture()
{
    makeSizePictures();
    return m_glass;
}

QList<QSize> Backdrop::cachedSizes() const
{
    QList<QSize> sizes;
    for (const SizeEntry &entry : m_sizeCache)
        sizes.append(entry.size);
    return sizes;
}

void Backdrop::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPixmap &picture = backdropPicture();
    if (picture.isNull()) {
        painter.fillRect(rect(), kBase);
        return;
    }
    // Only the exposed part: a repaint of one card need not copy the whole window.
    drawCard(&painter, picture, event->region());
}

void paintGlass(QPainter *painter, QWidget *widget, const QPainterPath &clipPath)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    Backdrop *backdrop = nullptr;
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        backdrop = qobject_cast<Backdrop *>(w);
        if (backdrop)
            break;
    }
    if (backdrop) {
        const QPixmap &glass = backdrop->glassPicture();
        if (!glass.isNull()) {
            // Filling the path with the picture as a brush gives the same pixels as clipping
            // and drawing, with antialiased rounded edges.
            const QPoint origin = widget->mapTo(backdrop, QPoint(0, 0));
            QBrush brush(glass);
            brush.setTransform(QTransform::fromTranslate(-origin.x(), -origin.y()));
            painter->fillPath(clipPath, brush);
        }
    }

    const QRectF bounds = clipPath.boundingRect();
    QLinearGradient shade(bounds.topLeft(), bounds.bottomRight());
    shade.setColorAt(0.0, QColor(0, 0, 0, 215));
    shade.setColorAt(0.55, QColor(0, 0, 0, 120));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter->fillPath(clipPath, shade);
    painter->restore();
}

namespace {

Backdrop *enclosingBackdrop(QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *backdrop = qobject_cast<Backdrop *>(w))
            return backdrop;
    }
    return nullptr;
}

} // namespace

QString cardKey(QWidget *widget, qreal ratio)
{
    Backdrop *backdrop = enclosingBackdrop(widget);
    const QPoint origin = backdrop ? widget->mapTo(backdrop, QPoint(0, 0)) : QPoint();
    return QStringLiteral("%1,%2 %3x%4 @%5 b%6 g%7")
        .arg(origin.x())
        .arg(origin.y())
        .arg(widget->width())
        .arg(widget->height())
        .arg(ratio)
        .arg(backdrop ? backdrop->backdropPicture().cacheKey() : 0)
        .arg(backdrop ? backdrop->glassPicture().cacheKey() : 0);
}

CardCanvas newCardCanvas(QWidget *widget, qreal ratio)
{
    CardCanvas canvas;
    canvas.key = cardKey(widget, ratio);
    canvas.pixmap = QPixmap(widget->size() * ratio);
    canvas.pixmap.setDevicePixelRatio(ratio);
    Backdrop *backdrop = enclosingBackdrop(widget);
    const QPixmap picture = backdrop ? backdrop->backdropPicture() : QPixmap();
    canvas.opaque = !picture.isNull();
    if (canvas.opaque) {
        // Filled with an opaque colour the pixmap stays in an alpha-less format, which the
        // raster engine copies to the window without blending.
        canvas.pixmap.fill(kBase);
        QPainter painter(&canvas.pixmap);
        const QPoint origin = widget->mapTo(backdrop, QPoint(0, 0));
        const qreal pr = picture.devicePixelRatio();
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(widget->size())), picture,
            QRectF(QPointF(origin) * pr, QSizeF(widget->size()) * pr));
    } else {
        canvas.pixmap.fill(Qt::transparent);
    }
    widget->setAttribute(Qt::WA_OpaquePaintEvent, canvas.opaque);
    return canvas;
}

void drawCard(QPainter *painter, const QPixmap &card, const QRegion &exposed)
{
    // One copy per rectangle of the exposed region, each clipped to its own rectangle. With a
    // clip made of several rectangles (the widget minus the opaque cards over it) the raster
    // engine blends span by span, handing large copies to its worker threads; with a plain
    // rectangle clip the copy is a straight row-by-row blit.
    const qreal ratio = card.devicePixelRatio();
    const bool clipped = painter->hasClipping();
    const QRegion clip = clipped ? painter->clipRegion() : QRegion();
    for (const QRect &rect : exposed) {
        painter->setClipRect(rect);
        painter->drawPixmap(rect, card,
            QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toRect());
    }
    if (clipped)
        painter->setClipRegion(clip);
    else
        painter->setClipping(false);
}

void refreshMovedCard(QWidget *card)
{
    card->update();
    const QList<QWidget *> inner = card->findChildren<QWidget *>();
    for (QWidget *w : inner) {
        if (w->testAttribute(Qt::WA_OpaquePaintEvent))
            w->update();
    }
}
