#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// M3U/M3U8 playlist files: only the bare list of locations is exchanged. Titles, durations
// and extended-information lines are neither read nor written.

// Larger files are not playlists anyone wrote by hand or by a player; they are refused.
inline constexpr qint64 kMaxPlaylistFileBytes = 2 * 1024 * 1024;

// The entries of the list at `path`, in file order: http/https URLs as written, local paths
// made absolute against the list's folder. Empty when the file cannot be read, is larger than
// kMaxPlaylistFileBytes or holds no usable line.
QStringList readPlaylistFile(const QString &path);

// The entries of playlist text (UTF-8, any line ending), relative paths resolved against
// `baseDir`. Lines starting with "#" are comments or extended information and are skipped,
// as are URLs of schemes other than http and https.
QStringList parsePlaylistText(QByteArrayView text, const QString &baseDir);

// Writes "#EXTM3U" and one entry per line (UTF-8, line feeds) through a temporary file that
// replaces `path` only when everything was written. False on failure, the old file intact.
bool writePlaylistFile(const QString &path, const QStringList &entries);
