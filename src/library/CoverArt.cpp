/*
 * Finds a track's cover by looking at the first 12 bytes and the suffix, then handing the open
 * device to the reader for that container. The container readers only locate picture bytes; these
 * all end in decodeImage(), and a null image there means the search goes on where candidates
 * remain. WAV and plain ID3 files share one path: findId3Picture() loads the tag body and
 * findId3PictureInTag() chooses the frame. Reads move the device's position, so each one goes
 * through readAt(), which seeks first. The side-car lookup is separate and uses only the track's
 * path.
 */
#include "library/CoverArt.h"

#include "library/ByteReads.h"
#include "library/Id3Tag.h"
#include "library/Mp4Atom.h"
#include "library/PictureDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace {

// Every length below comes from the file. They are held in qint64 and only ever compared
// with what remains of a buffer, so no sum of a hostile length and an index can wrap.

using ByteReads::be24;
using ByteReads::be32;
using ByteReads::byteAt;

// The result is shorter than asked when the device ends first, and empty when the offset is at or
// past the end, so callers must check its size. Clamping to what remains also stops a length
// claimed by the file from deciding how much is read.
QByteArray readAt(QIODevice &device, qint64 offset, qint64 length)
{
    const qint64 total = device.size();
    if (offset < 0 || offset >= total || length <= 0 || !device.seek(offset))
        return {};
    return device.read(std::min(length, total - offset));
}

QImage decodeImage(QByteArrayView bytes)
{
    return PictureDecoder::decode(bytes, PictureDecoder::kCoverSide);
}

// Where a known image format starts inside a payload whose description was malformed. Only
// the first 512 bytes are searched: a description longer than that is not a description.
qsizetype findImageSignature(QByteArrayView p)
{
    // Holding back 8 bytes leaves at least 9 from each j onwards, enough for the short signatures
    // and for sliced(8). Only "WEBP" needs 12, hence its own bounds check. A payload of 9 bytes or
    // fewer never enters the loop.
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

// Where the picture type byte of a "PIC"/"APIC" payload is; -1 when the payload is rejected.
qsizetype pictureTypeAt(QByteArrayView p, CoverArt::PictureFrame frame)
{
    if (p.size() < 12)
        return -1;
    if (frame == CoverArt::PictureFrame::Pic)
        return 4; // encoding, 3-byte image format ("PNG", "JPG")
    // The search starts at 1 because byte 0 is the text encoding, which may itself be zero. For
    // "image/png" the terminator is at 10, so the type byte is at 11.
    const qsizetype mimeEnd = p.indexOf('\0', 1);
    if (mimeEnd < 0 || mimeEnd + 1 >= p.size())
        return -1;
    return mimeEnd + 1;
}

} // namespace

namespace CoverArt {

QImage decodePicturePayload(QByteArrayView p, PictureFrame frame, int *pictureType)
{
    if (pictureType)
        *pictureType = 0;
    const qsizetype typeAt = pictureTypeAt(p, frame);
    if (typeAt < 0)
        return {};
    const uchar encoding = byteAt(p, 0);
    const int type = byteAt(p, typeAt);
    // Stored before decoding, so a caller can receive a type together with a null image and has to
    // test the image first.
    if (pictureType)
        *pictureType = type;

    // With the type byte at 11 and an empty single-byte description, the terminator is at 12 and
    // the picture starts at 13.
    const qsizetype dataStart = Id3::skipTerminatedText(p, typeAt + 1, encoding);
    if (dataStart >= 0 && dataStart < p.size()) {
        const QImage image = decodeImage(p.sliced(dataStart));
        if (!image.isNull())
            return image;
    }
    // Reached when the description has no terminator or the bytes after it do not decode, for
    // instance when text marked as UTF-16 ends in a single zero.
    const qsizetype signature = findImageSignature(p);
    if (signature < 0)
        return {};
    return decodeImage(p.sliced(signature));
}

QImage findId3PictureInTag(QByteArrayView tagBody, int version, int headerFlags)
{
    if (version < 2 || version > 4 || tagBody.isEmpty())
        return {};
    const QByteArrayView pictureId = version == 2 ? "PIC" : "APIC";
    const PictureFrame kind = version == 2 ? PictureFrame::Pic : PictureFrame::Apic;
    QImage fallback;
    Id3::FrameReader frames(tagBody, version, headerFlags);
    while (frames.next()) {
        if (frames.id() != pictureId)
            continue;
        // The view may point into the reader's own buffer, so it has to be used up before the next
        // call to frames.next().
        const std::optional<QByteArrayView> payload = frames.payload();
        if (!payload)
            continue;
        // Once a picture of another type is kept, only a front cover can change the result:
        // the others are not decoded at all.
        const qsizetype typeAt = pictureTypeAt(*payload, kind);
        if (typeAt < 0 || (!fallback.isNull() && byteAt(*payload, typeAt) != 3))
            continue;
        int type = 0;
        const QImage image = decodePicturePayload(*payload, kind, &type);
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
    // The size leaves out the 10 header bytes, which is why the body is read from offset + 10. A
    // tag cut off by the end of the file is still searched, since readAt() returns what is there.
    const qint64 size = Id3::readSyncSafe(header, 6);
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
    // The eight fixed fields take 32 bytes, so a smaller block cannot be complete even with both
    // texts empty.
    if (size < 32)
        return {};
    // Each check makes the next read possible: this one keeps the description length field inside
    // the block, the next one the data length field. With a 9-byte MIME type and no description,
    // those fields are at 17 and 37 and the data starts at 41.
    const qint64 mime = be32(body, 4);
    if (mime > size - 12)
        return {};
    const qint64 desc = be32(body, 8 + mime);
    if (desc > size - 32 - mime)
        return {};
    const qint64 dataStart = 32 + mime + desc;
    const qint64 length = be32(body, 28 + mime + desc);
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
        // A block length has 24 bits, so one body stays below 16 MiB. Requiring at least one byte
        // here also means that each round moves forward.
        const qint64 length = be24(header, 1);
        if (length == 0 || length > total - offset - 4)
            return {};
        const qint64 next = offset + 4 + length;
        const uchar kind = static_cast<uchar>(header[0]);
        // The low seven bits hold the block type and the top bit marks the last block, so the type
        // must be masked before comparing.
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
    QImage image;
    // Returning false for a picture that does not decode makes the visitor try the next "data"
    // child or "covr" atom. If none decodes, image is still null at the end.
    Mp4::visitDataPayloads(buffer, "covr", [&image](QByteArrayView data) {
        image = decodeImage(data);
        return !image.isNull();
    });
    return image;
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
    // The two windows overlap when the file is shorter than twice the window: at 10 MiB they cover
    // 0 to 8 and 2 to 10. An atom cut off at the end of the first can then still be whole in the
    // second.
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
        // The search starts past "RIFF", the size and "WAVE". The tag follows the chunk's 4-byte
        // name and 4-byte size, hence at + 8, and is read from the device, so it may extend beyond
        // the window.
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
    // The suffix alone is enough here, and each later reader runs only while no image has been
    // found, so a file may pass through more than one.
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
        const QImage image = PictureDecoder::decodeFile(candidate, PictureDecoder::kCoverSide);
        // A file that exists but does not decode does not end the search; the next extension gets
        // its turn.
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
    // Not const, so that std::move() can really hand the image over to the pixmap conversion.
    QImage image = CoverArt::extractEmbeddedCoverImage(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}
