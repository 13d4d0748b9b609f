// How mouse events on the window's chrome become a move, a resize or a maximize toggle: on
// X11 only once the pointer travels with the button held (a click or double-click starts
// nothing), on Windows at the press; double-clicks on the header toggle maximize, other
// buttons and the content pass.
#include "platform/ChromePress.h"

#include <QtTest>

namespace {

// One synthetic mouse event and the action it must get. Steps of a row are replayed in order on a
// single ChromePress, so what a step expects depends on the steps before it.
struct Step
{
    QEvent::Type type;
    Qt::MouseButton button;
    // The buttons still down after the event, as Qt reports them: a left press includes the left
    // button, its release no longer does.
    Qt::MouseButtons buttons;
    QPoint pos;
    // Handed in by the row instead of being worked out from pos, so the positions need not fit a
    // real window.
    ChromeHit hit;
    ChromePress::Action expected;
};

using A = ChromePress::Action;
constexpr auto kPress = QEvent::MouseButtonPress;
constexpr auto kDouble = QEvent::MouseButtonDblClick;
constexpr auto kMove = QEvent::MouseMove;
constexpr auto kRelease = QEvent::MouseButtonRelease;
constexpr Qt::MouseButton kL = Qt::LeftButton;
constexpr Qt::MouseButton kNone = Qt::NoButton;
const Qt::MouseButtons kHeld = Qt::LeftButton;
const Qt::MouseButtons kUp = Qt::NoButton;
constexpr ChromeHit kCaption = ChromeHit::Caption;

// A click (press and release) at `pos` over `hit`, and what each gets.
QList<Step> click(const QPoint &pos, ChromeHit hit, A press, A release)
{
    return { { kPress, kL, kHeld, pos, hit, press }, { kRelease, kL, kUp, pos, hit, release } };
}

} // namespace

// QFETCH and addColumn carry values in a QVariant, which needs the type declared, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(ChromeDragStart)

class TestChromePress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with sequences() by the _data suffix and runs that once per row. Each row
    // streams its values in the order of the columns.
    void sequences_data()
    {
        QTest::addColumn<ChromeDragStart>("start");
        QTest::addColumn<QList<Step>>("steps");
        // Zero makes sequences() skip the comparison.
        QTest::addColumn<int>("edges"); // of the last Resize

        const auto motion = ChromeDragStart::OnMotion;
        const auto atPress = ChromeDragStart::OnPress;
        const QPoint p(400, 30);
        QTest::newRow("x11: a click on the header starts nothing")
            << motion << click(p, kCaption, A::Consume, A::Consume) << 0;
        // The distance is the sum of both axes: (1, 1) is 2 and still consumed, (2, 1) is 3 and
        // moves. Move is answered once; later motion and the release pass.
        QTest::newRow("x11: a drag on the header moves from 3 px on")
            << motion
            << QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Consume },
                   { kMove, kNone, kHeld, p + QPoint(1, 1), kCaption, A::Consume },
                   { kMove, kNone, kHeld, p + QPoint(2, 1), kCaption, A::Move },
                   { kMove, kNone, kHeld, p + QPoint(80, 40), kCaption, A::Pass },
                   { kRelease, kL, kUp, p + QPoint(80, 40), kCaption, A::Pass } }
            << 0;
        // The press decides what is dragged: the motion is already over Default, yet the answer is
        // Move.
        QTest::newRow("x11: a drag that leaves the header at once still moves")
            << motion
            << QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Consume },
                   { kMove, kNone, kHeld, p + QPoint(0, 60), ChromeHit::Default, A::Move } }
            << 0;
        // The second click arrives as a press and then a double-click. The toggle drops that
        // press, so the 20 px motion after it passes.
        QTest::newRow("x11: a double-click on the header maximizes and moves nothing")
            << motion
            << click(p, kCaption, A::Consume, A::Consume)
                + QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Consume },
                      { kDouble, kL, kHeld, p, kCaption, A::ToggleMaximized },
                      { kMove, kNone, kHeld, p + QPoint(20, 0), kCaption, A::Pass },
                      { kRelease, kL, kUp, p, kCaption, A::Pass } }
            << 0;
        // The edges come from the BottomRight hit of the press, as the motion one pixel on already
        // reports Default.
        QTest::newRow("x11: the border resizes at the first pixel")
            << motion
            << QList<Step> { { kPress, kL, kHeld, QPoint(1599, 899), ChromeHit::BottomRight,
                                 A::Consume },
                   { kMove, kNone, kHeld, QPoint(1600, 899), ChromeHit::Default, A::Resize } }
            << int(Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("x11: a double-click on the border does nothing")
            << motion
            << click(QPoint(2, 300), ChromeHit::Left, A::Consume, A::Consume)
                + QList<Step> { { kPress, kL, kHeld, QPoint(2, 300), ChromeHit::Left, A::Consume },
                      { kDouble, kL, kHeld, QPoint(2, 300), ChromeHit::Left, A::Pass } }
            << 0;
        // At 30 px the first motion would be far enough for a move, but no button is down. It
        // forgets the press, so the motion at 60 px passes although the button is held again.
        QTest::newRow("x11: a release lost outside: the next motion without the button disarms")
            << motion
            << QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Consume },
                   { kMove, kNone, kUp, p + QPoint(30, 0), kCaption, A::Pass },
                   { kMove, kNone, kHeld, p + QPoint(60, 0), kCaption, A::Pass } }
            << 0;
        QTest::newRow("x11: the right button passes")
            << motion
            << QList<Step> { { kPress, Qt::RightButton, Qt::RightButton, p, kCaption, A::Pass },
                   { kMove, kNone, Qt::RightButton, p + QPoint(30, 0), kCaption, A::Pass },
                   { kDouble, Qt::RightButton, Qt::RightButton, p, kCaption, A::Pass } }
            << 0;
        QTest::newRow("x11: the content and the maximize button pass")
            << motion
            << QList<Step> { { kPress, kL, kHeld, QPoint(400, 300), ChromeHit::Default, A::Pass },
                   { kMove, kNone, kHeld, QPoint(450, 300), ChromeHit::Default, A::Pass },
                   { kDouble, kL, kHeld, QPoint(400, 300), ChromeHit::Default, A::Pass },
                   { kPress, kL, kHeld, QPoint(1440, 40), ChromeHit::MaximizeButton, A::Pass },
                   { kDouble, kL, kHeld, QPoint(1440, 40), ChromeHit::MaximizeButton, A::Pass } }
            << 0;
        QTest::newRow("windows: a press on the header moves at once")
            << atPress << QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Move } } << 0;
        QTest::newRow("windows: a press on the border resizes at once")
            << atPress
            << QList<Step> { { kPress, kL, kHeld, QPoint(0, 0), ChromeHit::TopLeft, A::Resize } }
            << int(Qt::TopEdge | Qt::LeftEdge);
        // Here the release passes, since Move was already given at the press; on X11 the release
        // of an unmoved press is consumed.
        QTest::newRow("windows: a double-click moves, then maximizes")
            << atPress
            << click(p, kCaption, A::Move, A::Pass)
                + QList<Step> { { kPress, kL, kHeld, p, kCaption, A::Move },
                      { kDouble, kL, kHeld, p, kCaption, A::ToggleMaximized } }
            << 0;
    }

    void sequences()
    {
        QFETCH(ChromeDragStart, start);
        QFETCH(QList<Step>, steps);
        QFETCH(int, edges);
        ChromePress press(start);
        for (int i = 0; i < steps.size(); ++i) {
            const Step &s = steps[i];
            const A action = press.mouseEvent(s.type, s.button, s.buttons, s.pos, s.hit);
            // QVERIFY2 leaves the function at the first mismatch, and the index tells which step
            // of the row failed.
            QVERIFY2(action == s.expected, qPrintable(QStringLiteral("step %1").arg(i)));
        }
        if (edges)
            QCOMPARE(int(press.edges()), edges);
    }

    // The second argument is the distance for a move, the third for a resize: 9 is short of 10
    // while (5, 5) adds up to 10, and 3 is short of 4.
    void distancesAreParameters()
    {
        ChromePress press(ChromeDragStart::OnMotion, 10, 4);
        const QPoint p(100, 20);
        QCOMPARE(press.mouseEvent(kPress, kL, kHeld, p, kCaption), A::Consume);
        QCOMPARE(press.mouseEvent(kMove, kNone, kHeld, p + QPoint(9, 0), kCaption), A::Consume);
        QCOMPARE(press.mouseEvent(kMove, kNone, kHeld, p + QPoint(5, 5), kCaption), A::Move);
        // No release came in between: a new press starts afresh, measured from its own position
        // and with its own hit.
        QCOMPARE(press.mouseEvent(kPress, kL, kHeld, p, ChromeHit::Right), A::Consume);
        QCOMPARE(press.mouseEvent(kMove, kNone, kHeld, p + QPoint(3, 0), kCaption), A::Consume);
        QCOMPARE(press.mouseEvent(kMove, kNone, kHeld, p + QPoint(4, 0), kCaption), A::Resize);
        QCOMPARE(press.edges(), Qt::Edges(Qt::RightEdge));
    }
};

// No application object is created; the tests only pass plain values to ChromePress and need no
// event loop or display.
QTEST_APPLESS_MAIN(TestChromePress)

#include "tst_chromepress.moc"
