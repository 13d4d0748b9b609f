#include "library/PictureDecoder.h"

#include "library/ByteReads.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace PictureDecoder {

namespace {

using ByteReads::be16;
using ByteReads::be32;
using ByteReads::byteAt;
using ByteReads::le16;
using ByteReads::le24;
using ByteReads::le32;

// Exact reads at offsets of a random-access device. Offsets and lengths come from the picture;
// they are compared with what remains before anything is read.
class DeviceBytes
{
public:
    explicit DeviceBytes(QIODevice &device)
        : m_device(device)
        , m_size(device.size())
    { }

    qint64 size() const { return m_size; }
    bool fits(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    // `length` bytes from `offset`; empty unless all of them are there.
    QByteArray at(qint64 offset, qint64 length) const
    {
        if (length <= 0 || !fits(offset, length) || !m_device.seek(offset))
            return {};
        QByteArray bytes = m_device.read(length);
        return bytes.size() == length ? bytes : QByteArray();
    }

private:
    QIODevice &m_device;
    qint64 m_size;
};

constexpr qint64 ceilDiv(qint64 value, qint64 divisor)
{
    return (value + divisor - 1) / divisor;
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

bool acceptedSize(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxSourceSide && height <= kMaxSourceSide;
}

// The header of a picture whose structure holds; nothing when a side is 0 or too large.
std::optional<Header> sized(Format format, qint64 width, qint64 height)
{
    if (!acceptedSize(width, height))
        return {};
    Header header;
    header.format = format;
    header.size = QSize(int(width), int(height));
    return header;
}

// ---- PNG: signature, IHDR, then every chunk up to IEND ----

constexpr qint64 kPngSignatureBytes = 8;
// length (4), type (4), CRC (4) around each chunk's data
constexpr qint64 kPngChunkFrame = 12;
// 2^31 - 1: the largest chunk length PNG allows
constexpr qint64 kPngMaxChunk = 0x7FFFFFFF;
// Scaled as it is read, a PNG costs little memory but time in proportion to all its pixels:
// 16000 x 16000 (a 795 KB file) took 3.2 s, 8000 x 8000 0.9 s. 36 Mpx holds an 8K screen
// (7680 x 4320) and a 6000 x 6000 scan, at about half a second.
constexpr qint64 kPngMaxPixels = 36'000'000;

bool validPngDepth(int colourType, int depth)
{
    switch (colourType) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool isChunkType(QByteArrayView type)
{
    return std::all_of(type.begin(), type.end(),
        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::optional<Header> inspectPng(const DeviceBytes &in)
{
    constexpr qint64 kIhdrBytes = 13;
    const QByteArray ihdr = in.at(kPngSignatureBytes, 8 + kIhdrBytes);
    if (ihdr.isEmpty() || be32(ihdr, 0) != kIhdrBytes
        || QByteArrayView(ihdr).sliced(4, 4) != "IHDR")
        return {};
    const qint64 width = be32(ihdr, 8);
    const qint64 height = be32(ihdr, 12);
    const int depth = byteAt(ihdr, 16);
    const int colourType = byteAt(ihdr, 17);
    const int compression = byteAt(ihdr, 18);
    const int filter = byteAt(ihdr, 19);
    const int interlace = byteAt(ihdr, 20);
    if (!acceptedSize(width, height) || width * height > kPngMaxPixels
        || !validPngDepth(colourType, depth) || compression != 0 || filter != 0 || interlace > 1)
        return {};

    // libpng allocates a chunk's claimed length before it reads it: every chunk must lie
    // inside the bytes present, with its CRC.
    bool hasImageData = false;
    qint64 offset = kPngSignatureBytes;
    for (;;) {
        if (offset == in.size())
            break; // ends on a chunk boundary without IEND: the decoder decides
        const QByteArray head = in.at(offset, 8);
        if (head.isEmpty())
            return {};
        const qint64 length = be32(head, 0);
        const QByteArrayView type = QByteArrayView(head).sliced(4, 4);
        if (length > kPngMaxChunk || !in.fits(offset, kPngChunkFrame + length)
            || !isChunkType(type))
            return {};
        if (type == "IDAT")
            hasImageData = true;
        if (type == "IEND")
            break;
        offset += kPngChunkFrame + length;
    }
    if (!hasImageData)
        return {};

    std::optional<Header> header = sized(Format::Png, width, height);
    header->pixelBytes = depth == 16 ? 8 : 4;
    // Qt scales 8-bit rows as they arrive; Adam7 and 16-bit images are read whole.
    header->decodesWhole = interlace == 1 || depth == 16;
    return header;
}

// ---- JPEG: SOI, then every segment up to the first scan ----

bool isFrameMarker(int marker)
{
    // C4 (DHT), C8 (reserved) and CC (DAC) share the range but start no frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isDecodableFrame(int marker)
{
    // baseline, extended, progressive, and their arithmetic-coded forms; libjpeg reads no
    // lossless or hierarchical JPEG
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

std::optional<Header> inspectJpeg(const DeviceBytes &in)
{
    constexpr int kMaxComponents = 4;
    struct Sampling
    {
        int h = 1;
        int v = 1;
    };
    std::array<Sampling, kMaxComponents> sampling {};
    int components = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool frame = false;
    bool progressive = false;
    int scanComponents = 0;

    qint64 offset = 2; // after SOI
    while (scanComponents == 0) {
        const QByteArray mark = in.at(offset, 2);
        if (mark.isEmpty() || byteAt(mark, 0) != 0xFF)
            return {};
        const int marker = byteAt(mark, 1);
        if (marker == 0xFF) { // fill byte before a marker
            ++offset;
            continue;
        }
        offset += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // TEM and RSTn carry no length
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9)
            return {}; // no image before the end, or a second SOI
        const QByteArray lengthBytes = in.at(offset, 2);
        if (lengthBytes.isEmpty())
            return {};
        // The length counts its own two bytes.
        const qint64 length = be16(lengthBytes, 0);
        if (length < 2 || !in.fits(offset, length))
            return {};
        if (isFrameMarker(marker)) {
            if (frame || !isDecodableFrame(marker) || length < 8)
                return {};
            const QByteArray sof = in.at(offset, length);
            const int precision = byteAt(sof, 2);
            height = be16(sof, 3);
            width = be16(sof, 5);
            components = byteAt(sof, 7);
            if (precision != 8 || components < 1 || components > kMaxComponents
                || length != 8 + 3 * components)
                return {};
            for (int i = 0; i < components; ++i) {
                const int factors = byteAt(sof, 8 + 3 * i + 1);
                sampling[i] = { factors >> 4, factors & 0x0F };
                if (sampling[i].h < 1 || sampling[i].h > 4 || sampling[i].v < 1
                    || sampling[i].v > 4)
                    return {};
            }
            frame = true;
            progressive = marker == 0xC2 || marker == 0xCA;
        } else if (marker == 0xDA) {
            if (!frame || length < 3)
                return {};
            const QByteArray sos = in.at(offset, length);
            const int count = byteAt(sos, 2);
            if (count < 1 || count > components || length != 6 + 2 * count)
                return {};
            scanComponents = count;
        }
        offset += length;
    }
    // A height of 0 would be given later by a DNL segment, which libjpeg does not read.
    std::optional<Header> header = sized(Format::Jpeg, width, height);
    if (!header)
        return {};
    header->decodesWhole = false;
    // A single interleaved scan is decoded one row of blocks at a time. Progressive or
    // component-by-component files keep every DCT coefficient (2 bytes each) of the whole
    // picture, whatever the output scale: 64 per 8 x 8 block, each component's blocks rounded
    // up to whole sampling units.
    if (progressive || scanComponents < components) {
        int hMax = 1;
        int vMax = 1;
        for (int i = 0; i < components; ++i) {
            hMax = std::max(hMax, sampling[i].h);
            vMax = std::max(vMax, sampling[i].v);
        }
        for (int i = 0; i < components; ++i) {
            const qint64 across
                = ceilDiv(ceilDiv(width * sampling[i].h, qint64(hMax) * 8), sampling[i].h)
                * sampling[i].h;
            const qint64 down
                = ceilDiv(ceilDiv(height * sampling[i].v, qint64(vMax) * 8), sampling[i].v)
                * sampling[i].v;
            header->extraBytes += across * down * 64 * 2;
        }
    }
    return header;
}

// ---- GIF: screen, colour tables, blocks up to the end of the first image ----

// Steps over a chain of data sub-blocks (a length byte, that many bytes, ... a 0 byte);
// false when a block runs past the end.
bool skipSubBlocks(const DeviceBytes &in, qint64 &offset)
{
    for (;;) {
        const QByteArray length = in.at(offset, 1);
        if (length.isEmpty())
            return false;
        ++offset;
        const int n = byteAt(length, 0);
        if (n == 0)
            return true;
        if (!in.fits(offset, n))
            return false;
        offset += n;
    }
}

qint64 colourTableBytes(int flags)
{
    return (flags & 0x80) ? 3LL << ((flags & 0x07) + 1) : 0;
}

std::optional<Header> inspectGif(const DeviceBytes &in)
{
    const QByteArray screen = in.at(0, 13);
    if (screen.isEmpty())
        return {};
    qint64 width = le16(screen, 6);
    qint64 height = le16(screen, 8);
    qint64 offset = 13 + colourTableBytes(byteAt(screen, 10));
    if (!in.fits(offset, 0))
        return {};
    for (;;) {
        const QByteArray block = in.at(offset, 1);
        if (block.isEmpty())
            return {};
        const int introducer = byteAt(block, 0);
        if (introducer == 0x21) { // extension: label, then sub-blocks
            offset += 2;
            if (!skipSubBlocks(in, offset))
                return {};
            continue;
        }
        if (introducer != 0x2C) // the trailer, or no GIF block at all, before any image
            return {};
        const QByteArray descriptor = in.at(offset, 10);
        if (descriptor.isEmpty())
            return {};
        offset += 10 + colourTableBytes(byteAt(descriptor, 9));
        // Then the LZW minimum code size and the image's sub-blocks.
        const QByteArray codeSize = in.at(offset, 1);
        if (codeSize.isEmpty() || byteAt(codeSize, 0) > 11)
            return {};
        ++offset;
        if (!skipSubBlocks(in, offset))
            return {};
        // Without a screen size, the first image's extent is the picture's.
        if (width == 0 || height == 0) {
            width = qint64(le16(descriptor, 1)) + le16(descriptor, 5);
            height = qint64(le16(descriptor, 3)) + le16(descriptor, 7);
        }
        break;
    }
    std::optional<Header> header = sized(Format::Gif, width, height);
    // Qt keeps a second screen-sized buffer to restore under disposed frames.
    if (header)
        header->extraBytes = width * height * 4;
    return header;
}

// ---- BMP: file header, DIB header, pixel data present ----

std::optional<Header> inspectBmp(const DeviceBytes &in)
{
    constexpr qint64 kFileHeader = 14;
    const QByteArray start = in.at(0, kFileHeader + 4);
    if (start.isEmpty())
        return {};
    const qint64 pixelsAt = le32(start, 10);
    const qint64 dibSize = le32(start, kFileHeader);
    constexpr std::array<qint64, 6> kDibSizes { 12, 40, 52, 56, 108, 124 };
    if (std::find(kDibSizes.begin(), kDibSizes.end(), dibSize) == kDibSizes.end())
        return {};
    const QByteArray dib = in.at(kFileHeader, dibSize);
    if (dib.isEmpty())
        return {};
    qint64 width = 0;
    qint64 height = 0;
    int planes = 0;
    int bits = 0;
    quint32 compression = 0;
    if (dibSize == 12) { // OS/2 1.x: 16-bit sides
        width = le16(dib, 4);
        height = le16(dib, 6);
        planes = le16(dib, 8);
        bits = le16(dib, 10);
    } else {
        width = qint32(le32(dib, 4));
        height = qint32(le32(dib, 8)); // negative: rows stored top-down
        planes = le16(dib, 12);
        bits = le16(dib, 14);
        compression = le32(dib, 16);
    }
    height = height < 0 ? -height : height;
    constexpr std::array<int, 6> kBits { 1, 4, 8, 16, 24, 32 };
    if (planes != 1 || std::find(kBits.begin(), kBits.end(), bits) == kBits.end()
        || !acceptedSize(width, height) || pixelsAt < kFileHeader + dibSize
        || pixelsAt >= in.size())
        return {};
    // 0: plain rows, 3: plain rows with bit masks; 1 and 2: run-length coded 8 and 4 bits
    switch (compression) {
    case 0:
    case 3: {
        const qint64 stride = ceilDiv(width * bits, 32) * 4;
        const qint64 lastRow = ceilDiv(width * bits, 8);
        if (!in.fits(pixelsAt, stride * (height - 1) + lastRow))
            return {};
        break;
    }
    case 1:
        if (bits != 8)
            return {};
        break;
    case 2:
        if (bits != 4)
            return {};
        break;
    default:
        return {};
    }
    return sized(Format::Bmp, width, height);
}

// ---- WebP: RIFF size, the first chunk's picture header, every chunk inside the RIFF ----

std::optional<Header> inspectWebP(const DeviceBytes &in)
{
    const QByteArray riff = in.at(0, 20);
    if (riff.isEmpty() || QByteArrayView(riff).sliced(8, 4) != "WEBP")
        return {};
    const qint64 end = 8 + qint64(le32(riff, 4));
    if (end < 20 || end > in.size())
        return {};
    const QByteArrayView first = QByteArrayView(riff).sliced(12, 4);
    const qint64 firstLength = le32(riff, 16);
    if (firstLength > end - 20)
        return {};
    qint64 width = 0;
    qint64 height = 0;
    if (first == "VP8 ") {
        // frame tag (3 bytes, bit 0 clear on a key frame), start code 9D 01 2A, 14-bit sides
        const QByteArray frame = firstLength >= 10 ? in.at(20, 10) : QByteArray();
        if (frame.isEmpty() || (byteAt(frame, 0) & 1) || byteAt(frame, 3) != 0x9D
            || byteAt(frame, 4) != 0x01 || byteAt(frame, 5) != 0x2A)
            return {};
        width = le16(frame, 6) & 0x3FFF;
        height = le16(frame, 8) & 0x3FFF;
    } else if (first == "VP8L") {
        // signature 0x2F, then width - 1 and height - 1 in 14 bits each
        const QByteArray frame = firstLength >= 5 ? in.at(20, 5) : QByteArray();
        if (frame.isEmpty() || byteAt(frame, 0) != 0x2F)
            return {};
        const quint32 bits = le32(frame, 1);
        width = (bits & 0x3FFF) + 1;
        height = ((bits >> 14) & 0x3FFF) + 1;
    } else if (first == "VP8X") {
        // flags, 3 reserved bytes, canvas width - 1 and height - 1 in 24 bits each
        const QByteArray canvas = firstLength >= 10 ? in.at(20, 10) : QByteArray();
        if (canvas.isEmpty())
            return {};
        width = qint64(le24(canvas, 4)) + 1;
        height = qint64(le24(canvas, 7)) + 1;
    } else {
        return {};
    }
    // Chunks are padded to an even length; the last one's pad byte may be missing.
    for (qint64 offset = 12; offset < end;) {
        const QByteArray head = offset + 8 <= end ? in.at(offset, 8) : QByteArray();
        if (head.isEmpty())
            return {};
        const qint64 length = le32(head, 4);
        if (length > end - offset - 8)
            return {};
        offset += 8 + length + (length & 1);
    }
    std::optional<Header> header = sized(Format::WebP, width, height);
    // libwebp's own canvas beside the QImage it fills (animations, lossless transforms)
    if (header)
        header->extraBytes = width * height * 4;
    return header;
}

const char *readerFormat(Format format)
{
    switch (format) {
    case Format::Png:
        return "png";
    case Format::Jpeg:
        return "jpeg";
    case Format::Gif:
        return "gif";
    case Format::Bmp:
        return "bmp";
    case Format::WebP:
        return "webp";
    }
    return "";
}

QSize fitInside(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Opens `buffer` read-only over `bytes`, without a copy; false for no bytes.
bool openOver(QBuffer &buffer, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    buffer.setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return buffer.open(QIODevice::ReadOnly);
}

void limitReaderAllocations()
{
    // Process-wide: every image handler refuses a single buffer larger than this.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxDecodeBytes >> 20)); });
}

} // namespace

std::optional<Header> inspect(QIODevice &device)
{
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        return {};
    const DeviceBytes in(device);
    const QByteArray magic = in.at(0, 12);
    if (magic.isEmpty())
        return {};
    const QByteArrayView m(magic);
    if (m.startsWith("\x89PNG\r\n\x1a\n"))
        return inspectPng(in);
    if (byteAt(m, 0) == 0xFF && byteAt(m, 1) == 0xD8 && byteAt(m, 2) == 0xFF)
        return inspectJpeg(in);
    if (m.startsWith("GIF87a") || m.startsWith("GIF89a"))
        return inspectGif(in);
    if (m.startsWith("BM"))
        return inspectBmp(in);
    if (m.startsWith("RIFF"))
        return inspectWebP(in);
    return {};
}

std::optional<Header> inspect(QByteArrayView bytes)
{
    QBuffer buffer;
    if (!openOver(buffer, bytes))
        return {};
    return inspect(buffer);
}

Plan plan(const Header &header, int maxSide)
{
    maxSide = std::max(1, maxSide);
    const QSize size = header.size;
    Plan result;
    if (header.format == Format::Jpeg) {
        // libjpeg decodes at 1/1, 1/2, 1/4 or 1/8 of the size (sides rounded up). Asking
        // for the scaled sides rounded down picks that scale; rounding leaves at most one
        // pixel for Qt to scale away, from a copy.
        for (const int scale : { 1, 2, 4, 8 }) {
            const QSize decoded(
                int(ceilDiv(size.width(), scale)), int(ceilDiv(size.height(), scale)));
            if (decoded.width() > maxSide || decoded.height() > maxSide)
                continue;
            result.target = scale == 1
                ? size
                : QSize(std::max(1, size.width() / scale), std::max(1, size.height() / scale));
            result.peakBytes = area(decoded) * 4
                + (decoded != result.target ? area(result.target) * 4 : 0) + header.extraBytes;
            return result;
        }
        const QSize eighth(int(ceilDiv(size.width(), 8)), int(ceilDiv(size.height(), 8)));
        result.target = fitInside(size, maxSide);
        result.peakBytes = area(eighth) * 4 + area(result.target) * 4 + header.extraBytes;
        return result;
    }
    result.target = fitInside(size, maxSide);
    const qint64 whole
        = result.target == size || header.decodesWhole ? area(size) * header.pixelBytes : 0;
    const auto peakFor = [&](QSize target) {
        return whole + (target == size ? 0 : area(target) * header.pixelBytes) + header.extraBytes;
    };
    result.peakBytes = peakFor(result.target);
    // A decoder that holds the whole picture may still fit when the scaled copy is made
    // smaller (a 2500 x 2500 16-bit PNG: 50 MB whole, then 1044 x 1044 instead of 2048 x 2048).
    const qint64 room = kMaxDecodeBytes - whole - header.extraBytes;
    if (result.target != size && result.peakBytes > kMaxDecodeBytes && room > 0) {
        const double shrink
            = std::sqrt(double(room) / double(area(result.target) * header.pixelBytes));
        int side = int(std::max(result.target.width(), result.target.height()) * shrink);
        while (side > 1 && peakFor(fitInside(size, side)) > kMaxDecodeBytes)
            --side;
        result.target = fitInside(size, std::max(1, side));
        result.peakBytes = peakFor(result.target);
    }
    return result;
}

QImage decode(QIODevice &device, int maxSide)
{
    const std::optional<Header> header = inspect(device);
    if (!header)
        return {};
    const Plan how = plan(*header, maxSide);
    if (how.peakBytes > kMaxDecodeBytes || !device.seek(0))
        return {};
    limitReaderAllocations();
    QImageReader reader(&device, readerFormat(header->format));
    reader.setAutoDetectImageFormat(false);
    if (how.target != header->size)
        reader.setScaledSize(how.target);
    return reader.read();
}

QImage decode(QByteArrayView bytes, int maxSide)
{
    QBuffer buffer;
    if (!openOver(buffer, bytes))
        return {};
    return decode(buffer, maxSide);
}

QImage decodeFile(const QString &path, int maxSide)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file, maxSide);
}

QPixmap decodeFilePixmap(const QString &path, int maxSide)
{
    QImage image = decodeFile(path, maxSide);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

} // namespace PictureDecoder
