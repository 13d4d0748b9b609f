// Cover art figures: extractEmbeddedCover() on a 10 MB MP3 carrying a 2 MB front cover, and
// what an Artwork repaint costs once its scaled picture is cached.
//
// The MP3 is generated here: an ID3v2.3 tag with a text frame, a back cover and the 2 MB
// front cover (a noisy JPEG, which compresses badly and decodes like a large scanned cover),
// followed by MPEG frame bytes up to 10 MB.
#include "library/CoverArt.h"
#include "library/widgets/Artwork.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

QByteArray syncSafe(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (21 - 7 * i)) & 0x7F);
    return out;
}

QByteArray frame(const QByteArray &id, const QByteArray &payload)
{
    return id + be32(quint32(payload.size())) + QByteArray(2, '\0') + payload;
}

QByteArray apic(int type, const QByteArray &jpeg)
{
    return QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(type) + "Cover"
        + QByteArray(1, '\0') + jpeg;
}

QByteArray noisyJpeg(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < side; ++y) {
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
        side += 40;
        jpeg = noisyJpeg(side);
    }
    return jpeg;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr qint64 kCoverBytes = 2 * 1000 * 1000;
    constexpr qint64 kFileBytes = 10 * 1000 * 1000;
    const QByteArray front = jpegOfAtLeast(kCoverBytes);
    const QByteArray back = noisyJpeg(64);
    const QByteArray body = frame("TIT2", QByteArray("\0Benchmark", 10))
        + frame("APIC", apic(4, back)) + frame("APIC", apic(3, front)) + QByteArray(1024, '\0');
    QByteArray file = QByteArray("ID3\x03\0\0", 6) + syncSafe(quint32(body.size())) + body;
    const QByteArray mpegFrame = QByteArray::fromHex("fffb9064") + QByteArray(413, '\x55');
    while (file.size() < kFileBytes)
        file += mpegFrame;
    file.truncate(kFileBytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mp3"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return 1;
    out.close();

    const QImage decoded = QImage::fromData(front);
    std::printf("input: %.1f MB MP3, front cover %.2f MB JPEG %dx%d, back cover first\n",
        file.size() / 1e6, front.size() / 1e6, decoded.width(), decoded.height());

    constexpr int kRuns = 20;
    QPixmap pixmap;
    const double extractMs = averageMs(kRuns, [&] { pixmap = extractEmbeddedCover(path); });
    if (pixmap.size() != decoded.size()) {
        std::printf("extraction returned the wrong picture\n");
        return 1;
    }
    const double imageMs
        = averageMs(kRuns, [&] { (void)CoverArt::extractEmbeddedCoverImage(path); });
    const double decodeMs = averageMs(kRuns, [&] { (void)QImage::fromData(front); });
    std::printf("extractEmbeddedCover: %.2f ms per call (%.0f MB/s of file, %.0f MB/s of "
                "picture)\n",
        extractMs, file.size() / 1e3 / extractMs, front.size() / 1e3 / extractMs);
    std::printf("  as QImage %.2f ms; JPEG decoding alone %.2f ms, so reading and parsing "
                "the tag costs %.2f ms\n",
        imageMs, decodeMs, imageMs - decodeMs);

    // Artwork: the first paint scales the 2 MB cover; later paints draw the cached pixmap.
    for (const int side : { 245, 400 }) {
        Artwork art;
        art.resize(side, side);
        art.setMediaSource(path);
        QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
        auto paintOnce = [&] {
            QPainter painter(&target);
            art.render(&painter);
        };
        const double firstMs = averageMs(1, paintOnce);
        const double repaintMs = averageMs(500, paintOnce);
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
    const double sameFileMs = averageMs(1000, [&] { art.setMediaSource(path); });
    std::printf("setMediaSource on the unchanged file (cache key hit): %.3f ms\n", sameFileMs);
    return 0;
}
