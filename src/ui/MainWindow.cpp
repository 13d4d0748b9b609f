#include "ui/MainWindow.h"

MainWindow::MainWindow()
{
    resize(1680, 945);
}

MainWindow::~MainWindow() = default;

void MainWindow::addPaths(const QStringList &paths, bool playFirst)
{
    Q_UNUSED(paths);
    Q_UNUSED(playFirst);
}
