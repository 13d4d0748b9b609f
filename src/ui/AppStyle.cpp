#include "ui/AppStyle.h"

#include <QApplication>
#include <QStyleFactory>

void installAppStyle(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
