/*
 * Keeps a picture banner placed over an anchor widget that lives elsewhere in the same host.
 * Events of the anchor and its ancestors only request a pass; the pass itself runs later from the
 * event loop, sizes the anchor, places and masks the overlay, then shows it. Painting is separate:
 * it copies a rendering that is redrawn when the size or the device pixel ratio changes.
 */
#include "ui/BeautyArtwork.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

// The banner is a little narrower than the anchor (3 px each side) and its bottom 17 px
// overlap the anchor's bottom edge.
constexpr int kSideInset = 3;
constexpr int kBottomOverlap = 17;
constexpr qreal kMaxCorner = 9.0;

} // namespace

BeautyArtwork::BeautyArtwork(QWidget *anchor, QWidget *parent)
    : QWidget(parent)
    , m_anchor(anchor)
    , m_picture(picturePath())
{
    setObjectName(QStringLiteral("beautyArtworkOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // The anchor can shift on screen because an ancestor moved while its own geometry stayed the
    // same, so the whole chain below the parent is watched.
    for (QWidget *w = anchor; w && w != parent; w = w->parentWidget())
        w->installEventFilter(this);
    scheduleReposition();
}

QString BeautyArtwork::picturePath()
{
    return QStringLiteral(":/art/widget-top-right.png");
}

bool BeautyArtwork::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        scheduleReposition();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A burst of events ends in one pass, since m_pending drops further requests until the timer has
// fired. The zero delay lets the current event finish before geometry is read.
void BeautyArtwork::scheduleReposition()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        reposition();
    });
}

void BeautyArtwork::reposition()
{
    QWidget *host = parentWidget();
    if (!m_anchor || m_picture.isNull() || !host || !m_anchor->isVisibleTo(host)) {
        hide();
        return;
    }
    const int w = qMax(1, m_anchor->width() - 2 * kSideInset);
    // The height follows the picture's proportions. With a 600x200 picture and an anchor 306 wide,
    // w is 300, a is 100 and the anchor becomes 83 high.
    const int a = int(std::lround(m_picture.height() * double(w) / m_picture.width()));
    const int anchorHeight = qMax(1, a - kBottomOverlap);
    if (m_anchor->minimumHeight() != anchorHeight || m_anchor->maximumHeight() != anchorHeight)
        m_anchor->setFixedHeight(anchorHeight);
    const QPoint topLeft = m_anchor->mapTo(host, QPoint(kSideInset, -kOverhang));
    setGeometry(QRect(topLeft, QSize(w, a)));

    QAbstractScrollArea *area = nullptr;
    for (QWidget *p = m_anchor->parentWidget(); p; p = p->parentWidget()) {
        if ((area = qobject_cast<QAbstractScrollArea *>(p)))
            break;
    }
    if (area) {
        QWidget *viewport = area->viewport();
        QRect visible(viewport->mapTo(host, QPoint(0, 0)), viewport->size());
        // A mask is in the overlay's own coordinates, so this needs the position that setGeometry
        // has just set.
        visible.translate(-pos());
        // With the anchor at the viewport's top, the visible area starts at 20 in overlay
        // coordinates; unscrolled, this moves it to 0 and the whole banner shows.
        if (area->verticalScrollBar()->value() == 0)
            visible.setTop(visible.top() - kOverhang);
        const QRect masked = visible.intersected(rect());
        if (masked.isEmpty()) {
            hide();
            return;
        }
        setMask(QRegion(masked));
    } else {
        clearMask();
    }
    show();
    raise();
    update();
}

void BeautyArtwork::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = size() * ratio;
    if (m_rendering.size() != device || !qFuzzyCompare(m_rendering.devicePixelRatio(), ratio)) {
        m_rendering = QPixmap(device);
        m_rendering.setDevicePixelRatio(ratio);
        m_rendering.fill(Qt::transparent);
        QPainter painter(&m_rendering);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF r = rect();
        // The radius never exceeds half the shorter side: a banner 10 px high gets 5 instead of 9.
        const qreal b = qMin(kMaxCorner, qMin(r.width(), r.height()) / 2.0);
        // Square top corners, rounded bottom ones.
        QPainterPath clip;
        clip.moveTo(r.topLeft());
        clip.lineTo(r.topRight());
        clip.lineTo(r.right(), r.bottom() - b);
        clip.quadTo(r.bottomRight(), QPointF(r.right() - b, r.bottom()));
        clip.lineTo(r.left() + b, r.bottom());
        clip.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - b));
        clip.closeSubpath();
        painter.setClipPath(clip);
        painter.drawPixmap(r, m_picture, QRectF(m_picture.rect()));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rendering);
}
