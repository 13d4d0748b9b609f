#include "library/PlaylistFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

QStringList parsePlaylistText(QByteArrayView text, const QString &baseDir)
{
    const QDir base(baseDir);
    QStringList entries;
    // The decoder drops a leading byte-order mark, which Windows editors put at the start of
    // .m3u8 files; left in, it would turn the "#EXTM3U" line into an entry.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QUrl url(line, QUrl::TolerantMode);
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            entries.append(line);
            continue;
        }
        // A Windows path such as D:/music/a.mp3 parses with the one-letter scheme "d" but is an
        // absolute file path there, so it is kept. Absolute lines stay as written; relative
        // ones are resolved against the list's folder. Anything else with a scheme (file:,
        // rtsp:, ...) is skipped.
        if (!QDir::isRelativePath(line))
            entries.append(line);
        else if (scheme.isEmpty())
            entries.append(QDir::cleanPath(base.absoluteFilePath(line)));
    }
    return entries;
}

QStringList readPlaylistFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPlaylistFileBytes)
        return {};
    // Read one byte past the limit so a file that grows between the check and the read is
    // still refused.
    const QByteArray bytes = file.read(kMaxPlaylistFileBytes + 1);
    if (bytes.size() > kMaxPlaylistFileBytes)
        return {};
    return parsePlaylistText(bytes, QFileInfo(path).absolutePath());
}

bool writePlaylistFile(const QString &path, const QStringList &entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out("#EXTM3U\n");
    for (const QString &entry : entries) {
        out += entry.toUtf8();
        out += '\n';
    }
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
