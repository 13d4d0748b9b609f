#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class LibVlcMediaBackend;
class QLabel;
struct MediaStatus;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    void addPaths(const QStringList &paths, bool playFirst);

private:
    void onStatus(const MediaStatus &status);

    std::unique_ptr<LibVlcMediaBackend> m_backend;
    QLabel *m_status = nullptr;
};
