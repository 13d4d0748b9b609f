/*
 * Picks a cover for a path and paints it as a centred rounded square. The setters settle the
 * picture, its source and the key of the examined media file, then drop the cached drawings and
 * ask for a repaint. Painting goes through two caches: the cropped, scaled picture, and the
 * finished rendering that is copied to the widget. Both setters can hand over to each other: an
 * image or empty path ends in setSource, an existing media file in setMediaSource.
 */
#include "library/widgets/Artwork.h"

#include "library/CoverArt.h"
#include "library/PictureDecoder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Loaded on the first paint of any Artwork and shared until the process ends. Null when the
// resource is missing; the placeholder gradient is painted then.
const QPixmap &defaultPicture()
{
    static const QPixmap picture(QStringLiteral(":/art/cathedral.png"));
    return picture;
}

// The list is lower case and the comparison is case-sensitive, so callers lower the suffix first.
bool isMediaSuffix(const QString &suffix)
{
    static const QStringList kMediaSuffixes = { QStringLiteral("mp3"), QStringLiteral("flac"),
        QStringLiteral("m4a"), QStringLiteral("mp4"), QStringLiteral("ogg"), QStringLiteral("wav"),
        QStringLiteral("aac") };
    return kMediaSuffixes.contains(suffix);
}

// The placeholder is designed on a 320 x 320 box and scaled to the square.
constexpr qreal kPlaceholderBox = 320.0;
constexpr qreal kCornerRadius = 8.0;

} // namespace

Artwork::Artwork(QWidget *parent)
    : QWidget(parent)
{ }

QFont Artwork::captionFont(int side)
{
    QFont font(QStringLiteral("Georgia"));
    font.setPointSize(side < 200 ? 8 : 12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return font;
}

// Must follow every change of m_picture: the check on m_scaled compares only side and ratio, so a
// new picture at the same size would otherwise be drawn with the old pixels.
void Artwork::dropScaled()
{
    m_scaled = QPixmap();
    m_scaledSize = QSize();
    m_rendering = QPixmap();
}

void Artwork::setSource(const QString &path)
{
    if (path.isEmpty()) {
        // Clearing what is already clear causes no repaint.
        if (!m_source.isEmpty() || !m_cacheKey.isEmpty() || !m_picture.isNull()) {
            m_source.clear();
            m_cacheKey.clear();
            m_picture = QPixmap();
            dropScaled();
            update();
        }
        return;
    }
    // A media path that is not a file comes back here as the empty fallback and clears the art, so
    // the two setters cannot call each other endlessly.
    if (isMediaSuffix(QFileInfo(path).suffix().toLower())) {
        setMediaSource(path, QString());
        return;
    }
    // An image that decoded is kept while the path stays the same, even if the file changes on
    // disk; one that failed is tried again on each call.
    if (path != m_source || m_picture.isNull()) {
        m_source = path;
        // Without this, going back to the media file examined before would match its old key and
        // leave this image showing.
        m_cacheKey.clear();
        m_picture = PictureDecoder::decodeFilePixmap(path);
        dropScaled();
        update();
    }
}

void Artwork::setMediaSource(const QString &mediaPath, const QString &fallbackImagePath)
{
    const QFileInfo info(mediaPath);
    if (mediaPath.isEmpty() || !info.isFile()) {
        setSource(fallbackImagePath);
        return;
    }
    // Editing the tags normally changes the time or size, which gives a new key and a fresh read.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    if (key == m_cacheKey && !m_picture.isNull())
        return;

    m_picture = extractEmbeddedCover(mediaPath);
    m_source = mediaPath;
    if (m_picture.isNull()) {
        QString sideCar;
        QImage image = CoverArt::findSideCarPicture(mediaPath, &sideCar);
        if (!image.isNull()) {
            m_picture = QPixmap::fromImage(std::move(image));
            m_source = sideCar;
        }
    }
    if (m_picture.isNull() && !fallbackImagePath.isEmpty()
        && QFileInfo(fallbackImagePath).isFile()) {
        m_picture = PictureDecoder::decodeFilePixmap(fallbackImagePath);
        m_source = fallbackImagePath;
    }
    // The source is emptied but the key is still stored below; the null picture is what makes the
    // next call search again.
    if (m_picture.isNull())
        m_source.clear();
    m_cacheKey = key;
    dropScaled();
    update();
}

void Artwork::paintEvent(QPaintEvent *)
{
    if (std::min(width(), height()) <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QPixmap &shown = m_picture.isNull() ? defaultPicture() : m_picture;
    // The default art gets a negative id, -k - 1 (0 becomes -1, 5 becomes -6), so switching
    // between it and a chosen picture redraws, as only the default carries the shade and caption.
    const qint64 picture = m_picture.isNull() ? -shown.cacheKey() - 1 : shown.cacheKey();
    if (m_rendering.isNull() || m_renderingSize != size()
        || !qFuzzyCompare(m_rendering.devicePixelRatio(), ratio) || m_renderingPicture != picture) {
        // Allocated in device pixels, 200x200 at ratio 1.5 being 300x300; with the ratio set,
        // paintArtwork draws in logical coordinates.
        m_rendering = QPixmap((QSizeF(size()) * ratio).toSize());
        m_rendering.setDevicePixelRatio(ratio);
        // A new pixmap holds undefined pixels, and the area outside the rounded square is never
        // painted.
        m_rendering.fill(Qt::transparent);
        m_renderingSize = size();
        m_renderingPicture = picture;
        QPainter target(&m_rendering);
        paintArtwork(target);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rendering);
}

void Artwork::paintArtwork(QPainter &painter)
{
    const int side = std::min(width(), height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 300x245 widget gives side 245 and a left edge of 55 / 2 = 27, in whole pixels.
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);

    const QPixmap &shown = m_picture.isNull() ? defaultPicture() : m_picture;
    if (shown.isNull()) {
        painter.save();
        painter.translate(square.topLeft());
        painter.scale(side / kPlaceholderBox, side / kPlaceholderBox);
        QRadialGradient glow(QPointF(160, 126), 175);
        glow.setColorAt(0.0, QColor(QStringLiteral("#491c28")));
        glow.setColorAt(0.52, QColor(QStringLiteral("#181820")));
        glow.setColorAt(1.0, QColor(QStringLiteral("#08090b")));
        painter.fillRect(QRectF(0, 0, kPlaceholderBox, kPlaceholderBox), glow);
        painter.restore();
    } else {
        const double ratio = std::max(1.0, devicePixelRatioF());
        const int pixelSide = static_cast<int>(std::lround(side * ratio));
        if (m_scaled.isNull() || m_scaledSize != QSize(side, side)
            || !qFuzzyCompare(ratio, m_scaledRatio)) {
            // The shorter side is made to fit and the longer one overhangs: a 1000x500 picture for
            // 300 pixels becomes 600x300, and x = 150 cuts out the middle 300x300.
            const QPixmap expanded = shown.scaled(
                pixelSide, pixelSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const int x = std::max(0, (expanded.width() - pixelSide) / 2);
            const int y = std::max(0, (expanded.height() - pixelSide) / 2);
            m_scaled = expanded.copy(x, y, std::min(pixelSide, expanded.width() - x),
                std::min(pixelSide, expanded.height() - y));
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledSize = QSize(side, side);
            m_scaledRatio = ratio;
        }
        painter.drawPixmap(square.topLeft(), m_scaled);
    }

    // Tests m_picture, not the pixmap drawn, so both the built-in picture and the gradient get the
    // shade and caption.
    if (m_picture.isNull()) {
        QLinearGradient shade(
            square.left(), square.top() + square.height() * 0.55, square.left(), square.bottom());
        shade.setColorAt(0.0, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 225));
        painter.fillRect(square, shade);
        painter.setPen(QColor(QStringLiteral("#eee3df")));
        painter.setFont(captionFont(side));
        // The caption box is 52 high and starts 68 above the bottom edge, which leaves 16 below
        // it.
        const QRectF caption(square.left() + 10, square.bottom() - 68, square.width() - 20, 52);
        painter.drawText(caption, Qt::AlignCenter, QStringLiteral("UMBRAVOX"));
    }
}
