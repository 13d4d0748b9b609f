#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

// The media files the player lists and scans for: "*.mp3", "*.wav", "*.ogg", "*.m4a", "*.flac",
// "*.mp4", "*.avi", "*.mkv", "*.aac", in that order (file dialogs show them in this order too).
const QStringList &mediaNameFilters();

// Every media file in folder and all its subfolders, matched case-insensitively, in the order
// the directory walk meets them (not sorted). Symbolic links to folders are not followed.
// An empty path, a missing or an unreadable folder gives an empty list. Blocking.
QStringList scanMediaFolder(const QString &folder);

// scanMediaFolder on the global thread pool; watch the future with a QFutureWatcher.
QFuture<QStringList> startFolderScan(const QString &folder);
