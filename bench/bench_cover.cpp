// Cover art figures: extractEmbeddedCover() on a 10 MB MP3 carrying a 2 MB front cover, what
// an Artwork repaint costs once its scaled picture is cached, and how far decoding one picture
// raises the process's peak resident memory (the goal: under 64 MiB for any picture).
//
// The MP3 is generated here: an ID3v2.3 tag with a text frame, a back cover and the 2 MB
// front cover (a noisy JPEG, which compresses badly and decodes like a large scanned cover),
// followed by MPEG frame bytes up to 10 MB.
//
// --plain-qt also decodes each picture of the memory table with QImage::fromData at Qt's own
// allocation limit, as covers were decoded before: the hostile FLAC then takes about 2 GiB.
#include "CoverBytes.h"
#include "library/CoverArt.h"
#include "library/PictureDecoder.h"
#include "library/widgets/Artwork.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The fixed seed gives the same pixels on every run, so figures from different runs compare the
// same input.
QByteArray noisyJpeg(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < side; ++y) {
        // QRgb access to a scan line relies on RGB32's four bytes per pixel; the top byte is set
        // to 0xff because that format expects it.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// The smallest noisy JPEG of at least `bytes` bytes, found by growing the side.
QByteArray jpegOfAtLeast(qint64 bytes)
{
    int side = 600;
    QByteArray jpeg = noisyJpeg(side);
    while (jpeg.size() < bytes) {
        // Sides go 600, 640, 680 and so on, each encoded from scratch, so the result overshoots
        // the wanted size by at most one step's growth.
        side += 40;
        jpeg = noisyJpeg(side);
    }
    return jpeg;
}

// Stream info comes first, as FLAC requires, then a PICTURE block (type 6) holding a front cover
// (picture type 3), then padding (type 1). The MIME type says image/jpeg whatever the bytes are:
// memoryTable() also passes a PNG, so a reader has to go by the data.
QByteArray flacWithPicture(const QByteArray &picture)
{
    using namespace CoverBytes;
    return "fLaC" + flacStreamInfo() + flacBlock(6, flacPictureBody(3, picture, "image/jpeg"))
        + flacBlock(1, QByteArray(1024, '\0'), true) + audioTail();
}

// Takes KiB, the unit PeakMemory::peakRiseKiB() returns, not bytes.
double mib(qint64 kib)
{
    return kib / 1024.0;
}

// The Artwork showing a track, as the player does at a track start: the search, the decode
// and the first paint.
void artworkPeak(const char *name, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QSize shown;
    // The widget, its target image and the painter are all created inside the measured call, so
    // their memory counts towards the rise. Only the picture's size is carried out, which leaves
    // nothing of the widget alive for the next row.
    const qint64 rise = PeakMemory::peakRiseKiB([&] {
        Artwork art;
        art.resize(245, 245);
        art.setMediaSource(path);
        QImage target(245, 245, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        art.render(&painter);
        shown = art.picture().size();
    });
    std::printf("  %-58s %7.1f MiB %8.1f ms  %s\n", name, mib(rise), timer.nsecsElapsed() / 1e6,
        shown.isEmpty()
            ? "default art"
            : qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
}

// One row of the table: decodes encoded bytes directly, without a file or a widget. With plainQt
// the same bytes are decoded a second time by QImage::fromData() and the figures are appended to
// the row.
void decoderPeak(const char *name, const QByteArray &bytes, int maxSide, bool plainQt)
{
    QElapsedTimer timer;
    timer.start();
    QImage image;
    const qint64 rise
        = PeakMemory::peakRiseKiB([&] { image = PictureDecoder::decode(bytes, maxSide); });
    // Taken before the optional second decode, which restarts the same timer.
    const double ms = timer.nsecsElapsed() / 1e6;
    QString plain;
    if (plainQt) {
        // Qt's own limit, as before the decoder existed, then back to the decoder's.
        QImageReader::setAllocationLimit(128);
        QImage old;
        timer.start();
        const qint64 oldRise = PeakMemory::peakRiseKiB([&] { old = QImage::fromData(bytes); });
        const double oldMs = timer.nsecsElapsed() / 1e6;
        // The limit is process-wide, so leaving it at 128 would change the rows that follow. Qt
        // counts it in MiB, hence the shift by 20: 67108864 bytes would become 64.
        QImageReader::setAllocationLimit(int(PictureDecoder::kMaxDecodeBytes >> 20));
        plain = QStringLiteral("  plain Qt: %1 MiB, %2 ms, %3")
                    .arg(mib(oldRise), 0, 'f', 1)
                    .arg(oldMs, 0, 'f', 1)
                    .arg(old.isNull() ? QStringLiteral("null")
                                      : QStringLiteral("%1x%2").arg(old.width()).arg(old.height()));
    }
    std::printf("  %-58s %7.1f MiB %8.1f ms  %s%s\n", name, mib(rise), ms,
        image.isNull() ? "no picture"
                       : qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())),
        qPrintable(plain));
}

// The progressive flag matters only to formats whose writer supports it; here it is set for JPEG.
QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A smooth diagonal gradient, which compresses far better than noisyJpeg()'s pixels: large
// dimensions come with a small file, so the decoded size dominates the memory figure.
QImage detailed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, width, height);
    shade.setColorAt(0, QColor(200, 40, 60));
    shade.setColorAt(1, QColor(20, 30, 90));
    painter.fillRect(image.rect(), shade);
    return image;
}

void memoryTable(const QTemporaryDir &dir, bool plainQt)
{
    using namespace CoverBytes;
    // Without a reset, a picture that needs less than an earlier one may show little or no rise,
    // so the table says so up front.
    if (!PeakMemory::resetPeak())
        std::printf("(the peak cannot be reset here: rises are above the earlier peak)\n");
    std::printf("peak resident memory rise per picture (goal: under 64 MiB), time, result\n");

    const QString hostile = dir.filePath(QStringLiteral("hostile.flac"));
    const QString ordinary = dir.filePath(QStringLiteral("ordinary.flac"));
    const QByteArray bomb = pngClaimingHugeChunk();
    const QByteArray coverJpeg = encoded(detailed(1400, 1400), "jpeg");
    for (const auto &[path, bytes] : { std::pair { hostile, flacWithPicture(bomb) },
             std::pair { ordinary, flacWithPicture(coverJpeg) } }) {
        // The file object ends with each pass, which flushes and closes it; the size read below
        // and the Artwork's own read depend on that. If a file cannot be written, the whole table
        // is skipped.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return;
    }
    // Kept in named byte arrays because artworkPeak() receives only a pointer into them.
    const QByteArray hostileName = QStringLiteral("hostile FLAC (%1 bytes), PNG chunk claims 2 GiB")
                                       .arg(QFileInfo(hostile).size())
                                       .toUtf8();
    const QByteArray ordinaryName = QStringLiteral("ordinary FLAC, 1400x1400 JPEG cover (%1 KB)")
                                        .arg(coverJpeg.size() / 1000)
                                        .toUtf8();
    std::printf(" through the Artwork widget:\n");
    artworkPeak(hostileName.constData(), hostile);
    artworkPeak(ordinaryName.constData(), ordinary);

    std::printf(" through PictureDecoder (covers at most %d px, backgrounds %d px):\n",
        PictureDecoder::kCoverSide, PictureDecoder::kBackgroundSide);
    const int cover = PictureDecoder::kCoverSide;
    // The same PNG as in the hostile FLAC, now handed to the decoder without the container around
    // it.
    decoderPeak("PNG, text chunk claims 2 GiB", bomb, cover, plainQt);
    decoderPeak("JPEG 1400x1400", coverJpeg, cover, plainQt);
    decoderPeak("JPEG 3000x3000 baseline", encoded(detailed(3000, 3000), "jpeg"), cover, plainQt);
    decoderPeak(
        "JPEG 3000x3000 progressive", encoded(detailed(3000, 3000), "jpeg", true), cover, plainQt);
    // The source image takes 8000 x 8000 x 4 bytes, about 244 MiB, but it is built and encoded as
    // an argument, before the measured decode begins.
    decoderPeak("JPEG 8000x8000 baseline", encoded(detailed(8000, 8000), "jpeg"), cover, plainQt);
    decoderPeak("JPEG 6000x4000 as a background", encoded(detailed(6000, 4000), "jpeg"),
        PictureDecoder::kBackgroundSide, plainQt);
    decoderPeak("PNG 3000x3000", png(3000, 3000), cover, plainQt);
    decoderPeak("PNG 4000x4000", png(4000, 4000), cover, plainQt);
    decoderPeak(
        "PNG 3000x3000 interlaced", png(3000, 3000, { .interlaced = true }), cover, plainQt);
    decoderPeak("PNG 2500x2500 16-bit", png(2500, 2500, { .depth = 16 }), cover, plainQt);
    decoderPeak("PNG 6000x6000 (the most pixels a PNG may have)", png(6000, 6000), cover, plainQt);
    decoderPeak("PNG IHDR claims 6000x6000, one row of data", png(6000, 6000, { .rows = 1 }), cover,
        plainQt);
    // A real 16x16 JPEG whose header is then rewritten to claim other sides. At four bytes a
    // pixel, 16000x16000 would need about 977 MiB, though the file holds data for only 16x16.
    const QByteArray smallProgressive = encoded(detailed(16, 16), "jpeg", true);
    decoderPeak("JPEG progressive, 522 bytes, claims 16000x16000",
        withJpegSides(smallProgressive, 16000, 16000), cover, plainQt);
    decoderPeak("JPEG baseline, 632 bytes, claims 16000x16000",
        withJpegSides(encoded(detailed(16, 16), "jpeg"), 16000, 16000), cover, plainQt);
    decoderPeak("GIF, 35 bytes, screen claims 16000x16000", gif(16000, 16000), cover, plainQt);
    // The smaller claim still means about 95 MiB at four bytes a pixel, above the 64 MiB goal.
    decoderPeak("GIF, 35 bytes, screen claims 5000x5000", gif(5000, 5000), cover, plainQt);
}

// Wall time per call over the whole loop; runs must be above zero, as it is the divisor.
template<typename F>
double averageMs(int runs, F &&work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, which is when the platform plugin is
    // chosen. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr qint64 kCoverBytes = 2 * 1000 * 1000;
    constexpr qint64 kFileBytes = 10 * 1000 * 1000;
    const QByteArray front = jpegOfAtLeast(kCoverBytes);
    const QByteArray back = noisyJpeg(64);
    // The explicit length keeps the null that ends the picture's description inside the array; a
    // plain conversion from the literal would drop it.
    const QByteArray cover("Cover\0", 6);
    // The 64x64 back cover (type 4) stands before the front cover (type 3), so taking the first
    // picture found would give the wrong one. The text's length of 10 is the leading encoding byte
    // plus nine letters, and the zero bytes at the end are tag padding.
    const QByteArray body = CoverBytes::frame(3, "TIT2", QByteArray("\0Benchmark", 10))
        + CoverBytes::frame(3, "APIC", CoverBytes::apic(4, back, "image/jpeg", 0, cover))
        + CoverBytes::frame(3, "APIC", CoverBytes::apic(3, front, "image/jpeg", 0, cover))
        + QByteArray(1024, '\0');
    QByteArray file = CoverBytes::tag(3, body);
    // 4 header bytes and 413 filler bytes make 417. The filler has no 0xff byte, so it cannot look
    // like the start of another frame.
    const QByteArray mpegFrame = QByteArray::fromHex("fffb9064") + QByteArray(413, '\x55');
    while (file.size() < kFileBytes)
        file += mpegFrame;
    // The loop stops at or just past the target, so the last frame is usually cut short to reach
    // exactly 10,000,000 bytes.
    file.truncate(kFileBytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mp3"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return 1;
    // Flushes the buffered data, since everything below reopens the file by its path.
    out.close();

    const QImage decoded = QImage::fromData(front);
    std::printf("input: %.1f MB MP3, front cover %.2f MB JPEG %dx%d, back cover first\n",
        file.size() / 1e6, front.size() / 1e6, decoded.width(), decoded.height());

    constexpr int kRuns = 20;
    QPixmap pixmap;
    const double extractMs = averageMs(kRuns, [&] { pixmap = extractEmbeddedCover(path); });
    // Proves that the front cover was chosen before any timing is printed: the back cover would be
    // 64x64, while the front one is at least 600 on a side.
    if (pixmap.size() != decoded.size()) {
        std::printf("extraction returned the wrong picture\n");
        return 1;
    }
    const double imageMs
        = averageMs(kRuns, [&] { (void)CoverArt::extractEmbeddedCoverImage(path); });
    const double decodeMs = averageMs(kRuns, [&] { (void)QImage::fromData(front); });
    // Bytes / 1e3 / ms equals MB/s: 10,000,000 bytes in 20 ms is 500 MB/s.
    std::printf("extractEmbeddedCover: %.2f ms per call (%.0f MB/s of file, %.0f MB/s of "
                "picture)\n",
        extractMs, file.size() / 1e3 / extractMs, front.size() / 1e3 / extractMs);
    std::printf("  as QImage %.2f ms; JPEG decoding alone %.2f ms, so reading and parsing "
                "the tag costs %.2f ms\n",
        imageMs, decodeMs, imageMs - decodeMs);

    // Artwork: the first paint scales the 2 MB cover; later paints draw the cached pixmap.
    for (const int side : { 245, 400 }) {
        // A new widget for each side, so the first paint has no scaled picture of its own from the
        // previous size.
        Artwork art;
        art.resize(side, side);
        art.setMediaSource(path);
        QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
        auto paintOnce = [&] {
            QPainter painter(&target);
            art.render(&painter);
        };
        // Must run before the 500 repaints, or the cost of scaling would be lost in their average.
        const double firstMs = averageMs(1, paintOnce);
        const double repaintMs = averageMs(500, paintOnce);
        // Never given a media source, so it paints the default art.
        Artwork plain;
        plain.resize(side, side);
        const double defaultFirstMs = averageMs(1, [&] {
            QPainter painter(&target);
            plain.render(&painter);
        });
        const double defaultMs = averageMs(500, [&] {
            QPainter painter(&target);
            plain.render(&painter);
        });
        std::printf("Artwork %dx%d with the cover: first paint %.2f ms, repaint %.3f ms; "
                    "default art with caption: first %.2f ms, repaint %.3f ms\n",
            side, side, firstMs, repaintMs, defaultFirstMs, defaultMs);
    }

    Artwork art;
    art.setMediaSource(path);
    art.resize(300, 300);
    // The source was already set once above, so all 1000 calls name a file the widget is showing.
    const double sameFileMs = averageMs(1000, [&] { art.setMediaSource(path); });
    std::printf("setMediaSource on the unchanged file (cache key hit): %.3f ms\n", sameFileMs);

    // Comes after the timings, so the allocation limit that --plain-qt switches back and forth
    // does not touch them.
    memoryTable(dir, app.arguments().contains(QStringLiteral("--plain-qt")));
    return 0;
}
