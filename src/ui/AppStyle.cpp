#include "ui/AppStyle.h"

#include "ui/NoctyrStyle.h"
#include "ui/SliderDirectClickFilter.h"

#include <QApplication>

void installAppStyle(QApplication &app)
{
    // The application takes ownership of the style.
    QApplication::setStyle(new NoctyrStyle);
    app.installEventFilter(new SliderDirectClickFilter(&app));
}
