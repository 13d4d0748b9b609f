#include "library/widgets/PlaylistFileActions.h"

#include "library/PlaylistFile.h"

#include <QFileDialog>
#include <QMessageBox>

namespace PlaylistFileActions {

bool loadPlaylistInto(const QString &path, const AddPaths &addPaths)
{
    const QStringList entries = readPlaylistFile(path);
    if (entries.isEmpty())
        return false;
    if (addPaths)
        addPaths(entries);
    return true;
}

void openPlaylist(QWidget *parent, const AddPaths &addPaths)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open playlist"),
        QString(), QStringLiteral("Playlists (*.m3u *.m3u8)"));
    if (!path.isEmpty())
        loadPlaylistInto(path, addPaths);
}

bool savePlaylistTo(QWidget *parent, const QString &path, const QStringList &entries)
{
    if (writePlaylistFile(path, entries))
        return true;
    QMessageBox::warning(
        parent, QStringLiteral("Playlist"), QStringLiteral("Could not save playlist."));
    return false;
}

bool savePlaylist(QWidget *parent, const QStringList &entries)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save playlist"), QString(), QStringLiteral("M3U8 (*.m3u8)"));
    if (path.isEmpty())
        return false;
    return savePlaylistTo(parent, path, entries);
}

} // namespace PlaylistFileActions
