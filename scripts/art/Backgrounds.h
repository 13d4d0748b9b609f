#pragma once

// The twelve backgrounds of the appearance card's carousel, each drawn after its title. Users'
// sessions store the resource names, so the file names (and which two are PNG) stay as they are.

#include <QImage>
#include <QList>
#include <QString>

namespace art {

struct BackgroundArt
{
    // The file name under art/backgrounds/; its suffix says how it is saved.
    QString fileName;
    QImage (*draw)(int w, int h);
};

// In carousel order.
QList<BackgroundArt> backgroundArt();

} // namespace art
