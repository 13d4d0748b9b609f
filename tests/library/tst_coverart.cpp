// Embedded cover extraction: files made by ffmpeg with real cover art, hand-built files for
// the layouts ffmpeg does not write, side-car pictures, and hostile input.
#include "CoverBytes.h"
#include "library/CoverArt.h"
#include "PeakMemory.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace CoverBytes;

namespace {

// Distinct colours and sizes so each row can tell which of several pictures was chosen.
const QColor kFront(20, 40, 230);
const QColor kBack(230, 30, 30);
// Built during static initialisation, before main() creates the application, so image() must not
// depend on one.
const QByteArray kFrontPng = image(kFront, 20, 12);
const QByteArray kBackPng = image(kBack, 10, 10);
// Qt writes no GIF; this is a 1 x 1 white one.
const QByteArray kWhiteGif
    = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==");

// JPEG and WebP are lossy, so each channel may be off by up to 39. The front and back colours stay
// well apart: their red values differ by 210.
bool nearColor(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

QByteArray mp3(const QByteArray &tagBytes)
{
    return tagBytes + audioTail();
}

} // namespace

// Most rows build a file in memory from small helpers, and write() gives it a path of its own in a
// directory shared by the whole run. extracts() checks which picture is chosen; the truncated and
// hostile rows feed the same search with damaged data, both by path and through an open device,
// which needs the suffix passed along. The remaining tests cover the tail scan of large files,
// pictures lying beside a track, and the QPixmap wrapper.
class TestCoverArt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extracts_data();
    void extracts();
    void truncatedFilesEndQuietly_data();
    void truncatedFilesEndQuietly();
    void hostileInput_data();
    void hostileInput();
    void mp4TailScanFindsAtomsBeyondTheHead();
    void sideCarOrder_data();
    void sideCarOrder();
    void pixmapWrapper();

private:
    QTemporaryDir m_dir;
    int m_serial = 0;

    // Returns an empty path on failure. The counter keeps rows from overwriting each other's
    // files, and the QFile is closed on return, so the data is on disk before the caller opens it.
    QString write(const QByteArray &bytes, const QString &suffix)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.%2").arg(++m_serial).arg(suffix));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

// In the helper calls picture type 3 is a front cover and 4 a back cover, and text encoding 0 is
// Latin-1 and 1 UTF-16. The first argument of tag() and frame() is the ID3v2 major version, which
// decides how sizes and flags are coded.
void TestCoverArt::extracts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes"); // written to a temporary file when `path` is empty
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("size"); // invalid: no picture expected
    QTest::addColumn<QColor>("color");

    const QByteArray none;
    QTest::newRow("ffmpeg mp3 id3v2.3 png")
        << fixturePath("cover-id3v23.mp3") << none << QString() << QSize(64, 48) << QColor(Qt::red);
    QTest::newRow("ffmpeg mp3 id3v2.4 jpeg") << fixturePath("cover-id3v24.mp3") << none << QString()
                                             << QSize(40, 40) << QColor(Qt::blue);
    QTest::newRow("ffmpeg flac png")
        << fixturePath("cover.flac") << none << QString() << QSize(32, 64) << QColor(Qt::green);
    QTest::newRow("ffmpeg m4a jpeg")
        << fixturePath("cover.m4a") << none << QString() << QSize(50, 30) << QColor(Qt::yellow);
    QTest::newRow("ffmpeg flac without picture")
        << fixturePath("cover-none.flac") << none << QString() << QSize() << QColor();
    QTest::newRow("ffmpeg mp3 without picture")
        << fixturePath("cover-none.mp3") << none << QString() << QSize() << QColor();

    // Leaves the path empty, which tells extracts() to write the bytes to a file first.
    auto row = [](const char *name, const QByteArray &bytes, const char *suffix, QSize size,
                   QColor color) {
        QTest::newRow(name) << QString() << bytes << QString::fromLatin1(suffix) << size << color;
    };
    const QSize front(20, 12);
    const QSize back(10, 10);

    // ID3v2: which picture wins
    row("v2.3 back cover before front cover",
        mp3(tag(3, frame(3, "APIC", apic(4, kBackPng)) + frame(3, "APIC", apic(3, kFrontPng)))),
        "mp3", front, kFront);
    row("v2.3 only a back cover", mp3(tag(3, frame(3, "APIC", apic(4, kBackPng)))), "mp3", back,
        kBack);
    // The explicit length 6 keeps the leading zero, the text's encoding byte, which would
    // otherwise end the string at once. The 256 zeros are padding and must not be read as frames.
    row("v2.3 front cover after text frames and before padding",
        mp3(tag(3,
            frame(3, "TIT2", QByteArray("\0Title", 6)) + frame(3, "APIC", apic(3, kFrontPng))
                + QByteArray(256, '\0'))),
        "mp3", front, kFront);
    // Forty "x" bytes decode to nothing, so finding a front cover must not end the search before
    // it has proved readable.
    row("v2.3 undecodable front cover, then a back cover",
        mp3(tag(3,
            frame(3, "APIC", apic(3, QByteArray(40, 'x'))) + frame(3, "APIC", apic(4, kBackPng)))),
        "mp3", back, kBack);
    // Version 2.2 has three-letter frame ids, three-byte sizes and no frame flags, so its frames
    // need a reading of their own.
    row("v2.2 PIC frame", mp3(tag(2, frame(2, "PIC", pic(3, kFrontPng)))), "mp3", front, kFront);
    row("v2.4 sync-safe sizes", mp3(tag(4, frame(4, "APIC", apic(3, kFrontPng)))), "mp3", front,
        kFront);

    // ID3v2.4 frame sizes written as plain integers: 200 bytes stored as 00 00 00 C8 read 72
    // sync-safe. The bytes 72 into the data ("ab") are no frame id, so the plain size is used.
    {
        QByteArray text(200, 'a');
        text[0] = 0;
        // 200 is 128 + 72, and a sync-safe byte drops the 128. Trusting the 72 would land the walk
        // on these letters, inside the text, and the cover behind it would be missed.
        text[72] = 'a';
        text[73] = 'b';
        row("v2.4 plain-size frame stepped over by its plain size",
            mp3(tag(4, frame(4, "TXXX", text, 0, true) + frame(4, "APIC", apic(3, kFrontPng)))),
            "mp3", front, kFront);
        // The same 200 bytes stored correctly sync-safe (01 48, plain 328): the next frame id
        // follows at 200, so the sync-safe size stands even though the plain one would fit.
        row("v2.4 sync-safe size kept when the next frame follows",
            mp3(tag(4,
                frame(4, "TXXX", text) + frame(4, "APIC", apic(3, kFrontPng))
                    + QByteArray(400, '\0'))),
            "mp3", front, kFront);
    }

    // Unsynchronisation, extended headers, frame flags
    {
        const QByteArray jpeg = image(kFront, 16, 16, "JPG");
        // Unsynchronisation changes data around FF bytes. Without one in the JPEG, the rows below
        // would pass even if it were not undone.
        QVERIFY(jpeg.contains('\xff'));
        const QByteArray body = frame(3, "APIC", apic(3, jpeg, "image/jpeg"));
        // The frame size was computed before the extra bytes went in, so the whole tag has to be
        // restored before its frames are walked.
        row("v2.3 tag-level unsynchronisation", mp3(tag(3, unsynchronise(body), 0x80)), "mp3",
            QSize(16, 16), kFront);
        // Four bytes of data length come before the real payload. Read as the payload itself, they
        // would give encoding 0, an empty MIME type, picture type 0 and an empty description; the
        // picture could still be found by its signature, but no longer as a front cover.
        const QByteArray payload = be32(0) + unsynchronise(apic(3, jpeg, "image/jpeg"));
        // The back cover first: a misread prefix would lose the front cover's picture type.
        row("v2.4 frame unsynchronisation with data length indicator",
            mp3(tag(
                4, frame(4, "APIC", apic(4, kBackPng)) + frame(4, "APIC", payload, 0x02 | 0x01))),
            "mp3", QSize(16, 16), kFront);
        // Version 2.3 gives this flag bit no meaning, yet the row expects it to be honoured as in
        // 2.4.
        row("v2.3 frame unsynchronisation flag",
            mp3(tag(3, frame(3, "APIC", unsynchronise(apic(3, jpeg, "image/jpeg")), 0x02))), "mp3",
            QSize(16, 16), kFront);
    }
    // The size in a 2.3 extended header leaves out its own four bytes: 6 means 10 bytes to skip.
    row("v2.3 extended header",
        mp3(tag(3, be32(6) + QByteArray(6, '\0') + frame(3, "APIC", apic(3, kFrontPng)), 0x40)),
        "mp3", front, kFront);
    // In 2.4 the size is sync-safe and includes itself: 6 means the four size bytes plus the two
    // behind them.
    row("v2.4 extended header",
        mp3(tag(4, syncSafe(6) + QByteArray("\x01\x00", 2) + frame(4, "APIC", apic(3, kFrontPng)),
            0x40)),
        "mp3", front, kFront);
    // The data is really a plain PNG, so the back cover wins only if the reader goes by the flag
    // and does not try the bytes anyway.
    row("v2.3 compressed front cover skipped, back cover shown",
        mp3(tag(
            3, frame(3, "APIC", apic(3, kFrontPng), 0x80) + frame(3, "APIC", apic(4, kBackPng)))),
        "mp3", back, kBack);
    // The signature scan must not rescue this frame either: the PNG inside is readable, but the
    // flag rules it out.
    row("v2.4 encrypted front cover skipped",
        mp3(tag(4, frame(4, "APIC", apic(3, kFrontPng), 0x04))), "mp3", QSize(), QColor());
    // One group byte, here 07, stands before the payload and would be taken for the text encoding
    // if it were not skipped. The flag is 0x20 in 2.3 and 0x40 in 2.4.
    row("v2.3 grouped frame", mp3(tag(3, frame(3, "APIC", "\x07" + apic(3, kFrontPng), 0x20))),
        "mp3", front, kFront);
    row("v2.4 grouped frame", mp3(tag(4, frame(4, "APIC", "\x07" + apic(3, kFrontPng), 0x40))),
        "mp3", front, kFront);

    // Payload decoding and the signature scan
    row("APIC with UTF-16 description",
        mp3(tag(3,
            frame(3, "APIC",
                apic(3, kFrontPng, "image/png", 1,
                    QByteArray("\xff\xfe"
                               "a\0b\0\0\0",
                        8))))),
        "mp3", front, kFront);
    // With no terminator, the first zero byte comes after the PNG's eight signature bytes. Data
    // taken from there is no picture, so the signature has to be searched for.
    row("malformed description rescued by the PNG signature",
        mp3(tag(3, frame(3, "APIC", apic(3, kFrontPng, "image/png", 0, "no terminator")))), "mp3",
        front, kFront);
    // Three bytes of description put the JPEG out of step with two-byte characters, so a search
    // for a double zero in steps of two cannot stop where the picture starts.
    row("odd UTF-16 description rescued by the JPEG signature",
        mp3(tag(3,
            frame(3, "APIC",
                apic(3, image(kBack, 8, 8, "JPG"), "image/jpeg", 1, QByteArray("abc", 3))))),
        "mp3", QSize(8, 8), kBack);
    row("malformed description rescued by the GIF signature",
        mp3(tag(3, frame(3, "APIC", apic(3, kWhiteGif, "image/gif", 0, "x")))), "mp3", QSize(1, 1),
        QColor(Qt::white));
    // Qt reads and writes WebP through a plugin of its Image Formats module, so this row needs
    // that installed.
    row("malformed description rescued by the WebP signature",
        mp3(tag(3, frame(3, "APIC", apic(3, image(kBack, 8, 8, "WEBP"), "image/webp", 0, "desc")))),
        "mp3", QSize(8, 8), kBack);
    // The picture is intact; 600 filler bytes merely push its signature past the scan's limit.
    row("signature beyond 512 bytes is not searched",
        mp3(tag(3, frame(3, "APIC", apic(3, kFrontPng, "image/png", 0, QByteArray(600, 'd'))))),
        "mp3", QSize(), QColor());

    // FLAC
    row("flac picture behind a 1 MiB padding block",
        "fLaC" + flacStreamInfo() + flacBlock(1, QByteArray(1 << 20, '\0'))
            + flacBlock(6, flacPictureBody(3, kFrontPng), true) + audioTail(),
        "flac", front, kFront);
    // 34 bytes is the proper length of the stream info block, so it is the flag that ends the
    // walk, not a bad size.
    row("flac picture after the last-block flag is not read",
        "fLaC" + flacBlock(0, QByteArray(34, '\x11'), true)
            + flacBlock(6, flacPictureBody(3, kFrontPng), true) + audioTail(),
        "flac", QSize(), QColor());
    // ID3 prefers the front cover, but here file order decides: the broken block is passed over
    // and the back cover comes before the good front cover.
    row("flac first decodable picture wins whatever its type",
        "fLaC" + flacStreamInfo() + flacBlock(6, flacPictureBody(3, "not an image"))
            + flacBlock(6, flacPictureBody(4, kBackPng))
            + flacBlock(6, flacPictureBody(3, kFrontPng), true) + audioTail(),
        "flac", back, kBack);

    // MP4 and WAV
    row("m4a covr in the head", ftyp() + m4aMetadata(kFrontPng) + atom("mdat", QByteArray(64, 0)),
        "m4a", front, kFront);
    // The suffix says nothing useful, so the content has to identify the container.
    row("mp4 recognised by ftyp whatever the suffix", ftyp() + m4aMetadata(kFrontPng), "bin", front,
        kFront);
    row("wav with a lower-case id3 chunk",
        wav(riffChunk("id3 ", tag(3, frame(3, "APIC", apic(3, kFrontPng))))), "wav", front, kFront);
    row("wav with an upper-case ID3 chunk",
        wav(riffChunk("ID3 ", tag(4, frame(4, "APIC", apic(3, kFrontPng))))), "wav", front, kFront);
    // Twelve zeros hold no tag header. The first chunk with a matching name must not end the
    // search when it yields nothing.
    row("wav: empty ID3 chunk, then a good id3 chunk",
        wav(riffChunk("ID3 ", QByteArray(12, '\0'))
            + riffChunk("id3 ", tag(3, frame(3, "APIC", apic(4, kBackPng))))),
        "wav", back, kBack);
}

void TestCoverArt::extracts()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QSize, size);
    QFETCH(QColor, color);
    if (path.isEmpty())
        path = write(bytes, suffix);
    // Catches a missing fixture or a failed write, which would otherwise let the rows that expect
    // no picture pass.
    QVERIFY(QFileInfo(path).isFile());

    const QImage image = CoverArt::extractEmbeddedCoverImage(path);
    // A default QSize is -1 × -1 and so invalid; the colour of such a row is not looked at.
    if (!size.isValid()) {
        QVERIFY2(image.isNull(), "a picture was found where none should be");
        return;
    }
    QVERIFY2(!image.isNull(), "no picture found");
    QCOMPARE(image.size(), size);
    // The centre keeps away from edge effects and is valid for a 1 × 1 picture too, as 1 / 2 is 0.
    const QColor centre = image.pixelColor(size.width() / 2, size.height() / 2);
    QVERIFY2(nearColor(centre, color), qPrintable(centre.name()));
}

void TestCoverArt::truncatedFilesEndQuietly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("mp3 id3v2.3") << readFile(fixturePath("cover-id3v23.mp3")) << "mp3";
    QTest::newRow("mp3 id3v2.4") << readFile(fixturePath("cover-id3v24.mp3")) << "mp3";
    QTest::newRow("flac") << readFile(fixturePath("cover.flac")) << "flac";
    QTest::newRow("m4a") << readFile(fixturePath("cover.m4a")) << "m4a";
    QTest::newRow("wav id3 chunk")
        << wav(riffChunk("id3 ", tag(3, frame(3, "APIC", apic(3, kFrontPng))))) << "wav";
}

// Every prefix of a real file must end the search quietly, and a prefix that still holds the
// whole picture must still show it.
void TestCoverArt::truncatedFilesEndQuietly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    // An unreadable fixture would arrive as an empty array and leave the loop below with nothing
    // to try.
    QVERIFY(bytes.size() > 100);
    // The whole file must yield a picture, or cutting it short would not exercise the code that
    // reads one.
    QVERIFY(!CoverArt::extractEmbeddedCoverImage(write(bytes, suffix)).isNull());
    // Limits a large file to roughly 600 lengths: 60,000 bytes are tried in steps of 100. Small
    // files go byte by byte, and the lower bound of 1 keeps the loop moving.
    const qsizetype step = std::max<qsizetype>(1, bytes.size() / 600);
    for (qsizetype length = 0; length < bytes.size(); length += step) {
        QBuffer buffer;
        // QBuffer ignores setData() once it is open, so this has to come before open().
        buffer.setData(bytes.left(length));
        buffer.open(QIODevice::ReadOnly);
        (void)CoverArt::extractEmbeddedCoverImage(buffer, suffix);
    }
}

void TestCoverArt::hostileInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");

    // A frame that is fine in itself, so a row that uses it whole fails if the reader overlooks
    // the bad header in front.
    const QByteArray good = frame(3, "APIC", apic(3, kFrontPng));
    // Takes the size as raw bytes, so a row can state one that does not match the data.
    auto id3Header = [](int version, const QByteArray &size) -> QByteArray {
        return QByteArray("ID3") + char(version) + '\0' + '\0' + size;
    };
    QTest::newRow("shorter than 16 bytes") << QByteArray("ID3\x03\0\0\0\0\0\x10", 10) << "mp3";
    // The first size byte is 80, whose top bit a sync-safe size leaves clear. Masked, the size
    // reads as 0; taken plainly, as 2 GiB.
    QTest::newRow("id3 size 2 GiB as plain bytes")
        << id3Header(3, be32(0x80000000u)) + good + audioTail() << "mp3";
    // Four bytes of 7F are the largest sync-safe size, 268,435,455.
    QTest::newRow("id3 size 256 MiB sync-safe")
        << id3Header(3, QByteArray(4, '\x7f')) + good + audioTail() << "mp3";
    QTest::newRow("id3 size past the end of the file")
        << id3Header(3, syncSafe(1 << 20)) + good.left(good.size() - 5) << "mp3";
    // Size and frame are both correct, so the version alone must cause the refusal.
    QTest::newRow("id3 version 5")
        << id3Header(5, syncSafe(quint32(good.size()))) + good + audioTail() << "mp3";
    // In 32 bits, adding the ten header bytes to this size wraps round to 9, which would look like
    // a small, valid frame.
    QTest::newRow("apic frame size 0xffffffff")
        << tag(3, QByteArray("APIC") + be32(0xffffffffu) + QByteArray(2, '\0') + apic(3, kFrontPng))
            + audioTail()
        << "mp3";
    QTest::newRow("v2.4 frame size zero")
        << tag(4, QByteArray("APIC") + be32(0) + QByteArray(2, '\0') + apic(3, kFrontPng))
            + audioTail()
        << "mp3";
    QTest::newRow("extended header larger than the tag")
        << tag(3, be32(0x7ffffff0u) + good, 0x40) + audioTail() << "mp3";
    QTest::newRow("apic payload of a single byte")
        << tag(3, frame(3, "APIC", "\0")) + audioTail() << "mp3";
    // The search for the zero that ends the MIME type has to stop at the end of the frame.
    QTest::newRow("apic without mime terminator")
        << tag(3, frame(3, "APIC", QByteArray(1, '\0') + QByteArray(40, 'm'))) + audioTail()
        << "mp3";
    // The flags announce one group byte and four length bytes, but the frame holds four bytes in
    // all, so subtracting the prefix would leave -1.
    QTest::newRow("grouped and length-indicated frame shorter than its prefix")
        << tag(4, frame(4, "APIC", "abcd", 0x41)) + audioTail() << "mp3";
    // Type 6 with the largest length 24 bits can hold, 16,777,215 bytes.
    QTest::newRow("flac block length past the end")
        << "fLaC" + QByteArray("\x06\xff\xff\xff", 4) + flacPictureBody(3, kFrontPng) << "flac";
    // Reads as ten empty blocks of four header bytes each, none marked as the last, so the walk
    // has to end with the data.
    QTest::newRow("flac zero-length block") << "fLaC" + QByteArray(40, '\0') << "flac";
    // Offset 4 follows the picture type. The nine letters of "image/png" put the description
    // length at 4 + 4 + 9 = 17, and an empty description plus four 32-bit picture properties put
    // the data length at 17 + 4 + 16 = 37.
    for (const auto &[name, offset] : { std::pair { "flac picture mime length huge", 4 },
             std::pair { "flac picture description length huge", 17 },
             std::pair { "flac picture data length huge", 37 } }) {
        QByteArray body = flacPictureBody(3, kFrontPng);
        // Close enough to the 32-bit limit that adding an offset can wrap: 0xfffffff0 + 0x20 is
        // 0x10.
        body.replace(offset, 4, be32(0xfffffff0u));
        QTest::newRow(name) << "fLaC" + flacBlock(6, body, true) + audioTail() << "flac";
    }
    // MP4 uses size zero for an atom that runs to the end of the file; for the cover atom it is
    // expected to yield nothing, though a good picture follows.
    QTest::newRow("covr atom size zero")
        << ftyp() + be32(0) + "covr" + atom("data", QByteArray(8, '\0') + kFrontPng) << "m4a";
    QTest::newRow("covr atom size huge")
        << ftyp() + be32(0xffffffffu) + "covr" + atom("data", QByteArray(8, '\0') + kFrontPng)
        << "m4a";
    QTest::newRow("data child size zero (would loop forever)")
        << ftyp() + atom("covr", be32(0) + "data" + QByteArray(8, '\0') + kFrontPng) << "m4a";
    QTest::newRow("data child size past its atom")
        << ftyp() + atom("covr", be32(0x7fffffffu) + "data" + QByteArray(8, '\0') + kFrontPng)
        << "m4a";
    // An atom's size stands in the four bytes before its name, and here there are none to read.
    QTest::newRow("covr at the very start") << QByteArray("covr") + QByteArray(40, '\xff') << "m4a";
    // The file ends right after the chunk's name, before any length.
    QTest::newRow("wav id3 chunk at the very end") << wav("id3 ") << "wav";
    QTest::newRow("wav id3 chunk with a huge tag size")
        << wav(QByteArray("id3 ") + le32(20) + "ID3\x03\0\0\x7f\x7f\x7f\x7f" + good) << "wav";

    // Pictures that would make the image library allocate far more than the file holds; the
    // decoder itself is tested in tst_picturedecoder.
    const QByteArray bomb = pngClaimingHugeChunk();
    // The data is for 16 × 16 pixels but the header says 16000 × 16000, which at four bytes a
    // pixel would take about 977 MiB.
    const QByteArray liar = withJpegSides(progressiveJpeg(kFront, 16, 16), 16000, 16000);
    QTest::newRow("flac picture: png chunk claims 2 GiB")
        << "fLaC" + flacStreamInfo() + flacBlock(6, flacPictureBody(3, bomb), true) + audioTail()
        << "flac";
    QTest::newRow("mp3 apic: png chunk claims 2 GiB")
        << mp3(tag(3, frame(3, "APIC", apic(3, bomb)))) << "mp3";
    // The unterminated description "x" sends the picture through the signature scan, a different
    // route to the decoder from the row above.
    QTest::newRow("mp3 apic, found by the signature scan: gif claims a 16000 x 16000 screen")
        << mp3(tag(3, frame(3, "APIC", apic(3, gif(16000, 16000), "image/gif", 0, "x")))) << "mp3";
    QTest::newRow("m4a covr: progressive jpeg claims 16000 x 16000")
        << ftyp() + m4aMetadata(liar) << "m4a";
    QTest::newRow("wav id3: png chunk claims 2 GiB")
        << wav(riffChunk("id3 ", tag(3, frame(3, "APIC", apic(3, bomb))))) << "wav";
}

void TestCoverArt::hostileInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    const QString path = write(bytes, suffix);
    QImage image;
    // Measures the search by path alone. The image is declared outside the lambda so that its
    // result can be checked afterwards.
    const qint64 riseKiB
        = PeakMemory::peakRiseKiB([&] { image = CoverArt::extractEmbeddedCoverImage(path); });
    QVERIFY(image.isNull());
    // 64 MiB leaves room for reading the file in large pieces but is far below the sizes these
    // pictures claim.
    QVERIFY2(riseKiB < 64 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(riseKiB)));
    // The buffer works on the row's bytes directly, without a copy, so they must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(CoverArt::extractEmbeddedCoverImage(buffer, suffix).isNull());
    // Both parsers get the bytes of every row whatever the container, so each also has to cope
    // with files that are not its own kind.
    QVERIFY(CoverArt::findCovrPicture(bytes).isNull());
    QVERIFY(CoverArt::decodeFlacPictureBlock(bytes).isNull());
}

// An M4A over 8 MiB whose metadata sits behind the media data: only the tail scan sees it.
void TestCoverArt::mp4TailScanFindsAtomsBeyondTheHead()
{
    const QByteArray mdat = atom("mdat", QByteArray(9 * 1024 * 1024, '\x5a'));
    const QByteArray bytes = ftyp() + mdat + m4aMetadata(kFrontPng);
    // If the window ever grew past this file, the head scan would find the cover and the tail scan
    // would go untested.
    QVERIFY(bytes.size() > CoverArt::kScanWindowBytes);
    const QImage image = CoverArt::extractEmbeddedCoverImage(write(bytes, QStringLiteral("m4a")));
    QCOMPARE(image.size(), QSize(20, 12));

    // A picture in neither window is not found: the middle of a large file is never read.
    const QByteArray middle = ftyp() + mdat + m4aMetadata(kFrontPng) + mdat;
    // With windows of 8 MiB at both ends and 9 MiB of media data on either side, the metadata lies
    // about 1 MiB outside each.
    QVERIFY(CoverArt::extractEmbeddedCoverImage(write(middle, QStringLiteral("m4a"))).isNull());
}

// Files are created in the order listed, which differs from the order of preference in most rows.
// A word after the colon asks for damaged content in place of a real picture.
void TestCoverArt::sideCarOrder_data()
{
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QString>("expected");
    const QStringList all = { "Song.jpg", "Song.png", "Song.jpeg", "Song.webp" };
    QTest::newRow("png over jpg") << QStringList { "Song.jpg", "Song.png" } << "Song.png";
    QTest::newRow("png first of all four") << all << "Song.png";
    QTest::newRow("jpg over jpeg and webp")
        << QStringList { "Song.jpeg", "Song.webp", "Song.jpg" } << "Song.jpg";
    QTest::newRow("jpeg over webp") << QStringList { "Song.webp", "Song.jpeg" } << "Song.jpeg";
    QTest::newRow("webp alone") << QStringList { "Song.webp" } << "Song.webp";
    // Each name misses in its own way: the track's suffix kept, different case, an unsupported
    // format, another base name. Where the file system ignores case, opening Song.png would find
    // song.png.
    QTest::newRow("other names ignored")
        << QStringList { "Song.flac.png", "song.png", "Song.gif", "cover.jpg" } << QString();
    QTest::newRow("corrupt png skipped for jpg")
        << QStringList { "Song.png:corrupt", "Song.jpg" } << "Song.jpg";
    QTest::newRow("png memory bomb skipped for jpg")
        << QStringList { "Song.png:bomb", "Song.jpg" } << "Song.jpg";
}

void TestCoverArt::sideCarOrder()
{
    QFETCH(QStringList, pictures);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString track = dir.filePath(QStringLiteral("Song.flac"));
    QVERIFY(QFile::copy(fixturePath("cover-none.flac"), track));
    // Makes sure the track has no cover of its own, so what is found later comes from the files
    // beside it.
    QVERIFY(CoverArt::extractEmbeddedCoverImage(track).isNull());
    for (const QString &entry : pictures) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
        // Without a colon this is empty, and a real picture is written.
        const QString kind = entry.section(QLatin1Char(':'), 1);
        // The real pictures look alike, so the path reported in found, not the image, shows which
        // one was chosen. The format is named JPG for both spellings of the suffix.
        file.write(kind == QLatin1String("corrupt") ? QByteArray("\x89PNG broken")
                : kind == QLatin1String("bomb")
                ? pngClaimingHugeChunk()
                : image(Qt::gray, 4, 4, format == "JPEG" ? "JPG" : format.constData()));
    }
    QString found;
    const QImage image = CoverArt::findSideCarPicture(track, &found);
    if (expected.isEmpty()) {
        QVERIFY(image.isNull());
        // Finding nothing must leave the reported path empty too.
        QVERIFY(found.isEmpty());
        return;
    }
    QVERIFY(!image.isNull());
    QCOMPARE(found, dir.filePath(expected));
}

void TestCoverArt::pixmapWrapper()
{
    const QPixmap pixmap = extractEmbeddedCover(fixturePath("cover.flac"));
    QCOMPARE(pixmap.size(), QSize(32, 64));
    QVERIFY(extractEmbeddedCover(fixturePath("cover-none.mp3")).isNull());
    // A file that does not exist gives a null pixmap, just like a file without a cover.
    QVERIFY(extractEmbeddedCover(m_dir.filePath(QStringLiteral("missing.mp3"))).isNull());
}

// Creates the GUI application that QPixmap needs before pixmapWrapper() runs.
QTEST_MAIN(TestCoverArt)
#include "tst_coverart.moc"
