#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The header's logo and wordmark are drawn with transparent margins around them, so that they
// can be redrawn at any size; shown, they are trimmed to what they paint and scaled into their
// box, so that their margins do not shrink them.

// The image without its transparent margins: the rows from the first to the last with a pixel
// of alpha above 8, and the columns from the first to the last such column, widened by one
// column on each side where the image has one (so at most a pixel of margin is left at the
// sides and none above or below). Every pixel is looked at, so a one-pixel stroke is never cut
// off. An image with no such pixel is kept whole; any format is read, the result is 32-bit
// ARGB (premultiplied when the input was).
QImage trimTransparentMargins(const QImage &image);

// The key trimmedPixmap() caches under: "hdr:" + path + ":" + width + "x" + height + "@" +
// the ratio in its shortest form ("hdr::/art/header-logo.png:64x64@1.5").
QString trimmedPixmapKey(const QString &path, QSize size, qreal ratio);

// The picture at `path` (read through PictureDecoder), trimmed, then scaled smoothly to fit
// `size` × `ratio` device pixels with its proportions kept; null when it does not load. Works
// on any thread.
QImage trimmedImage(const QString &path, QSize size, qreal ratio);

// trimmedImage() as a pixmap of device pixel ratio `ratio`, kept in QPixmapCache under
// trimmedPixmapKey(); a picture that does not load gives a null pixmap and is not cached.
// GUI thread only.
QPixmap trimmedPixmap(const QString &path, QSize size, qreal ratio);
