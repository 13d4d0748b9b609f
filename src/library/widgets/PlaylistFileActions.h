#pragma once

#include "library/PlaylistFileContents.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The dialog flow behind the playlist menu's "Open list (.m3u / .m3u8)…" and
// "Save list (.m3u8)…" entries. The main window connects its two actions to these and hands
// in its addPaths (with playFirst false), its rows and its status-line note.
namespace PlaylistFileActions {

// Called with the locations read from a list, in file order, and a title for each (empty
// where the list gave none); never with an empty list.
using AddPaths = std::function<void(const QStringList &locations, const QStringList &titles)>;
// Shows a message in the status line ("Not a playlist", what a load or save left out).
using ShowNote = std::function<void(const QString &note)>;

// Asks for a list with the "Open playlist" dialog and loads it with loadPlaylistInto.
void openPlaylist(QWidget *parent, const AddPaths &addPaths, const ShowNote &showNote);

// Reads the list at `path`, hands its entries to `addPaths` and then shows the list's note
// (a refusal, or what was skipped). An unreadable, oversized or empty list adds nothing and
// shows nothing. False when the list gave no entry.
bool loadPlaylistInto(const QString &path, const AddPaths &addPaths, const ShowNote &showNote);

// Asks for a file name with the "Save playlist" dialog and saves `entries` there with
// savePlaylistTo. False when cancelled or failed.
bool savePlaylist(
    QWidget *parent, const QList<PlaylistFileContents::Entry> &entries, const ShowNote &showNote);

// Writes `entries` to `path`; on failure shows "Could not save playlist." in a warning box
// over `parent` and returns false. Entries that cannot be written (a line break in the name)
// are left out and counted in a note.
bool savePlaylistTo(QWidget *parent, const QString &path,
    const QList<PlaylistFileContents::Entry> &entries, const ShowNote &showNote);

} // namespace PlaylistFileActions
