#pragma once

#include <QProxyStyle>

// The application style: "Fusion" with two changes. Focus rectangles are never drawn (the
// style sheet marks focus where it matters), and a left or middle click on a slider sets it
// to the clicked value instead of paging.
class NoctyrStyle : public QProxyStyle
{
    Q_OBJECT

public:
    NoctyrStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;
};
