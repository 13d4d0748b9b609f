#include "library/FolderScan.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

const QStringList &mediaNameFilters()
{
    static const QStringList filters { QStringLiteral("*.mp3"), QStringLiteral("*.wav"),
        QStringLiteral("*.ogg"), QStringLiteral("*.m4a"), QStringLiteral("*.flac"),
        QStringLiteral("*.mp4"), QStringLiteral("*.avi"), QStringLiteral("*.mkv"),
        QStringLiteral("*.aac") };
    return filters;
}

QStringList scanMediaFolder(const QString &folder)
{
    // QDirIterator reads "" as the working directory; a scan must never wander there.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QStringList found;
    // Without QDir::CaseSensitive the name filters match "SONG.MP3" as well.
    QDirIterator it(folder, mediaNameFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

QFuture<QStringList> startFolderScan(const QString &folder)
{
    return QtConcurrent::run(scanMediaFolder, folder);
}
