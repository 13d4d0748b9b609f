#pragma once

#include <QString>

// Asks the desktop's file manager to show the file selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus); when no file manager answers
// there, opens the folder with the desktop's URL handler. Returns false when neither worked.
bool showInFileManager(const QString &path);
