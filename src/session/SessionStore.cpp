#include "session/SessionStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("session.json");
const QString kBackupSuffix = QStringLiteral(".corrupt-backup");

// What the file on disk held when this process last read or wrote it. A save checks the
// schema of the file it is about to replace; when size and modification time are still the
// ones seen then, the file is the one known and a large session need not be parsed again.
struct KnownFile
{
    qint64 size = -1;
    QDateTime modified;
    int schema = 0;
};

QHash<QString, KnownFile> &knownFiles()
{
    static QHash<QString, KnownFile> files;
    return files;
}

void remember(const QString &path, int schema)
{
    const QFileInfo info(path);
    if (info.exists())
        knownFiles().insert(path, { info.size(), info.lastModified(), schema });
    else
        knownFiles().remove(path);
}

int schemaOnDisk(const QString &path)
{
    const QFileInfo info(path);
    const auto known = knownFiles().constFind(path);
    if (known != knownFiles().constEnd() && info.exists() && info.size() == known->size
        && info.lastModified() == known->modified)
        return known->schema;
    return loadSession(path).value(QStringLiteral("schema")).toInt(0);
}

} // namespace

QString sessionPath()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--smoke-test")))
        return QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("ui-test/") + kFileName);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(kFileName);
}

QJsonObject loadSession(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // QFile::copy never overwrites, so the first broken file stays the one kept.
        const QString backup = path + kBackupSuffix;
        if (!QFileInfo::exists(backup))
            QFile::copy(path, backup);
        knownFiles().remove(path);
        return {};
    }
    const QJsonObject session = document.object();
    remember(path, session.value(QStringLiteral("schema")).toInt(0));
    return session;
}

QJsonObject loadSession()
{
    return loadSession(sessionPath());
}

bool writeSession(const QJsonObject &session, const QString &path)
{
    if (schemaOnDisk(path) > kSessionSchema)
        return false;

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(session).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    remember(path, session.value(QStringLiteral("schema")).toInt(0));
    return true;
}

bool writeSession(const QJsonObject &session)
{
    return writeSession(session, sessionPath());
}
