#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>

// Path of a generated fixture, or empty (with a hint on stderr) when the tests have not
// generated it yet.
inline QString benchFixture(const QString &name)
{
    const QString file = QDir(QStringLiteral(NOCTYR_FIXTURE_DIR)).filePath(name);
    if (QFileInfo::exists(file))
        return file;
    std::fprintf(
        stderr, "missing %s: run the tests once to generate the fixtures\n", qPrintable(file));
    return {};
}
