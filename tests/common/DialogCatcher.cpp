/*
 * Polls the application's top-level widgets every 10 ms, notes the title and text of each visible
 * message box not yet caught, and closes it with OK.
 */
#include "DialogCatcher.h"

#include <QApplication>
#include <QMessageBox>

DialogCatcher::DialogCatcher(QObject *parent)
    : QObject(parent)
{
    // A message box runs its own event loop, in which this timer keeps firing.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogCatcher::sweep);
    m_timer.start();
}

QStringList DialogCatcher::summaries() const
{
    QStringList out;
    for (const Box &box : m_boxes)
        out.append(box.title + QStringLiteral(": ") + box.text);
    return out;
}

void DialogCatcher::sweep()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible() || box->property("caught").toBool())
            continue;
        // The mark stays on the box, so one still visible at a later sweep is not recorded twice.
        box->setProperty("caught", true);
        m_boxes.append({ box->windowTitle(), box->text() });
        box->done(QMessageBox::Ok);
    }
}
