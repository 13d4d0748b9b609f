#pragma once

// The player's one dark look: the accent colour and what it tints, the main style sheet and
// palette, the accent swatches and presets.
//
// The accent is kept as text (#rrggbb, as the user chose it); every consumer parses it when
// it needs a colour. Derived shades use QColor::darker (darker(160) divides the HSV value by
// 1.6).
//
// Typical use by the main window:
//
//   m_accent = Theme::validAccent(session.value("accent").toString());
//   applyAccentTo(this, m_accent);   // generic widgets, palette, style sheet
//   ... then its own accent-aware widgets (play icon, analyzers, carousel, hero label)

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace Theme {

// "#ef3048", crimson.
QString defaultAccent();

// The stored accent if it parses as a colour, else the default.
QString validAccent(const QString &stored);

// The five named presets of the settings dialog, in their order:
// Crimson, Amethyst, Steel blue, Antique gold, Forest.
struct AccentPreset
{
    QString name;
    QString colour;
};
QList<AccentPreset> accentPresets();

// Name of the "Current colour" entry the settings list adds for an accent that is no preset.
QString currentColourPresetName();

// The settings dialog's accent list for `accent`: the five presets, plus a sixth entry
// "Current colour" carrying the accent when it is none of them (compared as colours).
// `selected` receives the row to select: the matching preset, or that sixth entry.
QList<AccentPreset> accentPresetsFor(const QString &accent, int *selected);

// The eight swatch colours of the appearance card, left to right.
QStringList accentSwatches();

// The swatch button's style sheet for one colour (a gradient of two darker shades, a ring
// in the colour itself when checked).
QString swatchStyleSheet(const QString &colour);

// Makes `button` a swatch: checkable, 28 × 28, empty text, `accentSwatch` property and
// tooltip = colour, the swatch style sheet; checked when colour == accent exactly.
void applySwatchStyle(QPushButton *button, const QString &colour, const QString &accent);

// The main style sheet template with its placeholders %1 (accent), %2 (accent darker by
// 340) and %3 (accent darker by 160).
QString mainStyleSheetTemplate();

// The template filled for `accent` in one pass (a placeholder inside a substituted text is
// not expanded again). An invalid accent is treated as the default.
QString mainStyleSheet(const QString &accent);

// The main window's palette, the same for every colour group.
QPalette mainPalette(const QString &accent);

// The accent steps that concern generic widgets, in this order, on `window` and its
// descendants:
//  1. push buttons with the `accentSwatch` property: checked exactly when that colour equals
//     the accent (compared as colours, so letter case does not matter);
//  2. push buttons whose `smoothBorder` property is true: `controlAccent` = the accent
//     colour, repainted;
//  3. the window palette (mainPalette), also made the application palette, since under
//     a style sheet widgets take their palette from the application rather than the window;
//  4. the item view named "playlist": `selectionAccent` = the accent text;
//  5. the window's style sheet (mainStyleSheet).
// The main window's own accent-aware widgets (play and favourite icons, analyzers, carousel,
// hero lyric) are the caller's. An invalid accent is treated as the default.
void applyAccentTo(QWidget *window, const QString &accent);

} // namespace Theme

// The same functions without the namespace, as the main window spells them.
using Theme::applyAccentTo;
using Theme::mainPalette;
using Theme::mainStyleSheet;
