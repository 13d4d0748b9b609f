#pragma once

#include <QString>
#include <QStringList>

// Entries as they come in from outside the player (the command line, a drop, a file dialog)
// become the playlist identities they are stored under: a local path is made absolute against
// `baseDir` and cleaned ("music/./a.mp3" → "/home/me/music/a.mp3", without resolving links),
// so that the session names the same file when the player is started from another folder; a
// file: URL becomes its local path (percent-escapes decoded); http and https URLs, and text
// of any other scheme that names no file in `baseDir`, stay exactly as given. An empty entry
// stays empty.
QString playlistEntryFor(const QString &entry, const QString &baseDir);
QStringList playlistEntriesFor(const QStringList &entries, const QString &baseDir);
