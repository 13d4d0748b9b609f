// The equalizer card: presets and "Custom", Reset, the enable button, and the session keys.
#include "playback/EqualizerPresets.h"
#include "ui/EqualizerCard.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

// Names the element type, because a braced list cannot stand on the right of << in a data row and
// the streamed type has to match the column's QList<int>.
QList<int> ints(std::initializer_list<int> values)
{
    return QList<int>(values);
}

// The signal carries floats while the tables list whole dB steps. Whole numbers this small convert
// to float exactly, so the lists can be compared without rounding trouble.
QList<float> floats(const QList<int> &values)
{
    QList<float> out;
    for (int v : values)
        out.append(float(v));
    return out;
}

// Text that does not parse gives an empty object rather than an error, so a typo in a row's JSON
// behaves like a session without keys.
QJsonObject session(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// What the user does: picks an entry of the drop-down.
void pick(EqualizerCard &card, int index)
{
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the signal is sent by hand. The index goes first, so a handler that reads the
    // box already sees the new entry. Picking the entry that is already current still sends
    // activated().
    card.presetBox()->setCurrentIndex(index);
    Q_EMIT card.presetBox()->activated(index);
}

} // namespace

// Each test builds its own card, so no state passes from one test to the next and their order does
// not matter. Input goes in through the card's widgets and public calls; results are read from
// bandValues(), the drop-down and a spy on equalizerChanged, whose arguments are the enabled flag
// and the ten values as floats. A slot ending in _data fills the rows for the slot of the same
// name.
class EqualizerCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void presets_data();
    void presets();
    void movingASliderMeansCustom();
    void pickingCustomChangesNothing();
    void resetWorksWhileOff();
    void enableButton();
    void restoresSession_data();
    void restoresSession();
    void sessionRoundTrip_data();
    void sessionRoundTrip();
    void bandSliderPictureFollowsValueAndStyle();
};

void EqualizerCardTest::layout()
{
    EqualizerCard card;
    // findChild matches both type and object name and gives null when either differs, hence the
    // check before the label is used.
    auto *section = card.findChild<QLabel *>(QStringLiteral("section"));
    QVERIFY(section);
    QCOMPARE(section->text(), QStringLiteral("EQUALIZER"));

    auto *preset = card.findChild<StyledComboBox *>(QStringLiteral("equalizerPreset"));
    QCOMPARE(preset, card.presetBox());
    QStringList items;
    // The order matters as well as the texts, because the other tests pick entries by number: 5 is
    // Bass Boost, 8 is Custom.
    for (int i = 0; i < preset->count(); ++i)
        items << preset->itemText(i);
    QCOMPARE(items,
        QStringList({ "Flat", "Metal", "Rock", "Classical", "Electronic", "Bass Boost", "Vocal",
            "Cinematic", "Custom" }));
    QCOMPARE(preset->accessibleName(), QStringLiteral("Equalizer preset"));
    QCOMPARE(preset->minimumWidth(), 110);
    QCOMPARE(preset->minimumHeight(), 34);
    QCOMPARE(preset->maximumHeight(), 34);
    // A card that has had no session restored starts on Flat, with its sliders at 0 and the
    // equalizer off, as the checks further down confirm.
    QCOMPARE(preset->currentIndex(), 0);

    auto *reset = card.findChild<SmoothButton *>(QStringLiteral("resetEqualizer"));
    QVERIFY(reset);
    QCOMPARE(reset->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(reset->text(), QStringLiteral("Reset"));
    // Equal minimum and maximum sizes mean that a layout can neither stretch nor squeeze the
    // button.
    QCOMPARE(reset->minimumSize(), QSize(62, 34));
    QCOMPARE(reset->maximumSize(), QSize(62, 34));

    QRadioButton *enable = card.findChild<QRadioButton *>(QStringLiteral("equalizerEnabled"));
    QVERIFY(enable);
    // Radio buttons are auto-exclusive by default, which ties them to their siblings under the
    // same parent and keeps a click from clearing the checked one. This one has to work as an
    // on/off switch.
    QVERIFY(!enable->autoExclusive());
    QVERIFY(enable->text().isEmpty());
    QCOMPARE(enable->minimumSize(), QSize(24, 34));
    QCOMPARE(enable->maximumSize(), QSize(24, 34));
    QCOMPARE(enable->accessibleName(), QStringLiteral("Enable equalizer"));
    // This is the text before the first switch. Once the equalizer has been turned on or off, the
    // tooltip names the state and what a click does, see enableButton().
    QCOMPARE(enable->toolTip(), QStringLiteral("Enable equalizer"));
    QVERIFY(!enable->isChecked());

    const QStringList labels { "60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K" };
    QCOMPARE(EqualizerPresets::bandLabels(), labels);
    for (int band = 0; band < 10; ++band) {
        QSlider *slider = card.bandSlider(band);
        QVERIFY(slider);
        QCOMPARE(slider->orientation(), Qt::Vertical);
        // The limits are symmetric, so 0 lies in the middle of the travel. The session rows expect
        // stored values beyond ±12 to be cut to these limits.
        QCOMPARE(slider->minimum(), -12);
        QCOMPARE(slider->maximum(), 12);
        QCOMPARE(slider->minimumHeight(), 100);
        QCOMPARE(slider->value(), 0);
        // The unit is simply appended to the label, so band 4 reads "1K Hz" and not "1 kHz".
        QCOMPARE(slider->toolTip(), labels[band] + QStringLiteral(" Hz · ±12 dB"));
    }
    QCOMPARE(card.bandSlider(4)->toolTip(), QStringLiteral("1K Hz · ±12 dB"));
    // Bands count from 0 to 9; asking for the next one gives null instead of reading past the end.
    QVERIFY(!card.bandSlider(10));

    QStringList bandTexts;
    for (const QLabel *label : card.findChildren<QLabel *>(QStringLiteral("band")))
        bandTexts << label->text();
    // The three scale marks share the object name "band" with the frequency labels. findChildren
    // follows the order of the children, so the marks have to come before the ten labels. The
    // lower mark is written with a true minus sign (U+2212), not a hyphen.
    QCOMPARE(bandTexts, QStringList({ "+12", "0", "\u221212" }) + labels);
}

void EqualizerCardTest::presets_data()
{
    // The row name is data too: presets() compares it with the text in the drop-down, so renaming
    // a row breaks the test.
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("Flat") << 0 << ints({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    // Metal and Rock differ in the first three bands only (5, 4, 2 against 4, 3, 0), so a lookup
    // by values has to take those bands into account to tell them apart.
    QTest::newRow("Metal") << 1 << ints({ 5, 4, 2, -2, -1, 2, 3, 4, 3, 2 });
    QTest::newRow("Rock") << 2 << ints({ 4, 3, 0, -2, -1, 2, 3, 4, 3, 2 });
    QTest::newRow("Classical") << 3 << ints({ 0, 0, 0, 0, 0, 0, -1, -1, 0, 0 });
    QTest::newRow("Electronic") << 4 << ints({ 4, 3, 0, -2, 0, 2, 4, 3, 2, 2 });
    QTest::newRow("Bass Boost") << 5 << ints({ 6, 5, 3, 1, 0, 0, 0, 0, 0, 0 });
    QTest::newRow("Vocal") << 6 << ints({ -2, -2, -1, 1, 4, 4, 2, 0, -1, -1 });
    QTest::newRow("Cinematic") << 7 << ints({ 4, 3, 1, -1, 0, 2, 3, 2, 1, 0 });
}

void EqualizerCardTest::presets()
{
    QFETCH(int, index);
    QFETCH(QList<int>, values);

    EqualizerCard card;
    if (index == 0)
        pick(card, 5); // start elsewhere so that picking Flat shows
    // The spy starts after the detour through Bass Boost, so the report for that pick is not
    // counted.
    QSignalSpy changed(&card, &EqualizerCard::equalizerChanged);
    pick(card, index);
    QCOMPARE(card.bandValues(), values);
    QCOMPARE(card.presetBox()->currentIndex(), index);
    QCOMPARE(card.presetBox()->currentText(), QString::fromLatin1(QTest::currentDataTag()));
    // One report for the whole preset, not one per slider.
    QCOMPARE(changed.size(), 1);
    // The card was not switched on, so the flag is false: a preset is reported even while the
    // equalizer is off.
    QCOMPARE(changed[0][0].toBool(), false);
    QCOMPARE(changed[0][1].value<QList<float>>(), floats(values));
    // The way back from values to index works only as long as no two presets hold the same ten
    // values.
    QCOMPARE(EqualizerPresets::presetIndexFor(values), index);
}

void EqualizerCardTest::movingASliderMeansCustom()
{
    EqualizerCard card;
    pick(card, 5);
    QCOMPARE(card.presetBox()->currentText(), QStringLiteral("Bass Boost"));
    QSignalSpy changed(&card, &EqualizerCard::equalizerChanged);
    // setValue() from code counts like a drag. Bass Boost has 0 in band 7, so going to 3 is a real
    // change and gives one report with the other nine values untouched.
    card.bandSlider(7)->setValue(3);
    QCOMPARE(card.presetBox()->currentText(), QStringLiteral("Custom"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][1].value<QList<float>>(), floats(ints({ 6, 5, 3, 1, 0, 0, 0, 3, 0, 0 })));
    // Even moving back onto a preset's values stays "Custom" until the drop-down is used.
    card.bandSlider(7)->setValue(0);
    QCOMPARE(card.presetBox()->currentText(), QStringLiteral("Custom"));
}

void EqualizerCardTest::pickingCustomChangesNothing()
{
    EqualizerCard card;
    pick(card, 2);
    QSignalSpy changed(&card, &EqualizerCard::equalizerChanged);
    // Entry 8 is Custom, which has no values of its own: Rock's values stay on the sliders, and as
    // nothing changed, nothing is reported.
    pick(card, 8);
    QCOMPARE(card.bandValues(), ints({ 4, 3, 0, -2, -1, 2, 3, 4, 3, 2 }));
    QCOMPARE(changed.size(), 0);
}

void EqualizerCardTest::resetWorksWhileOff()
{
    EqualizerCard card;
    pick(card, 6);
    // Vocal with its first band moved from -2 to -9 is Custom, so the reset has to bring back both
    // the sliders and the drop-down.
    card.bandSlider(0)->setValue(-9);
    QSignalSpy changed(&card, &EqualizerCard::equalizerChanged);
    card.resetButton()->click();
    // The parentheses matter: they give ten zeros, while braces would give a list of the two
    // values 10 and 0.
    QCOMPARE(card.bandValues(), QList<int>(10, 0));
    QCOMPARE(card.presetBox()->currentText(), QStringLiteral("Flat"));
    // Several sliders return to 0 here, yet listeners get a single report, as with a preset.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toBool(), false);
    QCOMPARE(changed[0][1].value<QList<float>>(), QList<float>(10, 0.0f));
}

void EqualizerCardTest::enableButton()
{
    EqualizerCard card;
    pick(card, 1);
    QSignalSpy changed(&card, &EqualizerCard::equalizerChanged);
    // Switching on sends the flag together with the current values, here Metal's, so a listener
    // needs no second call to learn them.
    card.enableButton()->click();
    QVERIFY(card.equalizerEnabled());
    QCOMPARE(card.enableButton()->toolTip(), QStringLiteral("Equalizer on · Click to disable"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toBool(), true);
    QCOMPARE(changed[0][1].value<QList<float>>(), floats(ints({ 5, 4, 2, -2, -1, 2, 3, 4, 3, 2 })));
    // Not one of a group: a second click switches it off again.
    card.enableButton()->click();
    QVERIFY(!card.equalizerEnabled());
    QCOMPARE(card.enableButton()->toolTip(), QStringLiteral("Equalizer off · Click to enable"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].toBool(), false);
    // The settings dialog's switch.
    card.setEqualizerEnabled(true);
    QVERIFY(card.enableButton()->isChecked());
    QCOMPARE(changed.size(), 3);
    // apply() reports the present state again although nothing changed, which takes the count from
    // 3 to 4.
    card.apply();
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed[3][0].toBool(), true);
}

void EqualizerCardTest::restoresSession_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<int>>("values");
    // The rows below pass plain literals for this column; Qt Test stores a char literal as a
    // QString, so the types still match.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Rock's values") << QByteArray(R"({"eq":[4,3,0,-2,-1,2,3,4,3,2]})")
                                   << ints({ 4, 3, 0, -2, -1, 2, 3, 4, 3, 2 }) << "Rock" << false;
    QTest::newRow("all zeros") << QByteArray(R"({"eq":[0,0,0,0,0,0,0,0,0,0],"eqEnabled":true})")
                               << QList<int>(10, 0) << "Flat" << true;
    QTest::newRow("no keys at all") << QByteArray("{}") << QList<int>(10, 0) << "Flat" << false;
    // The four values are filled up with zeros before the preset is looked up: 6, 5, 3, 1 and six
    // zeros are exactly Bass Boost.
    QTest::newRow("fewer than ten, rest 0")
        << QByteArray(R"({"eq":[6,5,3,1]})") << ints({ 6, 5, 3, 1, 0, 0, 0, 0, 0, 0 })
        << "Bass Boost" << false;
    // Ten different values, so two swapped bands would show.
    QTest::newRow("own values") << QByteArray(R"({"eq":[1,2,3,4,5,6,7,8,9,10],"eqEnabled":true})")
                                << ints({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }) << "Custom" << true;
    QTest::newRow("out of range is clamped")
        << QByteArray(R"({"eq":[40,-40,0,0,0,0,0,0,0,0]})")
        << ints({ 12, -12, 0, 0, 0, 0, 0, 0, 0, 0 }) << "Custom" << false;
    // The -1 at the end shows that entries of the wrong type keep their place: the one real number
    // still lands in band 9. The string "yes" is not a boolean and leaves the equalizer off.
    QTest::newRow("not numbers count as 0")
        << QByteArray(R"({"eq":["5",null,true,{},[],0,0,0,0,-1],"eqEnabled":"yes"})")
        << ints({ 0, 0, 0, 0, 0, 0, 0, 0, 0, -1 }) << "Custom" << false;
    QTest::newRow("eq not an array")
        << QByteArray(R"({"eq":7})") << QList<int>(10, 0) << "Flat" << false;
    // The first ten values are Classical's. If the two nines had any effect, the preset would not
    // be found.
    QTest::newRow("more than ten, extra ignored")
        << QByteArray(R"({"eq":[0,0,0,0,0,0,-1,-1,0,0,9,9]})")
        << ints({ 0, 0, 0, 0, 0, 0, -1, -1, 0, 0 }) << "Classical" << false;
}

void EqualizerCardTest::restoresSession()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, values);
    QFETCH(QString, preset);
    QFETCH(bool, enabled);

    EqualizerCard card;
    card.restoreSession(session(json));
    QCOMPARE(card.bandValues(), values);
    QCOMPARE(card.presetBox()->currentText(), preset);
    QCOMPARE(card.equalizerEnabled(), enabled);
    // Restoring "off" on a fresh card switches nothing, so the tooltip keeps its starting text and
    // does not say "Equalizer off".
    QCOMPARE(card.enableButton()->toolTip(),
        enabled ? QStringLiteral("Equalizer on · Click to disable")
                : QStringLiteral("Enable equalizer"));
}

void EqualizerCardTest::sessionRoundTrip_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("movedBand"); // -1: none
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("untouched") << 0 << -1 << false
                               << QByteArray(R"({"eq":[0,0,0,0,0,0,0,0,0,0],"eqEnabled":false})");
    QTest::newRow("Vocal, on") << 6 << -1 << true
                               << QByteArray(
                                      R"({"eq":[-2,-2,-1,1,4,4,2,0,-1,-1],"eqEnabled":true})");
    QTest::newRow("Cinematic, one band moved")
        << 7 << 9 << false << QByteArray(R"({"eq":[4,3,1,-1,0,2,3,2,1,-12],"eqEnabled":false})");
}

void EqualizerCardTest::sessionRoundTrip()
{
    QFETCH(int, preset);
    QFETCH(int, movedBand);
    QFETCH(bool, enabled);
    QFETCH(QByteArray, expected);

    EqualizerCard card;
    pick(card, preset);
    // Cinematic has 0 in band 9, so moving it to -12 changes a single number in the expected list
    // and makes the state Custom.
    if (movedBand >= 0)
        card.bandSlider(movedBand)->setValue(-12);
    card.setEqualizerEnabled(enabled);

    // The session object is shared with other settings. A foreign key put in beforehand shows that
    // writeSession() adds its own keys and leaves the rest alone.
    QJsonObject saved { { QStringLiteral("accent"), QStringLiteral("#ef3048") } };
    card.writeSession(saved);
    QCOMPARE(saved.value(QStringLiteral("accent")).toString(), QStringLiteral("#ef3048"));
    saved.remove(QStringLiteral("accent"));
    // Objects are compared by key and value, so the order in which the keys were written plays no
    // part.
    QCOMPARE(saved, session(expected));
    // Integers in the file, not floats.
    QVERIFY(QJsonDocument(saved).toJson(QJsonDocument::Compact).contains("\"eq\":["));
    QVERIFY(!QJsonDocument(saved).toJson(QJsonDocument::Compact).contains("."));

    // A fresh card restores the same state; the preset is recomputed from the values.
    EqualizerCard restored;
    // Going through text and back puts the values through the same conversion as saving to a file
    // and loading it.
    restored.restoreSession(QJsonDocument::fromJson(QJsonDocument(saved).toJson()).object());
    QCOMPARE(restored.bandValues(), card.bandValues());
    QCOMPARE(restored.equalizerEnabled(), enabled);
    // A moved band no longer fits a preset and gives Custom, index 8; without a move the picked
    // index has to come back.
    QCOMPARE(restored.presetBox()->currentIndex(), movedBand >= 0 ? 8 : preset);
}

// The last test is defined below this line. The generated code needs only its declaration in the
// class, so the body may follow.
QTEST_MAIN(EqualizerCardTest)
#include "tst_equalizercard.moc"

// The band sliders keep their painting between changes; what they show must still be what a
// plain slider with the same value under the same style sheet shows, after a move and after
// the accent (the style sheet) changed.
void EqualizerCardTest::bandSliderPictureFollowsValueAndStyle()
{
    // Both sliders live under one host, so the same style sheet reaches both and any difference
    // comes from the way the band slider paints.
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    auto *card = new EqualizerCard;
    layout->addWidget(card);
    auto *plain = new QSlider(Qt::Vertical);
    layout->addWidget(plain);
    host.setStyleSheet(mainStyleSheet(QStringLiteral("#ef3048")));
    host.show();
    // The band slider gets its final size from the layout, so the window has to be up before that
    // size is copied to the plain slider.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSlider *band = card->bandSlider(3);
    // Range and size must both match, otherwise the same value would put the handle at a different
    // pixel.
    plain->setRange(band->minimum(), band->maximum());
    plain->setFixedSize(band->size());

    // Lets pending repaints and style changes run, gives the plain slider the band's value and
    // compares the two pictures. A failing check leaves the lambda only, so the steps after it
    // still run and the step name tells which one failed.
    const auto same = [&](const char *step) {
        QCoreApplication::processEvents();
        plain->setValue(band->value());
        const QImage got = band->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage want = plain->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(got.size(), want.size());
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                // Keeps the largest difference found in a single colour channel; alpha is not
                // compared. For example, (239, 48, 72) against (238, 50, 72) gives 2, which still
                // passes, while 3 would fail.
                worst = qMax(worst,
                    qMax(qAbs(qRed(a) - qRed(b)),
                        qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
            }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: off by %2").arg(step).arg(worst)));
    };
    same("first paint");
    const QImage before = band->grab().toImage();
    band->setValue(9);
    same("moved to +9");
    // Makes sure the move is visible at all, by comparing with the picture taken at 0.
    QVERIFY(band->grab().toImage() != before);
    // The value stays at +9 while the colours change, so a picture kept from before would still
    // show the old accent.
    host.setStyleSheet(mainStyleSheet(QStringLiteral("#318dc2")));
    same("accent changed");
    band->setValue(-12);
    same("moved to -12");
}
