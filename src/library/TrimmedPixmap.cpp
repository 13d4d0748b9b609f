/*
 * Loads a picture, cuts away its transparent border and scales the rest to a box in device pixels.
 * The pixmap function looks in the shared pixmap cache first and runs the image steps only on a
 * miss. Those steps work on QImage, and only the last one makes a QPixmap, which ties it to the
 * GUI thread.
 */
#include "library/TrimmedPixmap.h"

#include "library/PictureDecoder.h"

#include <QLocale>
#include <QPixmapCache>

#include <cmath>

namespace {

// Alpha at or below this counts as transparent: the faint edge of an antialiased glow.
constexpr int kAlphaThreshold = 8;

bool rowHasInk(const QRgb *row, int width)
{
    for (int x = 0; x < width; ++x) {
        if (qAlpha(row[x]) > kAlphaThreshold)
            return true;
    }
    return false;
}

} // namespace

QImage trimTransparentMargins(const QImage &image)
{
    if (image.isNull())
        return {};
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    // Both accepted formats keep alpha in the same byte of a QRgb, so the scan reads either; other
    // layouts must be converted before their rows are read that way.
    const QImage argb = premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb *>(argb.constScanLine(y)); };
    int top = 0;
    while (top < height && !rowHasInk(row(top), width))
        ++top;
    // Past this point row top has ink, so the search from the bottom has a row to stop at.
    if (top == height)
        return argb;
    int bottom = height - 1;
    while (bottom > top && !rowHasInk(row(bottom), width))
        --bottom;
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb *line = row(y);
        // Only columns outside the bounds found so far are searched, so a later row can widen them
        // but never narrow them.
        for (int x = 0; x < left; ++x) {
            if (qAlpha(line[x]) > kAlphaThreshold) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (qAlpha(line[x]) > kAlphaThreshold) {
                right = x;
                break;
            }
        }
    }
    // Ink in columns 3 to 6 of 10 gives left 2 and right 7, a copy 6 wide; ink at an edge stays
    // clamped to it.
    left = std::max(0, left - 1);
    right = std::min(width - 1, right + 1);
    return argb.copy(left, top, right - left + 1, bottom - top + 1);
}

QString trimmedPixmapKey(const QString &path, QSize size, qreal ratio)
{
    return QStringLiteral("hdr:%1:%2x%3@%4")
        .arg(path)
        .arg(size.width())
        .arg(size.height())
        .arg(QString::number(ratio, 'g', QLocale::FloatingPointShortest));
}

QImage trimmedImage(const QString &path, QSize size, qreal ratio)
{
    const QImage trimmed = trimTransparentMargins(PictureDecoder::decodeFile(path));
    if (trimmed.isNull())
        return {};
    // A 64x64 box at ratio 1.5 becomes 96x96 device pixels.
    const QSize box(
        int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    if (box.isEmpty())
        return {};
    return trimmed.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap trimmedPixmap(const QString &path, QSize size, qreal ratio)
{
    const QString key = trimmedPixmapKey(path, size, ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image = trimmedImage(path, size, ratio);
    if (image.isNull())
        return {};
    pixmap = QPixmap::fromImage(std::move(image));
    // Set before the insert, so that a cache hit comes back with its ratio and draws at the
    // logical size.
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
