/*
 * Keeps the list of built-in backgrounds and derives the carousel's indexes, pages and labels from
 * its order. Stored paths are translated and checked here before use. For a tile, tilePicture()
 * looks in the pixmap cache first; on a miss decodeTilePicture() reads the picture's header, picks
 * a decode size that still covers the tile, decodes, and scales down what is left over. The
 * decoding half makes a QImage and leaves the cache alone, so only the pixmap half is tied to the
 * GUI thread.
 */
#include "library/Backgrounds.h"

#include "library/PictureDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace Backgrounds {

namespace {

// The size `source` takes when scaled to just cover `target`, never larger than itself.
QSize coveringSize(QSize source, QSize target)
{
    // The larger ratio wins, so both sides reach the target: 1600 × 800 for a 200 × 200 tile gives
    // max(0.125, 0.25) = 0.25, hence 400 × 200. The cap at 1.0 prevents enlarging.
    const qreal scale = std::min(1.0,
        std::max(qreal(target.width()) / source.width(), qreal(target.height()) / source.height()));
    return QSize(std::max(1, int(std::ceil(source.width() * scale))),
        std::max(1, int(std::ceil(source.height() * scale))));
}

bool covers(QSize size, QSize target)
{
    return size.width() >= target.width() && size.height() >= target.height();
}

// The `maxSide` to hand PictureDecoder so that the picture it decodes still covers `tile` (or
// is whole), and is no larger than it must be: JPEG decodes fastest at one of libjpeg's scales,
// any other format is scaled while decoding to the side asked for.
int decodeSideFor(const PictureDecoder::Header &header, QSize tile)
{
    const QSize cover = coveringSize(header.size, tile);
    // A picture smaller than the tile on one side can never cover it, so that side only has to
    // reach its own full length: 100 × 400 for a 200 × 200 tile needs 100 × 200.
    const QSize need = tile.boundedTo(header.size);
    const int longSide = std::max(header.size.width(), header.size.height());
    QList<int> candidates;
    if (header.format == PictureDecoder::Format::Jpeg) {
        // Smallest result first, so the loop below stops at the cheapest scale that covers. A long
        // side of 1920 gives 240, 480 and 960; the division rounds up.
        for (const int scale : { 8, 4, 2 })
            candidates.append((longSide + scale - 1) / scale);
    } else if (PictureDecoder::plan(header, longSide).peakBytes
        <= PictureDecoder::kMaxDecodeBytes) {
        // Decoding a PNG whole and scaling it took 17 ms for a 1920 × 1080 picture, scaling
        // it row by row while decoding 24 ms; the rows only save memory.
        candidates.append(longSide);
    } else {
        candidates.append(std::max(cover.width(), cover.height()));
    }
    for (const int side : candidates) {
        // Scaled sides are rounded down, which can leave a side one pixel short.
        for (int extra = 0; extra <= 2; ++extra) {
            if (covers(PictureDecoder::plan(header, side + extra).target, need))
                return side + extra;
        }
    }
    // No reduced size covers the tile, so the picture is asked for at its full long side.
    return longSide;
}

} // namespace

QString defaultBackground()
{
    return QStringLiteral(":/art/cathedral.png");
}

QString defaultSidebarBackground()
{
    return QStringLiteral(":/art/sidebar-background.png");
}

const QList<BackgroundItem> &builtIn()
{
    // The order is what indexOf() and the page functions count by. Built on the first call and
    // shared by reference afterwards.
    static const QList<BackgroundItem> items = {
        { QStringLiteral(":/art/backgrounds/Cathedral of the Fallen.jpg"),
            QStringLiteral("Cathedral of the Fallen") },
        { QStringLiteral(":/art/backgrounds/The Dark Queen.jpg"),
            QStringLiteral("The Dark Queen") },
        { QStringLiteral(":/art/backgrounds/Queen of the Noctyr.jpg"),
            QStringLiteral("Queen of the Noctyr") },
        { QStringLiteral(":/art/backgrounds/Crimson Mother.jpg"),
            QStringLiteral("Crimson Mother") },
        { QStringLiteral(":/art/backgrounds/Black Rose.jpg"), QStringLiteral("Black Rose") },
        { QStringLiteral(":/art/backgrounds/Sorrow.jpg"), QStringLiteral("Sorrow") },
        { QStringLiteral(":/art/backgrounds/Night Hag.jpg"), QStringLiteral("Night Hag") },
        { QStringLiteral(":/art/backgrounds/Seraph's Thorn.jpg"),
            QStringLiteral(u"Seraph\u2019s Thorn") },
        { QStringLiteral(":/art/backgrounds/Crown_Of_Ash.png"), QStringLiteral("Crown of Ash") },
        { QStringLiteral(":/art/backgrounds/Fenris.png"), QStringLiteral("Fenris") },
        { QStringLiteral(":/art/backgrounds/Behemoth.jpg"), QStringLiteral("Behemoth") },
        { QStringLiteral(":/art/backgrounds/Leviathan.jpg"), QStringLiteral("Leviathan") },
    };
    return items;
}

int indexOf(const QString &path)
{
    const QList<BackgroundItem> &items = builtIn();
    const auto it = std::find_if(items.cbegin(), items.cend(),
        [&](const BackgroundItem &item) { return item.path == path; });
    // Paths are compared exactly, so a name from an older session matches only after
    // resolveStoredPath() has translated it.
    return it == items.cend() ? -1 : int(it - items.cbegin());
}

QString resolveStoredPath(const QString &stored)
{
    if (stored.isEmpty())
        return defaultBackground();
    // Pictures of older versions that were replaced or renamed.
    static const QHash<QString, QString> renamed = {
        { QStringLiteral(":/art/cathedral-original.png"),
            QStringLiteral(":/art/backgrounds/Cathedral of the Fallen.jpg") },
        { QStringLiteral(":/art/backgrounds/DarkQueen.png"),
            QStringLiteral(":/art/backgrounds/The Dark Queen.jpg") },
        { QStringLiteral(":/art/backgrounds/Night Hag.png"),
            QStringLiteral(":/art/backgrounds/Night Hag.jpg") },
        { QStringLiteral(":/art/backgrounds/Seraph's Thorn.png"),
            QStringLiteral(":/art/backgrounds/Seraph's Thorn.jpg") },
    };
    // Looked up once, not repeatedly, so each entry has to lead straight to a current name. Paths
    // not in the table pass through unchanged.
    const QString path = renamed.value(stored, stored);
    // A resource folder is no picture either.
    if (path.startsWith(QLatin1String(":/")) && !QFileInfo(path).isFile())
        return defaultBackground();
    return path;
}

int pageCount()
{
    // Whole division: 12 items make 6 pages. An odd item at the end would belong to no counted
    // page, so the list has to grow in pairs.
    return int(builtIn().size()) / kItemsPerPage;
}

int pageOf(const QString &path)
{
    const int index = indexOf(path);
    return index < 0 ? -1 : index / kItemsPerPage;
}

int steppedPage(int page, int step)
{
    const int pages = pageCount();
    // The remainder of a negative number is negative in C++, hence the added pages: from page 0 a
    // step of -1 gives (-1 + 6) % 6 = 5, and from page 5 a step of 1 gives 0.
    return ((page + step) % pages + pages) % pages;
}

QString pageLabel(int page)
{
    return QStringLiteral(u"%1\u2013%2 / %3")
        .arg(kItemsPerPage * page + 1)
        .arg(kItemsPerPage * page + 2)
        .arg(builtIn().size());
}

QString pageToolTip(int page)
{
    const QList<BackgroundItem> &items = builtIn();
    const int first = kItemsPerPage * page;
    // Both items of the page must exist. With 12 items page 5 starts at 10 and passes, while page
    // 6 starts at 12 and gets an empty tooltip.
    if (page < 0 || first + 1 >= items.size())
        return {};
    // The two titles go in through one arg() call, so a percent marker inside the first is not
    // replaced by the second.
    return QStringLiteral("Page %1 (%2 / %3)")
        .arg(page + 1)
        .arg(items.at(first).title, items.at(first + 1).title);
}

QString sidebarSizeAdvice(QSize panel)
{
    // The border takes one pixel on each side, so a panel 282 wide advises 280, and 2 × 282 - 4 =
    // 560 for the doubled size.
    return QStringLiteral(u"<b>Recommended size</b><br>%1 \u00d7 %2 px<br><br>"
                          u"<b>Sharper \u00b7 2\u00d7 resolution</b><br>%3 \u00d7 %4 px")
        .arg(panel.width() - 2)
        .arg(panel.height() - 2)
        .arg(2 * panel.width() - 4)
        .arg(2 * panel.height() - 4);
}

QString tilePictureKey(const QString &path, QSize deviceSize)
{
    // The size is part of the key, so a tile whose device size changes gets a new copy instead of
    // a stale one.
    return QStringLiteral("backgroundTile:%1:%2x%3")
        .arg(path)
        .arg(deviceSize.width())
        .arg(deviceSize.height());
}

QImage decodeTilePicture(const QString &path, QSize deviceSize)
{
    if (deviceSize.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<PictureDecoder::Header> header = PictureDecoder::inspect(file);
    if (!header)
        return {};
    QImage image = PictureDecoder::decode(file, decodeSideFor(*header, deviceSize));
    if (image.isNull())
        return {};
    // The decoded picture is often larger than needed: 480 × 270 for a 300 × 200 tile shrinks to
    // 355 × 200. The fitted size already keeps the proportions, so the scaling call may ignore
    // them. A picture that would have to grow is returned as decoded.
    const QSize fitted = image.size().scaled(deviceSize, Qt::KeepAspectRatioByExpanding);
    if (fitted.width() < image.width())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QPixmap tilePicture(const QString &path, QSize deviceSize)
{
    const QString key = tilePictureKey(path, deviceSize);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image = decodeTilePicture(path, deviceSize);
    // A failure is not cached, so the next call tries the file again.
    if (image.isNull())
        return {};
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace Backgrounds
