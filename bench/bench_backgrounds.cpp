// Background figures: how long one built-in background takes to decode at full size (as the
// backdrop loads it) and at a carousel tile's size, and how much of the pixmap cache the twelve
// take as tile copies compared with full pictures; the header art's trimming, cold and cached.
//
// Every decode here is cold: PictureDecoder keeps nothing between calls, and the pixmap cache
// is emptied before each cached figure's first call.
//
//   bench_backgrounds [--tile=WxH] [--runs=N]
//
// The tile defaults to 185 × 94 logical pixels: the appearance card in a 420-pixel rail column,
// less its margins and the gap between the two tiles. Figures are given at device pixel ratios
// 1 and 2.
#include "library/Backgrounds.h"
#include "library/PictureDecoder.h"
#include "library/TrimmedPixmap.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmapCache>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Milliseconds of each of `runs` calls of `work`.
QList<double> timings(int runs, const std::function<void()> &work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

double mib(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

qint64 pixmapBytes(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

QSize parseSize(const QString &text, QSize fallback)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return fallback;
    const QSize size(parts.at(0).toInt(), parts.at(1).toInt());
    return size.isEmpty() ? fallback : size;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initNoctyrResources();
    QSize tile(185, 94);
    int runs = 5;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--tile=")))
            tile = parseSize(arg.mid(7), tile);
        else if (arg.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
    }
    const QList<qreal> ratios = { 1.0, 2.0 };
    const QList<BackgroundItem> &items = Backgrounds::builtIn();

    std::printf("Decoding one background (ms; first call, then the median of %d more)\n", runs);
    std::printf("%-26s %5s %15s", "picture", "KiB", "full 1920x1080");
    for (const qreal ratio : ratios) {
        const QSize device = tile * ratio;
        std::printf("   tile %dx%d", device.width(), device.height());
    }
    std::printf("\n");
    QList<double> fullJpeg, fullPng, tileJpeg, tilePng;
    for (const BackgroundItem &item : items) {
        const bool png = item.path.endsWith(QLatin1String(".png"));
        std::printf("%-26s %5lld", qPrintable(item.title), QFileInfo(item.path).size() / 1024);
        const QList<double> full = timings(runs + 1, [&] {
            if (PictureDecoder::decodeFilePixmap(item.path, PictureDecoder::kBackgroundSide)
                    .isNull())
                std::printf(" (failed)");
        });
        std::printf(" %6.1f  %6.1f", full.first(), median(full.mid(1)));
        (png ? fullPng : fullJpeg).append(median(full.mid(1)));
        for (const qreal ratio : ratios) {
            const QSize device = tile * ratio;
            const QList<double> small = timings(runs + 1, [&] {
                if (Backgrounds::decodeTilePicture(item.path, device).isNull())
                    std::printf(" (failed)");
            });
            std::printf("   %5.1f  %5.1f", small.first(), median(small.mid(1)));
            if (ratio == 2.0)
                (png ? tilePng : tileJpeg).append(median(small.mid(1)));
        }
        std::printf("\n");
    }
    std::printf("Median over the pictures: full JPEG %.1f ms, full PNG %.1f ms; tile at 2x JPEG "
                "%.1f ms, PNG %.1f ms\n\n",
        median(fullJpeg), median(fullPng), median(tileJpeg), median(tilePng));

    std::printf("Pixmap cache after every page of the carousel (limit %.1f MiB)\n",
        QPixmapCache::cacheLimit() / 1024.0);
    for (const qreal ratio : ratios) {
        const QSize device = tile * ratio;
        QPixmapCache::clear();
        qint64 bytes = 0;
        for (const BackgroundItem &item : items)
            bytes += pixmapBytes(Backgrounds::tilePicture(item.path, device));
        // A page flip once every tile is cached: two lookups.
        const QList<double> warm = timings(runs, [&] {
            for (int page = 0; page < Backgrounds::pageCount(); ++page) {
                for (int i = 0; i < Backgrounds::kItemsPerPage; ++i)
                    Backgrounds::tilePicture(items.at(page * 2 + i).path, device);
            }
        });
        std::printf("  tiles %dx%d: %.2f MiB for the twelve; a cached page's two pictures in "
                    "%.3f ms\n",
            device.width(), device.height(), mib(bytes), median(warm) / Backgrounds::pageCount());
    }
    const qint64 fullBytes = qint64(items.size()) * 1920 * 1080 * 4;
    std::printf("  the twelve as full pictures would take %.1f MiB\n\n", mib(fullBytes));

    std::printf("Header art, trimmed and scaled (ms; cold, then cached)\n");
    struct Art
    {
        const char *path;
        QSize box;
    };
    for (const Art &art : { Art { ":/art/header-logo.png", QSize(64, 64) },
             Art { ":/art/header-wordmark.png", QSize(490, 44) } }) {
        for (const qreal ratio : { 1.0, 1.5, 2.0 }) {
            QPixmapCache::clear();
            const QString path = QString::fromLatin1(art.path);
            QPixmap result;
            const QList<double> cold
                = timings(1, [&] { result = trimmedPixmap(path, art.box, ratio); });
            const QList<double> warm
                = timings(runs, [&] { result = trimmedPixmap(path, art.box, ratio); });
            std::printf("  %-26s at %.1fx: %5.2f  %6.3f  (%dx%d)\n", art.path, ratio, cold.first(),
                median(warm), result.width(), result.height());
        }
    }
    return 0;
}
