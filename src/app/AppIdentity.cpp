#include "app/AppIdentity.h"

#include <QGuiApplication>

void applyAppIdentity()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
    // Only a GUI application has a display name; the headless modes run on a core one.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationDisplayName));
}
