// The stored paintings of labels, buttons, sliders, scroll bars, combo boxes, tab bars and
// line edits: a repaint served from the picture looks like the widget's own painting, and
// any change of text, value, state, style or accent shows at once instead of a stale picture.
#include "ui/NoctyrStyle.h"
#include "ui/PaintCache.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A window holding one widget of each kind the cache serves, in the player's theme, over a
// background with some colour in it so that compositing errors would show.
struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLabel *label = nullptr;
    QLabel *richLabel = nullptr;
    QPushButton *button = nullptr;
    SmoothButton *smooth = nullptr;
    QSlider *slider = nullptr;
    QRadioButton *radio = nullptr;
    QCheckBox *check = nullptr;
    StyledComboBox *combo = nullptr;
    QScrollBar *scrollBar = nullptr;
    QTabBar *tabs = nullptr;
    QLineEdit *edit = nullptr;

    Window()
    {
        window->setObjectName(QStringLiteral("paintCacheWindow"));
        window->setAutoFillBackground(true);
        auto *grid = new QGridLayout(window.get());
        label = new QLabel(QStringLiteral("Now playing"));
        label->setObjectName(QStringLiteral("eyebrow"));
        richLabel = new QLabel(QStringLiteral("<i>Quoted</i> <b>words</b>"));
        richLabel->setObjectName(QStringLiteral("quote"));
        button = new QPushButton(QStringLiteral("Reset"));
        button->setCheckable(true);
        smooth = new SmoothButton(QStringLiteral("Play"));
        smooth->setObjectName(QStringLiteral("play"));
        smooth->setProperty("smoothBorder", true);
        smooth->setFixedSize(56, 56);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(30);
        radio = new QRadioButton(QStringLiteral("Enabled"));
        check = new QCheckBox(QStringLiteral("Animate"));
        combo = new StyledComboBox;
        combo->addItems({ QStringLiteral("Flat"), QStringLiteral("Rock") });
        grid->addWidget(label, 0, 0);
        grid->addWidget(richLabel, 0, 1);
        grid->addWidget(button, 1, 0);
        grid->addWidget(smooth, 1, 1);
        grid->addWidget(slider, 2, 0, 1, 2);
        grid->addWidget(radio, 3, 0);
        grid->addWidget(check, 3, 1);
        scrollBar = new QScrollBar(Qt::Vertical);
        scrollBar->setRange(0, 200);
        scrollBar->setPageStep(50);
        tabs = new QTabBar;
        tabs->addTab(QStringLiteral("PLAYLIST"));
        tabs->addTab(QStringLiteral("LYRICS"));
        edit = new QLineEdit;
        edit->setPlaceholderText(QStringLiteral("Search playlist..."));
        grid->addWidget(combo, 4, 0, 1, 2);
        grid->addWidget(scrollBar, 0, 2, 6, 1);
        grid->addWidget(tabs, 5, 0);
        grid->addWidget(edit, 5, 1);
        Theme::applyAccentTo(window.get(), Theme::defaultAccent());
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(0x40, 0x18, 0x22));
        window->setPalette(palette);
        window->resize(420, 300);
        window->show();
    }

    QList<QWidget *> served() const
    {
        return { label, richLabel, button, smooth, slider, radio, check, combo, scrollBar, tabs,
            edit };
    }
};

// Largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = qMax(largest, qAbs(qRed(p[col]) - qRed(q[col])));
            largest = qMax(largest, qAbs(qGreen(p[col]) - qGreen(q[col])));
            largest = qMax(largest, qAbs(qBlue(p[col]) - qBlue(q[col])));
        }
    }
    return largest;
}

// A picture composited over the background may round one or two levels differently from
// painting straight onto it; anything more would be visible.
constexpr int kRounding = 2;

// Paints once (the widgets paint themselves) and lets the cache make its pictures.
void settle(QWidget *window)
{
    window->grab();
    QTest::qWait(3 * PaintCache::kRenderDelayMs);
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(Window &)>)

class TestPaintCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new NoctyrStyle); }

    void servedPictureLooksLikeOwnPainting()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const QImage own = w.window->grab().toImage();

        PaintCache cache(w.window.get());
        settle(w.window.get());
        for (QWidget *widget : w.served())
            QVERIFY2(cache.hasPicture(widget), widget->metaObject()->className());
        const int hits = cache.hits();
        const QImage served = w.window->grab().toImage();
        QCOMPARE(cache.hits(), hits + int(w.served().size()));
        QVERIFY(largestDifference(own, served) <= kRounding);
    }

    void widgetsAddedLaterAreServedToo()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        PaintCache cache(w.window.get());
        settle(w.window.get());

        // One label put straight into the window, and a panel that already holds a label and
        // a slider when it arrives (as a rebuilt list or card does).
        auto *late = new QLabel(QStringLiteral("Added later"), w.window.get());
        late->setGeometry(10, 250, 150, 24);
        auto *panel = new QWidget;
        auto *inner = new QLabel(QStringLiteral("Inside"), panel);
        inner->setGeometry(0, 0, 80, 20);
        auto *innerSlider = new QSlider(Qt::Horizontal, panel);
        innerSlider->setGeometry(0, 22, 80, 20);
        panel->setParent(w.window.get());
        panel->setGeometry(200, 240, 90, 44);
        late->show();
        panel->show();
        settle(w.window.get());
        for (QWidget *widget : QList<QWidget *> { late, inner, innerSlider })
            QVERIFY2(cache.hasPicture(widget), qPrintable(widget->metaObject()->className()));

        // Served from the picture while unchanged; a new text paints itself at once.
        // (the repaint reaches what lies under the label too, hence the counts of own paints.)
        const int hits = cache.hits();
        const int misses = cache.misses();
        late->repaint();
        QVERIFY(cache.hits() > hits);
        QCOMPARE(cache.misses(), misses);
        late->setText(QStringLiteral("Changed"));
        late->repaint();
        QCOMPARE(cache.misses(), misses + 1);
    }

    void changeShowsAtOnce_data()
    {
        QTest::addColumn<std::function<void(Window &)>>("change");
        using Change = std::function<void(Window &)>;
        QTest::newRow("label text")
            << Change([](Window &w) { w.label->setText(QStringLiteral("Paused")); });
        QTest::newRow("rich text") << Change(
            [](Window &w) { w.richLabel->setText(QStringLiteral("<b>Other</b> words")); });
        QTest::newRow("button checked") << Change([](Window &w) { w.button->setChecked(true); });
        QTest::newRow("button pressed") << Change([](Window &w) { w.button->setDown(true); });
        QTest::newRow("slider value") << Change([](Window &w) { w.slider->setValue(80); });
        QTest::newRow("radio checked") << Change([](Window &w) { w.radio->setChecked(true); });
        QTest::newRow("check box checked") << Change([](Window &w) { w.check->setChecked(true); });
        QTest::newRow("combo item") << Change([](Window &w) { w.combo->setCurrentIndex(1); });
        QTest::newRow("scroll bar value") << Change([](Window &w) { w.scrollBar->setValue(150); });
        QTest::newRow("scroll bar page")
            << Change([](Window &w) { w.scrollBar->setPageStep(150); });
        QTest::newRow("current tab") << Change([](Window &w) { w.tabs->setCurrentIndex(1); });
        QTest::newRow("tab text") << Change(
            [](Window &w) { w.tabs->setTabText(1, QStringLiteral("INFO")); });
        QTest::newRow("line edit text")
            << Change([](Window &w) { w.edit->setText(QStringLiteral("advance")); });
        QTest::newRow("property selector") << Change([](Window &w) {
            // The sheet's QPushButton[navItem="true"] rule, applied as the window does.
            w.button->setProperty("navItem", true);
            w.button->style()->unpolish(w.button);
            w.button->style()->polish(w.button);
        });
        QTest::newRow("disabled") << Change([](Window &w) {
            for (QWidget *widget : w.served())
                widget->setEnabled(false);
        });
        QTest::newRow("button accent property") << Change([](Window &w) {
            w.smooth->setProperty("controlAccent", QColor(QStringLiteral("#318dc2")));
        });
        QTest::newRow("accent") << Change([](Window &w) {
            Theme::applyAccentTo(w.window.get(), QStringLiteral("#76994c"));
            w.slider->setValue(31); // the sub-page shows the accent
        });
        QTest::newRow("own style sheet")
            << Change([](Window &w) { w.label->setStyleSheet(QStringLiteral("color:#30c0ff;")); });
    }

    // After a change the window looks like an uncached window with the same change, both on
    // the repaint right after it and once the new pictures are made.
    void changeShowsAtOnce()
    {
        QFETCH(std::function<void(Window &)>, change);
        Window cached;
        Window reference;
        QVERIFY(QTest::qWaitForWindowExposed(cached.window.get()));
        QVERIFY(QTest::qWaitForWindowExposed(reference.window.get()));
        PaintCache cache(cached.window.get());
        settle(cached.window.get());
        const QImage before = cached.window->grab().toImage();

        change(cached);
        change(reference);
        // Layouts follow new size hints (a longer text), but no timer runs yet: the cache has
        // not made new pictures.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage expected = reference.window->grab().toImage();
        QVERIFY2(largestDifference(before, expected) > kRounding, "the change is not visible");
        QVERIFY(largestDifference(cached.window->grab().toImage(), expected) <= kRounding);
        QTest::qWait(3 * PaintCache::kRenderDelayMs);
        QVERIFY(largestDifference(cached.window->grab().toImage(), expected) <= kRounding);
    }

    void someWidgetsAlwaysPaintThemselves()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        PaintCache cache(w.window.get());

        // Under the mouse: hover looks can depend on where the mouse is in the widget.
        w.button->setAttribute(Qt::WA_UnderMouse, true);
        QCOMPARE(PaintCache::lookKey(w.button), size_t(0));
        // Selected label text, and subclasses whose painting the key does not describe.
        w.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        w.label->setSelection(0, 3);
        QCOMPARE(PaintCache::lookKey(w.label), size_t(0));
        // A line edit with the focus: its cursor blinks.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.edit->setFocus();
        QVERIFY(w.edit->hasFocus());
        QCOMPARE(PaintCache::lookKey(w.edit), size_t(0));
        class OwnLabel : public QLabel
        {
        };
        OwnLabel own;
        QLabel plain;
        QVERIFY(PaintCache::isCacheable(&plain));
        QVERIFY(!PaintCache::isCacheable(&own));

        // While a mouse button is down (a drag may have left the pressed slider).
        QVERIFY(PaintCache::lookKey(w.check) != 0);
        QTest::mousePress(w.slider, Qt::LeftButton);
        QCOMPARE(PaintCache::lookKey(w.check), size_t(0));
        QTest::mouseRelease(w.slider, Qt::LeftButton);
        QVERIFY(PaintCache::lookKey(w.check) != 0);

        // A widget of another window.
        Window other;
        QVERIFY(QTest::qWaitForWindowExposed(other.window.get()));
        settle(w.window.get());
        settle(other.window.get());
        QVERIFY(!cache.hasPicture(w.button));
        QVERIFY(!cache.hasPicture(w.label));
        QVERIFY(cache.hasPicture(w.slider));
        QVERIFY(!cache.hasPicture(other.slider));
    }
};

QTEST_MAIN(TestPaintCache)
#include "tst_paintcache.moc"
