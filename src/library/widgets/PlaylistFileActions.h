#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The dialog flow behind the playlist menu's "Open list (.m3u / .m3u8)…" and
// "Save list (.m3u8)…" entries. The main window connects its two actions to these and hands
// in its addPaths (with playFirst false) and its allPaths.
namespace PlaylistFileActions {

// Called with the entries read from a list, in file order; never with an empty list.
using AddPaths = std::function<void(const QStringList &entries)>;

// Asks for a list with the "Open playlist" dialog and hands its entries to `addPaths`.
// An unreadable, oversized or empty list adds nothing and shows nothing.
void openPlaylist(QWidget *parent, const AddPaths &addPaths);

// Reads the list at `path` and hands its entries to `addPaths`; false when it gave none.
bool loadPlaylistInto(const QString &path, const AddPaths &addPaths);

// Asks for a file name with the "Save playlist" dialog and writes `entries` to it; a failed
// save shows the "Playlist" warning box. False when cancelled or failed.
bool savePlaylist(QWidget *parent, const QStringList &entries);

// Writes `entries` to `path`; on failure shows "Could not save playlist." in a warning box
// over `parent` and returns false.
bool savePlaylistTo(QWidget *parent, const QString &path, const QStringList &entries);

} // namespace PlaylistFileActions
