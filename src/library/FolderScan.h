#pragma once

#include <QStringList>

// The media the player opens, as file-name filters in the order the dialogs list them:
// "*.mp3", "*.wav", "*.ogg", "*.m4a", "*.flac", "*.mp4", "*.avi", "*.mkv", "*.aac".
QStringList mediaNameFilters();

// "Media (*.mp3 *.wav ...);;All files (*)" for the open dialogs.
QString mediaDialogFilter();

// Every media file below the folder, subfolders included, in the order of the directory walk
// (not sorted). Suffixes match in any letter case. An unreadable folder yields nothing.
// Safe to run on a worker thread.
QStringList scanMediaFolder(const QString &folder);
