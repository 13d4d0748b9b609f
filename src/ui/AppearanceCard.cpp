/*
 * Builds the card once, in the constructor, from top to bottom: accent swatches, a stretchable
 * frame and two background buttons. A swatch click is only passed on as accentPicked with that
 * swatch's colour text; nothing here restyles the swatches afterwards. The frame and the buttons
 * are left unconnected in public members.
 */
#include "ui/AppearanceCard.h"

#include "ui/ButtonFactory.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList &AppearanceCard::swatchColours()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList colours = Theme::accentSwatches();
    return colours;
}

AppearanceCard::AppearanceCard(const QString &accent, QWidget *parent)
    : GlassPanel(parent)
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
        auto *swatch = new QPushButton;
        Theme::applySwatchStyle(swatch, colourText, accent);
        swatch->setCursor(Qt::PointingHandCursor);
        group->addButton(swatch);
        swatchRow->addWidget(swatch);
        swatches.append(swatch);
        // The colour is captured by value because the loop's reference is gone by the time of a
        // click.
        connect(swatch, &QPushButton::clicked, this,
            [this, colourText] { Q_EMIT accentPicked(colourText); });
    }
    swatchRow->addStretch();
    // The swatches were created without a parent; adding their row here makes them children of the
    // card.
    layout->addLayout(swatchRow);

    // The background carousel takes this place.
    carousel = new QFrame;
    carousel->setMinimumHeight(120);
    carousel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Stretch 1 gives the frame the spare height.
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
