#include "session/SessionStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("session.json");
const QString kBackupSuffix = QStringLiteral(".corrupt-backup");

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
        return {};
    }
    return document.object();
}

QJsonObject loadSession()
{
    return loadSession(sessionPath());
}

bool writeSession(const QJsonObject &session, const QString &path)
{
    const QJsonObject existing = loadSession(path);
    if (existing.value(QStringLiteral("schema")).toInt(0) > kSessionSchema)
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
    return file.commit();
}

bool writeSession(const QJsonObject &session)
{
    return writeSession(session, sessionPath());
}
