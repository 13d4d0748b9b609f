/*
 * Paints a rounded glass card from a cached fill, with an extra picture when the object name is
 * "layoutSidebar". paintEvent() asks fillFor() for the fill, which is rebuilt when its key
 * changes: background, glass, sidebar picture, then border. The sidebar picture has its own
 * caches, one for the decoded file and one for its scaled form, so a new glass fill alone does not
 * decode or scale it again.
 */
#include "ui/GlassPanel.h"

#include "ui/Backdrop.h"

#include "library/PictureDecoder.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

namespace { } // namespace

GlassPanel::GlassPanel(QWidget *parent)
    : QFrame(parent)
{ }

QString GlassPanel::defaultSidebarPicture()
{
    return QStringLiteral(":/art/sidebar-background.png");
}

GlassPanel *panel(QWidget *parent)
{
    auto *frame = new GlassPanel(parent);
    frame->setObjectName(QStringLiteral("panel"));
    return frame;
}

void GlassPanel::paintSidebarPicture(QPainter &painter, const QPainterPath &shape)
{
    QString path = property("sidebarBackground").toString();
    if (path.isEmpty())
        path = defaultSidebarPicture();
    // m_picturePath keeps the requested path even if the default had to be loaded instead, so a
    // path that fails is not decoded again at each rebuild.
    if (path != m_picturePath) {
        m_picturePath = path;
        m_picture = PictureDecoder::decodeFilePixmap(path, PictureDecoder::kBackgroundSide);
        if (m_picture.isNull())
            m_picture = PictureDecoder::decodeFilePixmap(
                defaultSidebarPicture(), PictureDecoder::kBackgroundSide);
        // The checks below compare only size and ratio, so a new picture has to drop the old
        // rendering here.
        m_rendering = QPixmap();
    }
    if (m_picture.isNull())
        return;

    const qreal ratio = devicePixelRatioF();
    if (m_rendering.isNull() || m_renderingSize != size()
        || !qFuzzyCompare(m_renderingRatio, ratio)) {
        m_renderingSize = size();
        m_renderingRatio = ratio;
        m_rendering = QPixmap(size() * ratio);
        m_rendering.setDevicePixelRatio(ratio);
        m_rendering.fill(Qt::transparent);
        QPainter p(&m_rendering);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QSizeF source = m_picture.deviceIndependentSize();
        // The larger factor makes the picture cover the panel. For a 400x1000 picture on a 200x800
        // panel the factors are 0.8 and 0.5; 0.8 gives 320x800, and 60 px are cut off at either
        // side.
        const qreal scale = qMax(height() / source.height(), width() / source.width());
        const QSizeF scaled = source * scale;
        // Centred across, anchored to the bottom: the top may be cropped, where the menu is.
        const QRectF target(
            QPointF((width() - scaled.width()) / 2.0, height() - scaled.height()), scaled);
        p.setClipPath(shape);
        p.drawPixmap(target, m_picture, QRectF(QPointF(0, 0), m_picture.size()));
    }
    painter.drawPixmap(0, 0, m_rendering);
}

QPixmap GlassPanel::fillFor(qreal ratio)
{
    const bool sidebar = objectName() == QLatin1String("layoutSidebar");
    // The sidebar's path is added to the key, so a changed property takes effect at the next
    // paint.
    const QString key
        = cardKey(this, ratio) + (sidebar ? property("sidebarBackground").toString() : QString());
    if (key == m_fillKey && !m_fill.isNull())
        return m_fill;

    CardCanvas canvas = newCardCanvas(this, ratio);
    m_fillKey = key;
    m_fill = canvas.pixmap;
    QPainter painter(&m_fill);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Half a device pixel in from each edge with a one-device-pixel pen keeps the border on
    // whole device pixels, sharp at any scale factor.
    const qreal half = 0.5 / ratio;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(r, kRadius, kRadius);

    paintGlass(&painter, this, shape);
    if (sidebar)
        paintSidebarPicture(painter, shape);

    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0.0, QColor(255, 255, 255, 92));
    edge.setColorAt(0.28, QColor(255, 255, 255, 46));
    edge.setColorAt(1.0, QColor(255, 255, 255, 18));
    painter.setPen(QPen(QBrush(edge), 1.0 / ratio));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return m_fill;
}

void GlassPanel::paintEvent(QPaintEvent *event)
{
    // An empty widget would yield a pixmap without pixels, on which no painter can work.
    if (width() <= 0 || height() <= 0)
        return;
    const QPixmap fill = fillFor(devicePixelRatioF());
    QPainter painter(this);
    drawCard(&painter, fill, event->region());
}

void GlassPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    refreshMovedCard(this);
}
