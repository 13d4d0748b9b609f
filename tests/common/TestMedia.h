#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Engine arguments that play silently and without a window, near real time.
QStringList quietEngineArgs();

// Absolute path of a generated fixture (build/fixtures/<name>).
QString fixturePath(const QString &name);

// The same fixture as a file URL.
QUrl fixtureUrl(const QString &name);
