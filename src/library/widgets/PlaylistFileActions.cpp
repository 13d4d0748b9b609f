/*
 * Connects the playlist dialogs to the reading and writing of playlist files. Each dialog function
 * asks for a path and passes it to a path-taking function that does the work, so a known path can
 * skip the dialog. Entries and notes go out through the caller's callbacks; a failed save opens a
 * message box instead.
 */
#include "library/widgets/PlaylistFileActions.h"

#include "library/PlaylistFile.h"

#include <QFileDialog>
#include <QMessageBox>

namespace PlaylistFileActions {

namespace {

// Accepts an unset callback or an empty note, so callers need not test for either.
void show(const ShowNote &showNote, const QString &note)
{
    if (showNote && !note.isEmpty())
        showNote(note);
}

QString skippedOnSaveNote(qsizetype skipped)
{
    // An empty note is dropped by show(), so a complete save stays silent.
    if (skipped <= 0)
        return {};
    // Short, for the status line: the only entries a save leaves out are names with line
    // breaks.
    if (skipped == 1)
        return QStringLiteral("Saved without 1 entry: line break");
    return QStringLiteral("Saved without %1 entries: line breaks").arg(skipped);
}

} // namespace

bool loadPlaylistInto(const QString &path, const AddPaths &addPaths, const ShowNote &showNote)
{
    const PlaylistFileContents contents = readPlaylistFile(path);
    if (!contents.entries.isEmpty() && addPaths)
        addPaths(contents.locations(), contents.titles());
    // Shown even when no entry was read, so the reader's note still reaches the user.
    show(showNote, contents.note());
    // Tells whether the file had entries, even if addPaths was unset and nothing was added.
    return !contents.entries.isEmpty();
}

void openPlaylist(QWidget *parent, const AddPaths &addPaths, const ShowNote &showNote)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open playlist"),
        QString(), QStringLiteral("Playlists (*.m3u *.m3u8)"));
    if (!path.isEmpty())
        loadPlaylistInto(path, addPaths, showNote);
}

bool savePlaylistTo(QWidget *parent, const QString &path,
    const QList<PlaylistFileContents::Entry> &entries, const ShowNote &showNote)
{
    QStringList skipped;
    if (writePlaylistFile(path, entries, &skipped)) {
        show(showNote, skippedOnSaveNote(skipped.size()));
        return true;
    }
    QMessageBox::warning(
        parent, QStringLiteral("Playlist"), QStringLiteral("Could not save playlist."));
    return false;
}

bool savePlaylist(
    QWidget *parent, const QList<PlaylistFileContents::Entry> &entries, const ShowNote &showNote)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save playlist"), QString(), QStringLiteral("M3U8 (*.m3u8)"));
    // A cancelled dialog returns false just as a failed write does, but without a warning.
    if (path.isEmpty())
        return false;
    return savePlaylistTo(parent, path, entries, showNote);
}

} // namespace PlaylistFileActions
