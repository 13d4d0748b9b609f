#include "library/CoverArt.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

// Every length below comes from the file. They are held in qint64 and only ever compared
// with what remains of a buffer, so no sum of a hostile length and an index can wrap.

quint32 readBe32(QByteArrayView bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 readBe24(QByteArrayView bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + at;
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | quint32(p[2]);
}

// A 28-bit integer stored 7 bits per byte, as ID3v2 writes its tag and (v2.4) frame sizes.
quint32 readSyncSafe(QByteArrayView bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + at;
    return (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) | (quint32(p[2] & 0x7F) << 7)
        | quint32(p[3] & 0x7F);
}

uchar byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<uchar>(bytes[at]);
}

bool isFrameIdChar(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when `need` bytes starting at `at` lie inside a buffer of `size` bytes.
bool fits(qint64 size, qint64 at, qint64 need)
{
    return at >= 0 && need >= 0 && at <= size && need <= size - at;
}

QByteArray readAt(QIODevice &device, qint64 offset, qint64 length)
{
    const qint64 total = device.size();
    if (offset < 0 || offset >= total || length <= 0 || !device.seek(offset))
        return {};
    return device.read(std::min(length, total - offset));
}

QImage decodeImage(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

// Where a known image format starts inside a payload whose description was malformed. Only
// the first 512 bytes are searched: a description longer than that is not a description.
qsizetype findImageSignature(QByteArrayView p)
{
    const qsizetype limit = std::min<qsizetype>(p.size() - 8, 513);
    for (qsizetype j = 1; j < limit; ++j) {
        const QByteArrayView at = p.sliced(j);
        if (byteAt(at, 0) == 0x89 && at.sliced(1).startsWith("PNG"))
            return j;
        if (byteAt(at, 0) == 0xFF && byteAt(at, 1) == 0xD8 && byteAt(at, 2) == 0xFF)
            return j;
        if (at.startsWith("RIFF") && j + 11 < p.size() && at.sliced(8).startsWith("WEBP"))
            return j;
        if (at.startsWith("GIF8"))
            return j;
    }
    return -1;
}

// One ID3v2 frame-size reading for version 2.4. Many writers store v2.4 frame sizes as plain
// 32-bit integers instead of sync-safe ones; the two agree below 128 bytes. The plain
// reading is taken only when the sync-safe one would land somewhere that is not a frame.
qint64 id3v24FrameSize(QByteArrayView body, qint64 pos)
{
    const qint64 end = body.size();
    const qint64 s = readSyncSafe(body, pos + 4);
    const qint64 p = readBe32(body, pos + 4);
    if (s == p)
        return s;
    const qint64 afterHeader = pos + 10;
    const bool plainFits = p <= end - afterHeader;
    const bool syncSafeEndsExactly = s == end - afterHeader;
    if (!plainFits || syncSafeEndsExactly)
        return s;
    if (s > end - afterHeader - 4)
        return p; // no room for a following frame header where the sync-safe size ends
    const uchar a = byteAt(body, afterHeader + s);
    const uchar b = byteAt(body, afterHeader + s + 1);
    if (a != 0 && !(isFrameIdChar(a) && isFrameIdChar(b)))
        return p;
    return s;
}

} // namespace

namespace CoverArt {

QByteArray removeUnsynchronisation(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        out.append(c);
        if (static_cast<uchar>(c) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

QImage decodePicturePayload(QByteArrayView p, PictureFrame frame, int *pictureType)
{
    if (pictureType)
        *pictureType = 0;
    if (p.size() < 12)
        return {};
    const uchar encoding = byteAt(p, 0);
    qsizetype typeAt = 0;
    if (frame == PictureFrame::Pic) {
        typeAt = 4; // encoding, 3-byte image format ("PNG", "JPG")
    } else {
        const qsizetype mimeEnd = p.indexOf('\0', 1);
        if (mimeEnd < 0 || mimeEnd + 1 >= p.size())
            return {};
        typeAt = mimeEnd + 1;
    }
    const int type = byteAt(p, typeAt);
    if (pictureType)
        *pictureType = type;

    const qsizetype descStart = typeAt + 1;
    qsizetype dataStart = -1;
    if (encoding == 1 || encoding == 2) {
        // UTF-16 text ends at a 16-bit zero aligned to the text's start.
        for (qsizetype k = descStart; k + 1 < p.size(); k += 2) {
            if (p[k] == 0 && p[k + 1] == 0) {
                dataStart = k + 2;
                break;
            }
        }
    } else {
        const qsizetype nul = p.indexOf('\0', descStart);
        if (nul >= 0)
            dataStart = nul + 1;
    }
    if (dataStart >= 0 && dataStart < p.size()) {
        const QImage image = decodeImage(p.sliced(dataStart));
        if (!image.isNull())
            return image;
    }
    const qsizetype signature = findImageSignature(p);
    if (signature < 0)
        return {};
    return decodeImage(p.sliced(signature));
}

QImage findId3PictureInTag(QByteArrayView tagBody, int version, int headerFlags)
{
    if (version < 2 || version > 4 || tagBody.isEmpty())
        return {};
    QByteArray resynced;
    QByteArrayView body = tagBody;
    const bool tagUnsynchronised = (headerFlags & 0x80) && version <= 3;
    if (tagUnsynchronised) {
        resynced = removeUnsynchronisation(tagBody);
        body = resynced;
    }
    const qint64 end = body.size();

    qint64 pos = 0;
    if ((headerFlags & 0x40) && version >= 3 && end >= 4) {
        const qint64 extended
            = version == 4 ? qint64(readSyncSafe(body, 0)) : qint64(readBe32(body, 0)) + 4;
        if (extended > 0 && extended < end)
            pos = extended;
    }

    const qint64 headerSize = version == 2 ? 6 : 10;
    const qsizetype idSize = version == 2 ? 3 : 4;
    QImage fallback;
    while (pos < end) {
        if (!fits(end, pos, headerSize) || byteAt(body, pos) == 0)
            break;
        const QByteArrayView id = body.sliced(pos, idSize);
        if (!std::all_of(
                id.begin(), id.end(), [](char c) { return isFrameIdChar(static_cast<uchar>(c)); }))
            break;
        qint64 size = 0;
        if (version == 2)
            size = readBe24(body, pos + 3);
        else if (version == 3)
            size = readBe32(body, pos + 4);
        else
            size = id3v24FrameSize(body, pos);
        if (size <= 0 || size > end - pos - headerSize)
            break;
        const qint64 frameStart = pos;
        const QByteArrayView frame = body.sliced(pos + headerSize, size);
        pos += headerSize + size;

        const bool isPicture = version == 2 ? id == "PIC" : id == "APIC";
        if (!isPicture)
            continue;
        qint64 skip = 0;
        bool unsynchronised = false;
        if (version >= 3) {
            const uchar format = byteAt(body, frameStart + 9);
            if (version == 3) {
                if (format & 0xC0) // compressed or encrypted
                    continue;
                if (format & 0x20) // group identifier byte
                    skip += 1;
                unsynchronised = (format & 0x02) && !tagUnsynchronised;
            } else {
                if (format & 0x0C) // compressed or encrypted
                    continue;
                if (format & 0x40) // group identifier byte
                    skip += 1;
                if (format & 0x01) // data length indicator
                    skip += 4;
                unsynchronised = format & 0x02;
            }
        }
        if (skip >= size)
            continue;
        QByteArray resyncedFrame;
        QByteArrayView payload = frame.sliced(skip);
        if (unsynchronised) {
            resyncedFrame = removeUnsynchronisation(payload);
            payload = resyncedFrame;
        }
        int type = 0;
        const QImage image = decodePicturePayload(
            payload, version == 2 ? PictureFrame::Pic : PictureFrame::Apic, &type);
        if (image.isNull())
            continue;
        if (type == 3)
            return image;
        if (fallback.isNull())
            fallback = image;
    }
    return fallback;
}

QImage findId3Picture(QIODevice &device, qint64 offset)
{
    const QByteArray header = readAt(device, offset, 10);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return {};
    const int version = static_cast<uchar>(header[3]);
    if (version < 2 || version > 4)
        return {};
    const qint64 size = readSyncSafe(header, 6);
    if (size < 1 || size > kMaxId3TagBytes)
        return {};
    const QByteArray body = readAt(device, offset + 10, size);
    if (body.isEmpty())
        return {};
    return findId3PictureInTag(body, version, static_cast<uchar>(header[5]));
}

QImage decodeFlacPictureBlock(QByteArrayView body)
{
    // type(4) mime length(4) mime description length(4) description width height depth
    // colours (4 each) data length(4) data
    const qint64 size = body.size();
    if (size < 32)
        return {};
    const qint64 mime = readBe32(body, 4);
    if (mime > size - 12)
        return {};
    const qint64 desc = readBe32(body, 8 + mime);
    if (desc > size - 32 - mime)
        return {};
    const qint64 dataStart = 32 + mime + desc;
    const qint64 length = readBe32(body, 28 + mime + desc);
    if (length == 0 || length > size - dataStart)
        return {};
    return decodeImage(body.sliced(dataStart, length));
}

QImage findFlacPicture(QIODevice &device)
{
    constexpr int kPictureBlock = 6;
    const qint64 total = device.size();
    qint64 offset = 4;
    for (;;) {
        const QByteArray header = readAt(device, offset, 4);
        if (header.size() < 4)
            return {};
        const qint64 length = readBe24(header, 1);
        if (length == 0 || length > total - offset - 4)
            return {};
        const qint64 next = offset + 4 + length;
        const uchar kind = static_cast<uchar>(header[0]);
        if ((kind & 0x7F) == kPictureBlock) {
            const QByteArray body = readAt(device, offset + 4, length);
            if (body.size() == length) {
                const QImage image = decodeFlacPictureBlock(body);
                if (!image.isNull())
                    return image;
            }
        }
        if ((kind & 0x80) || total - next < 4)
            return {};
        offset = next;
    }
}

QImage findCovrPicture(QByteArrayView buffer)
{
    const qint64 total = buffer.size();
    for (qsizetype i = buffer.indexOf("covr", 4); i >= 4; i = buffer.indexOf("covr", i + 4)) {
        const qint64 atomStart = i - 4;
        const qint64 atomSize = readBe32(buffer, atomStart);
        if (atomSize < 24 || atomSize > total - atomStart)
            continue;
        const qint64 atomEnd = atomStart + atomSize;
        qint64 child = i + 4;
        while (fits(atomEnd, child, 16)) {
            const qint64 childSize = readBe32(buffer, child);
            if (childSize < 16 || childSize > atomEnd - child)
                break;
            // size, "data", type indicator and locale precede the picture bytes
            if (buffer.sliced(child + 4, 4) == "data" && childSize > 16) {
                const QImage image = decodeImage(buffer.sliced(child + 16, childSize - 16));
                if (!image.isNull())
                    return image;
            }
            child += childSize;
        }
    }
    return {};
}

QImage findMp4Picture(QIODevice &device, qint64 window)
{
    const qint64 total = device.size();
    if (window <= 0 || total <= 0)
        return {};
    const QByteArray head = readAt(device, 0, std::min(total, window));
    QImage image = findCovrPicture(head);
    if (!image.isNull() || total <= head.size())
        return image;
    const qint64 tailStart = std::max<qint64>(0, total - window);
    return findCovrPicture(readAt(device, tailStart, total - tailStart));
}

QImage findWavPicture(QIODevice &device, qint64 window)
{
    const qint64 total = device.size();
    if (window <= 0 || total <= 0)
        return {};
    const QByteArray head = readAt(device, 0, std::min(total, window));
    for (const char *chunk : { "ID3 ", "id3 " }) {
        const qsizetype at = head.indexOf(chunk, 12);
        if (at < 0)
            continue;
        const QImage image = findId3Picture(device, at + 8);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage extractEmbeddedCoverImage(QIODevice &device, const QString &suffix)
{
    if (device.size() < 16)
        return {};
    const QByteArray head = readAt(device, 0, 12);
    if (head.size() < 12)
        return {};
    const QByteArrayView headView(head);
    QImage image;
    if (head.startsWith("ID3"))
        image = findId3Picture(device, 0);
    if (image.isNull() && head.startsWith("fLaC"))
        image = findFlacPicture(device);
    const QString lower = suffix.toLower();
    if (image.isNull()
        && (lower == QLatin1String("m4a") || lower == QLatin1String("mp4")
            || headView.sliced(4, 4) == "ftyp"))
        image = findMp4Picture(device);
    if (image.isNull() && head.startsWith("RIFF") && headView.sliced(8, 4) == "WAVE")
        image = findWavPicture(device);
    return image;
}

QImage extractEmbeddedCoverImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return extractEmbeddedCoverImage(file, QFileInfo(path).suffix());
}

QImage findSideCarPicture(const QString &mediaPath, QString *foundPath)
{
    const QFileInfo info(mediaPath);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char *extension : { ".png", ".jpg", ".jpeg", ".webp" }) {
        const QString candidate = stem + QLatin1String(extension);
        if (!QFileInfo(candidate).isFile())
            continue;
        const QImage image(candidate);
        if (image.isNull())
            continue;
        if (foundPath)
            *foundPath = candidate;
        return image;
    }
    if (foundPath)
        foundPath->clear();
    return {};
}

} // namespace CoverArt

QPixmap extractEmbeddedCover(const QString &path)
{
    const QImage image = CoverArt::extractEmbeddedCoverImage(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
