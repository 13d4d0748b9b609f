/*
 * Lays out a single row of widgets in the constructor: pictures and tagline on the left, a
 * stretch, then a text line and the buttons on the right. The order of the statements is the order
 * on screen, from left to right. The widgets are made without a parent and become children of the
 * header through its layout, which then owns them. No signal is connected here, so the public
 * pointers are how other code gives the buttons their actions.
 */
#include "ui/WindowHeader.h"

#include "ui/ButtonFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes `size` in logical pixels and scales to physical ones: 64 × 64 at ratio 2 fits the art into
// 128 × 128 pixels, still drawn as 64 × 64. A resource that cannot be loaded gives a null pixmap.
QPixmap scaledArt(const QString &resource, QSize size, qreal ratio)
{
    QPixmap art(resource);
    if (art.isNull())
        return {};
    art = art.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without the ratio the label would take physical pixels for logical ones and show the picture
    // too large on a scaled screen.
    art.setDevicePixelRatio(ratio);
    return art;
}

} // namespace

WindowHeader::WindowHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const qreal ratio = devicePixelRatioF();

    logo = new QLabel;
    logo->setObjectName(QStringLiteral("headerLogo"));
    logo->setFixedSize(64, 64);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(scaledArt(QStringLiteral(":/art/header-logo.png"), QSize(64, 64), ratio));
    row->addWidget(logo);

    auto *brand = new QVBoxLayout;
    brand->setSpacing(0);
    wordmark = new QLabel;
    wordmark->setObjectName(QStringLiteral("headerWordmark"));
    // The label normally holds only a picture, which gives a screen reader no text.
    wordmark->setAccessibleName(QStringLiteral("Umbravox"));
    wordmark->setMinimumWidth(440);
    wordmark->setFixedHeight(44);
    wordmark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QPixmap mark
        = scaledArt(QStringLiteral(":/art/header-wordmark.png"), QSize(490, 44), ratio);
    // A null pixmap would leave the label blank, so the name is shown as text instead.
    if (mark.isNull())
        wordmark->setText(QStringLiteral("UMBRAVOX"));
    else
        wordmark->setPixmap(mark);
    brand->addWidget(wordmark);
    tagline = new QLabel(QStringLiteral("NOCTYR PLAYER · BUILT FOR THE NOCTYR"));
    tagline->setObjectName(QStringLiteral("headerTagline"));
    tagline->setStyleSheet(QStringLiteral("font-size:10px;color:#87878d;letter-spacing:2px;"));
    tagline->setFixedHeight(16);
    brand->addWidget(tagline);
    row->addLayout(brand);
    row->addStretch();

    row->addWidget(makeLabel(
        QStringLiteral("A MEDIA PLAYER BY\nA R D E N T I D E"), QStringLiteral("eyebrow")));
    donate = makeButton(QStringLiteral("Donate"), row);
    donate->setObjectName(QStringLiteral("donateButton"));
    donate->setIcon(uiIcon(QStringLiteral("heart"), kIconColor));

    layoutToggle = new QPushButton(QStringLiteral("Layout"));
    layoutToggle->setObjectName(QStringLiteral("layoutToggle"));
    layoutToggle->setCheckable(true);
    layoutToggle->setToolTip(QStringLiteral(
        "Layout: drag cards to reorder within a column; Alt+drag reorders columns. Drag gaps to "
        "resize. Click Layout again to finish."));
    // An explicit hide survives being added to the row and the header being shown; the button
    // appears only after a call that shows it.
    layoutToggle->hide();
    row->addWidget(layoutToggle);

    const auto windowButton = [row](const QString &icon, const QString &tip) {
        auto *button = new QPushButton;
        button->setFixedSize(32, 32);
        button->setIcon(uiIcon(icon, kIconColor));
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        return button;
    };
    minimize = windowButton(QStringLiteral("minimize"), QStringLiteral("Minimize"));
    maximize = windowButton(QStringLiteral("maximize"), QStringLiteral("Maximize / Restore"));
    maximize->setObjectName(QStringLiteral("windowMaximize"));
    close = windowButton(QStringLiteral("close"), QStringLiteral("Close"));
}
