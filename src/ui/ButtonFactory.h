#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The icon every control of the main window uses for a short icon name ("play", "heart", ...).
QIcon uiIcon(const QString &name, const QColor &color);

// Colour of the icons on ordinary buttons and menus.
inline const QColor kIconColor = QColor(0xd9, 0xd6, 0xd5);

// The player's standard button (a SmoothButton), added to the layout. A leading glyph ("▶",
// "♡", ...) is replaced by the matching icon; buttons in the layout named "transport" get a
// smooth border.
QPushButton *makeButton(const QString &text, QBoxLayout *layout);

// A glass card frame (object name "panel").
QFrame *makePanel(QWidget *parent = nullptr);

// A label with an object name used as a style class ("eyebrow", "muted", "section", ...).
QLabel *makeLabel(const QString &text, const QString &styleClass, QWidget *parent = nullptr);
