/*
 * Writes a byte array through QSaveFile, reporting an open, write or commit failure as false.
 */
#include "base/SaveFile.h"

#include <QSaveFile>

bool saveFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(kSaveFileMode))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
