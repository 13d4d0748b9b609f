/*
 * Draws a check box as a sliding switch with its label to the right. makeSwitch stores the accent
 * colour in a dynamic property, which paintEvent reads back at each repaint, while the checked,
 * pressed and enabled states come from QCheckBox. Size hints and hit area are overridden to match
 * this drawing.
 */
#include "ui/SettingsSwitch.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The track is 36 × 20 with a 14 px knob; the text starts at 48.
constexpr int kTrackWidth = 36;
constexpr int kTrackHeight = 20;
constexpr int kKnob = 14;
constexpr int kTextLeft = 48;
constexpr int kHeight = 32;
// The 48 px before the text plus 6 px to spare after it.
constexpr int kHintExtra = 54;
constexpr qreal kDisabledOpacity = 0.4;

} // namespace

SettingsSwitch::SettingsSwitch(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{ }

QSize SettingsSwitch::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + kHintExtra, kHeight };
}

QSize SettingsSwitch::minimumSizeHint() const
{
    return sizeHint();
}

bool SettingsSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget toggles, since the base class's hit area follows the style's own layout.
    return rect().contains(pos);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);

    const QRectF track(1, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
    // A colour is tried first, then its text form; an unset or unreadable property ends at the
    // fixed red.
    QColor accent = property("switchAccent").value<QColor>();
    if (!accent.isValid())
        accent = QColor(property("switchAccent").toString());
    if (!accent.isValid())
        accent = QColor(0xef, 0x30, 0x48);
    const bool on = isChecked();
    painter.setPen(QPen(on ? accent : QColor(QStringLiteral("#626262")), 1.0));
    painter.setBrush(on ? accent : QColor(QStringLiteral("#292929")));
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(
        isDown() ? QColor(QStringLiteral("#cccccc")) : QColor(QStringLiteral("#f5f1ef")));
    // Keeps a 3 px gap at either end: when on, 36 - 14 - 3 = 19.
    painter.drawEllipse(QRectF(track.left() + (on ? 19 : 3), track.top() + 3, kKnob, kKnob));

    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(kTextLeft, 0, width() - kTextLeft, height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}

SettingsSwitch *makeSwitch(const QString &text, const QColor &accent, QWidget *parent)
{
    auto *toggle = new SettingsSwitch(text, parent);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    toggle->setProperty("switchAccent", accent);
    return toggle;
}
