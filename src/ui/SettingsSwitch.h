#pragma once

// The settings dialog's on/off switch: a rounded track with a knob, and its text. The track
// takes the colour of the `switchAccent` property (a QColor) when on.

#include <QCheckBox>
#include <QColor>
#include <QString>

class SettingsSwitch : public QCheckBox
{
    Q_OBJECT

public:
    explicit SettingsSwitch(const QString &text = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// A SettingsSwitch with `text`, pointing-hand cursor, minimum-expanding across and fixed in
// height, tinted with `accent` (the main window's current accent).
SettingsSwitch *makeSwitch(const QString &text, const QColor &accent = QColor(0xef, 0x30, 0x48),
    QWidget *parent = nullptr);
