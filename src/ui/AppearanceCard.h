#pragma once

#include "ui/GlassPanel.h"
#include <QList>

class QPushButton;
class QWidget;

// The "appearance" card: the accent swatches and the background picture controls.
class AppearanceCard : public GlassPanel
{
    Q_OBJECT

public:
    AppearanceCard(const QString &accent, QWidget *parent = nullptr);

    // The eight accent colours, left to right.
    static const QStringList &swatchColours();

    QList<QPushButton *> swatches;
    QWidget *carousel = nullptr;
    QPushButton *chooseBackground = nullptr;
    QPushButton *clearBackground = nullptr;

Q_SIGNALS:
    void accentPicked(const QString &accent);
};
