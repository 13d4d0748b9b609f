/*
 * Turns the raw body of an ID3v2 tag into a sequence of frames whose content can be read directly.
 * The FrameReader constructor removes tag-wide unsynchronisation and steps over the extended
 * header, next() checks one frame header and records where the frame lies, and payload()
 * interprets that frame's format flags on demand. Because next() has already proved that the frame
 * fits the body, payload() can slice it without checking again. Views returned by the reader
 * depend on the tag bytes or on its own buffers, so both must outlive them.
 */
#include "library/Id3Tag.h"

#include "library/ByteReads.h"

#include <algorithm>

using ByteReads::be24;
using ByteReads::be32;
using ByteReads::byteAt;

namespace {

// One ID3v2.4 frame-size reading. Many writers store v2.4 frame sizes as plain 32-bit integers
// instead of sync-safe ones; the two agree below 128 bytes. The plain reading is taken only
// when the sync-safe one would land somewhere that is not a frame and the plain one fits.
qint64 id3v24FrameSize(QByteArrayView body, qint64 pos)
{
    // The caller guarantees a full 10-byte header at pos. For size bytes 00 00 01 00 the sync-safe
    // reading is 128 and the plain one 256; if the bytes 128 past the header are neither zero nor
    // id characters, 256 is taken.
    const qint64 end = body.size();
    const qint64 s = Id3::readSyncSafe(body, pos + 4);
    const qint64 p = be32(body, pos + 4);
    if (s == p)
        return s;
    const qint64 afterHeader = pos + 10;
    const bool plainFits = p <= end - afterHeader;
    const bool syncSafeEndsExactly = s == end - afterHeader;
    // The sync-safe size returned here may itself be too large; next() compares it with the
    // remaining bytes and ends the walk.
    if (!plainFits || syncSafeEndsExactly)
        return s;
    if (s > end - afterHeader - 4)
        return p; // no room for a following frame header where the sync-safe size ends
    // The check above leaves at least four bytes after the sync-safe end, so both reads are in
    // range. A zero there counts as padding and confirms the sync-safe size.
    const quint8 a = byteAt(body, afterHeader + s);
    const quint8 b = byteAt(body, afterHeader + s + 1);
    if (a != 0 && !(Id3::isFrameIdChar(a) && Id3::isFrameIdChar(b)))
        return p;
    return s;
}

} // namespace

namespace Id3 {

quint32 readSyncSafe(QByteArrayView bytes, qsizetype at)
{
    // The top bit of each byte is ignored rather than rejected. 00 00 02 01 gives 2 * 128 + 1 =
    // 257.
    return (quint32(byteAt(bytes, at) & 0x7F) << 21) | (quint32(byteAt(bytes, at + 1) & 0x7F) << 14)
        | (quint32(byteAt(bytes, at + 2) & 0x7F) << 7) | quint32(byteAt(bytes, at + 3) & 0x7F);
}

bool isFrameIdChar(quint8 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray removeUnsynchronisation(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        out.append(c);
        // Only one zero is dropped per 0xFF: FF 00 00 becomes FF 00. A 0xFF in last place is kept.
        if (static_cast<quint8>(c) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

qsizetype skipTerminatedText(QByteArrayView payload, qsizetype from, int encoding)
{
    if (encoding == 1 || encoding == 2) {
        // Stepping in pairs matters because 41 00 00 01 has two adjacent zeros that belong to
        // different characters. The result can equal the payload size when nothing follows the
        // terminator.
        for (qsizetype i = from; i + 1 < payload.size(); i += 2) {
            if (payload[i] == 0 && payload[i + 1] == 0)
                return i + 2;
        }
        return -1;
    }
    const qsizetype i = payload.indexOf('\0', from);
    return i < 0 ? -1 : i + 1;
}

FrameReader::FrameReader(QByteArrayView tagBody, int majorVersion, int headerFlags)
    : m_version(majorVersion)
{
    if (majorVersion < 2 || majorVersion > 4)
        return; // m_body stays empty: no frames
    m_body = tagBody;
    m_tagUnsynchronised = (headerFlags & 0x80) && majorVersion <= 3;
    if (m_tagUnsynchronised) {
        // This must come before the extended header is measured, since offsets from here on count
        // the restored bytes. m_body then views m_resynced, which must stay unchanged.
        m_resynced = removeUnsynchronisation(tagBody);
        m_body = m_resynced;
    }
    const qint64 end = m_body.size();
    if ((headerFlags & 0x40) && majorVersion >= 3 && end >= 4) {
        // The v2.4 size counts its own four bytes and the v2.3 size does not, hence the + 4: a
        // v2.3 value of 6 puts the first frame at 10.
        const qint64 extended
            = majorVersion == 4 ? qint64(readSyncSafe(m_body, 0)) : qint64(be32(m_body, 0)) + 4;
        if (extended > 0 && extended < end)
            m_pos = extended;
    }
}

bool FrameReader::next()
{
    // Cleared first, so that payload() gives nothing once the walk has ended.
    m_id = {};
    m_payloadCopy.clear();
    const qint64 end = m_body.size();
    const qint64 headerSize = m_version == 2 ? 6 : 10;
    const qsizetype idSize = m_version == 2 ? 3 : 4;
    if (m_pos >= end || end - m_pos < headerSize || byteAt(m_body, m_pos) == 0)
        return false; // the end of the tag, or padding
    const QByteArrayView id = m_body.sliced(m_pos, idSize);
    if (!std::all_of(
            id.begin(), id.end(), [](char c) { return isFrameIdChar(static_cast<quint8>(c)); }))
        return false;
    qint64 size = 0;
    if (m_version == 2)
        size = be24(m_body, m_pos + 3);
    else if (m_version == 3)
        size = be32(m_body, m_pos + 4);
    else
        size = id3v24FrameSize(m_body, m_pos);
    if (size <= 0 || size > end - m_pos - headerSize)
        return false;
    m_id = id;
    m_frameStart = m_pos;
    m_frameSize = size;
    m_pos += headerSize + size;
    return true;
}

std::optional<QByteArrayView> FrameReader::payload()
{
    if (m_id.isEmpty())
        return std::nullopt;
    const qint64 headerSize = m_version == 2 ? 6 : 10;
    qint64 skip = 0;
    bool unsynchronised = false;
    if (m_version >= 3) {
        const quint8 format = byteAt(m_body, m_frameStart + 9);
        if (m_version == 3) {
            if (format & 0xC0) // compressed or encrypted
                return std::nullopt;
            if (format & 0x20) // group identifier byte
                skip += 1;
            // Bytes already restored for the whole tag must not be restored twice, or a genuine
            // zero after 0xFF would be lost.
            unsynchronised = (format & 0x02) && !m_tagUnsynchronised;
        } else {
            if (format & 0x0C) // compressed or encrypted
                return std::nullopt;
            if (format & 0x40) // group identifier byte
                skip += 1;
            if (format & 0x01) // data length indicator
                skip += 4;
            unsynchronised = format & 0x02;
        }
    }
    // A v2.4 frame with both a group byte and a length indicator has 5 bytes to skip, so it needs
    // at least 6 to have content.
    if (skip >= m_frameSize)
        return std::nullopt;
    const QByteArrayView payload
        = m_body.sliced(m_frameStart + headerSize + skip, m_frameSize - skip);
    if (!unsynchronised)
        return payload;
    m_payloadCopy = removeUnsynchronisation(payload);
    return QByteArrayView(m_payloadCopy);
}

} // namespace Id3
