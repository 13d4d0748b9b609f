#include "library/EntryPath.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString playlistEntryFor(const QString &entry, const QString &baseDir)
{
    if (entry.isEmpty())
        return entry;
    QString local = entry;
    if (entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(entry);
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            return entry;
        local = url.toLocalFile();
    } else if (QDir::isRelativePath(entry) && !QUrl(entry).scheme().isEmpty()
        && !QFileInfo::exists(QDir(baseDir).filePath(entry))) {
        // http:, https: and other schemes stay as typed; a file of this name in baseDir
        // ("take:2.mp3") is a file. (On Windows a drive path such as C:/a.mp3 is absolute.)
        return entry;
    }
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(local));
}

QStringList playlistEntriesFor(const QStringList &entries, const QString &baseDir)
{
    QStringList out;
    out.reserve(entries.size());
    for (const QString &entry : entries)
        out.append(playlistEntryFor(entry, baseDir));
    return out;
}
