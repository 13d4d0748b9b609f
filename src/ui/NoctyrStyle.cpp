/*
 * Answers one paint request and one style hint itself and leaves everything else to the Fusion
 * base, which the proxy style owns.
 */
#include "ui/NoctyrStyle.h"

#include <QStyleFactory>

NoctyrStyle::NoctyrStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void NoctyrStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int NoctyrStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    // The hint's value is a mask of mouse buttons, so both flags travel in one int.
    if (hint == SH_Slider_AbsoluteSetButtons)
        return int(Qt::LeftButton | Qt::MiddleButton);
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
