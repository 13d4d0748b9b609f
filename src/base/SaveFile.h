#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Qt 6.4's QSaveFile::commit ignores a failure to flush its write buffer (16 KiB) and puts the
// truncated file in place of the old one, as if a full disk were a success. Unbuffered, each
// write reaches the file at once and a failed one is seen. Every save of the player opens its
// QSaveFile with this mode.
inline constexpr QIODevice::OpenMode kSaveFileMode = QIODevice::WriteOnly | QIODevice::Unbuffered;

// Writes `bytes` to `path` through a temporary file that replaces the old one only when all of
// it was written. False on any failure, the old file intact.
bool saveFileWhole(const QString &path, const QByteArray &bytes);
