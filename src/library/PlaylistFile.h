#pragma once

#include "library/PlaylistFileContents.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// M3U/M3U8 playlist files: a list of locations, each optionally preceded by an
// "#EXTINF:<seconds>,<title>" line. Other extended-information lines are ignored.

// Larger files are not playlists anyone wrote by hand or by a player; they are refused.
inline constexpr qint64 kMaxPlaylistFileBytes = 2 * 1024 * 1024;

// The list at `path`: http/https URLs as written, file: URIs and local paths as absolute
// paths (relative ones resolved against the list's folder, backslashes read as separators).
// Failure::Unreadable (also for anything but a regular file) or TooLarge with no entries when
// the file cannot be used as a whole.
PlaylistFileContents readPlaylistFile(const QString &path);

// The same for the bytes of a list that lives (or would live) at `listPath`: its folder
// resolves relative entries, its suffix picks the text encoding (.m3u8 is always UTF-8; any
// other list is UTF-8 when it decodes as such, else Latin-1, unless a byte-order mark says
// UTF-16 or UTF-32), and an entry naming the list itself is skipped. Text with NUL bytes, or
// whose lines are mostly no path or link, is refused as Failure::NotAPlaylist.
PlaylistFileContents parsePlaylistText(QByteArrayView bytes, const QString &listPath);

// Writes "#EXTM3U" and one line per entry (UTF-8, line feeds), an entry with a title preceded
// by "#EXTINF:-1,<title>", through a temporary file that replaces `path` only when everything
// was written. A local path that would not read back as itself from a plain line (a backslash,
// white space at its end, a control character) is written as a file:// URI. An entry with a
// line break cannot stand on one line and is left out; its location is appended to
// `skipped` when given. False on failure, the old file intact.
bool writePlaylistFile(const QString &path, const QList<PlaylistFileContents::Entry> &entries,
    QStringList *skipped = nullptr);
