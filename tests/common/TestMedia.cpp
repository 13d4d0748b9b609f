/*
 * Supplies engine options and fixture locations; fixtureUrl builds on fixturePath, so both name
 * the same file.
 */
#include "TestMedia.h"

#include <QDir>

QStringList quietEngineArgs()
{
    return { QStringLiteral("--aout=adummy"), QStringLiteral("--vout=dummy"),
        QStringLiteral("--file-caching=0") };
}

QString fixturePath(const QString &name)
{
    return QDir(QStringLiteral(NOCTYR_FIXTURE_DIR)).absoluteFilePath(name);
}

QUrl fixtureUrl(const QString &name)
{
    return QUrl::fromLocalFile(fixturePath(name));
}
