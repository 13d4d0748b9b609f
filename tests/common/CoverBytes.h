#pragma once

// Builders for small hand-made tagged files: ID3v2 tags and frames, FLAC metadata blocks,
// MP4 atoms and RIFF chunks. Each returns the raw bytes; tests write them to temporary files.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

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

// "ID3", version, revision 0, flags, sync-safe size, body.
inline QByteArray tag(int version, const QByteArray &body, uchar flags = 0)
{
    return QByteArray("ID3") + char(version) + '\0' + char(flags) + syncSafe(quint32(body.size()))
        + body;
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
