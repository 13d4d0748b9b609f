/*
 * Finds lyrics already stored for a local track and turns them into a LyricsData labelled with
 * their origin. loadLocalLyrics tries the two side-car files and then readEmbeddedLyrics, which
 * reads a bounded head of the media file, later its tail, and runs the tag readers in order until
 * one gives a non-empty result. The readers search raw bytes and return plain or LRC text, empty
 * on failure; parsedIfAny passes that text to parseLrc. ID3 text goes through decodeId3Text,
 * whichever frame it comes from. The last functions recognise and write the player's own
 * transcript files, and both sides rely on the same mark and "[re:]" line.
 */
#include "lyrics/EmbeddedLyrics.h"

#include "library/ByteReads.h"
#include "library/Id3Tag.h"
#include "library/Mp4Atom.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kMaxSideCarBytes = 524288; // side-car text files of 512 KiB or more are ignored
constexpr qint64 kHeadBytes = 4194304; // tags live at the start: read at most 4 MiB
constexpr qint64 kMp4TailBytes = 2097152; // "moov" may sit at the end of an MP4: last 2 MiB
constexpr qint64 kTailBytes = 131072; // Lyrics3v2 and appended ID3 tags: last 128 KiB
constexpr qint64 kMinMediaBytes = 16;
// A length field above this is taken as a sign that the bytes before the key are not a comment
// length.
constexpr qint64 kMaxVorbisComment = 524288;
constexpr quint32 kMpegFrameMs = 26; // one MPEG audio frame at 44.1 kHz lasts about 26 ms

// A label longer than this in an "[re:]" line is not one of ours.
constexpr qsizetype kMaxSourceLabelChars = 120;

using ByteReads::be32;
using ByteReads::byteAt;
using ByteReads::le32;

// Matches just the opening of a stamp, such as "[01:23", so "[01:23]" and "[01:23.45]" both count
// as timed text.
const QRegularExpression &lrcStampPattern()
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe,
    // which matters as the readers run on pool threads.
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral(R"(\[\d{1,2}:\d{2})"));
        p.optimize();
        return p;
    }();
    return pattern;
}

// Payload of a USLT frame: encoding byte, three-byte language, terminated descriptor, then the
// lyrics. The search for the descriptor's end therefore starts at byte 4, and a descriptor without
// a terminator gives no text.
QString decodeUslt(QByteArrayView p)
{
    if (p.size() <= 4)
        return {};
    const int encoding = byteAt(p, 0);
    if (encoding > 3)
        return {};
    const qsizetype textStart = Id3::skipTerminatedText(p, 4, encoding);
    if (textStart < 0)
        return {};
    const QByteArrayView rest = p.sliced(textStart);
    return decodeId3Text(rest, rest.size(), encoding).trimmed();
}

// Payload of a TXXX frame: encoding byte, terminated description, then the value. The value is
// taken as lyrics when the description contains "lyric" in any letter case, so "UNSYNCEDLYRICS"
// and "Lyrics" both pass.
QString decodeTxxxLyrics(QByteArrayView p)
{
    if (p.size() < 4)
        return {};
    const int encoding = byteAt(p, 0);
    if (encoding > 3)
        return {};
    const qsizetype valueStart = Id3::skipTerminatedText(p, 1, encoding);
    if (valueStart < 0)
        return {};
    // This slice still holds the description's terminator; decodeId3Text drops it as a trailing
    // NUL.
    const QByteArrayView description = p.sliced(1, valueStart - 1);
    if (!decodeId3Text(description, description.size(), encoding)
             .trimmed()
             .toUpper()
             .contains(QLatin1String("LYRIC")))
        return {};
    const QByteArrayView value = p.sliced(valueStart);
    return decodeId3Text(value, value.size(), encoding).trimmed();
}

// Turns a SYLT frame into LRC text. Byte 0 is the encoding, bytes 1 to 3 the language, byte 4 the
// time format and byte 5 the content type; a terminated descriptor follows from byte 6, and then
// the entries, each a terminated text and a four-byte big-endian time.
QString decodeSylt(QByteArrayView p)
{
    if (p.size() < 10)
        return {};
    const int encoding = byteAt(p, 0);
    if (encoding > 3)
        return {};
    const int timestampFormat = byteAt(p, 4);
    qsizetype pos = Id3::skipTerminatedText(p, 6, encoding);
    // Without a descriptor end the first entry cannot be found; this skips the loop and the result
    // is empty.
    if (pos < 0)
        pos = p.size();

    struct Entry
    {
        quint32 time;
        QString text;
    };
    std::vector<Entry> entries;
    while (pos < p.size()) {
        qsizetype textEnd = Id3::skipTerminatedText(p, pos, encoding);
        // UTF-16 texts end in two NUL bytes, the others in one; the terminator must be cut off the
        // raw text below.
        qsizetype terminatorLength = (encoding == 1 || encoding == 2) ? 2 : 1;
        if (textEnd < 0) {
            textEnd = p.size();
            terminatorLength = 0;
        }
        // An entry without its full time ends the loop. That includes a text with no terminator,
        // since textEnd is then the end of the payload; the entries read so far are kept.
        if (p.size() - textEnd < 4)
            break;
        const QByteArrayView raw = p.sliced(pos, textEnd - terminatorLength - pos);
        quint32 time = be32(p, textEnd);
        pos = textEnd + 4;
        // Format 1 counts MPEG frames: 100 frames become 2600 ms. Other formats are used as
        // milliseconds unchanged.
        if (timestampFormat == 1)
            time *= kMpegFrameMs; // wraps like the unsigned 32-bit value it is
        QString text = decodeId3Text(raw, raw.size(), encoding);
        // A line break inside a text would split the LRC line that the entry becomes, leaving the
        // second half without a stamp.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        text = text.trimmed();
        if (!text.isEmpty())
            entries.push_back({ time, std::move(text) });
    }

    // One line per time, ascending; texts sharing a time keep their order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.time < b.time; });
    QString out;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries of the same time, such as two texts at 1000 ms, are joined by a space under one
        // stamp. This works on neighbours alone and so depends on the sort above.
        if (i > 0 && entries[i].time == entries[i - 1].time) {
            out += QLatin1Char(' ') + entries[i].text;
            continue;
        }
        if (i > 0)
            out += QLatin1Char('\n');
        out += formatLrcTimestamp(entries[i].time) + QLatin1Char(' ') + entries[i].text;
    }
    return out;
}

// The Ogg framing splits packets into pages; a long comment packet crosses page borders, so the
// packet bytes of the first logical stream are joined before the comment is searched.
QByteArray unwrapOggPages(QByteArrayView b)
{
    // Fixed part of a page header: the stream serial is at offset 14, the number of segments at
    // 26, and the table of segment lengths follows it.
    constexpr qsizetype kPageHeader = 27;
    QByteArray out;
    qsizetype pos = 0;
    bool haveSerial = false;
    quint32 serial = 0;
    while (b.size() - pos >= kPageHeader && b.sliced(pos, 4) == QByteArrayView("OggS")) {
        const qsizetype segments = byteAt(b, pos + 26);
        if (b.size() - pos - kPageHeader < segments)
            break;
        qsizetype bodyLength = 0;
        // The body is the sum of the segment lengths: a table of 255, 255, 10 means 520 bytes.
        for (qsizetype s = 0; s < segments; ++s)
            bodyLength += byteAt(b, pos + kPageHeader + s);
        const qsizetype bodyStart = pos + kPageHeader + segments;
        const quint32 pageSerial = le32(b, pos + 14);
        // The first page decides which stream is kept; pages of other streams in the file are
        // stepped over, so their bytes do not end up inside the comment.
        if (!haveSerial) {
            serial = pageSerial;
            haveSerial = true;
        }
        // The buffer may end within a page. The part that is there is still appended, as the
        // comment may be complete in it, and then the loop stops.
        const qsizetype available = std::min(bodyLength, b.size() - bodyStart);
        if (pageSerial == serial)
            out.append(b.sliced(bodyStart, available).data(), available);
        if (available < bodyLength)
            break;
        pos = bodyStart + bodyLength;
    }
    return out;
}

// Searches for the keys in the raw bytes instead of walking the comment structure, and uses the
// little-endian length in front of a hit to tell a real comment from a chance match. Works on
// joined Ogg packets and on FLAC data alike.
QString findVorbisComment(QByteArrayView b)
{
    // Upper-casing changes no byte offsets, so a position found here is valid in `b`, from which
    // the length and the value are read.
    const QByteArray upper = b.toByteArray().toUpper();
    // In order of preference, timed lyrics first. The shorter keys also occur inside the longer
    // ones, but there the four bytes in front of the hit include letters of the longer key, which
    // read as a length far above kMaxVorbisComment, and the hit is skipped.
    static const char *const keys[] = { "SYNCEDLYRICS=", "UNSYNCEDLYRICS=", "LYRICS=" };
    for (const char *key : keys) {
        const QByteArrayView k(key);
        for (qsizetype i = upper.indexOf(k); i >= 0; i = upper.indexOf(k, i + k.size())) {
            // There is no room for a four-byte length before this hit.
            if (i <= 3)
                continue;
            // The length covers key and value: "LYRICS=abc" has length 10, which leaves 3 bytes of
            // value. A length no greater than the key means an empty value, and one past the end
            // of the buffer is refused before slicing.
            const qint64 length = le32(b, i - 4);
            if (length <= k.size() || length > kMaxVorbisComment || length > b.size() - i)
                continue;
            const QByteArrayView value = b.sliced(i + k.size(), length - k.size());
            const QString text = QString::fromUtf8(value).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

// Captures the text between "[re:" and the first "]". Multiline mode lets the line stand anywhere
// in the text, as it normally follows the mark's line.
const QRegularExpression &sourceLinePattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(
            QStringLiteral(R"(^\[re:([^\]\r\n]*)\]\s*$)"), QRegularExpression::MultilineOption);
        p.optimize();
        return p;
    }();
    return pattern;
}

// Cutting at a byte count may split a character; fromUtf8 then puts a replacement character at the
// end, which does not disturb the searches made on this text.
QString headText(QByteArrayView fileStart)
{
    return QString::fromUtf8(fileStart.first(std::min(fileStart.size(), kOwnTranscriptProbeBytes)));
}

// The label of one of our transcripts: its "[re:]" line, or a plain one for files written before
// the label was kept.
QString ownTranscriptSource(QByteArrayView fileStart)
{
    const QRegularExpressionMatch m = sourceLinePattern().match(headText(fileStart));
    const QString label = m.hasMatch() ? m.captured(1).trimmed() : QString();
    if (label.isEmpty() || label.size() > kMaxSourceLabelChars)
        return QString::fromLatin1(kSavedTranscriptSource);
    return label;
}

// Keeps empty text away from parseLrc, so that a reader without a result gives an empty LyricsData
// and the caller moves on.
LyricsData parsedIfAny(const QString &text, const QString &label)
{
    if (text.isEmpty())
        return {};
    return parseLrc(text, label);
}

} // namespace

// The length is clamped to the view first, so a caller may pass a length taken from a file.
QString decodeId3Text(QByteArrayView bytes, qsizetype length, int encoding)
{
    if (length <= 0)
        return {};
    QByteArrayView b = bytes.first(std::min(length, bytes.size()));
    if (encoding == 3) {
        while (!b.isEmpty() && b.back() == 0)
            b.chop(1);
        return QString::fromUtf8(b);
    }
    if (encoding == 1 || encoding == 2) {
        // The encoding byte sets the byte order just as a default; a byte order mark overrides it
        // and is removed from the text.
        bool littleEndian = encoding == 1;
        if (b.size() >= 2) {
            const quint8 b0 = byteAt(b, 0);
            const quint8 b1 = byteAt(b, 1);
            if (b0 == 0xFF && b1 == 0xFE) {
                littleEndian = true;
                b = b.sliced(2);
            } else if (b0 == 0xFE && b1 == 0xFF) {
                littleEndian = false;
                b = b.sliced(2);
            }
        }
        // An odd last byte is half a unit and is dropped: 7 bytes give 3 units.
        const qsizetype units = b.size() / 2;
        QString out(units, Qt::Uninitialized);
        char16_t *dst = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype i = 0; i < units; ++i) {
            // For the bytes 41 00, little-endian takes lo = 0x41 and hi = 0x00, which is "A"; in
            // big-endian order the same letter is 00 41.
            const quint8 lo = byteAt(b, 2 * i + (littleEndian ? 0 : 1));
            const quint8 hi = byteAt(b, 2 * i + (littleEndian ? 1 : 0));
            dst[i] = char16_t((hi << 8) | lo);
        }
        qsizetype keep = out.size();
        while (keep > 0 && out.at(keep - 1).unicode() == 0)
            --keep;
        out.truncate(keep);
        return out;
    }
    while (!b.isEmpty() && b.back() == 0)
        b.chop(1);
    // Encoding 0 is often written with UTF-8 bytes in it. Bytes that are not valid UTF-8 decode to
    // replacement characters, and the whole text is then read as Latin-1: a lone E9 becomes "é".
    const QString utf8 = QString::fromUtf8(b);
    if (utf8.contains(QChar::ReplacementCharacter))
        return QString::fromLatin1(b);
    return utf8;
}

// The ten-byte header holds the version at byte 3, the flags at 5 and the sync-safe tag size at 6.
// Versions 2.2 to 2.4 are accepted.
QString readId3Lyrics(QByteArrayView bytes)
{
    if (bytes.size() <= 9 || !bytes.startsWith("ID3"))
        return {};
    const int version = byteAt(bytes, 3);
    if (version < 2 || version > 4)
        return {};
    const quint8 tagFlags = byteAt(bytes, 5);
    const qint64 tagSize = Id3::readSyncSafe(bytes, 6);
    // The tag may claim more than the buffer holds, for instance when a large cover picture runs
    // past the head that was read; the frames that fit are still searched.
    const qsizetype bodySize = static_cast<qsizetype>(std::min<qint64>(bytes.size() - 10, tagSize));
    if (bodySize <= 0)
        return {};

    QString syncedText;
    QString plainText;
    Id3::FrameReader frames(bytes.sliced(10, bodySize), version, tagFlags);
    while (frames.next()) {
        const QByteArrayView id = frames.id();
        enum class Kind { None, Uslt, Sylt, Txxx } kind = Kind::None;
        // Version 2.2 uses three-letter frame ids, later versions four-letter ones.
        if (version == 2) {
            if (id == QByteArrayView("ULT"))
                kind = Kind::Uslt;
            else if (id == QByteArrayView("SLT"))
                kind = Kind::Sylt;
            else if (id == QByteArrayView("TXX"))
                kind = Kind::Txxx;
        } else {
            if (id == QByteArrayView("USLT"))
                kind = Kind::Uslt;
            else if (id == QByteArrayView("SYLT"))
                kind = Kind::Sylt;
            else if (id == QByteArrayView("TXXX"))
                kind = Kind::Txxx;
        }
        if (kind == Kind::None)
            continue;
        const std::optional<QByteArrayView> frame = frames.payload();
        if (!frame)
            continue;
        const QByteArrayView payload = *frame;

        // In a 2.2 tag the first non-empty text of either sort is kept, and text frames are not
        // checked for stamps.
        if (version == 2) {
            if (kind == Kind::Uslt && plainText.isEmpty())
                plainText = decodeUslt(payload);
            else if (kind == Kind::Sylt && syncedText.isEmpty())
                syncedText = decodeSylt(payload);
            else if (kind == Kind::Txxx && plainText.isEmpty())
                plainText = decodeTxxxLyrics(payload);
            continue;
        }
        if (kind == Kind::Sylt) {
            if (syncedText.isEmpty())
                syncedText = decodeSylt(payload);
            continue;
        }
        const QString t = kind == Kind::Uslt ? decodeUslt(payload) : decodeTxxxLyrics(payload);
        if (t.isEmpty())
            continue;
        // Stamped text counts as synchronised. From USLT it replaces synced text found before it,
        // even from SYLT; from TXXX it just fills an empty slot and otherwise competes for the
        // plain text.
        const bool stamped = lrcStampPattern().match(t).hasMatch();
        if (kind == Kind::Uslt && stamped)
            syncedText = t;
        else if (kind == Kind::Txxx && stamped && syncedText.isEmpty())
            syncedText = t;
        else if (plainText.isEmpty())
            plainText = t;
    }
    return syncedText.isEmpty() ? plainText : syncedText;
}

QString readLyrics3v2(QByteArrayView bytes)
{
    static const QByteArrayView kBegin("LYRICSBEGIN");
    static const QByteArrayView kEnd("LYRICS200");
    const qsizetype a = bytes.indexOf(kBegin);
    if (a < 0)
        return {};
    const qsizetype c = bytes.indexOf(kEnd, a + kBegin.size());
    // 19 is the 11 characters of the begin mark plus one 8-character field header.
    if (c < 0 || c < a + 19)
        return {};
    constexpr qsizetype kFieldHeader = 8; // 3-character id, 5-digit decimal size
    qsizetype p = a + kBegin.size();
    // Walks the fields: "LYR00012" announces 12 bytes of lyrics. The six-digit block size before
    // the end mark is shorter than a field header, so the loop ends there.
    while (c - p >= kFieldHeader) {
        const QByteArrayView id = bytes.sliced(p, 3);
        bool ok = false;
        const qint64 size = bytes.sliced(p + 3, 5).toByteArray().toLongLong(&ok);
        // A size that is no number or reaches past the end mark means the fields can no longer be
        // followed.
        if (!ok || size < 0 || size > c - p - kFieldHeader)
            break;
        const qsizetype end = p + kFieldHeader + static_cast<qsizetype>(size);
        if (id == QByteArrayView("LYR"))
            return QString::fromUtf8(bytes.sliced(p + kFieldHeader, size)).trimmed();
        if (c - end < kFieldHeader)
            break;
        p = end;
    }
    return {};
}

QString readMp4Lyrics(QByteArrayView bytes)
{
    QString text;
    // The hex escape ends before "l", which is no hex digit, so the atom name is four bytes long.
    // A blank payload leaves `text` alone and returns false; the first one with text returns true.
    Mp4::visitDataPayloads(bytes, "\xA9lyr", [&text](QByteArrayView data) {
        const QString value = QString::fromUtf8(data).trimmed();
        if (!value.isEmpty())
            text = value;
        return !text.isEmpty();
    });
    return text;
}

// Page headers would cut through a long value, so Ogg data is joined first. The raw bytes are
// searched for FLAC, and for Ogg when the joined packets gave nothing.
QString readVorbisLyrics(QByteArrayView bytes)
{
    if (bytes.startsWith("OggS")) {
        const QByteArray packets = unwrapOggPages(bytes);
        const QString text = findVorbisComment(packets);
        if (!text.isEmpty())
            return text;
    }
    return findVorbisComment(bytes);
}

// Each format that fits the file gets its turn, and an empty result falls through to the next, so
// a wrong suffix or an empty tag does not end the search.
LyricsData readEmbeddedLyrics(const QString &mediaPath)
{
    QFile file(mediaPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 fileSize = file.size();
    if (fileSize < kMinMediaBytes)
        return {};
    const QByteArray head = file.read(std::min(fileSize, kHeadBytes));
    const QString suffix = QFileInfo(mediaPath).suffix().toLower();

    if (head.startsWith("ID3")) {
        LyricsData d
            = parsedIfAny(readId3Lyrics(head), QStringLiteral("Embedded MP3 lyrics (ID3v2)"));
        if (!d.isEmpty())
            return d;
    }

    if (head.startsWith("RIFF") && head.size() >= 12 && head.sliced(8, 4) == "WAVE") {
        for (const char *chunk : { "ID3 ", "id3 " }) {
            // The search starts after the 12 bytes of "RIFF", size and "WAVE". The tag begins 8
            // bytes after the chunk id, behind the chunk size, and i + 18 makes sure its ten-byte
            // header is in the buffer.
            const qsizetype i = head.indexOf(chunk, 12);
            if (i < 12 || i + 18 >= head.size())
                continue;
            LyricsData d = parsedIfAny(readId3Lyrics(QByteArrayView(head).sliced(i + 8)),
                QStringLiteral("Embedded WAV lyrics (ID3v2)"));
            if (!d.isEmpty())
                return d;
        }
    }

    // The "ftyp" test recognises an MP4 whatever its name.
    const bool ftyp = head.size() >= 8 && head.sliced(4, 4) == "ftyp";
    if (suffix == QLatin1String("m4a") || suffix == QLatin1String("mp4") || ftyp) {
        QString text = readMp4Lyrics(head);
        // The end is read just when the head did not cover the whole file and gave no text.
        if (text.isEmpty() && head.size() < fileSize) {
            const qint64 start = std::max<qint64>(0, fileSize - kMp4TailBytes);
            if (file.seek(start))
                text = readMp4Lyrics(file.read(fileSize - start));
        }
        LyricsData d = parsedIfAny(text, QStringLiteral("Embedded M4A/MP4 lyrics (\u00A9lyr)"));
        if (!d.isEmpty())
            return d;
    }

    if (suffix == QLatin1String("ogg") || suffix == QLatin1String("flac") || head.startsWith("OggS")
        || head.startsWith("fLaC")) {
        LyricsData d
            = parsedIfAny(readVorbisLyrics(head), QStringLiteral("Embedded Vorbis lyrics"));
        if (!d.isEmpty())
            return d;
    }

    if (fileSize > 128) {
        const qint64 start = fileSize - std::min(fileSize, kTailBytes);
        if (!file.seek(start))
            return {};
        const QByteArray tail = file.read(fileSize - start);
        LyricsData d
            = parsedIfAny(readLyrics3v2(tail), QStringLiteral("Embedded MP3 lyrics (Lyrics3v2)"));
        if (!d.isEmpty())
            return d;
        const qsizetype id3 = tail.lastIndexOf("ID3");
        // Index 0 is left out: in a file no longer than the tail it is the header already tried
        // above.
        if (id3 > 0) {
            d = parsedIfAny(readId3Lyrics(QByteArrayView(tail).sliced(id3)),
                QStringLiteral("Embedded MP3 lyrics (ID3v2)"));
            if (!d.isEmpty())
                return d;
        }
    }
    return {};
}

LyricsData loadLocalLyrics(const QString &mediaPath)
{
    const QFileInfo info(mediaPath);
    if (!info.isFile())
        return {};
    for (const QString &extension : { QStringLiteral(".lrc"), QStringLiteral(".txt") }) {
        // completeBaseName drops just the last suffix, so "a.b.mp3" looks for "a.b.lrc".
        const QFileInfo sideCar(
            info.path() + QLatin1Char('/') + info.completeBaseName() + extension);
        if (!sideCar.isFile() || sideCar.size() <= 0 || sideCar.size() >= kMaxSideCarBytes)
            continue;
        QFile file(sideCar.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The bound holds even if the file has grown since its size was checked.
        const QByteArray bytes = file.read(kMaxSideCarBytes);
        const QString text = QString::fromUtf8(bytes);
        // A side-car of white space must not hide the next source.
        if (text.trimmed().isEmpty())
            continue;
        if (isOwnTranscript(bytes))
            return parseLrc(text, ownTranscriptSource(bytes));
        return parseLrc(text, QStringLiteral("Local %1 file").arg(extension));
    }
    return readEmbeddedLyrics(mediaPath);
}

bool isOwnTranscript(QByteArrayView fileStart)
{
    return headText(fileStart).contains(QLatin1String(kOwnTranscriptMark));
}

QString ownTranscriptFileText(const LyricsData &transcript)
{
    // The label must survive sourceLinePattern when read back: simplified() turns line breaks into
    // spaces, and a "]" would end the capture early.
    QString label = transcript.source.simplified();
    label.remove(QLatin1Char(']'));
    const QString sourceLine = QStringLiteral("[re:") + label + QStringLiteral("]\n");
    const QString &text = transcript.text;
    // 512 characters can be more than 512 bytes in UTF-8; isOwnTranscript cuts again, so text and
    // file are judged by the same limit.
    if (isOwnTranscript(QStringView(text).left(kOwnTranscriptProbeBytes).toUtf8())) {
        const qsizetype mark = text.indexOf(QLatin1String(kOwnTranscriptMark));
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), mark);
        // The mark's line is the last one and has no line break, so one is added before the source
        // line, whose own is dropped.
        if (lineEnd < 0)
            return text + QLatin1Char('\n') + sourceLine.chopped(1);
        return text.left(lineEnd + 1) + sourceLine + text.mid(lineEnd + 1);
    }
    // The mark constant has no closing bracket, as readers look for its beginning alone; it is
    // closed here.
    return QLatin1String(kOwnTranscriptMark) + QStringLiteral("]\n") + sourceLine + text;
}
