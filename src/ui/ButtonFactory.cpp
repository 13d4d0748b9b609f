/*
 * Thin wrappers through which callers get icons, buttons, glass frames and labels without
 * including the headers that implement them.
 */
#include "ui/ButtonFactory.h"

#include "ui/GlassPanel.h"
#include "ui/IconService.h"
#include "ui/SmoothButton.h"

#include <QBoxLayout>
#include <QLabel>

QIcon uiIcon(const QString &name, const QColor &color)
{
    return Icons::icon(name, color);
}

QPushButton *makeButton(const QString &text, QBoxLayout *layout)
{
    return makeSmoothButton(text, layout);
}

QFrame *makePanel(QWidget *parent)
{
    return panel(parent);
}

// The class becomes the object name, so several labels may share one name.
QLabel *makeLabel(const QString &text, const QString &styleClass, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(styleClass);
    return label;
}
