#pragma once

// Builders for small hand-made tagged files: ID3v2 tags and frames (pictures and lyrics), FLAC
// metadata blocks, MP4 atoms and RIFF chunks. Each returns the raw bytes; tests write them to
// temporary files.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>

namespace CoverBytes {

inline QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    out[0] = char(v >> 24);
    out[1] = char(v >> 16);
    out[2] = char(v >> 8);
    out[3] = char(v);
    return out;
}

inline QByteArray be24(quint32 v)
{
    return be32(v).mid(1);
}

inline QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    out[0] = char(v);
    out[1] = char(v >> 8);
    out[2] = char(v >> 16);
    out[3] = char(v >> 24);
    return out;
}

inline QByteArray syncSafe(quint32 v)
{
    QByteArray out(4, '\0');
    out[0] = char((v >> 21) & 0x7F);
    out[1] = char((v >> 14) & 0x7F);
    out[2] = char((v >> 7) & 0x7F);
    out[3] = char(v & 0x7F);
    return out;
}

// A plain image of one colour, encoded in `format` ("PNG", "JPG", "BMP", "GIF", "WEBP").
inline QByteArray image(const QColor &color, int width, int height, const char *format = "PNG")
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// A one-colour JPEG written as a progressive (multi-scan) file.
inline QByteArray progressiveJpeg(const QColor &color, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(img);
    return bytes;
}

// The JPEG with the sides in its frame header (SOF0/1/2) replaced: a header that lies.
inline QByteArray withJpegSides(QByteArray jpeg, quint16 width, quint16 height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            break;
        }
    }
    return jpeg;
}

// PNG pieces. The chunk CRC is the zlib one (polynomial 0xEDB88320).
inline quint32 pngCrc(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes)
        crc = table[(crc ^ uchar(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// One chunk; `claimedLength`, when given, is written instead of the data's real length.
inline QByteArray pngChunk(
    const QByteArray &type, const QByteArray &data, qint64 claimedLength = -1)
{
    const QByteArray body = type + data;
    return be32(quint32(claimedLength >= 0 ? claimedLength : data.size())) + body
        + be32(pngCrc(body));
}

struct PngShape
{
    bool interlaced = false;
    int depth = 8;
    // Rows of image data actually present (-1: all); fewer make a file whose IHDR lies.
    int rows = -1;
};

// A grey 8- or 16-bit RGB PNG built by hand, with `extra` chunks between IHDR and IDAT. The
// rows are compressed with qCompress, whose output is a zlib stream after a 4-byte length.
inline QByteArray png(
    quint32 width, quint32 height, PngShape shape = {}, const QByteArray &extra = {})
{
    const int pixelBytes = 3 * shape.depth / 8;
    QByteArray raw;
    auto addRows = [&](qint64 across, qint64 down) {
        const QByteArray row = '\0' + QByteArray(qsizetype(across * pixelBytes), '\x80');
        for (qint64 y = 0; y < down; ++y)
            raw += row;
    };
    if (!shape.interlaced) {
        addRows(width, shape.rows >= 0 ? std::min<qint64>(shape.rows, height) : height);
    } else {
        // Adam7: seven passes, each a smaller picture of its own rows
        constexpr int kPasses[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 },
            { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        for (const auto &p : kPasses) {
            const qint64 across = width > quint32(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
            const qint64 down = height > quint32(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
            if (across > 0 && down > 0)
                addRows(across, down);
        }
    }
    const QByteArray ihdr = be32(width) + be32(height) + char(shape.depth) + char(2) + char(0)
        + char(0) + char(shape.interlaced ? 1 : 0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + extra
        + pngChunk("IDAT", qCompress(raw).mid(4)) + pngChunk("IEND", {});
}

// The memory bomb fuzzing found: a 4 x 4 PNG whose text chunk, before the image data, claims
// nearly 2 GiB. libpng allocated the claimed length before reading it.
inline QByteArray pngClaimingHugeChunk()
{
    return png(4, 4, {}, pngChunk("tEXt", QByteArray("Comment\0hostile", 15), 0x7FFFFFF0));
}

// A GIF with a logical screen of the given sides and one white image of `frame` at `at`.
inline QByteArray gif(
    quint16 screenWidth, quint16 screenHeight, QSize frame = QSize(1, 1), QPoint at = QPoint(0, 0))
{
    auto le16 = [](int v) -> QByteArray { return QByteArray(1, char(v)) + char(v >> 8); };
    // A 2-colour global table (white, black), then the image: one LZW sub-block that paints
    // its first pixel white; the decoder fills the rest as it can.
    return QByteArray("GIF89a") + le16(screenWidth) + le16(screenHeight) + char(0x80) + char(0)
        + char(0) + QByteArray::fromHex("ffffff000000") + char(0x2C) + le16(at.x()) + le16(at.y())
        + le16(frame.width()) + le16(frame.height()) + char(0) + char(2)
        + QByteArray::fromHex("024401") + char(0) + char(0x3B);
}

// Inserts a 0x00 after every 0xFF: a valid (if wasteful) ID3 unsynchronisation.
inline QByteArray unsynchronise(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        out.append(c);
        if (uchar(c) == 0xFF)
            out.append('\0');
    }
    return out;
}

// An APIC payload: encoding, MIME type, picture type, description (already encoded, with its
// terminator when wanted), image bytes.
inline QByteArray apic(int pictureType, const QByteArray &data,
    const QByteArray &mime = "image/png", char encoding = 0,
    const QByteArray &description = QByteArray("\0", 1))
{
    return QByteArray(1, encoding) + mime + QByteArray(1, '\0') + QByteArray(1, char(pictureType))
        + description + data;
}

// An ID3v2.2 PIC payload: encoding, 3-byte format, picture type, description "\0", data.
inline QByteArray pic(int pictureType, const QByteArray &data, const QByteArray &format = "PNG")
{
    return QByteArray(1, '\0') + format.left(3) + QByteArray(1, char(pictureType))
        + QByteArray(1, '\0') + data;
}

// A frame of the given tag version. Version 4 stores the size sync-safe unless `plainSize`.
inline QByteArray frame(int version, const QByteArray &id, const QByteArray &payload,
    uchar formatFlags = 0, bool plainSize = false)
{
    if (version == 2)
        return id.left(3) + be24(quint32(payload.size())) + payload;
    const QByteArray size = version == 4 && !plainSize ? syncSafe(quint32(payload.size()))
                                                       : be32(quint32(payload.size()));
    return id.left(4) + size + QByteArray(1, '\0') + QByteArray(1, char(formatFlags)) + payload;
}

// Text in an ID3 encoding: 0 Latin-1, 1 UTF-16 with a little-endian BOM, 2 UTF-16 big-endian
// without one, 3 UTF-8; with its terminator when wanted.
inline QByteArray enc(int encoding, const QString &s, bool terminated = false)
{
    QByteArray out;
    switch (encoding) {
    case 0:
        out = s.toLatin1();
        break;
    case 1:
        out = QByteArray("\xFF\xFE", 2);
        for (QChar c : s)
            out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        break;
    case 2:
        for (QChar c : s)
            out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        break;
    default:
        out = s.toUtf8();
    }
    if (terminated)
        out.append(QByteArray((encoding == 1 || encoding == 2) ? 2 : 1, '\0'));
    return out;
}

// A USLT payload (language "eng"): unsynchronised lyrics for the lyrics readers.
inline QByteArray uslt(int encoding, const QString &text, const QString &descriptor = {})
{
    return char(encoding) + QByteArray("eng") + enc(encoding, descriptor, true)
        + enc(encoding, text);
}

// One synchronised lyric of a SYLT frame: text and time (ms, or MPEG frames for format 1).
struct SyltEntry
{
    QString text;
    quint32 time;
};

// A SYLT payload (language "eng", content type lyrics, descriptor "desc").
inline QByteArray sylt(int encoding, int format, const QList<SyltEntry> &entries)
{
    QByteArray p = char(encoding) + QByteArray("eng") + char(format) + char(1)
        + enc(encoding, QStringLiteral("desc"), true);
    for (const SyltEntry &e : entries)
        p += enc(encoding, e.text, true) + be32(e.time);
    return p;
}

// "ID3", version, revision 0, flags, sync-safe size, body.
inline QByteArray tag(int version, const QByteArray &body, uchar flags = 0)
{
    return QByteArray("ID3") + char(version) + '\0' + char(flags) + syncSafe(quint32(body.size()))
        + body;
}

// An ID3v2.4 tag that fills about `bytes` with one SYLT frame of entries `text`, `stepMs` apart
// (0: all at one time): what a hostile file puts where the lyrics reader looks, 4 MiB.
inline QByteArray syltFloodTag(const QString &text, quint32 stepMs, qsizetype bytes = 4194304)
{
    QByteArray payload = sylt(0, 2, {});
    const QByteArray entryText = enc(0, text, true);
    const qsizetype entries = std::max<qsizetype>(1, (bytes - 64) / (entryText.size() + 4));
    payload.reserve(payload.size() + entries * (entryText.size() + 4));
    for (qsizetype i = 0; i < entries; ++i)
        payload += entryText + be32(quint32(i) * stepMs);
    return tag(4, frame(4, "SYLT", payload));
}

// Something that looks like the start of an MPEG audio stream after a tag.
inline QByteArray audioTail()
{
    return QByteArray::fromHex("fffb9064") + QByteArray(60, '\0');
}

// A FLAC metadata block header + body.
inline QByteArray flacBlock(int type, const QByteArray &body, bool last = false)
{
    return QByteArray(1, char((last ? 0x80 : 0) | type)) + be24(quint32(body.size())) + body;
}

inline QByteArray flacPictureBody(
    int pictureType, const QByteArray &data, const QByteArray &mime = "image/png")
{
    return be32(quint32(pictureType)) + be32(quint32(mime.size())) + mime + be32(0) + be32(1)
        + be32(1) + be32(24) + be32(0) + be32(quint32(data.size())) + data;
}

inline QByteArray flacStreamInfo()
{
    return flacBlock(0, QByteArray(34, '\x11'));
}

inline QByteArray atom(const QByteArray &type, const QByteArray &body)
{
    return be32(quint32(8 + body.size())) + type + body;
}

// ilst/covr/data as iTunes writes it: data has a type indicator (13 JPEG, 14 PNG) and locale.
inline QByteArray covrAtom(const QByteArray &data, quint32 typeIndicator = 14)
{
    return atom("covr", atom("data", be32(typeIndicator) + be32(0) + data));
}

inline QByteArray m4aMetadata(const QByteArray &data)
{
    return atom("moov", atom("udta", atom("meta", be32(0) + atom("ilst", covrAtom(data)))));
}

inline QByteArray ftyp()
{
    return atom("ftyp", QByteArray("M4A ") + be32(0) + "M4A mp42isom");
}

inline QByteArray riffChunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray out = id + le32(quint32(body.size())) + body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

inline QByteArray wav(const QByteArray &extraChunks)
{
    const QByteArray fmt
        = riffChunk("fmt ", QByteArray::fromHex("01000100401f0000803e000002001000"));
    const QByteArray data = riffChunk("data", QByteArray(64, '\0'));
    const QByteArray body = QByteArray("WAVE") + fmt + data + extraChunks;
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

} // namespace CoverBytes
