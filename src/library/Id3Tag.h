#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The parts of an ID3v2 tag that every reader of its frames needs: sync-safe sizes,
// unsynchronisation, the frame walk and the string terminators inside frames. The cover
// reader and the lyrics reader both walk tags with these, so they agree on every malformed
// tag. All lengths come from the file and are compared with what remains before use.
namespace Id3 {

// A 28-bit integer stored 7 bits per byte, as ID3v2 writes its tag and (v2.4) frame sizes,
// so that no 0xFF can appear in them.
quint32 readSyncSafe(QByteArrayView bytes, qsizetype at);

// Frame ids are upper-case letters and digits.
bool isFrameIdChar(quint8 c);

// Undoes ID3 unsynchronisation: every 0x00 that follows a 0xFF is dropped.
QByteArray removeUnsynchronisation(QByteArrayView bytes);

// Index just past the terminator of a string in a frame payload starting at `from`, or -1
// when there is none. UTF-16 strings (encodings 1 and 2) end at a 0x00 0x00 pair on a 2-byte
// boundary counted from `from`; the others at the first 0x00.
qsizetype skipTerminatedText(QByteArrayView payload, qsizetype from, int encoding);

// Walks the frames of a tag body (everything after the 10-byte header) of major version 2, 3
// or 4 with the given header flags. Tag-wide unsynchronisation (v2.2/2.3) and the extended
// header (v2.3/2.4) are dealt with up front. The walk ends at padding, at an id that is not
// made of frame id characters, or at a size that is zero or runs past the tag.
//
//     Id3::FrameReader frames(body, version, flags);
//     while (frames.next())
//         if (frames.id() == "APIC")
//             if (const auto payload = frames.payload()) ...
class FrameReader
{
public:
    FrameReader(QByteArrayView tagBody, int majorVersion, int headerFlags);
    // The views point into the reader's own copies of the bytes.
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;

    // Moves to the next frame; false when the walk has ended.
    bool next();

    int version() const { return m_version; }
    // The current frame's id: 3 characters in v2.2, 4 later.
    QByteArrayView id() const { return m_id; }
    // The current frame's content with its format flags undone (group byte, data length
    // indicator, per-frame unsynchronisation); nothing for a compressed or encrypted frame or
    // one with nothing left after those bytes. The view lives until the next call to next().
    std::optional<QByteArrayView> payload();

private:
    QByteArray m_resynced;
    QByteArrayView m_body;
    int m_version = 0;
    bool m_tagUnsynchronised = false;
    qint64 m_pos = 0;
    qint64 m_frameStart = 0; // where the current frame's header starts
    qint64 m_frameSize = 0;
    QByteArrayView m_id;
    QByteArray m_payloadCopy;
};

} // namespace Id3
