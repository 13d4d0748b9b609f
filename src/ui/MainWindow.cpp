#include "ui/MainWindow.h"

#include "playback/LibVlcMediaBackend.h"

#include <QFileInfo>
#include <QLabel>

MainWindow::MainWindow()
    : m_backend(std::make_unique<LibVlcMediaBackend>())
{
    setWindowTitle(QStringLiteral("Noctyr Player · Ardentide"));
    resize(1680, 945);
    m_status = new QLabel(QStringLiteral("Ready"), this);
    m_status->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_status);
    connect(m_backend.get(), &IMediaBackend::changed, this, &MainWindow::onStatus);
}

MainWindow::~MainWindow() = default;

void MainWindow::addPaths(const QStringList &paths, bool playFirst)
{
    if (paths.isEmpty() || !playFirst)
        return;
    const QString &first = paths.first();
    const QUrl url = QFileInfo::exists(first)
        ? QUrl::fromLocalFile(QFileInfo(first).absoluteFilePath())
        : QUrl::fromUserInput(first);
    m_backend->open(url);
}

void MainWindow::onStatus(const MediaStatus &status)
{
    const QString text = status.title.isEmpty()
        ? status.stateText
        : status.title + QStringLiteral(" · ") + status.stateText;
    if (m_status->text() != text)
        m_status->setText(text);
}
