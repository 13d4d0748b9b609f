#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The header row: logo, wordmark and tagline, the maker's line, and the window buttons.
class WindowHeader : public QWidget
{
    Q_OBJECT

public:
    explicit WindowHeader(QWidget *parent = nullptr);

    QLabel *logo = nullptr;
    QLabel *wordmark = nullptr;
    QLabel *tagline = nullptr;
    QPushButton *donate = nullptr;
    QPushButton *layoutToggle = nullptr;
    QPushButton *minimize = nullptr;
    QPushButton *maximize = nullptr;
    QPushButton *close = nullptr;
};
