#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures behind the player: the twelve built-in backgrounds the appearance card's
// carousel offers, the default backdrop and sidebar picture, how a background path stored in
// the session becomes the one shown, and the small copies the carousel's tiles show.
//
// Sessions store the resource paths, so these names never change: "Seraph's Thorn.jpg" keeps
// its straight apostrophe (its title has the typographic one), "Crown_Of_Ash.png" and
// "Fenris.png" stay PNG.

// One built-in background: its resource path and the title shown under its tile.
struct BackgroundItem
{
    QString path;
    QString title;
};

namespace Backgrounds {

// The backdrop when nothing else is chosen or a stored picture is gone; not in the carousel.
QString defaultBackground();
// The sidebar's picture when none is chosen or the chosen one does not load.
QString defaultSidebarBackground();

// The twelve built-in backgrounds in carousel order, from "Cathedral of the Fallen" to
// "Leviathan".
const QList<BackgroundItem> &builtIn();
// The position of `path` in builtIn(), -1 for any other path.
int indexOf(const QString &path);

// The picture a stored `background` path stands for, resolved once at start-up: an empty path
// is the default background; the four names of older versions (":/art/cathedral-original.png",
// ":/art/backgrounds/DarkQueen.png", ":/art/backgrounds/Night Hag.png" and
// ":/art/backgrounds/Seraph's Thorn.png") become today's pictures; a ":/" path that names no
// resource file (after that translation) is the default background. The path of an ordinary
// file is kept as it is, even when the file is gone: the backdrop then shows nothing of it,
// and the user's choice is not overwritten behind their back. Needs the resources registered.
QString resolveStoredPath(const QString &stored);

// The carousel shows two backgrounds per page: page p shows builtIn() items 2p and 2p + 1.
inline constexpr int kItemsPerPage = 2;
int pageCount();
// The page showing `path`, -1 when it is no built-in background.
int pageOf(const QString &path);
// The page `step` pages on from `page`, wrapping both ways (previous from the first page is
// the last).
int steppedPage(int page, int step);
// The label under the page dots: the first and last item numbers of the page and the item
// count, "1–2 / 12" for the first page.
QString pageLabel(int page);
// The tooltip of a page's dot: "Page 1 (Cathedral of the Fallen / The Dark Queen)".
QString pageToolTip(int page);

// The size advice of the sidebar dialog for a sidebar panel of `panel` logical pixels: the
// picture that fills it inside its 1-pixel border, and the same at twice the resolution.
QString sidebarSizeAdvice(QSize panel);

// A carousel tile shows its picture cropped to cover the tile. A full 1920 × 1080 picture is
// 8 MB as a pixmap, and twelve of them would flush the pixmap cache on every page flip, so a
// tile gets its own copy, scaled so that it just covers `deviceSize` (the tile in device
// pixels; never scaled up). The copy is kept in QPixmapCache under tilePictureKey(), never
// under the picture's path: that key is the backdrop's, which must keep finding the full
// picture there.
QString tilePictureKey(const QString &path, QSize deviceSize);
// The tile's copy, decoded through PictureDecoder and scaled while decoding where the format
// allows it (JPEG at 1/2, 1/4 or 1/8); null when the picture does not load. Works on any
// thread.
QImage decodeTilePicture(const QString &path, QSize deviceSize);
// decodeTilePicture() through the pixmap cache; GUI thread only.
QPixmap tilePicture(const QString &path, QSize deviceSize);

} // namespace Backgrounds
