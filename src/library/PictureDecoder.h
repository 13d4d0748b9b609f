#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

// The one way a picture from outside the program becomes a QImage: embedded covers, side-car
// pictures, libVLC's artwork file, backgrounds and the sidebar picture.
//
// Image libraries allocate what a header claims: libpng took 2 GB for a 98-byte PNG whose text
// chunk claimed 2 GB (a 1.2 KB FLAC carrying it), a 35-byte GIF claiming a 16000 x 16000
// screen takes 1 GB, and a 662-byte progressive JPEG claiming 30000 x 30000 takes 2.6 GB of
// DCT coefficients. So the header is read here first, every chunk or segment length it walks
// is checked against the bytes present, and the decoder's working memory is estimated from
// what the header says. A picture whose estimate exceeds kMaxDecodeBytes is refused (a null
// image). One larger than `maxSide` is decoded scaled down to fit, JPEG at libjpeg's 1/2, 1/4
// or 1/8 scale where that fits, PNG row by row, so the full-size picture is not held where the
// decoder can avoid it. Only PNG, JPEG, GIF, BMP and WebP are accepted, each decoded by its
// own reader, never by sniffing.
//
// Everything here except decodeFilePixmap() works without a GUI application and on any
// thread.
namespace PictureDecoder {

// The estimated working memory of one decode, at most. QImageReader's process-wide
// allocation limit is set to the same figure before the first decode.
inline constexpr qint64 kMaxDecodeBytes = 56 * 1024 * 1024;
// No side of a picture may claim more than this, whatever its format.
inline constexpr int kMaxSourceSide = 16384;
// Covers are shown in a square of a few hundred points; 2048 pixels are sharp at any ratio.
inline constexpr int kCoverSide = 2048;
// Backgrounds fill the window, so they may be as wide as a 4K screen.
inline constexpr int kBackgroundSide = 3840;

enum class Format { Png, Jpeg, Gif, Bmp, WebP };

// What a picture's header promises, once its structure has been checked.
struct Header
{
    Format format = Format::Png;
    QSize size;
    // Bytes per decoded pixel: 8 for 16-bit PNG, else 4.
    int pixelBytes = 4;
    // The decoder holds the whole picture at full size even when asked for a smaller one
    // (interlaced or 16-bit PNG, GIF, BMP, WebP); JPEG and plain PNG scale while decoding.
    bool decodesWhole = true;
    // Further buffers the decoder holds for the whole picture: the DCT coefficients of a
    // progressive or multi-scan JPEG, a GIF's frame buffer, libwebp's own canvas.
    qint64 extraBytes = 0;
};

// How a picture will be decoded for a given `maxSide`.
struct Plan
{
    QSize target;
    qint64 peakBytes = 0;
};

// The header of the picture in `bytes` (or on the random-access `device`, read from offset 0),
// nothing when the format is not accepted or the structure does not hold: a chunk or segment
// longer than what remains, a missing or malformed header, a side of 0 or over
// kMaxSourceSide.
std::optional<Header> inspect(QByteArrayView bytes);
std::optional<Header> inspect(QIODevice &device);

// The size to decode to and the estimated working memory for it.
Plan plan(const Header &header, int maxSide);

// The picture, decoded through QImageReader at most `maxSide` pixels wide and high (its
// proportions kept); null when it is refused or does not decode.
QImage decode(QByteArrayView bytes, int maxSide = kCoverSide);
QImage decode(QIODevice &device, int maxSide = kCoverSide);
// The same for a regular file (or a resource), which is read as it is decoded, not loaded
// whole first.
QImage decodeFile(const QString &path, int maxSide = kCoverSide);
// decodeFile() as a pixmap, for widgets; needs a QGuiApplication.
QPixmap decodeFilePixmap(const QString &path, int maxSide = kCoverSide);

} // namespace PictureDecoder
