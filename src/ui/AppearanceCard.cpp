#include "ui/AppearanceCard.h"

#include "ui/ButtonFactory.h"

#include <QButtonGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList &AppearanceCard::swatchColours()
{
    static const QStringList colours = { QStringLiteral("#ef3048"), QStringLiteral("#67242e"),
        QStringLiteral("#697176"), QStringLiteral("#318dc2"), QStringLiteral("#913eff"),
        QStringLiteral("#76994c"), QStringLiteral("#b88945"), QStringLiteral("#c6c9ce") };
    return colours;
}

AppearanceCard::AppearanceCard(const QString &accent, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panel"));
    setProperty("layoutId", QStringLiteral("appearance"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(QStringLiteral("SKINS & APPEARANCE"), QStringLiteral("section")));

    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(8);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const QString &colourText : swatchColours()) {
        const QColor colour(colourText);
        auto *swatch = new QPushButton;
        swatch->setCheckable(true);
        swatch->setFixedSize(28, 28);
        swatch->setProperty("accentSwatch", colourText);
        swatch->setToolTip(colourText);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setChecked(colourText == accent);
        swatch->setStyleSheet(
            QStringLiteral("QPushButton {background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,"
                           "stop:1 %2);border:1px solid #47474b;border-radius:14px;padding:0;} "
                           "QPushButton:checked {border:2px solid %3;} "
                           "QPushButton:hover {border-color:#eee;}")
                .arg(colour.darker(180).name(), colour.darker(340).name(), colour.name()));
        group->addButton(swatch);
        swatchRow->addWidget(swatch);
        swatches.append(swatch);
        connect(swatch, &QPushButton::clicked, this,
            [this, colourText] { Q_EMIT accentPicked(colourText); });
    }
    swatchRow->addStretch();
    layout->addLayout(swatchRow);

    // The background carousel takes this place.
    carousel = new QFrame;
    carousel->setMinimumHeight(120);
    carousel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(carousel, 1);

    auto *buttons = new QHBoxLayout;
    chooseBackground = makeButton(QStringLiteral("Choose background…"), buttons);
    chooseBackground->setObjectName(QStringLiteral("chooseBackground"));
    clearBackground = makeButton(QStringLiteral("Clear background"), buttons);
    clearBackground->setObjectName(QStringLiteral("clearBackground"));
    layout->addLayout(buttons);
    layout->addWidget(
        makeLabel(QStringLiteral("DIFFERENT SOUNDS. A DARKER YOU."), QStringLiteral("eyebrow")));
}
