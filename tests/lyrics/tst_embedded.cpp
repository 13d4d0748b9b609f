// Lyrics beside and inside media files: the byte readers on hand-built tags (every ID3 text
// encoding, unsynchronisation, frame flags, the v2.4 size quirk), real files written by
// ffmpeg or assembled around real audio, side-car files and their limits, and hostile input.
#include "CoverBytes.h"
#include "lyrics/EmbeddedLyrics.h"
#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Times = QList<qint64>;

namespace {

using CoverBytes::be32;
using CoverBytes::enc;
using CoverBytes::le32;
using CoverBytes::sylt;
using CoverBytes::SyltEntry;
using CoverBytes::syncSafe;
using CoverBytes::unsynchronise;
using CoverBytes::uslt;

// Encoding 0 is Latin-1, 1 UTF-16 with a byte order mark, 2 UTF-16BE and 3 UTF-8. Only the
// description is encoded with the extra true argument; the value runs on to the end of the frame,
// so the frame size alone tells a reader where it stops.
QByteArray txxx(int encoding, const QString &description, const QString &value)
{
    return char(encoding) + enc(encoding, description, true) + enc(encoding, value);
}

// Builds one ID3v2 frame: the header layout depends on the version, the payload goes in as given.
// Versions 3 and 4 have a 10-byte header, version 2 a 6-byte one with a three-letter id. The
// caller must pass an id of the right length, as nothing here checks it.
QByteArray frame(int version, const QByteArray &id, const QByteArray &payload, quint8 format = 0)
{
    // Version 2 stores a 24-bit big-endian size and has no flag bytes, so the format argument has
    // no effect there.
    if (version == 2) {
        const quint32 n = quint32(payload.size());
        return id + char(n >> 16) + char(n >> 8) + char(n) + payload;
    }
    // Version 4 sizes carry seven bits in each byte, version 3 sizes all eight. The two agree
    // below 128, so only larger frames show a reader that mixes them up.
    const QByteArray size
        = version == 4 ? syncSafe(quint32(payload.size())) : be32(quint32(payload.size()));
    // The first flag byte stays zero; the second one holds the compression, encryption, grouping,
    // unsynchronisation and data length bits, whose positions differ between versions 3 and 4.
    return id + size + char(0) + char(format) + payload;
}

// Wraps finished frames in the 10-byte tag header. The version given here must match the one given
// to frame(), since the header decides how a reader takes the frame sizes.
QByteArray tag(int version, const QByteArray &frames, quint8 flags = 0, int padding = 16)
{
    // The padding is counted in the tag size. Rows that need the last frame to end exactly with
    // the buffer pass 0 for it.
    const QByteArray body = frames + QByteArray(padding, '\0');
    return QByteArray("ID3") + char(version) + char(0) + char(flags)
        + syncSafe(quint32(body.size())) + body;
}

// Each field is a three-letter id, five decimal digits of size and the data. Rows that damage a
// size rely on this layout: the first field's digits start at offset 14, after the 11 letters of
// LYRICSBEGIN and the id.
QByteArray lyrics3Block(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &[id, data] : fields)
        body += id + QByteArray::number(data.size()).rightJustified(5, '0') + data;
    // The six-digit total counts LYRICSBEGIN and the fields but not itself or the end marker. One
    // LYR field holding "abc" gives 11 + 3 + 5 + 3 = 22, written as 000022.
    const QByteArray block = "LYRICSBEGIN" + body;
    return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

// Nests a data atom in a lyrics atom. The child has 16 bytes before its text (size, name, type 1
// for UTF-8, locale 0) and the parent adds 8, so no well-formed atom is smaller than 24 bytes.
QByteArray mp4Lyrics(const QByteArray &text)
{
    const QByteArray data = be32(quint32(16 + text.size())) + "data" + be32(1) + be32(0) + text;
    return be32(quint32(8 + data.size())) + "\xA9lyr" + data;
}

// Vorbis lengths are little-endian, unlike those of ID3 and MP4, and cover the key, the equals
// sign and the value together.
QByteArray vorbisComment(const QByteArray &keyAndValue)
{
    return le32(quint32(keyAndValue.size())) + keyAndValue;
}

// An Ogg page holding the given lacing values and body.
QByteArray oggPage(quint32 serial, const QByteArray &lacing, const QByteArray &body)
{
    // The fixed part is 27 bytes, with the serial at offset 14. Flags, position, sequence number
    // and checksum all stay zero, so these pages only suit a reader that doesn't check them. The
    // segment count is a single byte, which limits lacing to 255 values.
    QByteArray p = "OggS" + QByteArray(1, '\0') + QByteArray(1, '\0') + QByteArray(8, '\0')
        + le32(serial) + le32(0) + le32(0) + char(lacing.size()) + lacing + body;
    return p;
}

// Splits a packet over pages of at most `perPage` bytes, adding a zero-length lacing value
// wherever a packet ends exactly on a multiple of 255.
QByteArray oggPacketPages(quint32 serial, const QByteArray &packet, int perPage)
{
    QByteArray out;
    // perPage must be above zero or the loop never ends, and small enough for the lacing values of
    // one chunk to fit the one-byte count. An empty packet produces no page at all.
    for (qsizetype at = 0; at < packet.size(); at += perPage) {
        const QByteArray chunk = packet.mid(at, perPage);
        QByteArray lacing;
        // Each lacing value covers up to 255 bytes, so a 300-byte chunk gives 255 and 45.
        for (qsizetype n = chunk.size(); n > 0; n -= 255)
            lacing.append(char(std::min<qsizetype>(n, 255)));
        // A value of 255 means that the packet goes on, so a last chunk of 510 bytes needs 255,
        // 255 and then 0 to be closed.
        if (at + perPage >= packet.size() && chunk.size() % 255 == 0)
            lacing.append('\0');
        out += oggPage(serial, lacing, chunk);
    }
    return out;
}

// The stamps come back as 1500 and 5200 ms, the pair of times that the whole-file rows expect.
const QString kLrc = QStringLiteral(
    "[00:01.50] Shadows rise in the cathedral\n[00:05.20] Crimson wings upon the bar");
// This is the text that the SYLT rows expect: the binary entries turned into LRC lines, in time
// order and with hundredths of a second.
const QString kSyltLrc = QStringLiteral("[00:01.50] Shadows\n[00:05.20] Wings");

// A missing fixture aborts the whole run. Returning empty bytes instead would be dangerous,
// because rows that expect no lyrics would then pass without testing anything.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(NOCTYR_FIXTURE_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// A WAV with an extra RIFF chunk appended and the RIFF size fixed up.
QByteArray wavWithChunk(const QByteArray &chunkId, const QByteArray &payload)
{
    QByteArray wav = fixture("lyrics-plain.wav");
    wav += chunkId + le32(quint32(payload.size())) + payload;
    // RIFF chunks start on even offsets, so an odd payload gets a pad byte that the chunk's own
    // size leaves out.
    if (payload.size() % 2)
        wav.append('\0');
    // The RIFF size at offset 4 leaves out the first 8 bytes of the file. It has to be computed
    // after the pad byte is added, since it counts that byte too.
    const QByteArray riffSize = le32(quint32(wav.size() - 8));
    wav.replace(4, 4, riffSize);
    return wav;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot with the same name, so the two names
// must stay in step. millionSyltEntries has no table and runs once.
class TestEmbedded : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeText_data();
    void decodeText();
    void id3_data();
    void id3();
    void lyrics3_data();
    void lyrics3();
    void mp4_data();
    void mp4();
    void vorbis_data();
    void vorbis();
    void files_data();
    void files();
    void sideCars_data();
    void sideCars();
    void ownTranscriptFile_data();
    void ownTranscriptFile();
    void hostileId3_data();
    void hostileId3();
    void millionSyltEntries();
};

// The length is a column of its own because the decoder takes it apart from the bytes, so rows can
// make the two disagree.
void TestEmbedded::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("expected");

    // The ć is U+0107, outside Latin-1 and with a high byte that isn't zero, so a wrong byte order
    // or encoding changes the text.
    const QString gavran = QStringLiteral("Gavran pjeva u noći");
    QByteArray le;
    QByteArray be;
    // Both byte orders are written by hand: ć becomes 07 01 in the little-endian array and 01 07
    // in the big-endian one.
    for (QChar c : gavran) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const QByteArray leBom = QByteArray("\xFF\xFE", 2) + le;
    const QByteArray beBom = QByteArray("\xFE\xFF", 2) + be;
    QTest::newRow("utf16 LE BOM") << leBom << int(leBom.size()) << 1 << gavran;
    QTest::newRow("utf16 BE BOM under encoding 1") << beBom << int(beBom.size()) << 1 << gavran;
    QTest::newRow("utf16 without BOM is little-endian") << le << int(le.size()) << 1 << gavran;
    QTest::newRow("utf16BE without BOM") << be << int(be.size()) << 2 << gavran;
    // Encoding 2 promises big-endian text, yet a byte order mark in the data overrules it.
    QTest::newRow("utf16BE with LE BOM: BOM wins") << leBom << int(leBom.size()) << 2 << gavran;
    // The length here is odd, so the last byte is half a code unit and must be dropped without
    // spoiling the text before it.
    QTest::newRow("utf16 odd trailing byte ignored")
        << QByteArray(le + 'x') << int(le.size() + 1) << 1 << gavran;
    QTest::newRow("utf16 trailing NULs removed")
        << QByteArray(le + QByteArray(4, '\0')) << int(le.size() + 4) << 1 << gavran;
    QTest::newRow("utf16 single byte") << QByteArray("a") << 1 << 1 << QString();
    QTest::newRow("utf16 BOM only") << QByteArray("\xFF\xFE", 2) << 2 << 1 << QString();
    QTest::newRow("utf8") << gavran.toUtf8() << int(gavran.toUtf8().size()) << 3 << gavran;
    QTest::newRow("utf8 trailing NUL")
        << QByteArray("hello there\0", 12) << 12 << 3 << "hello there";
    // Bytes declared as Latin-1 that form valid UTF-8 are read as UTF-8. The next row shows the
    // other branch: a lone E9 isn't valid UTF-8 and so falls back to Latin-1.
    QTest::newRow("latin1 as utf8 when clean")
        << gavran.toUtf8() << int(gavran.toUtf8().size()) << 0 << gavran;
    QTest::newRow("latin1 e acute") << QByteArray("\xE9") << 1 << 0 << QStringLiteral("é");
    QTest::newRow("latin1 trailing NULs") << QByteArray("ab\0\0", 4) << 4 << 0 << "ab";
    QTest::newRow("unknown encoding as latin1") << QByteArray("caf\xE9") << 4 << 9 << "café";
    // The length may exceed the bytes given, here 100 against 3; the decoder must stop at the real
    // end.
    QTest::newRow("length clamps to the bytes") << QByteArray("abc") << 100 << 0 << "abc";
    QTest::newRow("length shorter than bytes") << QByteArray("abcdef") << 2 << 3 << "ab";
    QTest::newRow("zero length") << QByteArray("abc") << 0 << 0 << QString();
    // Negative lengths count as empty, so a caller's subtraction that goes below zero yields no
    // text.
    QTest::newRow("negative length") << QByteArray("abc") << -4 << 1 << QString();
}

void TestEmbedded::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(int, encoding);
    QFETCH(QString, expected);
    QCOMPARE(decodeId3Text(bytes, length, encoding), expected);
}

// Apart from the v2.2 rows, a frame is USLT for plain or stamped text, SYLT for binary timed text
// or TXXX for a named field. The expected text shows which one is chosen when several are present.
void TestEmbedded::id3_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString gavran = QStringLiteral("Gavran pjeva u noći");
    // The later entry comes first on purpose, so the expected text also proves that the reader
    // sorts by time.
    const QList<SyltEntry> entries { { QStringLiteral("Wings"), 5200 },
        { QStringLiteral("Shadows"), 1500 } };

    QTest::newRow("v2.3 USLT latin1 LRC") << tag(3, frame(3, "USLT", uslt(0, kLrc))) << kLrc;
    QTest::newRow("v2.3 USLT utf16 BOM")
        << tag(3, frame(3, "USLT", uslt(1, gavran, "d"))) << gavran;
    QTest::newRow("v2.4 USLT utf16BE") << tag(4, frame(4, "USLT", uslt(2, gavran))) << gavran;
    QTest::newRow("v2.4 USLT utf8") << tag(4, frame(4, "USLT", uslt(3, gavran, "x"))) << gavran;
    QTest::newRow("USLT latin1 single e acute")
        << tag(3, frame(3, "USLT", uslt(0, QStringLiteral("é")))) << QStringLiteral("é");
    QTest::newRow("USLT text trimmed")
        << tag(3, frame(3, "USLT", uslt(3, QStringLiteral("\n  words \n")))) << "words";
    // Encoding 1 needs two zero bytes after the descriptor. There are none, so no text can be told
    // apart from the descriptor and the result is empty.
    QTest::newRow("USLT without descriptor terminator")
        << tag(3, frame(3, "USLT", QByteArray("\x01") + "eng" + "abc")) << QString();
    // The zeros lie at offsets 1 and 2, in two different code units: (a, 0) and (0, b). A
    // byte-wise search would take them for the terminator and return wrong text.
    QTest::newRow("USLT utf16 terminator on odd offset not taken")
        << tag(3, frame(3, "USLT", QByteArray("\x01", 1) + "eng" + QByteArray("a\0\0b", 4)))
        << QString();

    QTest::newRow("SYLT ms sorted by time")
        << tag(3, frame(3, "SYLT", sylt(0, 2, entries))) << kSyltLrc;
    QTest::newRow("SYLT utf16") << tag(3, frame(3, "SYLT", sylt(1, 2, entries))) << kSyltLrc;
    QTest::newRow("SYLT utf16BE v2.4") << tag(4, frame(4, "SYLT", sylt(2, 2, entries))) << kSyltLrc;
    // Timestamp format 1 counts MPEG frames, and the reader takes 26 ms for each: 100 frames give
    // 2600 ms, shown as 00:02.60.
    QTest::newRow("SYLT mpeg frames")
        << tag(3, frame(3, "SYLT", sylt(0, 1, { { QStringLiteral("At 100"), 100 } })))
        << "[00:02.60] At 100";
    // One LRC line holds one text, so entries with the same time are joined by a space, a line
    // break inside an entry becomes a space and a blank entry adds nothing.
    QTest::newRow("SYLT same time joined, newlines flattened") << tag(3,
        frame(3, "SYLT", sylt(3, 2, { { "one\ntwo", 1000 }, { "  ", 1000 }, { "three", 1000 } })))
                                                               << "[00:01.00] one two three";
    // The last entry has one byte of time where four are needed. It is dropped, and the entries
    // read before it are kept.
    QTest::newRow("SYLT truncated time stops")
        << tag(3, frame(3, "SYLT", sylt(0, 2, { { "kept", 1000 } }) + QByteArray("cut\0\x01", 5)))
        << "[00:01.00] kept";

    // Stamped USLT text outranks SYLT even when it comes later in the tag, so the reader can't
    // stop at the first timed frame it meets.
    QTest::newRow("SYLT then stamped USLT: USLT wins")
        << tag(3, frame(3, "SYLT", sylt(0, 2, entries)) + frame(3, "USLT", uslt(0, kLrc))) << kLrc;
    QTest::newRow("plain USLT and SYLT: SYLT wins") << tag(3,
        frame(3, "USLT", uslt(0, QStringLiteral("plain words")))
            + frame(3, "SYLT", sylt(0, 2, entries))) << kSyltLrc;
    QTest::newRow("first plain USLT kept") << tag(3,
        frame(3, "USLT", uslt(0, QStringLiteral("first")))
            + frame(3, "USLT", uslt(0, QStringLiteral("second"))))
                                           << "first";

    QTest::newRow("TXXX Lyrics any case")
        << tag(3, frame(3, "TXXX", txxx(3, QStringLiteral("lYrIcS"), gavran))) << gavran;
    QTest::newRow("TXXX utf16 description")
        << tag(3, frame(3, "TXXX", txxx(1, QStringLiteral("LYRICS-eng"), gavran))) << gavran;
    QTest::newRow("TXXX Comment ignored")
        << tag(3, frame(3, "TXXX", txxx(0, QStringLiteral("Comment"), QStringLiteral("no"))))
        << QString();
    // With the neighbouring rows this fixes the ranking: stamped USLT, then SYLT, then stamped
    // TXXX, then plain USLT.
    QTest::newRow("TXXX stamped does not beat SYLT")
        << tag(4, frame(4, "SYLT", sylt(3, 2, entries)) + frame(4, "TXXX", txxx(3, "LYRICS", kLrc)))
        << kSyltLrc;
    QTest::newRow("TXXX stamped beats plain USLT")
        << tag(4, frame(4, "USLT", uslt(3, "plain")) + frame(4, "TXXX", txxx(3, "LYRICS", kLrc)))
        << kLrc;

    QTest::newRow("v2.2 ULT") << tag(2, frame(2, "ULT", uslt(1, gavran))) << gavran;
    QTest::newRow("v2.2 SLT") << tag(2, frame(2, "SLT", sylt(0, 2, entries))) << kSyltLrc;
    QTest::newRow("v2.2 TXX") << tag(2, frame(2, "TXX", txxx(0, "Lyrics", "two two"))) << "two two";
    QTest::newRow("v2.2 plain ULT then SLT")
        << tag(2, frame(2, "ULT", uslt(0, "p")) + frame(2, "SLT", sylt(0, 2, entries))) << kSyltLrc;

    // Text with 0xFF bytes (ÿ in Latin-1), so unsynchronisation actually inserts bytes.
    const QString yy = QStringLiteral("ÿÿ raven ÿ");
    // The title frame comes first because its FF bytes also gain stuffing, which moves the USLT
    // frame behind it.
    const QByteArray plainFrames
        = frame(3, "TIT2", QByteArray("\0\xFF\xFF", 3)) + frame(3, "USLT", uslt(0, yy));
    // In v2.3 the whole tag is stuffed after the frame sizes were set. The stuffing must come out
    // before the frames are walked, or each size falls short of the bytes really there.
    QTest::newRow("v2.3 tag unsynchronisation") << tag(3, unsynchronise(plainFrames), 0x80) << yy;
    // In v2.4 only the payload is stuffed, and the frame size counts the stuffed bytes. The reader
    // must step by that size first and undo the stuffing inside the frame.
    QTest::newRow("v2.4 frame unsynchronisation")
        << tag(4, frame(4, "USLT", unsynchronise(uslt(0, yy)), 0x02)) << yy;
    // Flag 0x01 puts a four-byte length before the payload. Unless it is skipped, its first byte
    // would be taken for the text encoding.
    QTest::newRow("v2.4 data length indicator")
        << tag(4, frame(4, "USLT", syncSafe(quint32(uslt(0, "dli").size())) + uslt(0, "dli"), 0x01))
        << "dli";
    // Grouping adds one byte before the payload. Its flag is 0x40 in v2.4 but 0x20 in v2.3, where
    // 0x40 means encrypted, so the bits must be read by version.
    QTest::newRow("v2.4 group id")
        << tag(4, frame(4, "USLT", "\x07" + uslt(0, "grouped"), 0x40)) << "grouped";
    QTest::newRow("v2.3 group id")
        << tag(3, frame(3, "USLT", "\x07" + uslt(0, "grouped"), 0x20)) << "grouped";
    // The payload is really plain text. A reader that overlooked the flag would return "zipped",
    // so the expected "clear" proves that the frame was stepped over.
    QTest::newRow("v2.3 compressed skipped")
        << tag(3, frame(3, "USLT", uslt(0, "zipped"), 0x80) + frame(3, "USLT", uslt(0, "clear")))
        << "clear";
    QTest::newRow("v2.3 encrypted skipped")
        << tag(3, frame(3, "USLT", uslt(0, "secret"), 0x40) + frame(3, "USLT", uslt(0, "clear")))
        << "clear";
    QTest::newRow("v2.4 compressed skipped")
        << tag(4, frame(4, "USLT", uslt(0, "zipped"), 0x08) + frame(4, "USLT", uslt(0, "clear")))
        << "clear";
    // After the group byte nothing is left of the frame, not even an encoding byte.
    QTest::newRow("v2.4 group byte fills frame")
        << tag(4, frame(4, "USLT", "\x07", 0x40)) << QString();

    // The stored 6 plus the 4 bytes of the size field make 10 bytes to skip before the first
    // frame.
    const QByteArray ext3 = be32(6) + QByteArray(6, '\0'); // size excludes its own 4 bytes
    QTest::newRow("v2.3 extended header")
        << tag(3, ext3 + frame(3, "USLT", uslt(0, "after ext")), 0x40) << "after ext";
    // In v2.4 the size does include its own 4 bytes and is sync-safe, so 6 means 6 bytes in all.
    // Using the v2.3 rule would overshoot by 4 and miss the frame.
    const QByteArray ext4 = syncSafe(6) + QByteArray("\x01\0", 2);
    QTest::newRow("v2.4 extended header")
        << tag(4, ext4 + frame(4, "USLT", uslt(0, "after ext")), 0x40) << "after ext";

    // A 200-byte frame whose size a v2.4 writer stored as a plain integer (sync-safe: 72).
    QByteArray plainSized = frame(4, "TXXX", txxx(0, "note", QString(200 - 6, QLatin1Char('x'))));
    // Plain 200 is the bytes 00 00 00 C8. Stepping by 72 would land among the x characters, where
    // no frame id stands, while 200 lands on USLT; that difference lets a reader choose.
    plainSized.replace(4, 4, be32(200));
    QTest::newRow("v2.4 plain frame size stepped over")
        << tag(4, plainSized + frame(4, "USLT", uslt(0, "found"))) << "found";
    // Sync-safe size 200 (0x01 0x48) lands on the next frame id: it is always used.
    QTest::newRow("v2.4 sync-safe size kept") << tag(4,
        frame(4, "TXXX", txxx(0, "note", QString(200 - 6, QLatin1Char('x'))))
            + frame(4, "USLT", uslt(0, "found")))
                                              << "found";

    // A well-formed USLT frame stands behind eight zero bytes and must stay unread.
    QTest::newRow("padding ends walk") << tag(
        3, frame(3, "TIT2", "\0t") + QByteArray(8, '\0') + frame(3, "USLT", uslt(0, "hidden")))
                                       << QString();
    QTest::newRow("lower-case frame id ends walk")
        << tag(3, frame(3, "tit2", "\0t") + frame(3, "USLT", uslt(0, "hidden"))) << QString();
    // Byte 3 of the header is the major version. The frames behind it are valid v2.3, so the
    // version alone causes the refusal.
    QTest::newRow("version 5 refused")
        << QByteArray(tag(3, frame(3, "USLT", uslt(0, "x")))).replace(3, 1, "\x05") << QString();
    QTest::newRow("not a tag") << QByteArray("TAG") + QByteArray(20, 'x') << QString();
}

void TestEmbedded::id3()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(readId3Lyrics(bytes), expected);
}

void TestEmbedded::lyrics3_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QByteArray audio(300, '\x55');
    // An ID3v1 tag takes exactly 128 bytes at the end of a file: TAG and 125 more.
    const QByteArray v1 = "TAG" + QByteArray(125, ' ');
    QTest::newRow("IND then LYR, before ID3v1")
        << audio + lyrics3Block({ { "IND", "110" }, { "LYR", kLrc.toUtf8() } }) + v1 << kLrc;
    QTest::newRow("LYR first") << lyrics3Block({ { "LYR", "  words  " } }) << "words";
    QTest::newRow("utf8 text") << lyrics3Block({ { "LYR", "noći" } }) << "noći";
    QTest::newRow("no LYR field") << lyrics3Block({ { "IND", "110" }, { "ETT", "Title" } })
                                  << QString();
    QByteArray pastEnd = lyrics3Block({ { "LYR", "abc" } });
    // Offset 14 is the LYR size itself, now far larger than the block.
    pastEnd.replace(14, 5, "99999");
    QTest::newRow("field size past the end") << pastEnd << QString();
    QByteArray notNumber = lyrics3Block({ { "IND", "110" }, { "LYR", "abc" } });
    // The damaged size belongs to the IND field in front. Without it there is no way to find where
    // LYR starts, so the intact lyrics are given up too.
    notNumber.replace(14, 5, "1x0zz");
    QTest::newRow("size not a number") << notNumber << QString();
    QByteArray negative = lyrics3Block({ { "IND", "110" }, { "LYR", "abc" } });
    // A signed parse would accept -0003 and move the position backwards, so a negative size has to
    // end the reading.
    negative.replace(14, 5, "-0003");
    QTest::newRow("negative size") << negative << QString();
    // Seven bytes stand between the markers, one fewer than the eight of a field's id and size.
    QTest::newRow("end marker too close") << QByteArray("LYRICSBEGINLYR0000LYRICS200") << QString();
    QTest::newRow("end before begin")
        << QByteArray("LYRICS200 xxxxxxxxxxxxxxxxxxxxxx LYRICSBEGIN") << QString();
}

void TestEmbedded::lyrics3()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(readLyrics3v2(bytes), expected);
}

void TestEmbedded::mp4_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Filler puts some distance between the start of the buffer and the atom, whose size stands in
    // the four bytes before its name.
    const QByteArray ilst = QByteArray(40, 'm');
    QTest::newRow("data child") << ilst + mp4Lyrics(kLrc.toUtf8()) << kLrc;
    // Cutting the first four bytes leaves the atom name at index 0, with no size in front of it to
    // read.
    QTest::newRow("atom at index 0 is skipped")
        << mp4Lyrics("x").mid(4) + QByteArray(40, '\0') << QString();
    QByteArray small = mp4Lyrics("ab");
    // The atom really is 26 bytes long; 23 is one below the smallest that can hold a child with
    // its header.
    small.replace(0, 4, be32(23));
    QTest::newRow("atom size below 24") << ilst + small << QString();
    QByteArray overrun = mp4Lyrics("abc");
    overrun.replace(0, 4, be32(4000));
    QTest::newRow("atom overruns buffer") << ilst + overrun << QString();
    QByteArray childOverrun = mp4Lyrics("abcdefghijk");
    // Offset 8 is the size of the data child. The parent's size stays correct, so only a check of
    // the child against its parent catches this.
    childOverrun.replace(8, 4, be32(5000));
    QTest::newRow("child overruns atom") << ilst + childOverrun << QString();
    QByteArray tinyChild = mp4Lyrics("abcdefghijk");
    tinyChild.replace(8, 4, be32(3));
    QTest::newRow("child below 16 bytes") << ilst + tinyChild << QString();
    // A bad match must not end the search: the first atom claims 4000 bytes and is passed over,
    // and the second supplies the text.
    QTest::newRow("bad occurrence, then a good one")
        << ilst + overrun.left(30) + mp4Lyrics("second") << "second";
    const QByteArray name = be32(16 + 4) + "name" + be32(0) + be32(0) + "xxxx";
    QByteArray twoChildren = mp4Lyrics("lyrics after name");
    // The 20-byte name atom goes in at offset 8, before the data child. The parent's size then has
    // to be rewritten, or it would end before the lyrics do.
    twoChildren.insert(8, name);
    twoChildren.replace(0, 4, be32(quint32(twoChildren.size())));
    QTest::newRow("non-data child first") << ilst + twoChildren << "lyrics after name";
}

void TestEmbedded::mp4()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(readMp4Lyrics(bytes), expected);
}

void TestEmbedded::vorbis_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // This is a 20-byte comment header: packet type 3, the codec name, a five-byte vendor string
    // and a comment count. The count stays 3 although the rows using it add only one or two
    // comments.
    const QByteArray head = QByteArray("\x03vorbis") + le32(5) + "Lavf5" + le32(3);
    QTest::newRow("upper-case key") << head + vorbisComment("LYRICS=" + kLrc.toUtf8()) << kLrc;
    QTest::newRow("lower-case key") << head + vorbisComment("lyrics=noći") << "noći";
    // The keys are ranked, not taken in file order: the synced key wins although the plain one
    // comes first.
    QTest::newRow("synced before plain")
        << head + vorbisComment("LYRICS=plain") + vorbisComment("SyncedLyrics=[00:01.00]s")
        << "[00:01.00]s";
    QTest::newRow("unsynced before plain")
        << head + vorbisComment("LYRICS=plain") + vorbisComment("UNSYNCEDLYRICS=un") << "un";
    QTest::newRow("length past the end") << head + le32(900) + "LYRICS=short" << QString();
    // A length of 7 is used up by the key and its equals sign, so the x after it doesn't belong to
    // the comment.
    QTest::newRow("length not above key") << head + le32(7) + "LYRICS=" + "x" << QString();
    // The 600000 bytes are really present, so it is the size limit that refuses this comment and
    // not the end of the buffer.
    QTest::newRow("length over 512 KiB")
        << head + le32(600000) + "LYRICS=x" + QByteArray(600000, ' ') << QString();
    // There is no room before the key for its four-byte length, so nothing may be read in front of
    // it.
    QTest::newRow("key at the very start") << QByteArray("LYRICS=abc") << QString();
    QTest::newRow("empty value, later one used")
        << head + vorbisComment("LYRICS=  ") + vorbisComment("LYRICS=second") << "second";

    // The packet has 20 + 4 + 711 = 735 bytes. Pages of 300 cut it at 300 and 600, both inside the
    // run of a's, so a page header left in would show up in the text.
    const QByteArray packet = head + vorbisComment("LYRICS=" + QByteArray(700, 'a') + " end");
    QTest::newRow("ogg packet across pages")
        << oggPacketPages(7, packet, 300) << QString(700, QLatin1Char('a')) + " end";
    // The value's length is chosen to make the packet exactly 510 bytes: 20 + 4 + 7 + 479. That is
    // two full segments, which brings out the closing zero.
    const QByteArray exact = head.left(head.size() - 4) + le32(1)
        + vorbisComment("LYRICS=" + QByteArray(510 - head.size() - 11, 'b'));
    QTest::newRow("ogg zero-length segment")
        << oggPacketPages(7, exact, 510) << QString(510 - head.size() - 11, QLatin1Char('b'));
    // The first two pages carry segments but no bytes. The reader must still move past them to
    // reach the packet.
    QTest::newRow("ogg pages of zero-length segments") << oggPage(7, QByteArray(255, '\0'), {})
            + oggPage(7, QByteArray(1, '\0'), {})
            + oggPacketPages(7, packet, 4000) << QString(700, QLatin1Char('a')) + " end";
    // The split at 400 falls inside the lyrics and a page with serial 9 sits between the halves.
    // Joining pages without looking at the serial would put twenty z's in the text.
    QTest::newRow("ogg other stream's pages left out") << oggPacketPages(7, packet.left(400), 4000)
            + oggPage(9, QByteArray(1, char(20)), QByteArray(20, 'z'))
            + oggPacketPages(7, packet.mid(400), 4000) << QString(700, QLatin1Char('a')) + " end";
    // The lacing promises 200 × 255 = 51000 bytes, but the body has six.
    QTest::newRow("ogg lacing past the end")
        << oggPage(7, QByteArray(200, '\xFF'), "LYRICS") << QString();
    QTest::newRow("flac block") << QByteArray("fLaC") + char(0x84) + char(0) + char(0)
            + char(head.size() + 20) + head + vorbisComment("LYRICS=flac words")
                                << "flac words";
}

void TestEmbedded::vorbis()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(readVorbisLyrics(bytes), expected);
}

void TestEmbedded::files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: use the fixture of that name
    QTest::addColumn<QString>("label");
    QTest::addColumn<Times>("times");
    QTest::addColumn<QString>("firstText");

    const QString mp3 = QStringLiteral("Embedded MP3 lyrics (ID3v2)");
    const QString wav = QStringLiteral("Embedded WAV lyrics (ID3v2)");
    const QString mp4 = QStringLiteral("Embedded M4A/MP4 lyrics (©lyr)");
    const QString vorbis = QStringLiteral("Embedded Vorbis lyrics");
    const Times both { 1500, 5200 };
    const QString shadows = QStringLiteral("Shadows rise in the cathedral");
    const QByteArray audio = fixture("lyrics-plain.mp3");
    const QList<SyltEntry> entries { { QStringLiteral("Shadows"), 1500 },
        { QStringLiteral("Wings"), 5200 } };

    QTest::newRow("ffmpeg mp3 TXXX") << "lyrics-txxx.mp3" << QByteArray() << mp3 << both << shadows;
    QTest::newRow("ffmpeg flac lower-case key")
        << "lyrics.flac" << QByteArray() << vorbis << both << shadows;
    QTest::newRow("ffmpeg ogg") << "lyrics.ogg" << QByteArray() << vorbis << both << shadows;
    QTest::newRow("ffmpeg m4a") << "lyrics.m4a" << QByteArray() << mp4 << both << shadows;
    QTest::newRow("mp4 lyrics beyond the head")
        << "lyrics-big.mp4" << QByteArray() << mp4 << both << shadows;
    // One line a second, from 0 to 1999000 ms, enough to show a missing or repeated stretch
    // anywhere in the text.
    Times longTimes;
    for (qint64 i = 0; i < 2000; ++i)
        longTimes.append(i * 1000);
    QTest::newRow("ogg comment across pages") << "lyrics-long.ogg" << QByteArray() << vorbis
                                              << longTimes << "Line number 0 of the long lyrics";

    QTest::newRow("mp3 USLT") << "uslt.mp3" << tag(3, frame(3, "USLT", uslt(1, kLrc))) + audio
                              << mp3 << both << shadows;
    QTest::newRow("mp3 SYLT") << "sylt.mp3" << tag(4, frame(4, "SYLT", sylt(3, 2, entries))) + audio
                              << mp3 << both << "Shadows";
    // Lines without a stamp have time -1, which is also how files() decides that the result must
    // not count as synced.
    QTest::newRow("mp3 plain USLT")
        << "plain.mp3" << tag(3, frame(3, "USLT", uslt(1, "Gavran pjeva u noći"))) + audio << mp3
        << Times { -1 } << "Gavran pjeva u noći";
    QTest::newRow("wav id3 chunk")
        << "chunk.wav" << wavWithChunk("id3 ", tag(3, frame(3, "USLT", uslt(0, kLrc)))) << wav
        << both << shadows;
    QTest::newRow("wav ID3 chunk")
        << "chunk2.wav" << wavWithChunk("ID3 ", tag(4, frame(4, "USLT", uslt(3, kLrc)))) << wav
        << both << shadows;
    // The chunk takes 17 bytes, 8 of header and 9 of payload, one short of a full ID3 header. The
    // RIFF size isn't adjusted here as it is in wavWithChunk.
    QByteArray lateChunk
        = fixture("lyrics-plain.wav") + "id3 " + le32(9) + QByteArray("ID3\x03\0\0\0\0\x01", 9);
    QTest::newRow("wav chunk within the last 18 bytes")
        << "late.wav" << lateChunk << QString() << Times {} << QString();
    QTest::newRow("mp3 Lyrics3v2 before ID3v1")
        << "l3.mp3"
        << audio + lyrics3Block({ { "IND", "110" }, { "LYR", kLrc.toUtf8() } }) + "TAG"
            + QByteArray(125, ' ')
        << "Embedded MP3 lyrics (Lyrics3v2)" << both << shadows;
    // The tag follows the audio, so looking only at the start of the file wouldn't find it.
    QTest::newRow("mp3 ID3v2 appended at the end")
        << "appended.mp3" << audio + tag(4, frame(4, "USLT", uslt(3, kLrc))) << mp3 << both
        << shadows;
    QTest::newRow("mp3 without lyrics")
        << "lyrics-plain.mp3" << QByteArray() << QString() << Times {} << QString();
    QTest::newRow("shorter than 16 bytes")
        << "tiny.mp3" << QByteArray("ID3\x03\0\0\0\0\0\x05USLT", 14) << QString() << Times {}
        << QString();
    QTest::newRow("missing file") << "does-not-exist.mp3" << QByteArray("-") << QString()
                                  << Times {} << QString();
}

void TestEmbedded::files()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(Times, times);
    QFETCH(QString, firstText);

    QTemporaryDir dir;
    QString path = QStringLiteral(NOCTYR_FIXTURE_DIR "/") + name;
    // A lone dash marks a path that is never written, to keep it apart from empty bytes, which
    // select a fixture.
    if (bytes == "-") {
        path = dir.filePath(name);
    } else if (!bytes.isEmpty()) {
        path = dir.filePath(name);
        QVERIFY(writeFile(path, bytes));
    }
    // With no side-car beside the file both calls must agree. A .lrc or .txt with a fixture's base
    // name, put in the fixture directory, would take precedence in loadLocalLyrics and break that
    // row.
    for (const LyricsData &d : { readEmbeddedLyrics(path), loadLocalLyrics(path) }) {
        QCOMPARE(d.source, label);
        Times got;
        for (const LyricLine &l : d.lines)
            got.append(l.timeMs);
        QCOMPARE(got, times);
        QCOMPARE(d.synced, !times.isEmpty() && times.first() >= 0);
        QCOMPARE(d.lines.isEmpty() ? QString() : d.lines.first().text, firstText);
    }
}

void TestEmbedded::sideCars_data()
{
    QTest::addColumn<QString>("lrc"); // "-" for no file
    QTest::addColumn<QString>("txt");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("firstText");

    const QString embedded = QStringLiteral("Embedded MP3 lyrics (ID3v2)");
    QTest::newRow(".lrc wins over embedded") << "[00:01.00]from lrc"
                                             << "-"
                                             << "Local .lrc file"
                                             << "from lrc";
    QTest::newRow(".lrc before .txt") << "[00:01.00]from lrc"
                                      << "from txt"
                                      << "Local .lrc file"
                                      << "from lrc";
    // An empty string still creates the file, unlike the dash. A side-car without usable text must
    // not hide the next source.
    QTest::newRow("empty .lrc, .txt used") << ""
                                           << "from txt"
                                           << "Local .txt file"
                                           << "from txt";
    QTest::newRow("blank .lrc, .txt used") << " \n\t\n"
                                           << "from txt"
                                           << "Local .txt file"
                                           << "from txt";
    // The player's own transcripts show as what they are, by the source they were made by.
    QTest::newRow("our transcript under its source")
        << "[ti:Song]\n[by:Noctyr Player Whisper AI]\n[re:Auto-Transcript (Local Audio STT)]\n"
           "[00:01.00]machine"
        << "-"
        << "Auto-Transcript (Local Audio STT)"
        << "machine";
    QTest::newRow("our transcript from before sources were kept")
        << "[by:Noctyr Player Whisper AI]\n[00:01.00]whisper"
        << "-"
        << "Auto-Transcript (Saved .lrc file)"
        << "whisper";
    QTest::newRow("our older mark") << "[by:Noctyr Player Auto-Transcript]\n[00:01.00]machine"
                                    << "-"
                                    << "Auto-Transcript (Saved .lrc file)"
                                    << "machine";
    QTest::newRow("our transcript saved as .txt")
        << "-"
        << "[by:Noctyr Player]\n[re:Auto-Transcript (Acoustic Phrase Map)]\n[00:00.00]\u266A x"
        << "Auto-Transcript (Acoustic Phrase Map)"
        << "\u266A x";
    // A label this long is refused, but the file still counts as the player's own, so it gets the
    // general label instead.
    QTest::newRow("a label past reason is not taken")
        << "[by:Noctyr Player]\n[re:" + QString(200, QLatin1Char('x')) + "]\n[00:01.00]long"
        << "-"
        << "Auto-Transcript (Saved .lrc file)"
        << "long";
    // Only the start of the file is searched for the mark. The 600 line breaks push it out of
    // reach, while the lyrics below them are still read.
    QTest::newRow("our mark past the first 512 bytes: the user's")
        << QString(600, QLatin1Char('\n')) + "[by:Noctyr Player Whisper AI]\n[00:01.00]late"
        << "-"
        << "Local .lrc file"
        << "late";
    QTest::newRow("a source line without our mark: the user's")
        << "[re:Auto-Transcript (Local Audio STT)]\n[00:01.00]user"
        << "-"
        << "Local .lrc file"
        << "user";
    QTest::newRow("mark in another case is not ours")
        << "[by:noctyr player auto-transcript]\n[00:01.00]user"
        << "-"
        << "Local .lrc file"
        << "user";
    // The limit is 512 × 1024 = 524288 bytes and is exclusive. The text is ASCII, so characters
    // and bytes count alike, and the next row with one more byte falls through to the .txt file.
    QTest::newRow("just under 512 KiB used")
        << QString(524287, QLatin1Char('a')) << "-"
        << "Local .lrc file" << QString(524287, QLatin1Char('a'));
    QTest::newRow("512 KiB ignored") << QString(524288, QLatin1Char('a')) << "from txt"
                                     << "Local .txt file"
                                     << "from txt";
    QTest::newRow("no side-car") << "-"
                                 << "-" << embedded << "embedded words";
}

void TestEmbedded::sideCars()
{
    QFETCH(QString, lrc);
    QFETCH(QString, txt);
    QFETCH(QString, label);
    QFETCH(QString, firstText);

    QTemporaryDir dir;
    // The second dot in the name matters: only the last suffix may be replaced, giving
    // Song.v2.lrc.
    const QString media = dir.filePath(QStringLiteral("Song.v2.mp3"));
    // The media file has lyrics of its own in every row, so a side-car that is wrongly refused
    // shows up as the embedded label.
    QVERIFY(writeFile(
        media, tag(3, frame(3, "USLT", uslt(0, "embedded words"))) + fixture("lyrics-plain.mp3")));
    if (lrc != QLatin1String("-"))
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Song.v2.lrc")), lrc.toUtf8()));
    if (txt != QLatin1String("-"))
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Song.v2.txt")), txt.toUtf8()));
    // A side-car named after the first suffix only is not the track's.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Song.lrc")), "[00:09.00]wrong file"));

    const LyricsData d = loadLocalLyrics(media);
    QCOMPARE(d.source, label);
    QVERIFY(!d.lines.isEmpty());
    QCOMPARE(d.lines.first().text, firstText);

    // A directory given as the path yields an empty result.
    QVERIFY(loadLocalLyrics(dir.path()).isEmpty());
}

// Each row gives the LRC text, the source it is parsed under, the exact file text expected and the
// label seen after reading that file back.
void TestEmbedded::ownTranscriptFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("label");

    const QList<LyricLine> lines { { 1500, QStringLiteral("One") },
        { 4200, QStringLiteral("Two") } };
    // buildLrc has already put a mark in, so only the source line is added, directly below it.
    QTest::newRow("transcript with title and artist")
        << buildLrc(lines, QStringLiteral("Song"), QStringLiteral("Band"))
        << "Auto-Transcript (Local Audio STT)"
        << "[ti:Song]\n[ar:Band]\n[by:Noctyr Player Whisper AI]\n"
           "[re:Auto-Transcript (Local Audio STT)]\n[00:01.50] One\n[00:04.20] Two"
        << "Auto-Transcript (Local Audio STT)";
    // This text has no mark, so both the mark and the source line go in front of it.
    QTest::newRow("online lyrics get our mark")
        << "[00:01.50] One\n[00:04.20] Two"
        << "Auto-Transcript (Synced LRC)"
        << "[by:Noctyr Player]\n[re:Auto-Transcript (Synced LRC)]\n[00:01.50] One\n[00:04.20] Two"
        << "Auto-Transcript (Synced LRC)";
    // A title long enough to push buildLrc's mark past the bytes searched for it.
    const QString longTitle(600, QLatin1Char('t'));
    // The title takes more than 512 bytes, so a reader wouldn't reach the mark behind it. A second
    // mark goes in front and the old text stays whole.
    QTest::newRow("mark too late: ours added in front")
        << buildLrc(lines, longTitle, QString()) << "Auto-Transcript (Acoustic Phrase Map)"
        << "[by:Noctyr Player]\n[re:Auto-Transcript (Acoustic Phrase Map)]\n"
            + buildLrc(lines, longTitle, QString())
        << "Auto-Transcript (Acoustic Phrase Map)";
    // No line break follows the mark here, so one must be written before the source line.
    QTest::newRow("mark on the last line")
        << "[00:01.50] One\n[00:04.20] Two\n[by:Noctyr Player Whisper AI]"
        << "Auto-Transcript (Whisper AI Audio STT)"
        << "[00:01.50] One\n[00:04.20] Two\n[by:Noctyr Player Whisper AI]\n"
           "[re:Auto-Transcript (Whisper AI Audio STT)]"
        << "Auto-Transcript (Whisper AI Audio STT)";
    // The closing bracket is removed and the line break becomes a space, so "Odd ]label" and the
    // stamp after it stay in one tag. Otherwise the file would gain a lyric line at nine seconds.
    QTest::newRow("a label cannot break out of its line")
        << buildLrc(lines, QString(), QString()) << "Odd ]label\n[00:09.00] injected"
        << "[by:Noctyr Player Whisper AI]\n[re:Odd label [00:09.00 injected]\n"
           "[00:01.50] One\n[00:04.20] Two"
        << "Odd label [00:09.00 injected";
}

// What the card writes beside a track reads back under the transcript's own label, with the
// same lines.
void TestEmbedded::ownTranscriptFile()
{
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(QString, written);
    QFETCH(QString, label);

    const LyricsData transcript = parseLrc(text, source);
    const QString fileText = ownTranscriptFileText(transcript);
    QCOMPARE(fileText, written);
    // The mark must also be found in the UTF-8 bytes, the form in which the file is read again.
    QVERIFY(isOwnTranscript(fileText.toUtf8()));

    QTemporaryDir dir;
    const QString media = dir.filePath(QStringLiteral("song.mp3"));
    QVERIFY(writeFile(media, fixture("lyrics-plain.mp3")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("song.lrc")), fileText.toUtf8()));
    const LyricsData back = loadLocalLyrics(media);
    QCOMPARE(back.source, label);
    QVERIFY(back.synced);
    // Comparing the counts first keeps the loop within both lists, as a failed QCOMPARE leaves the
    // function.
    QCOMPARE(back.lines.size(), transcript.lines.size());
    for (qsizetype i = 0; i < back.lines.size(); ++i) {
        QCOMPARE(back.lines[i].timeMs, transcript.lines[i].timeMs);
        QCOMPARE(back.lines[i].text, transcript.lines[i].text);
    }
}

void TestEmbedded::hostileId3_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = frame(3, "USLT", uslt(0, "x"));
    QByteArray pastEnd = tag(3, good, 0, 0);
    // The frame size starts at offset 14, after the 10-byte tag header and the four-letter id. No
    // padding was added, so the buffer ends with the frame.
    pastEnd.replace(14, 4, be32(0x7FFFFFF0));
    QTest::newRow("frame size past the end") << pastEnd;
    QByteArray maxSize = tag(3, good, 0, 0);
    // As a signed 32-bit number this is -1, and adding a header length to it wraps round, so the
    // check must not depend on such a sum.
    maxSize.replace(14, 4, be32(0xFFFFFFFF));
    QTest::newRow("frame size 4 GiB") << maxSize;
    QByteArray v4max = tag(4, good, 0, 0);
    // Read as sync-safe this is 268435455 and read as a plain integer it is larger still, so
    // neither reading fits.
    v4max.replace(14, 4, "\x7F\x7F\x7F\x7F");
    QTest::newRow("v2.4 both sizes huge") << v4max;
    QByteArray tagTooBig = tag(3, good);
    tagTooBig.replace(6, 4, "\x7F\x7F\x7F\x7F");
    QTest::newRow("tag size past the buffer") << tagTooBig;
    // Adding the four bytes of the size field would wrap to 3 in 32 bits and look like a short
    // header.
    QByteArray extHuge = tag(3, be32(0xFFFFFFFF) + good, 0x40);
    QTest::newRow("extended header size 4 GiB") << extHuge;
    // The literal is split after \x01 because the e of eng is a hex digit and would otherwise
    // become part of the escape.
    QTest::newRow("SYLT with odd utf16 text") << tag(3,
        frame(3, "SYLT",
            QByteArray("\x01"
                       "eng\x02\x01",
                6)
                + "abc"));
    QTest::newRow("SYLT descriptor never ends") << tag(3,
        frame(3, "SYLT",
            QByteArray("\x01"
                       "eng\x02\x01",
                6)
                + QByteArray(33, 'q')));
    QTest::newRow("USLT utf16 odd length") << tag(3,
        frame(3, "USLT",
            QByteArray("\x01"
                       "eng\0\0",
                6)
                + "abc"));
    QTest::newRow("USLT utf16 without BOM") << tag(3,
        frame(3, "USLT",
            QByteArray("\x01"
                       "eng\0\0a\0b\0",
                10)));
    QTest::newRow("header only") << QByteArray("ID3\x04\0\0\0\0\0\x0a", 10);
    // The buffer stops six bytes into the frame header, in the middle of the size.
    QTest::newRow("frame header cut") << QByteArray("ID3\x03\0\0\0\0\0\x0aUSLT\0\0", 16);
    // Undoing the stuffing looks at the byte after each FF, and the last FF has none.
    QTest::newRow("unsync of trailing 0xFF") << QByteArray("ID3\x03\0\x80\0\0\0\x02\xFF\xFF", 12);
}

void TestEmbedded::hostileId3()
{
    QFETCH(QByteArray, bytes);
    const QString text = readId3Lyrics(bytes);
    // Nothing here is valid lyrics; the point is that every size is checked.
    QVERIFY(text.size() < 8);
    // Each input is also cut at every length from nothing to the whole, so every field gets to be
    // the one that is cut off.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        const QByteArray copy = bytes.left(cut); // a separate allocation, so ASan sees overreads
        (void)readId3Lyrics(copy);
    }
}

// A million SYLT entries must end in bounded time with every entry in place.
void TestEmbedded::millionSyltEntries()
{
    QByteArray payload = QByteArray("\x00"
                                    "eng\x02\x01",
                             6)
        + QByteArray("d\0", 2);
    // Each entry takes six bytes, the letter, its terminator and a four-byte time, so the payload
    // comes to 6000008 bytes.
    payload.reserve(payload.size() + 1000000 * 6);
    // The times rise in steps of 10 ms, the finest that an LRC stamp shows. No two entries share a
    // stamp, so none are joined.
    for (quint32 i = 0; i < 1000000; ++i)
        payload += QByteArray("a\0", 2) + be32(i * 10);
    const QByteArray bytes = tag(4, frame(4, "SYLT", payload));

    QElapsedTimer timer;
    timer.start();
    const QString text = readId3Lyrics(bytes);
    // The time is only logged; no limit is asserted on it.
    qInfo("1,000,000 SYLT entries read in %lld ms", timer.elapsed());
    QCOMPARE(text.count(QLatin1Char('\n')), 999999);
    // The last entry has 999999 × 10 = 9999990 ms, that is 166 minutes and 39.99 seconds.
    QVERIFY(text.endsWith(QStringLiteral("[166:39.99] a")));

    // As a file the tag is bigger than the 4 MiB head: the frame runs past it and is dropped.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.mp3"));
    QVERIFY(writeFile(path, bytes + fixture("lyrics-plain.mp3")));
    // The audio that follows has no lyrics either, so nothing else can fill the result.
    QVERIFY(readEmbeddedLyrics(path).isEmpty());
}

// This main creates no GUI application, so the test runs without a display. The moc include below
// it is needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEmbedded)
#include "tst_embedded.moc"
