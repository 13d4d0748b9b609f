#include "ui/SpectrumAnalyzer.h"

#include "ui/Backdrop.h"
#include "ui/GlassPanel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Drives the animation by hand: the timer only fires from the event loop, and these tests do
// not run it between ticks, so every tick is counted.
void tick(SpectrumAnalyzer &analyzer, int times = 1)
{
    auto *timer = analyzer.findChild<QTimer *>();
    QVERIFY(timer);
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

QList<float> constant(float value, int count = SpectrumAnalyzer::kBars)
{
    return QList<float>(count, value);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestSpectrumAnalyzer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smoothing_data();
    void smoothing();
    void inputIsClampedAndPadded_data();
    void inputIsClampedAndPadded();
    void peakFallsToThreshold();
    void activation();
    void repaintsOnlyWhenBarsMove();
    void geometryAtMinimumHeight();
    void invalidAccentKeepsColour();
    void insideGlassCardRepaintsOnlyItself();
};

void TestSpectrumAnalyzer::smoothing_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<int>("firstTicks");
    QTest::addColumn<float>("second");
    QTest::addColumn<int>("secondTicks");
    QTest::addColumn<double>("expected");

    QTest::newRow("one attack tick from silence") << 1.0f << 1 << 0.0f << 0 << 0.72;
    QTest::newRow("two attack ticks from silence") << 1.0f << 2 << 0.0f << 0 << 0.9216;
    QTest::newRow("release keeps 0.86 of the level") << 1.0f << 2 << 0.0f << 1 << 0.9216 * 0.86;
    QTest::newRow("release from a settled full bar") << 1.0f << 80 << 0.0f << 1 << 0.86;
    QTest::newRow("attack towards a lower target") << 0.5f << 80 << 0.25f << 1 << 0.5 - 0.25 * 0.14;
    QTest::newRow("settles on the target") << 0.5f << 80 << 0.0f << 0 << 0.5;
}

void TestSpectrumAnalyzer::smoothing()
{
    QFETCH(float, first);
    QFETCH(int, firstTicks);
    QFETCH(float, second);
    QFETCH(int, secondTicks);
    QFETCH(double, expected);

    SpectrumAnalyzer analyzer;
    analyzer.setActive(true);
    analyzer.setLevels(constant(first));
    tick(analyzer, firstTicks);
    analyzer.setLevels(constant(second));
    tick(analyzer, secondTicks);
    for (int i = 0; i < SpectrumAnalyzer::kBars; ++i) {
        QVERIFY2(std::abs(analyzer.levels()[i] - expected) < 1e-5,
            qPrintable(QStringLiteral("bar %1: %2").arg(i).arg(analyzer.levels()[i])));
        QVERIFY(analyzer.peaks()[i] >= analyzer.levels()[i]);
    }
}

void TestSpectrumAnalyzer::inputIsClampedAndPadded_data()
{
    QTest::addColumn<QList<float>>("input");
    QTest::addColumn<QList<float>>("expectedTargets");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QList<float> ten = constant(0.5f, 10);
    QList<float> tenPadded = ten + constant(0.0f, 54);
    QList<float> seventy = constant(0.25f, 70);
    seventy[64] = 1.0f;

    QTest::newRow("empty list") << QList<float> {} << constant(0.0f);
    QTest::newRow("ten entries, rest falls to zero") << ten << tenPadded;
    QTest::newRow("too loud and negative")
        << QList<float> { 1.7f, -0.3f } << (QList<float> { 1.0f, 0.0f } + constant(0.0f, 62));
    QTest::newRow("NaN and infinities") << QList<float> { nan, inf, -inf }
                                        << (QList<float> { 0.0f, 1.0f, 0.0f } + constant(0.0f, 61));
    QTest::newRow("entries past 64 ignored") << seventy << constant(0.25f);
}

void TestSpectrumAnalyzer::inputIsClampedAndPadded()
{
    QFETCH(QList<float>, input);
    QFETCH(QList<float>, expectedTargets);

    SpectrumAnalyzer analyzer;
    analyzer.setLevels(constant(0.9f)); // earlier input must not leak into missing entries
    analyzer.setLevels(input);
    for (int i = 0; i < SpectrumAnalyzer::kBars; ++i)
        QCOMPARE(analyzer.targets()[i], expectedTargets[i]);
    // Only the targets change; the bars follow on the ticks.
    for (float level : analyzer.levels())
        QCOMPARE(level, 0.0f);
}

void TestSpectrumAnalyzer::peakFallsToThreshold()
{
    SpectrumAnalyzer analyzer;
    analyzer.setActive(true);
    analyzer.setLevels(constant(1.0f));
    tick(analyzer, 80);
    QCOMPARE(analyzer.peaks()[0], 1.0f);
    analyzer.setLevels({});
    tick(analyzer, 38);
    QVERIFY(analyzer.peaks()[0] > 0.035f);
    tick(analyzer);
    QVERIFY(analyzer.peaks()[0] <= 0.035f);
    QVERIFY(analyzer.peaks()[0] > 0.0f);
}

void TestSpectrumAnalyzer::activation()
{
    QWidget host;
    auto *analyzer = new SpectrumAnalyzer(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *timer = analyzer->findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 16);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(!timer->isActive());

    PaintCounter counter;
    analyzer->installEventFilter(&counter);

    // Switching off while idle is no change: no repaint.
    analyzer->setActive(false);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    analyzer->setActive(true);
    QVERIFY(timer->isActive());
    // A second setActive(true) must not restart the running timer: after 9 ms of waiting
    // without the event loop the remaining time is at most 7 ms, a restart would make it 16.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 9) { }
    const int remainingBefore = timer->remainingTime();
    analyzer->setActive(true);
    QVERIFY(timer->isActive());
    QVERIFY2(timer->remainingTime() <= remainingBefore,
        qPrintable(QStringLiteral("%1 > %2").arg(timer->remainingTime()).arg(remainingBefore)));

    analyzer->setLevels(constant(0.8f));
    QTRY_VERIFY_WITH_TIMEOUT(analyzer->levels()[0] > 0.7f, 5000);
    QVERIFY(counter.paints > 0);

    // Switching off stops the timer and shows the idle picture at once.
    const int paintsBefore = counter.paints;
    analyzer->setActive(false);
    QVERIFY(!timer->isActive());
    for (int i = 0; i < SpectrumAnalyzer::kBars; ++i) {
        QCOMPARE(analyzer->levels()[i], 0.0f);
        QCOMPARE(analyzer->peaks()[i], 0.0f);
        QCOMPARE(analyzer->targets()[i], 0.0f);
    }
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > paintsBefore, 5000);

    // reset() zeroes the bars but leaves the timer alone.
    analyzer->setActive(true);
    analyzer->setLevels(constant(0.6f));
    tick(*analyzer, 5);
    analyzer->reset();
    QVERIFY(timer->isActive());
    QCOMPARE(analyzer->levels()[10], 0.0f);
    QCOMPARE(analyzer->peaks()[10], 0.0f);
    QCOMPARE(analyzer->targets()[10], 0.0f);
}

void TestSpectrumAnalyzer::repaintsOnlyWhenBarsMove()
{
    QWidget host;
    auto *analyzer = new SpectrumAnalyzer(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PaintCounter counter;
    analyzer->installEventFilter(&counter);

    analyzer->setActive(true);
    analyzer->setLevels(constant(0.4f));
    // Let the real timer run until everything has settled (peaks fall for up to 40 ticks).
    QTest::qWait(1500);
    const int settled = counter.paints;
    QVERIFY(settled > 0);
    QTest::qWait(300); // about 18 more ticks with nothing moving
    QCOMPARE(counter.paints, settled);

    analyzer->setLevels(constant(0.9f));
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > settled, 5000);

    // A hidden analyzer keeps ticking but asks for no painting.
    host.hide();
    const int hidden = counter.paints;
    analyzer->setLevels(constant(0.1f));
    QTRY_VERIFY_WITH_TIMEOUT(analyzer->levels()[0] < 0.5f, 5000);
    QCOMPARE(counter.paints, hidden);
}

void TestSpectrumAnalyzer::geometryAtMinimumHeight()
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    host.setPalette(palette);
    auto *analyzer = new SpectrumAnalyzer(&host);
    QCOMPARE(analyzer->width(), 318);
    QCOMPARE(analyzer->minimumHeight(), 74);
    QCOMPARE(analyzer->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(analyzer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    analyzer->resize(318, 74);
    host.resize(318, 74);

    analyzer->setActive(true);
    QList<float> input = constant(0.0f);
    input[0] = 0.5f;
    input[63] = 1.0f;
    analyzer->setLevels(input);
    tick(*analyzer, 80);
    QCOMPARE(analyzer->levels()[0], 0.5f);

    const QImage image = host.grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const auto lit = [&](int x, int y) {
        const QPoint p(int((x + 0.5) * dpr), int((y + 0.5) * dpr));
        return (image.pixel(p) & 0xffffff) != 0;
    };

    // Drawable height 74 - 18 = 56, baseline 67: a half-high bar is 28 px, rows 39 to 66.
    QVERIFY(!lit(1, 38));
    QVERIFY(lit(0, 39));
    QVERIFY(lit(2, 66));
    QVERIFY(!lit(1, 67));
    QVERIFY(!lit(3, 50)); // the 2 px gap between bars
    QVERIFY(!lit(4, 50));
    // Its peak mark sits 2 px above the bar top: y = 67 - 28 - 2.
    QVERIFY(lit(1, 37));
    QVERIFY(!lit(1, 36));
    // A silent bar is a one-pixel stub on the baseline, without a peak mark.
    QVERIFY(lit(5 * 20 + 1, 66));
    QVERIFY(!lit(5 * 20 + 1, 65));
    QVERIFY(!lit(5 * 20 + 1, 20));
    // A full bar fills the drawable height: rows 11 to 66, peak at 9.
    QVERIFY(lit(5 * 63, 11));
    QVERIFY(!lit(5 * 63, 10));
    QVERIFY(lit(5 * 63, 9));
    // The floor line 2 px under the baseline spans the width.
    QVERIFY(lit(3, 69));
    QVERIFY(lit(317, 69));
    QVERIFY(!lit(150, 68));
    QVERIFY(!lit(150, 70));

    // The bar gradient runs light at the top to dark at the bottom.
    const QColor top = image.pixelColor(QPoint(int(316.5 * dpr), int(11.5 * dpr)));
    const QColor bottom = image.pixelColor(QPoint(int(316.5 * dpr), int(66.5 * dpr)));
    QVERIFY(top.lightness() > bottom.lightness());
}

void TestSpectrumAnalyzer::invalidAccentKeepsColour()
{
    SpectrumAnalyzer analyzer;
    QCOMPARE(analyzer.accent(), QColor(QStringLiteral("#ef3048")));
    analyzer.setAccent(QStringLiteral("#22aa66"));
    QCOMPARE(analyzer.accent(), QColor(QStringLiteral("#22aa66")));
    analyzer.setAccent(QStringLiteral("not a colour"));
    QCOMPARE(analyzer.accent(), QColor(QStringLiteral("#22aa66")));
    analyzer.setAccent(QString());
    QCOMPARE(analyzer.accent(), QColor(QStringLiteral("#22aa66")));

    // The floor line is drawn in the accent: green now, not red.
    analyzer.resize(318, 74);
    const QImage image = analyzer.grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const QColor floor = image.pixelColor(QPoint(int(150.5 * dpr), int(69.5 * dpr)));
    QVERIFY2(floor.green() > floor.red(), qPrintable(floor.name()));
}

QTEST_MAIN(TestSpectrumAnalyzer)
#include "tst_spectrumanalyzer.moc"

// In a glass card on a backdrop the analyzer paints the card's glass under its bars itself, so
// a frame repaints the analyzer alone; what it shows around the bars must still be exactly the
// glass behind it, also after the card moved to where the glass differs.
void TestSpectrumAnalyzer::insideGlassCardRepaintsOnlyItself()
{
    QTemporaryDir dir;
    QImage picture(640, 400, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 255 / 640, 80, y * 255 / 400));
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(path));

    Backdrop backdrop(path);
    backdrop.resize(640, 400);
    GlassPanel *card = panel(&backdrop);
    card->setGeometry(30, 30, 420, 220);
    auto *row = new QWidget(card);
    row->setGeometry(20, 30, 380, 150);
    auto *analyzer = new SpectrumAnalyzer(row);
    analyzer->setMinimumHeight(120);
    analyzer->move(20, 10);
    analyzer->resize(analyzer->width(), 120);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    // Full bars reach up to 11 px below the top, their peak marks to 9 px; the rows above
    // only show glass.
    const auto glassRows = [&](const QImage &shot) {
        const QRect area(analyzer->mapTo(&backdrop, QPoint(0, 0)), QSize(analyzer->width(), 8));
        return shot.copy(area);
    };
    for (const QPoint cardPlace : { QPoint(30, 30), QPoint(170, 140) }) {
        card->move(cardPlace);
        analyzer->hide();
        QCoreApplication::processEvents();
        const QImage glassOnly = backdrop.grab().toImage();
        analyzer->show();
        analyzer->setActive(true);
        analyzer->setLevels(constant(1.0f));
        QTRY_VERIFY_WITH_TIMEOUT(analyzer->levels()[0] > 0.99f, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(analyzer->testAttribute(Qt::WA_OpaquePaintEvent), 5000);

        PaintCounter cardPaints;
        PaintCounter analyzerPaints;
        card->installEventFilter(&cardPaints);
        analyzer->installEventFilter(&analyzerPaints);
        analyzer->update();
        QTRY_VERIFY_WITH_TIMEOUT(analyzerPaints.paints > 0, 5000);
        QCOMPARE(cardPaints.paints, 0);
        card->removeEventFilter(&cardPaints);
        analyzer->removeEventFilter(&analyzerPaints);

        const QImage shot = backdrop.grab().toImage();
        QCOMPARE(glassRows(shot), glassRows(glassOnly));
        // And the bars are there: the lower part differs from the bare glass.
        const QRect bars(analyzer->mapTo(&backdrop, QPoint(0, 40)), QSize(analyzer->width(), 60));
        QVERIFY(shot.copy(bars) != glassOnly.copy(bars));
        analyzer->setActive(false);
    }
}
