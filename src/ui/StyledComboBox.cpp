/*
 * Lets QComboBox draw itself, then strokes a chevron on top near the right edge, greyed when
 * disabled.
 */
#include "ui/StyledComboBox.h"

#include <QPainter>

StyledComboBox::StyledComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

void StyledComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(isEnabled() ? QStringLiteral("#d9d6d5") : QStringLiteral("#666666")), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Measured from the right edge, the chevron spans 13 to 21 px, inside the theme's 34 px right
    // padding.
    const qreal w = width();
    const qreal h = height();
    const QPointF chevron[]
        = { { w - 21, h / 2 - 2 }, { w - 17, h / 2 + 2 }, { w - 13, h / 2 - 2 } };
    painter.drawPolyline(chevron, 3);
}
