// The picture decoder every outside picture goes through: hostile headers are refused or
// decoded small without a large allocation, ordinary pictures decode as before, large ones
// come out scaled, and files are read only when they are regular files.
#include "CoverBytes.h"
#include "library/PictureDecoder.h"
#include "PeakMemory.h"
#include "TestHelpers.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace CoverBytes;

namespace {

// No picture may raise the peak resident memory by more than this.
constexpr qint64 kPeakBudgetKiB = 64 * 1024;

// The builders paint whole pictures in this one colour, so a single pixel is enough to tell
// whether a decode kept the content.
const QColor kColour(40, 160, 90);

// Compares each channel with a strict tolerance of 40, because JPEG and WebP may shift a colour
// slightly. For kColour a red of 79 passes and a red of 80 fails.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

// Replaces the byte at `at`.
QByteArray patched(QByteArray bytes, qsizetype at, char value)
{
    // `bytes` is this function's own copy, so the rows can patch one shared picture in several
    // ways without affecting each other.
    bytes[at] = value;
    return bytes;
}

// The offset of the first `marker` (0xC0 baseline frame, 0xDA scan) of a JPEG.
qsizetype jpegMarkerAt(const QByteArray &jpeg, uchar marker)
{
    // Starts at 2 to step over the start-of-image marker FF D8. The result is the offset of the FF
    // byte, so the marker code is at +1, the segment length at +2 and the payload at +4.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == marker)
            return i;
    return -1;
}

// Builds the 14-byte file header and the 40-byte info header, 54 bytes in all, with the pixel
// offset set to 54. The size field claims 64 bytes beyond the headers whatever the sides say, and
// the caller appends the actual data. A negative height means rows stored top-down.
QByteArray bmpHeader(qint32 width, qint32 height, int bits, quint32 compression)
{
    const QByteArray dib = le32(40) + le32(quint32(width)) + le32(quint32(height))
        + QByteArray("\x01\x00", 2) + char(bits) + char(0) + le32(compression)
        + QByteArray(20, '\0');
    return QByteArray("BM") + le32(quint32(14 + dib.size() + 64)) + le32(0) + le32(14 + 40) + dib;
}

// Puts a VP8X chunk with a canvas size of its own in front of the chunks of a real WebP.
// `inner.mid(12)` drops the old RIFF, size and WEBP fields, and the new RIFF size counts the four
// bytes of WEBP plus the chunks.
QByteArray webpWithCanvas(quint32 width, quint32 height, const QByteArray &inner)
{
    // The canvas sides are stored as 24-bit little-endian values minus one, so the first three
    // bytes of le32() are the ones to keep: 16384 is written as 16383, or FF 3F 00.
    auto le24 = [](quint32 v) { return le32(v).left(3); };
    const QByteArray vp8x
        = QByteArray("VP8X") + le32(10) + QByteArray(4, '\0') + le24(width - 1) + le24(height - 1);
    const QByteArray chunks = vp8x + inner.mid(12);
    return QByteArray("RIFF") + le32(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

} // namespace

// Most tests here are table-driven: the `_data` slot fills the rows and the slot of the same name
// runs once per row. The picture tests measure real decodes, while jpegScale() checks only the
// planned numbers.
class TestPictureDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostilePictures_data();
    void hostilePictures();
    void ordinaryAndLargePictures_data();
    void ordinaryAndLargePictures();
    void jpegScale_data();
    void jpegScale();
    void onlyRegularFilesAreRead();
    void readerAllocationsAreLimited();
};

void TestPictureDecoder::hostilePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted"); // the header passes inspect()
    QTest::addColumn<bool>("decodes");

    // Offsets used by the PNG rows: the signature takes bytes 0 to 7, the whole IHDR chunk 8 to 32
    // (depth at 24, colour type at 25), and the next chunk starts at 33 with its length, its type
    // at 37 and its data at 41.
    const QByteArray smallPng = image(kColour, 20, 12);
    const QByteArray baseline = image(kColour, 16, 16, "JPG");
    const qsizetype frameAt = jpegMarkerAt(baseline, 0xC0);
    const QByteArray detailed = image(kColour, 300, 200, "JPG");
    const qsizetype scanAt = jpegMarkerAt(detailed, 0xDA);
    const QByteArray progressive = progressiveJpeg(kColour, 16, 16);
    const QByteArray webp = image(kColour, 8, 8, "WEBP");
    auto row = [](const char *name, const QByteArray &bytes, bool accepted, bool decodes) {
        QTest::newRow(name) << bytes << accepted << decodes;
    };

    // PNG
    row("png: a text chunk claims 2 GiB", pngClaimingHugeChunk(), false, false);
    // PNG limits a chunk length to 2^31 - 1, and this value would turn negative in a signed 32-bit
    // integer.
    row("png: a chunk length over 2^31", png(4, 4, {}, pngChunk("tEXt", "a", 0x80000010LL)), false,
        false);
    // Only the length field changes, to 1 MiB, so the refusal has to come from comparing the claim
    // with the bytes that are there.
    row("png: image data claims more than the file holds",
        smallPng.left(33) + be32(1 << 20) + "IDAT" + smallPng.mid(41), false, false);
    row("png: IHDR claims 100000 x 100000", png(100000, 100000, { .rows = 1 }), false, false);
    // The header is plausible and passes inspect(); the missing rows show only while decoding,
    // which then has to give a null image and not a partly filled one.
    row("png: IHDR claims 6000 x 6000 over one row of data", png(6000, 6000, { .rows = 1 }), true,
        false);
    // Honest, but inflating and scaling 256 Mpx would hold the window for seconds
    row("png: IHDR claims 16000 x 16000 (256 Mpx)", png(16000, 16000, { .rows = 1 }), false, false);
    // Twenty bytes are the 12-byte IEND chunk, the 4-byte checksum before it and the last 4 bytes
    // of image data.
    row("png: truncated inside its image data", smallPng.left(smallPng.size() - 20), false, false);
    row("png: truncated inside IHDR", smallPng.left(20), false, false);
    row("png: a chunk type that is no name", patched(smallPng, 37, '\x01'), false, false);
    // Byte 24 is the bit depth, and PNG has no colour type that allows a depth of 3.
    row("png: a colour type and depth that do not go together", patched(smallPng, 24, 3), false,
        false);
    row("png: IEND without image data",
        QByteArray("\x89PNG\r\n\x1a\n", 8) + smallPng.mid(8, 25) + pngChunk("IEND", {}), false,
        false);
    // 3000 * 3000 * 8 bytes is 72,000,000, over the 64 MiB budget (67,108,864) before any scaled
    // copy is made. The header itself is valid, so inspect() accepts it and decode() has to give
    // up.
    row("png: 16-bit 3000 x 3000 needs 72 MB whole", png(3000, 3000, { .depth = 16 }), true, false);

    // JPEG
    row("jpeg: progressive claiming 16000 x 16000 (768 MB of coefficients)",
        withJpegSides(progressive, 16000, 16000), true, false);
    row("jpeg: progressive claiming 60000 x 60000", withJpegSides(progressive, 60000, 60000), false,
        false);
    // An eighth of 16000 is 2000, which fits the cover side, and 2000 * 2000 * 4 bytes is only 16
    // MB. The scan data covers just 16 x 16 pixels, yet a picture is still expected, as with the
    // truncated scan below.
    row("jpeg: baseline claiming 16000 x 16000 decodes an eighth",
        withJpegSides(baseline, 16000, 16000), true, true);
    row("jpeg: height 0, to be set by a DNL segment", withJpegSides(baseline, 16, 0), false, false);
    row("jpeg: a segment longer than the file",
        QByteArray("\xFF\xD8\xFF\xE0\xFF\xF0JFIF", 10) + QByteArray(40, '\0'), false, false);
    // Six bytes from the marker reach only the first byte of the height, so the frame header is
    // cut in the middle.
    row("jpeg: truncated before its first scan", baseline.left(frameAt + 6), false, false);
    // Cuts halfway between the scan marker and the end of the file. Unlike a truncated PNG, a JPEG
    // with part of its scan still has to give a picture.
    row("jpeg: truncated inside its scan", detailed.left((scanAt + detailed.size()) / 2), true,
        true);
    row("jpeg: lossless frame", patched(baseline, frameAt + 1, char(0xC3)), false, false);
    // Offset +4 from the marker is the sample precision, 8 in a baseline file.
    row("jpeg: 12-bit samples", patched(baseline, frameAt + 4, 12), false, false);
    // A complete JPEG follows the end marker, but it must not be picked up: the first image ended
    // without a frame.
    row("jpeg: end of image before any frame", QByteArray("\xFF\xD8\xFF\xD9", 4) + baseline, false,
        false);

    // GIF
    row("gif: a 35-byte file claiming a 16000 x 16000 screen", gif(16000, 16000), true, false);
    row("gif: a 35-byte file claiming a 5000 x 5000 screen (100 MB)", gif(5000, 5000), true, false);
    row("gif: screen 65535 x 65535", gif(65535, 65535), false, false);
    row("gif: image data past the end", gif(1, 1).chopped(4), false, false);
    row("gif: the trailer before any image", gif(1, 1).left(19) + char(0x3B), false, false);

    // BMP
    row("bmp: 10000 x 10000 rows that are not there",
        bmpHeader(10000, 10000, 24, 0) + QByteArray(64, '\0'), false, false);
    // Run-length coded rows have no fixed length, so the file size cannot disprove the sides as it
    // does for the uncompressed row above. The header therefore passes and the limit has to act in
    // decode(). The 1024 bytes leave room for a palette of 256 four-byte entries.
    row("bmp: run-length coded 16000 x 16000 (1 GB decoded)",
        bmpHeader(16000, -16000, 8, 1) + QByteArray(1024 + 64, '\0'), true, false);
    row("bmp: JPEG inside a BMP", bmpHeader(8, 8, 24, 4) + QByteArray(256, '\0'), false, false);

    // WebP
    row("webp: RIFF size past the end", webp.left(4) + le32(1 << 20) + webp.mid(8), false, false);
    // Bytes 16 to 19 hold the first chunk's size; the RIFF size stays correct, so only the inner
    // check can catch this.
    row("webp: a chunk past the RIFF end", webp.left(16) + le32(1 << 20) + webp.mid(20), false,
        false);
    row("webp: canvas 16384 x 16384 around an 8 x 8 picture", webpWithCanvas(16384, 16384, webp),
        true, false);

    // Formats Qt would sniff and read, which no cover or background needs
    row("svg claiming 100000 x 100000",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"><rect "
        "width=\"100%\" height=\"100%\"/></svg>",
        false, false);
    row("xpm", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n", false,
        false);
    row("tiff", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0'), false, false);
    row("empty", QByteArray(), false, false);
    row("png signature alone", QByteArray("\x89PNG\r\n\x1a\n", 8), false, false);
}

void TestPictureDecoder::hostilePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(bool, decodes);

    QCOMPARE(PictureDecoder::inspect(bytes).has_value(), accepted);
    QImage image;
    // Only the decode runs inside the measurement. The image is declared outside so that it can
    // still be examined afterwards.
    const qint64 riseKiB = PeakMemory::peakRiseKiB([&] { image = PictureDecoder::decode(bytes); });
    QVERIFY2(riseKiB < kPeakBudgetKiB, qPrintable(QStringLiteral("%1 KiB").arg(riseKiB)));
    QCOMPARE(!image.isNull(), decodes);
    // A null image has sides of 0, so this holds for refused rows as well.
    QVERIFY(image.width() <= PictureDecoder::kCoverSide
        && image.height() <= PictureDecoder::kCoverSide);
}

void TestPictureDecoder::ordinaryAndLargePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QColor>("colour"); // invalid: not checked (grey builders)

    const int cover = PictureDecoder::kCoverSide;
    const QColor grey(0x80, 0x80, 0x80);
    auto row = [](const char *name, const QByteArray &bytes, int maxSide, QSize size,
                   QColor colour) { QTest::newRow(name) << bytes << maxSide << size << colour; };
    row("png", image(kColour, 20, 12), cover, QSize(20, 12), kColour);
    row("png 16-bit", png(30, 20, { .depth = 16 }), cover, QSize(30, 20), grey);
    row("png interlaced", png(33, 17, { .interlaced = true }), cover, QSize(33, 17), grey);
    row("jpeg baseline", image(kColour, 16, 16, "JPG"), cover, QSize(16, 16), kColour);
    row("jpeg progressive", progressiveJpeg(kColour, 16, 16), cover, QSize(16, 16), kColour);
    row("gif", gif(1, 1), cover, QSize(1, 1), QColor(Qt::white));
    row("bmp", image(kColour, 8, 8, "BMP"), cover, QSize(8, 8), kColour);
    row("webp", image(kColour, 8, 8, "WEBP"), cover, QSize(8, 8), kColour);
    row("png exactly the cover side", png(2048, 16), cover, QSize(2048, 16), grey);

    // Larger than the side: scaled, proportions kept
    row("png 3000 x 1500, scaled as it is read", png(3000, 1500), cover, QSize(2048, 1024), grey);
    row("png interlaced 2100 x 2100, read whole then scaled",
        png(2100, 2100, { .interlaced = true }), cover, QSize(2048, 2048), grey);
    row("jpeg 4096 x 1024 at half size", image(kColour, 4096, 1024, "JPG"), cover, QSize(2048, 512),
        kColour);
    // Half size would be 2500 x 1500, still wider than 2048, so a quarter is taken. The result
    // stays at 1250 x 750 and is not enlarged to the cover side.
    row("jpeg 5000 x 3000 at a quarter", image(kColour, 5000, 3000, "JPG"), cover, QSize(1250, 750),
        kColour);
    row("jpeg progressive 2500 x 2500 at half size", progressiveJpeg(kColour, 2500, 2500), cover,
        QSize(1250, 1250), kColour);
    // The source alone takes 2500 * 2500 * 8 = 50,000,000 bytes, and it must stay in memory while
    // the copy is made. A 1044 x 1044 copy at 8 bytes a pixel adds 8,719,488, whereas a 2048 x
    // 2048 one would add 33,554,432 and break the budget.
    row("png 16-bit 2500 x 2500, read whole (50 MB), scaled smaller to stay in bounds",
        png(2500, 2500, { .depth = 16 }), cover, QSize(1044, 1044), grey);
    // 700 * 2048 / 2100 is 682.67, and the expected height is rounded down.
    row("bmp 2100 x 700", image(kColour, 2100, 700, "BMP"), cover, QSize(2048, 682), kColour);
    row("png 3000 x 2000 as a background", png(3000, 2000), PictureDecoder::kBackgroundSide,
        QSize(3000, 2000), grey);
    // At full size this would need 6000 * 4000 * 4 = 96 MB; at half size it needs 24 MB.
    row("jpeg 6000 x 4000 as a background, at half size", image(kColour, 6000, 4000, "JPG"),
        PictureDecoder::kBackgroundSide, QSize(3000, 2000), kColour);
}

void TestPictureDecoder::ordinaryAndLargePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxSide);
    QFETCH(QSize, expected);
    QFETCH(QColor, colour);

    QImage image;
    const qint64 riseKiB
        = PeakMemory::peakRiseKiB([&] { image = PictureDecoder::decode(bytes, maxSide); });
    // Must come before the pixel is read: a null image fails here and ends the test, so
    // pixelColor() is not called on a picture without pixels.
    QCOMPARE(image.size(), expected);
    if (colour.isValid()) {
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(near(centre, colour), qPrintable(centre.name()));
    }
    QVERIFY2(riseKiB < kPeakBudgetKiB, qPrintable(QStringLiteral("%1 KiB").arg(riseKiB)));
}

void TestPictureDecoder::jpegScale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<qint64>("peakBytes");

    // libjpeg decodes at 1/1, 1/2, 1/4 or 1/8 (sides rounded up); the smallest reduction that
    // fits is taken, so the full-size picture is never made.
    QTest::newRow("fits") << QSize(2048, 1000) << QSize(2048, 1000) << qint64(2048 * 1000 * 4);
    QTest::newRow("half") << QSize(3000, 3000) << QSize(1500, 1500) << qint64(1500 * 1500 * 4);
    // 8001 / 4 is 2000.25, which libjpeg rounds up to 2001 while the target is rounded down to
    // 2000. Both pictures exist at once during the scaling, so the peak is their sum, 24,006,000
    // bytes.
    QTest::newRow("quarter, sides rounded down; one pixel scaled away from a copy")
        << QSize(8001, 6000) << QSize(2000, 1500) << qint64(2001 * 1500 * 4 + 2000 * 1500 * 4);
    QTest::newRow("an eighth exactly")
        << QSize(16384, 16384) << QSize(2048, 2048) << qint64(2048 * 2048 * 4);
    // 16392 / 8 is 2049, one pixel too high even at the strongest reduction. Scaling the height to
    // 2048 brings the width to 2048 * 2048 / 2049, just over 2047, and so to 2047.
    QTest::newRow("more than an eighth: decoded at 1/8, then scaled")
        << QSize(16384, 16392) << QSize(2047, 2048) << qint64(2048 * 2049 * 4 + 2047 * 2048 * 4);
}

void TestPictureDecoder::jpegScale()
{
    QFETCH(QSize, size);
    QFETCH(QSize, target);
    QFETCH(qint64, peakBytes);
    // The header is filled in by hand, so plan() is checked for sides that would be slow to build
    // as real files.
    PictureDecoder::Header header;
    header.format = PictureDecoder::Format::Jpeg;
    header.size = size;
    header.decodesWhole = false;
    const PictureDecoder::Plan plan = PictureDecoder::plan(header, PictureDecoder::kCoverSide);
    QCOMPARE(plan.target, target);
    QCOMPARE(plan.peakBytes, peakBytes);
}

void TestPictureDecoder::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("cover.png"));
    QVERIFY(writeFile(picture, image(kColour, 20, 12)));
    // The same file goes through both entry points first, which shows that the nulls below come
    // from the kind of file and not from the folder or the name.
    QCOMPARE(PictureDecoder::decodeFile(picture).size(), QSize(20, 12));
    QCOMPARE(PictureDecoder::decodeFilePixmap(picture).size(), QSize(20, 12));

    // A named pipe would block the first read until a writer came; devices never end.
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(PictureDecoder::decodeFile(fifo).isNull());
    QVERIFY(PictureDecoder::decodeFile(QStringLiteral("/dev/zero")).isNull());
    QVERIFY(PictureDecoder::decodeFile(dir.path()).isNull());
    QVERIFY(PictureDecoder::decodeFile(dir.filePath(QStringLiteral("missing.png"))).isNull());
    QVERIFY(PictureDecoder::decodeFile(QString()).isNull());

    const QString bomb = dir.filePath(QStringLiteral("bomb.png"));
    QVERIFY(writeFile(bomb, pngClaimingHugeChunk()));
    QVERIFY(PictureDecoder::decodeFile(bomb).isNull());
}

void TestPictureDecoder::readerAllocationsAreLimited()
{
    QVERIFY(!PictureDecoder::decode(image(kColour, 4, 4)).isNull());
    // The reader's limit is static, so it holds for the whole process, and it is counted in
    // megabytes; the shift by 20 turns bytes into that unit.
    QCOMPARE(QImageReader::allocationLimit(), int(PictureDecoder::kMaxDecodeBytes >> 20));
}

// QTEST_MAIN creates the application object that the pixmap check needs. The .moc include follows
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPictureDecoder)
#include "tst_picturedecoder.moc"
