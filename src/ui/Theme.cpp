/*
 * Turns one accent colour into the application's dark look. A fixed table of style rules with
 * placeholders is joined into a template once, then filled with the accent and two darker shades
 * of it; a palette is derived from the same accent. applyAccentTo brings these together: it
 * updates swatches, self-painting buttons, palettes and the playlist view, then sets the sheet on
 * the window. Accents travel as text, and on this path text that does not parse gives way to the
 * default. The presets and swatches supply colours to choose from.
 */
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QWidget>

namespace Theme {
namespace {

// Stands in for an accent text that does not parse, so it must be a valid colour itself: the
// fallback is not checked again. The same colour is written out separately in the first preset,
// the first swatch, SmoothButton's fallback and SpectrumAnalyzer's initial colour, so a new
// default has to be changed there too.
const char *const kDefaultAccent = "#ef3048";

// Shades of the accent used by the style sheet: a deep one for gradients and selected
// backgrounds, a mid one for hover glows and slider fills.
constexpr int kDeepShade = 340;
// These are factors for QColor::darker, which divides the brightness by factor / 100, so a larger
// number is darker. For "#ef3048", whose red is 239, kDeepShade leaves a red of about 70 and this
// one about 149.
constexpr int kMidShade = 160;
// Highlight of the palette (selection in plain item views).
constexpr int kHighlightShade = 230;
// The two gradient stops of a swatch.
constexpr int kSwatchTopShade = 180;
// The larger factor makes the swatch shade downwards: a red of 239 is about 133 at the top and
// about 70 here.
constexpr int kSwatchBottomShade = 340;

// One style sheet rule. Declarations may hold placeholders that mainStyleSheet fills: %1 is the
// accent, %2 its deep shade and %3 its mid shade. The substitution is plain text, so a percent
// sign directly before a digit cannot be used for anything else.
struct Rule
{
    // May list several selectors separated by commas. Specificity counts before order:
    // `QPushButton#play` in the base layer still outranks the plain `QPushButton` of the later
    // layer.
    const char *selector;
    // Written without the outer braces, which mainStyleSheetTemplate adds. A later rule for the
    // same selector replaces just the properties it names: the glass `QPushButton` rule changes
    // background and border colour, while the 7px radius and the padding still come from the base
    // rule.
    const char *declarations;
};

// Two layers: the base rules, then smoked-glass refinements that re-declare some selectors
// (later rules win). Object names and properties matched here are set where the widgets are
// built; keep them in step.
constexpr Rule kRules[] = {
    // Base layer.
    { "QMainWindow,QWidget", "color:#d9d6d5;font-family:'Segoe UI';font-size:13px;" },
    { "QMainWindow", "background:#0b0c0e;" },
    { "QDialog,QMessageBox,QInputDialog", "background:#101114;" },
    { "QFrame#panel", "background:transparent;border:0;border-radius:10px;" },
    { "QLabel", "background:transparent;border:0;" },
    { "QLabel#brand", "font:22px 'Georgia';color:#e5deda;" },
    { "QLabel#trackTitle", "font:28px 'Georgia';color:#f3ece7;" },
    { "QLabel#artist", "font:18px 'Georgia';color:#bdb8b8;" },
    { "QLabel#eyebrow", "font-size:10px;color:#87878d;letter-spacing:2px;" },
    { "QLabel#muted", "color:#9a999f;" },
    { "QLabel#muted a", "color:%1;text-decoration:none;" },
    { "QLabel#quote", "font:italic 14px 'Georgia';color:#918b90;" },
    { "QLabel#section", "font:15px 'Georgia';" },
    { "QLabel#motto", "font:14px 'Georgia';qproperty-alignment:AlignCenter;" },
    { "QLabel#band", "font-size:9px;color:#a6a4aa;" },
    { "QPushButton,QToolButton,QRadioButton,QCheckBox,QComboBox,QSlider,QTabBar::tab",
        "outline:0;" },
    { "QPushButton",
        "background:rgba(18,20,24,190);border:1px solid rgba(255,255,255,48);border-radius:7px;"
        "padding:7px 12px;outline:0;" },
    { "QPushButton:hover", "border-color:rgba(255,255,255,125);background:rgba(42,28,34,218);" },
    { "QPushButton:pressed,QPushButton:checked,QPushButton#selected",
        "background:rgba(75,25,37,220);border-color:%1;" },
    { "QPushButton#play", "border:1px solid %1;border-radius:28px;color:%1;font-size:23px;" },
    { "QTreeView",
        "background:rgba(5,7,10,150);alternate-background-color:rgba(28,29,34,80);border:0;"
        "outline:0;" },
    { "QTreeView::item", "height:29px;border-bottom:1px solid rgba(255,255,255,12);" },
    { "QTreeView::item:selected", "background:rgba(96,27,43,210);color:#fff;" },
    { "QHeaderView::section",
        "background:rgba(8,10,14,165);color:#aaa4a5;border:0;padding:9px 10px;" },
    { "QLineEdit,QComboBox",
        "background:rgba(5,7,10,185);border:1px solid rgba(255,255,255,52);border-radius:7px;"
        "padding:8px 10px;color:#d8d5d5;" },
    { "QComboBox QAbstractItemView",
        "background:#17181b;color:#eee;selection-background-color:#391820;" },
    { "QTabWidget::pane", "border:0;" },
    { "QTabBar::tab",
        "background:#101114;padding:10px 14px;color:#88848c;border-bottom:2px solid transparent;" },
    { "QTabBar::tab:selected", "color:#eee;border-bottom-color:%1;" },
    { "QSlider::groove:horizontal",
        "background:rgba(255,255,255,45);height:4px;border-radius:2px;" },
    { "QSlider::sub-page:horizontal", "background:%1;" },
    { "QSlider::handle:horizontal",
        "background:#f5f1ef;width:12px;margin:-4px 0;border-radius:6px;" },
    { "QSlider::groove:vertical", "background:#373339;width:4px;" },
    { "QSlider::add-page:vertical", "background:%1;" },
    { "QSlider::handle:vertical",
        "background:#dbd7d8;border:2px solid #161418;height:10px;margin:0 "
        "-4px;border-radius:6px;" },
    { "QScrollBar:vertical", "background:transparent;width:12px;margin:4px 3px 4px 2px;" },
    { "QScrollBar:horizontal", "background:transparent;height:12px;margin:2px 4px 3px 4px;" },
    { "QScrollBar::handle", "background:rgba(255,255,255,70);border-radius:3px;" },
    { "QScrollBar::handle:vertical", "min-height:28px;" },
    { "QScrollBar::handle:horizontal", "min-width:28px;" },
    { "QScrollBar::handle:hover", "background:rgba(255,255,255,115);" },
    { "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical", "height:0;" },
    { "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal", "width:0;" },
    { "QScrollBar::add-page,QScrollBar::sub-page", "background:transparent;" },
    { "QAbstractScrollArea::corner", "background:transparent;border:0;" },
    { "QSplitter::handle", "background:rgba(255,255,255,30);width:10px;" },
    { "QCheckBox", "spacing:8px;" },
    { "QToolTip", "color:#eee;background:#242027;border:1px solid #666;" },

    // Smoked-glass layer.
    { "QPushButton",
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(48,49,52,150),stop:0.15 "
        "rgba(20,21,24,205),stop:1 rgba(5,6,8,230));border-color:rgba(225,226,230,48);" },
    { "QPushButton#play",
        "background:qradialgradient(cx:0.5,cy:0.35,radius:0.75,fx:0.5,fy:0.25,stop:0 %2,stop:0.65 "
        "#18090d,stop:1 #09090b);border:1px solid %1;" },
    { "QPushButton#play:hover",
        "background:qradialgradient(cx:0.5,cy:0.4,radius:0.75,fx:0.5,fy:0.3,stop:0 %3,stop:1 "
        "#19090e);" },
    { "QPushButton#play:pressed", "background:#260c13;" },
    { "QPushButton#favoriteHeart, QPushButton#favoriteHeart:hover, "
      "QPushButton#favoriteHeart:checked, QPushButton#favoriteHeart:pressed",
        "background:transparent;border:0;padding:0;" },
    { "QPushButton#favoriteHeart:focus", "background:transparent;border:0;outline:0;" },
    { "QPushButton[navItem=\"true\"]",
        "text-align:left;padding-left:12px;background:transparent;border:0;border-left:2px solid "
        "transparent;border-radius:0;" },
    { "QPushButton[navItem=\"true\"]:hover",
        "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 rgba(255,255,255,20),stop:1 "
        "transparent);" },
    { "QPushButton[navItem=\"true\"]:checked",
        "border-left:2px solid %1;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 "
        "%2,stop:0.6 "
        "rgba(55,20,26,100),stop:1 rgba(20,20,22,15));" },
    { "QTabWidget::pane", "background:transparent;border:0;" },
    { "QTabBar::tab",
        "font:11px 'Georgia';background:transparent;padding:10px 14px;border:0;border-bottom:2px "
        "solid transparent;color:#85858b;" },
    { "QTabBar::tab:selected",
        "color:#ece7e4;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 transparent,stop:0.85 "
        "rgba(90,30,42,25),stop:1 %2);border-bottom:2px solid %1;" },
    { "QTabBar::tab:hover:!selected", "color:#ded9d6;background:rgba(255,255,255,7);" },
    { "QTreeView#playlist,QTreeView#libraryBrowser",
        "background:transparent;alternate-background-color:rgba(255,255,255,3);" },
    { "QTreeView#playlist::item", "height:30px;border-bottom:1px solid rgba(255,255,255,12);" },
    { "QTreeView#playlist::item:selected",
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %2,stop:1 rgba(34,15,20,200));"
        "color:#f2e9e7;" },
    { "QTreeView#playlist::item:hover:!selected", "background:rgba(255,255,255,12);" },
    { "QHeaderView::section",
        "font:12px 'Georgia';background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
        "rgba(15,16,18,90),stop:1 rgba(3,4,6,150));border-bottom:1px solid rgba(255,255,255,24);" },
    { "QSlider::groove:vertical",
        "width:3px;border-radius:1px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 "
        "#101114,stop:0.5 #424245,stop:1 #1a1b1e);" },
    { "QSlider::add-page:vertical",
        "border-radius:1px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:0.35 "
        "%3,stop:1 #281219);" },
    { "QSlider::handle:vertical",
        "background:#111216;border:2px solid #dedbd9;height:8px;margin:0 -4px;border-radius:4px;" },
    { "QSlider::handle:vertical:hover", "border-color:white;background:%1;" },
    { "QSlider::sub-page:horizontal",
        "border-radius:2px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %3);" },
    { "QCheckBox::indicator",
        "width:12px;height:12px;border-radius:3px;border:1px solid #605459;background:#121115;" },
    { "QCheckBox::indicator:checked", "background:%1;border-color:%1;" },
    { "QComboBox", "padding-right:34px;selection-background-color:%2;" },
    { "QComboBox:hover", "border-color:#777777;" },
    { "QComboBox:focus", "border-color:%1;" },
    { "QComboBox::drop-down",
        "subcontrol-origin:padding;subcontrol-position:top right;width:28px;border:0;"
        "background:transparent;" },
    { "QComboBox::down-arrow", "image:none;" },
    { "QComboBox QAbstractItemView",
        "background:#141414;border:1px solid #555555;outline:0;padding:4px;"
        "selection-background-color:%2;selection-color:white;" },
    { "QComboBox QAbstractItemView::item", "min-height:30px;padding:2px 10px;" },
    { "QComboBox#equalizerPreset",
        "padding:4px 34px 4px 10px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
        "#171717,stop:1 #080808);" },
    { "QRadioButton#equalizerEnabled", "spacing:0;padding:0 2px;background:transparent;" },
    { "QRadioButton#equalizerEnabled::indicator",
        "width:16px;height:16px;border:2px solid #686868;border-radius:10px;"
        "background:qradialgradient(cx:0.4,cy:0.3,radius:0.8,fx:0.4,fy:0.3,stop:0 #343434,stop:1 "
        "#080808);" },
    { "QRadioButton#equalizerEnabled::indicator:checked",
        "border-color:%1;background:qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,stop:0 "
        "%1,stop:0.5 %1,stop:0.64 #111111,stop:1 #080808);" },
    { "QRadioButton#equalizerEnabled::indicator:hover", "border-color:#dddddd;" },
    { "QRadioButton#equalizerEnabled::indicator:focus", "border-color:#eeeeee;" },
    { "QPushButton[backgroundTile=\"true\"]",
        "padding:3px;border-radius:7px;border:1px solid rgba(220,222,228,55);background:#08090b;" },
    { "QPushButton[backgroundTile=\"true\"]:checked", "border:2px solid %1;background:%2;" },
    { "QPushButton[backgroundTile=\"true\"]:hover", "border-color:#d6b5bc;" },
    { "QLineEdit#playlistSearch", "padding:4px 10px;" },
    { "QPushButton#playlistActionsButton", "padding:4px 12px;" },
    { "QMenu",
        "background:#121317;border:1px solid rgba(255,255,255,55);border-radius:8px;padding:6px;" },
    { "QMenu::item", "padding:7px 22px 7px 12px;border-radius:5px;color:#d9d6d5;" },
    { "QMenu::item:selected", "background:rgba(96,27,43,215);color:#ffffff;" },
    { "QMenu::item:disabled", "color:#666365;" },
    { "QMenu::separator", "height:1px;background:rgba(255,255,255,24);margin:5px 8px;" },
};

// Lets callers derive shades without checking the result. Besides "#rrggbb", Qt also reads shorter
// forms and colour names such as "red".
QColor accentColour(const QString &accent)
{
    const QColor colour(accent);
    return colour.isValid() ? colour : QColor(QString::fromLatin1(kDefaultAccent));
}

} // namespace

QString defaultAccent()
{
    return QString::fromLatin1(kDefaultAccent);
}

// Returns the text itself, not a normalised form: "red" stays "red" and "#EF3048" keeps its
// capitals. Two spellings of one colour thus remain different texts, and accentPresetsFor and
// applyAccentTo compare parsed colours.
QString validAccent(const QString &stored)
{
    return QColor(stored).isValid() ? stored : defaultAccent();
}

// The order is part of the result, since accentPresetsFor reports its selection as an index into
// this list. Each colour here also occurs in accentSwatches, so a chosen preset has a swatch that
// can show as checked.
QList<AccentPreset> accentPresets()
{
    return {
        { QStringLiteral("Crimson"), QStringLiteral("#ef3048") },
        { QStringLiteral("Amethyst"), QStringLiteral("#913eff") },
        { QStringLiteral("Steel blue"), QStringLiteral("#318dc2") },
        { QStringLiteral("Antique gold"), QStringLiteral("#b88945") },
        { QStringLiteral("Forest"), QStringLiteral("#76994c") },
    };
}

// Label of the entry that accentPresetsFor appends. accentPresets has no entry of this name, so it
// tells the extra one apart.
QString currentColourPresetName()
{
    return QStringLiteral("Current colour");
}

// The returned list contains the current accent in every case, so a chooser filled from it has
// something to select. "#913eff" matches Amethyst: the five presets come back with index 1.
// "#123456" matches none: a sixth entry is added and the index is 5. `selected` may be null.
QList<AccentPreset> accentPresetsFor(const QString &accent, int *selected)
{
    QList<AccentPreset> presets = accentPresets();
    const QColor colour(accent);
    for (int i = 0; i < presets.size(); ++i) {
        // Comparing parsed colours makes "#EF3048" match "#ef3048".
        if (QColor(presets.at(i).colour) == colour) {
            if (selected)
                *selected = i;
            return presets;
        }
    }
    // The accent is appended as given, even when it does not parse, because an invalid colour
    // equals none of the presets. The index is computed after the append and so points at this
    // entry.
    presets.append({ currentColourPresetName(), accent });
    if (selected)
        *selected = int(presets.size()) - 1;
    return presets;
}

// Holds the five preset colours and three more. Spelling matters where applySwatchStyle compares
// texts.
QStringList accentSwatches()
{
    return { QStringLiteral("#ef3048"), QStringLiteral("#67242e"), QStringLiteral("#697176"),
        QStringLiteral("#318dc2"), QStringLiteral("#913eff"), QStringLiteral("#76994c"),
        QStringLiteral("#b88945"), QStringLiteral("#c6c9ce") };
}

// `colour` has to parse, as no fallback is applied here. The undarkened colour is kept for the
// ring of a checked swatch. Because the sheet is set on the button itself, it outranks the
// window's rules, and its zero padding wins over the 7px 12px of the general button rule.
QString swatchStyleSheet(const QString &colour)
{
    const QColor c(colour);
    // Hover comes after checked and is equally specific, so hovering a checked swatch turns its
    // ring light but keeps the 2px width.
    return QStringLiteral("QPushButton {background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
                          "%1,stop:1 %2);border:1px solid #47474b;border-radius:14px;padding:0;} "
                          "QPushButton:checked {border:2px solid %3;} QPushButton:hover "
                          "{border-color:#eee;}")
        .arg(c.darker(kSwatchTopShade).name(), c.darker(kSwatchBottomShade).name(), c.name());
}

// Turns an existing button into a swatch. The `accentSwatch` property is what lets applyAccentTo
// recognise it later and update its check mark; buttons without it keep their state there. As the
// button shows no text, the tooltip is where its colour value can be read.
void applySwatchStyle(QPushButton *button, const QString &colour, const QString &accent)
{
    // 28 px square with a 14 px radius: a round swatch.
    constexpr int kSwatchSize = 28;
    // Has to come before setChecked, which does nothing on a button that is not checkable.
    button->setCheckable(true);
    button->setFixedSize(kSwatchSize, kSwatchSize);
    button->setText(QString());
    button->setProperty("accentSwatch", colour);
    button->setToolTip(colour);
    button->setStyleSheet(swatchStyleSheet(colour));
    // Compares texts, so both arguments need the same spelling for this initial state.
    // applyAccentTo sets it again from parsed colours.
    button->setChecked(colour == accent);
}

// Joins the rules in table order, which decides between equally specific ones. The placeholders
// are still in the result, so it has to go through mainStyleSheet before use.
QString mainStyleSheetTemplate()
{
    QString sheet;
    for (const Rule &rule : kRules) {
        // `%` is Qt's string builder operator, which joins the pieces in one go without temporary
        // strings; it has nothing to do with the `%1` placeholders. An entry becomes, for example,
        // `QMainWindow {background:#0b0c0e;}` and a line break.
        sheet += QLatin1String(rule.selector) % QLatin1String(" {")
            % QLatin1String(rule.declarations) % QLatin1String("}\n");
    }
    return sheet;
}

// For "#ef3048", %1 becomes that text, %2 a shade with a red of about 70 and %3 one of about 149,
// both written as "#rrggbb".
QString mainStyleSheet(const QString &accent)
{
    // Built on the first call and kept, which works because the table is constant. Later accent
    // changes pay for the substitution alone.
    static const QString sheetTemplate = mainStyleSheetTemplate();
    const QColor colour = accentColour(accent);
    // The accent enters the sheet as text, so one that does not parse must be replaced first;
    // otherwise the rules with %1 would hold an invalid colour.
    const QString text = QColor(accent).isValid() ? accent : defaultAccent();
    // The multi-argument arg() substitutes all three in one pass.
    return sheetTemplate.arg(
        text, colour.darker(kDeepShade).name(), colour.darker(kMidShade).name());
}

// Calling setColor without a colour group sets active, inactive and disabled alike, so this
// palette does not grey out disabled text. The highlight is the one role that depends on the
// accent.
QPalette mainPalette(const QString &accent)
{
    QPalette palette;
    const QColor text(QStringLiteral("#d9d6d5"));
    palette.setColor(QPalette::Base, QColor(QStringLiteral("#0b0d10")));
    palette.setColor(QPalette::AlternateBase, QColor(QStringLiteral("#111317")));
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#101114")));
    palette.setColor(QPalette::Button, QColor(QStringLiteral("#14161a")));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // White text is drawn on this colour, so it is well below the accent's brightness: a red of
    // 239 becomes about 104.
    palette.setColor(QPalette::Highlight, accentColour(accent).darker(kHighlightShade));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Can be called again for each accent change; a null window is ignored. Properties and palettes
// are set before the style sheet, because setting the sheet makes Qt style the widget tree again,
// and that pass then finds the new values in place. The application palette changes as well, so
// the effect reaches beyond `window`.
void applyAccentTo(QWidget *window, const QString &accent)
{
    if (!window)
        return;
    const QColor colour = accentColour(accent);
    // Falls back under the same condition as accentColour, so text and colour stand for the same
    // accent.
    const QString text = QColor(accent).isValid() ? accent : defaultAccent();

    // Searches all levels below the window, so buttons in nested panels are included. One list
    // serves the three passes that follow.
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    // An exclusive group refuses to uncheck its checked button, yet an accent that is no
    // swatch (a settings colour) must leave every swatch unchecked.
    QList<QButtonGroup *> exclusiveGroups;
    for (QPushButton *button : buttons) {
        QButtonGroup *group = button->group();
        // Groups without swatches stay exclusive, so the sidebar navigation keeps its choice.
        // Swatches can share a group, which is noted once; the list then holds exactly the groups
        // to restore.
        if (button->property("accentSwatch").isValid() && group && group->exclusive()
            && !exclusiveGroups.contains(group)) {
            exclusiveGroups.append(group);
            group->setExclusive(false);
        }
    }
    // Needs its own pass, as the groups must be relaxed before the first mark changes. Each swatch
    // is judged alone: going from "#ef3048" to "#123456" unchecks the first and checks none.
    // setChecked emits toggled for a button that changes, but not clicked.
    for (QPushButton *button : buttons) {
        const QVariant swatch = button->property("accentSwatch");
        if (swatch.isValid())
            button->setChecked(QColor(swatch.toString()) == colour);
    }
    // Restored once the marks are final. An exclusive group may have no checked button, and Qt
    // does not pick one by itself.
    for (QButtonGroup *group : exclusiveGroups)
        group->setExclusive(true);
    for (QPushButton *button : buttons) {
        // The property that makes SmoothButton paint itself also selects the buttons here.
        // SmoothButton::accent reads the colour at each paint, but setting a dynamic property does
        // not repaint a widget, so the update is requested explicitly.
        if (button->property("smoothBorder").toBool()) {
            button->setProperty("controlAccent", colour);
            button->update();
        }
    }
    const QPalette palette = mainPalette(text);
    window->setPalette(palette);
    // Under a style sheet Qt builds each matched widget's palette from the application
    // palette, not from its parent's, so a palette set only on the window never reaches the
    // widgets the sheet styles (item-view headers turn light grey). The player has one dark
    // look, so the application takes the same palette.
    QApplication::setPalette(palette);
    const QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        // Item views draw their rows on the viewport, so it is the viewport that has to be updated
        // for the new property to show.
        if (view->objectName() == QLatin1String("playlist")) {
            view->setProperty("selectionAccent", text);
            view->viewport()->update();
        }
    }
    // Replaces the window's previous sheet as a whole. Swatches keep their own sheets, which are
    // set on the buttons.
    window->setStyleSheet(mainStyleSheet(text));
}

} // namespace Theme
