#include "library/FolderScan.h"

#include <QDirIterator>

QStringList mediaNameFilters()
{
    return { QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.ogg"),
        QStringLiteral("*.m4a"), QStringLiteral("*.flac"), QStringLiteral("*.mp4"),
        QStringLiteral("*.avi"), QStringLiteral("*.mkv"), QStringLiteral("*.aac") };
}

QString mediaDialogFilter()
{
    return QStringLiteral("Media (") + mediaNameFilters().join(QLatin1Char(' '))
        + QStringLiteral(");;All files (*)");
}

QStringList scanMediaFolder(const QString &folder)
{
    QStringList files;
    // Name filters of QDir match case-insensitively by default, so "SONG.MP3" is found too.
    QDirIterator it(folder, mediaNameFilters(), QDir::Files | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}
