#pragma once

#include "ui/MainWindow.h"

#include <QDir>
#include <QStringList>

#include <memory>

// The real main window as the benchmarks measure it: the default 1680x945 size, a silent
// audio output and a throw-away session file in `folder`, shown.
inline std::unique_ptr<MainWindow> benchWindow(const QString &folder)
{
    auto window = std::make_unique<MainWindow>(QStringList { QStringLiteral("--aout=adummy") },
        QDir(folder).filePath(QStringLiteral("session.json")));
    window->resize(1680, 945);
    window->show();
    return window;
}
