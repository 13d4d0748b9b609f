/*
 * Paints push buttons in one of two ways, chosen by the `smoothBorder` property at each paint:
 * entirely through the style, or by hand with a gradient and outline followed by the style's
 * label. makeSmoothButton sets that property from the layout's name and uses iconForButtonGlyph to
 * split a leading glyph off the text. The object name selects the round shape.
 */
#include "ui/SmoothButton.h"

#include "ui/IconService.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr qreal kSquareRadius = 7.0;
// The round buttons' fill starts at a deep shade of the accent.
constexpr int kRoundTopShade = 380;

} // namespace

SmoothButton::SmoothButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{ }

// paintEvent tests the same two names, so keep both places in step. At a scale of 1 a 56 px square
// button arrives here as 55 × 55 and gets 27.5, which makes a full circle.
qreal SmoothButton::cornerRadius(const QRectF &rect) const
{
    const QString name = objectName();
    if (name == QLatin1String("play") || name == QLatin1String("videoPlay"))
        return qMin(rect.width(), rect.height()) / 2.0;
    return kSquareRadius;
}

// Accepts the property as a colour or as text that names one. An unset or unreadable value ends in
// the default.
QColor SmoothButton::accent() const
{
    const QVariant value = property("controlAccent");
    QColor colour = value.value<QColor>();
    if (!colour.isValid() && value.canConvert<QString>())
        colour = QColor(value.toString());
    return colour.isValid() ? colour : QColor(QStringLiteral("#ef3048"));
}

void SmoothButton::paintEvent(QPaintEvent *event)
{
    if (!property("smoothBorder").toBool()) {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Dropping this flag keeps the style from drawing its focus frame.
        option.state &= ~QStyle::State_HasFocus;
        painter.drawControl(QStyle::CE_PushButton, option);
        Q_UNUSED(event);
        return;
    }

    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal ratio = devicePixelRatioF();
    // The outline is one device pixel wide and centred on its path, so the path moves in by half
    // of that: 0.25 logical px at a ratio of 2. Otherwise the outer half would fall outside the
    // widget.
    const qreal half = 0.5 / ratio;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    const qreal radius = cornerRadius(r);
    const QString name = objectName();
    const bool round = name == QLatin1String("play") || name == QLatin1String("videoPlay");
    const QColor accentColour = accent();

    QColor top;
    // Tested first, so round buttons keep their accent fill while pressed or hovered.
    if (round)
        top = accentColour.darker(kRoundTopShade);
    else if (isDown())
        top = QColor(QStringLiteral("#111111"));
    else if (underMouse())
        top = QColor(QStringLiteral("#353535"));
    else
        top = QColor(QStringLiteral("#282828"));
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, QColor(QStringLiteral("#080808")));

    QColor outline;
    if (round || isChecked())
        outline = accentColour;
    else
        outline = QColor(255, 255, 255, underMouse() ? 110 : 62);

    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(outline, 1.0 / ratio));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    // Draws just the icon and text, on top of the shape; the full CE_PushButton would paint the
    // style's background over it.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

// "⚙   Settings" returns "settings" and leaves "Settings" in `rest`. Text with no known glyph is
// handed back as it is, untrimmed, with an empty icon name. `rest` may be null.
QString iconForButtonGlyph(const QString &text, QString *rest)
{
    // Order matters: the first glyph in this list that starts the text wins.
    static const QList<QPair<QString, QString>> glyphs {
        { QStringLiteral("◉"), QStringLiteral("play") },
        { QStringLiteral("≡"), QStringLiteral("playlist") },
        { QStringLiteral("＋"), QStringLiteral("plus") },
        { QStringLiteral("▱"), QStringLiteral("folder") },
        { QStringLiteral("↗"), QStringLiteral("link") },
        { QStringLiteral("☷"), QStringLiteral("equalizer") },
        { QStringLiteral("◈"), QStringLiteral("appearance") },
        { QStringLiteral("⚙"), QStringLiteral("settings") },
        { QStringLiteral("⇄"), QStringLiteral("shuffle") },
        { QStringLiteral("⏮"), QStringLiteral("previous") },
        { QStringLiteral("▶"), QStringLiteral("play") },
        { QStringLiteral("■"), QStringLiteral("stop") },
        { QStringLiteral("⏭"), QStringLiteral("next") },
        { QStringLiteral("↻"), QStringLiteral("repeat") },
        { QStringLiteral("♪"), QStringLiteral("volume") },
        { QStringLiteral("♡"), QStringLiteral("heart") },
    };
    for (const auto &[glyph, icon] : glyphs) {
        if (text.startsWith(glyph)) {
            if (rest)
                *rest = text.mid(glyph.size()).trimmed();
            return icon;
        }
    }
    if (rest)
        *rest = text;
    return QString();
}

// The layout's name is read once, here, so a layout must be named before buttons are added to it.
// With a null layout the button has no parent and the caller owns it.
SmoothButton *makeSmoothButton(const QString &text, QLayout *layout)
{
    QString label;
    const QString iconName = iconForButtonGlyph(text, &label);
    auto *button = new SmoothButton(label);
    button->setProperty(
        "smoothBorder", layout && layout->objectName() == QLatin1String("transport"));
    if (!iconName.isEmpty())
        button->setIcon(Icons::icon(iconName, QColor(QStringLiteral("#d9d6d5"))));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    if (layout)
        layout->addWidget(button);
    return button;
}
