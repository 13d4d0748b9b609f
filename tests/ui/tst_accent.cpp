// The accent: its validation, the filled style sheet, the palette, the swatches, and the
// generic accent application recolouring everything that reads it.
#include "ui/NoctyrStyle.h"
#include "ui/Resources.h"
#include "ui/SmoothButton.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>
#include <QVBoxLayout>

namespace {

// A small window with every kind of widget the generic accent steps touch.
struct AccentWindow
{
    // Owns every widget below: adding a widget or a nested layout to the window's layout makes the
    // window its parent, so the raw pointers stay valid exactly as long as this struct and must
    // not be deleted by hand.
    QWidget window;
    QList<QPushButton *> swatches;
    SmoothButton *play = nullptr;
    SmoothButton *stop = nullptr;
    QPushButton *plain = nullptr;
    QTreeWidget *playlist = nullptr;
    QSlider *seek = nullptr;

    AccentWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *swatchRow = new QHBoxLayout;
        // An exclusive group lets at most one swatch be checked and ignores setChecked(false) on
        // the one that is. A window that has had a swatch accent can therefore only end with none
        // checked if the group's exclusivity is got round, which the "no swatch" row of
        // applyingRecolours() demands.
        auto *group = new QButtonGroup(&window);
        group->setExclusive(true);
        for (const QString &colour : Theme::accentSwatches()) {
            auto *swatch = new QPushButton;
            // Swatches are appended in the order of Theme::accentSwatches(), so an index in this
            // list is an index in that one; the checkedSwatch column relies on it.
            Theme::applySwatchStyle(swatch, colour, Theme::defaultAccent());
            group->addButton(swatch);
            swatchRow->addWidget(swatch);
            swatches.append(swatch);
        }
        layout->addLayout(swatchRow);
        auto *transport = new QHBoxLayout;
        transport->setObjectName(QStringLiteral("transport"));
        play = makeSmoothButton(QStringLiteral("▶"), transport);
        // The object name is what the sheet's QPushButton#play rules select. The 56 pixel square
        // goes with their border-radius of 28px: half the side, so the button is a circle whose
        // ring touches the top edge at x = 28.
        play->setObjectName(QStringLiteral("play"));
        play->setFixedSize(56, 56);
        stop = makeSmoothButton(QStringLiteral("■"), transport);
        stop->setFixedSize(40, 40);
        layout->addLayout(transport);
        // The counterexample: an ordinary push button that must not be given the controlAccent
        // property.
        plain = new QPushButton(QStringLiteral("Plain"));
        layout->addWidget(plain);
        playlist = new QTreeWidget;
        playlist->setObjectName(QStringLiteral("playlist"));
        layout->addWidget(playlist);
        seek = new QSlider(Qt::Horizontal);
        seek->setRange(0, 100);
        // At its maximum the slider is filled along its whole length, so a pixel at x = 60 of 200
        // lies in the fill and well away from the handle.
        seek->setValue(100);
        seek->setFixedWidth(200);
        layout->addWidget(seek);
        window.resize(420, 300);
    }
};

// Distance around the colour circle in degrees, at most 180 for two real hues. Hues are fractions
// of a turn, so 350° and 10° differ by 0.944, and the shorter way round is 0.056, or 20°. A colour
// without a hue reports -1 and gives no meaningful distance, so callers check the saturation too.
double hueDistance(const QColor &a, const QColor &b)
{
    const double d = qAbs(a.hsvHueF() - b.hsvHueF());
    return qMin(d, 1.0 - d) * 360.0;
}

} // namespace

// The tests go from the pure functions of Theme (validation, sheet, palette, swatches, presets) to
// applyAccentTo() on a live AccentWindow, whose properties and finally pixels are compared. Each
// window test builds its own window, so no accent carries over between rows.
class TestAccent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        // The application takes ownership of the style. It is set before the first widget exists,
        // so every test draws with it.
        QApplication::setStyle(new NoctyrStyle);
    }

    void validAccent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("default") << "#ef3048"
                                 << "#ef3048";
        QTest::newRow("upper case kept as stored") << "#67242E"
                                                   << "#67242E";
        // Whatever parses as a colour comes back exactly as stored, neither lower-cased nor turned
        // into hex; whatever does not is replaced by the default.
        QTest::newRow("named colour parses") << "red"
                                             << "red";
        QTest::newRow("garbage") << "not a colour"
                                 << "#ef3048";
        QTest::newRow("five digits") << "#12345"
                                     << "#ef3048";
        QTest::newRow("empty") << ""
                               << "#ef3048";
    }
    void validAccent()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        QCOMPARE(Theme::validAccent(stored), used);
    }

    void styleSheetIsFilledInOnePass()
    {
        const QString tmpl = Theme::mainStyleSheetTemplate();
        // Pins the number of rule ends in the template, so adding or removing a rule there means
        // changing this count.
        QCOMPARE(tmpl.count(QStringLiteral("}\n")), 96);
        QVERIFY(tmpl.contains(QStringLiteral("%1")) && tmpl.contains(QStringLiteral("%2"))
            && tmpl.contains(QStringLiteral("%3")));

        const QColor accent(QStringLiteral("#318dc2"));
        const QString sheet = Theme::mainStyleSheet(QStringLiteral("#318dc2"));
        QVERIFY(!sheet.contains(QStringLiteral("%1")));
        QVERIFY(!sheet.contains(QStringLiteral("%2")));
        QVERIFY(!sheet.contains(QStringLiteral("%3")));
        QVERIFY(sheet.contains(QStringLiteral(
            "QPushButton#play {border:1px solid #318dc2;border-radius:28px;color:#318dc2;")));
        // darker(340) divides the HSV value by 3.4: #318dc2 has the value 194, so the gradient
        // starts at about 57 with the hue unchanged.
        QVERIFY(sheet.contains(
            QStringLiteral("stop:0 %1,stop:0.65 #18090d").arg(accent.darker(340).name())));
        QVERIFY(
            sheet.contains(QStringLiteral("QPushButton#play:hover "
                                          "{background:qradialgradient(cx:0.5,cy:0.4,radius:0.75,"
                                          "fx:0.5,fy:0.3,stop:0 %1,stop:1 #19090e);}")
                               .arg(accent.darker(160).name())));
        // The smoked-glass layer comes after the base layer it refines.
        QVERIFY(sheet.indexOf(QStringLiteral("QPushButton {background:rgba(18,20,24,190)"))
            < sheet.indexOf(QStringLiteral("QPushButton {background:qlineargradient")));
    }

    void paletteFollowsAccent()
    {
        const QPalette palette = Theme::mainPalette(QStringLiteral("#913eff"));
        // All three groups must agree, or the selection would change colour when the window loses
        // focus or is disabled.
        for (QPalette::ColorGroup group :
            { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            QCOMPARE(palette.color(group, QPalette::Highlight),
                QColor(QStringLiteral("#913eff")).darker(230));
            QCOMPARE(palette.color(group, QPalette::Base), QColor(QStringLiteral("#0b0d10")));
            QCOMPARE(palette.color(group, QPalette::WindowText), QColor(QStringLiteral("#d9d6d5")));
            QCOMPARE(palette.color(group, QPalette::HighlightedText), QColor(Qt::white));
        }
    }

    void swatchesAndPresets()
    {
        // The order is part of the contract: applyingRecolours_data() names swatches by their
        // position here, such as 3 for #318dc2.
        QCOMPARE(Theme::accentSwatches(),
            QStringList({ "#ef3048", "#67242e", "#697176", "#318dc2", "#913eff", "#76994c",
                "#b88945", "#c6c9ce" }));
        const QList<Theme::AccentPreset> presets = Theme::accentPresets();
        QCOMPARE(presets.size(), 5);
        QCOMPARE(presets.first().name, QStringLiteral("Crimson"));
        QCOMPARE(presets.first().colour, QStringLiteral("#ef3048"));
        QCOMPARE(presets.at(2).name, QStringLiteral("Steel blue"));
        QCOMPARE(presets.last().colour, QStringLiteral("#76994c"));

        QPushButton swatch;
        // The swatch's colour equals the current accent, which is what makes it checked.
        Theme::applySwatchStyle(&swatch, QStringLiteral("#67242e"), QStringLiteral("#67242e"));
        QCOMPARE(swatch.size(), QSize(28, 28));
        QVERIFY(swatch.isChecked());
        QCOMPARE(swatch.toolTip(), QStringLiteral("#67242e"));
        QCOMPARE(swatch.property("accentSwatch").toString(), QStringLiteral("#67242e"));
        const QColor c(QStringLiteral("#67242e"));
        QVERIFY(
            swatch.styleSheet().startsWith(QStringLiteral(
                "QPushButton {background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);")
                                               .arg(c.darker(180).name(), c.darker(340).name())));
        QVERIFY(swatch.styleSheet().contains(
            QStringLiteral("QPushButton:checked {border:2px solid #67242e;}")));
    }

    void settingsAccentList_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("selectedName");
        QTest::newRow("crimson") << "#ef3048" << 5 << 0 << "Crimson";
        QTest::newRow("forest, upper case") << "#76994C" << 5 << 4 << "Forest";
        // An accent outside the five presets gets a sixth entry at the end, so row 5 is selected;
        // a preset is found whatever the case of its digits.
        QTest::newRow("a swatch that is no preset") << "#67242e" << 6 << 5 << "Current colour";
    }
    void settingsAccentList()
    {
        QFETCH(QString, accent);
        QFETCH(int, entries);
        QFETCH(int, selected);
        QFETCH(QString, selectedName);
        // Starts at a row no list has, so a call that leaves it unset fails the comparison before
        // at(row) is reached.
        int row = -1;
        const QList<Theme::AccentPreset> list = Theme::accentPresetsFor(accent, &row);
        QCOMPARE(list.size(), entries);
        QCOMPARE(row, selected);
        QCOMPARE(list.at(row).name, selectedName);
        if (entries == 6)
            QCOMPARE(list.last().colour, accent);
    }

    void applyingRecolours_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<int>("checkedSwatch"); // -1: none
        QTest::newRow("crimson") << "#ef3048" << 0;
        QTest::newRow("amethyst") << "#913eff" << 4;
        // The swatch is matched without regard to case, while the sheet and selectionAccent must
        // carry the accent as it was spelled.
        QTest::newRow("steel blue, upper case") << "#318DC2" << 3;
        QTest::newRow("forest") << "#76994c" << 5;
        QTest::newRow("no swatch") << "#20c0a0" << -1;
    }
    void applyingRecolours()
    {
        QFETCH(QString, accent);
        QFETCH(int, checkedSwatch);
        AccentWindow w;
        // Start from another accent so that every step has something to change.
        applyAccentTo(&w.window, QStringLiteral("#b88945"));
        // The first accent, #b88945, is swatch 6 and appears in no data row, so the checked swatch
        // has to move or be cleared each time.
        applyAccentTo(&w.window, accent);
        const QColor colour(accent);

        QCOMPARE(w.window.styleSheet(), mainStyleSheet(accent));
        QVERIFY(w.window.styleSheet().contains(accent));
        QCOMPARE(w.window.palette().color(QPalette::Highlight), colour.darker(230));
        // With checkedSwatch at -1 no index matches, so every swatch must be unchecked.
        for (int i = 0; i < w.swatches.size(); ++i)
            QCOMPARE(w.swatches.at(i)->isChecked(), i == checkedSwatch);
        QCOMPARE(w.play->property("controlAccent").value<QColor>(), colour);
        QCOMPARE(w.stop->property("controlAccent").value<QColor>(), colour);
        QVERIFY(!w.plain->property("controlAccent").isValid());
        QCOMPARE(w.playlist->property("selectionAccent").toString(), accent);

        // What the user sees: the play ring and the seek fill take the accent's hue.
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Widget positions are used as pixel positions in this image, which holds at a device
        // pixel ratio of 1.
        const QImage shot = w.window.grab().toImage();
        const QPoint ringPoint = w.play->mapTo(&w.window, QPoint(28, 0));
        bool ringFound = false;
        // Smoothing can blend the outermost row with the background, so the top three are tried.
        // The saturation bound rejects greys, whose hue says nothing; even the dullest accent
        // tested, #76994c, has about 0.5.
        for (int dy = 0; dy < 3 && !ringFound; ++dy)
            ringFound = hueDistance(shot.pixelColor(ringPoint + QPoint(0, dy)), colour) < 12
                && shot.pixelColor(ringPoint + QPoint(0, dy)).saturationF() > 0.3;
        QVERIFY2(ringFound, "the play button ring is not in the accent colour");
        const QPoint fillPoint = w.seek->mapTo(&w.window, QPoint(60, w.seek->height() / 2));
        const QColor fill = shot.pixelColor(fillPoint);
        QVERIFY2(hueDistance(fill, colour) < 12 && fill.saturationF() > 0.3,
            qPrintable(QStringLiteral("seek fill %1").arg(fill.name())));
    }

    void invalidAccentFallsBackToCrimson()
    {
        AccentWindow w;
        // Starting from amethyst shows that the fallback is really applied: a bogus accent that
        // was merely ignored would leave swatch 4 checked.
        applyAccentTo(&w.window, QStringLiteral("#913eff"));
        applyAccentTo(&w.window, QStringLiteral("bogus"));
        QCOMPARE(w.window.styleSheet(), mainStyleSheet(QStringLiteral("#ef3048")));
        QCOMPARE(
            mainStyleSheet(QStringLiteral("bogus")), mainStyleSheet(QStringLiteral("#ef3048")));
        QCOMPARE(w.playlist->property("selectionAccent").toString(), QStringLiteral("#ef3048"));
        QVERIFY(w.swatches.first()->isChecked());
        QCOMPARE(
            w.play->property("controlAccent").value<QColor>(), QColor(QStringLiteral("#ef3048")));
    }
};

// Widgets and setStyle() need the QApplication this macro creates; a GUI-less main would not do.
QTEST_MAIN(TestAccent)
#include "tst_accent.moc"
