#pragma once

// The "SUPPORTED FORMATS" card: six format chips (MP3, WAV, OGG, MP4, M4A, AVI) on glass, and
// a side text. Narrower than 730 px the chips wrap into two rows of three; narrower than
// 990 px the side text moves below them.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;

class FormatsBar : public QWidget
{
    Q_OBJECT

public:
    explicit FormatsBar(QWidget *parent = nullptr);

    // Called with the format's name ("MP3", ...) when its chip is clicked.
    std::function<void(const QString &format)> onFormatClicked;

    static QStringList formats();

    // Widths below which the chips wrap and the side text stacks.
    static constexpr int kWrapWidth = 730;
    static constexpr int kStackWidth = 990;

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    // The card's glass and edges, rebuilt only when it moves over the backdrop, changes size
    // or the backdrop's picture changes.
    QPixmap m_fill;
    QString m_fillKey;

    QList<QPushButton *> m_buttons;
    QBoxLayout *m_mainLayout = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_side = nullptr;
    int m_columns = 0;
};
