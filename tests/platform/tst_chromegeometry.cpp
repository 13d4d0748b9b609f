// The frameless window's geometry rules: what a point of the window is (resize edges scaled
// by the device pixel ratio, the header's drag surface, its buttons, the maximize button),
// and how a rectangle is fitted, restored, clamped and bounded
// on a screen.
#include "platform/ChromeGeometry.h"

#include <QtTest>

// Test data columns hold their values through Qt's meta-type system, which has to know these two
// types before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(ChromeHit)
Q_DECLARE_METATYPE(ShellRefreshChange)

namespace {

// A window of 1500 x 900 logical pixels; its maximize button sits in the header band.
constexpr QSize kWindow(1500, 900);
// In logical pixels, whatever the ratio: columns 1428 to 1459 and rows 25 to 56. The point (1440,
// 40) is inside, (1427, 40) just outside.
const QRect kMaximizeButton(1428, 25, 32, 32);

} // namespace

// The rules are free functions over plain values, so no window is created. Several slots share
// their name with the function they call, which is why those calls start with "::".
class TestChromeGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitTest_data()
    {
        // Origin and offset are physical pixels while the button rectangle and the header band are
        // logical, so a row at ratio 1.5 exercises the conversion between them.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("origin"); // the window's top-left, physical screen pixels
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QPoint>("offset"); // the point's offset from the origin, physical
        QTest::addColumn<bool>("buttonThere");
        QTest::addColumn<ChromeHit>("expected");

        const QPoint o(0, 0);
        // Ratio 1: the border is 6 pixels.
        QTest::newRow("1: the top-left pixel")
            << 1.0 << o << false << false << QPoint(0, 0) << false << ChromeHit::TopLeft;
        QTest::newRow("1: 5 px inside the top-left corner")
            << 1.0 << o << false << false << QPoint(5, 5) << false << ChromeHit::TopLeft;
        // The border covers offsets 0 to 5, so 6 is the first pixel past it in both directions.
        QTest::newRow("1: 6 px inside is the header")
            << 1.0 << o << false << false << QPoint(6, 6) << false << ChromeHit::Caption;
        QTest::newRow("1: top edge")
            << 1.0 << o << false << false << QPoint(700, 5) << false << ChromeHit::Top;
        // Edges are decided before buttons: a button that reaches into the border does not take
        // away the resize edge.
        QTest::newRow("1: top edge over a header button")
            << 1.0 << o << false << false << QPoint(700, 2) << true << ChromeHit::Top;
        // The right border starts at 1500 - 6 = 1494, and row 5 is still in the top border, so
        // both edges meet.
        QTest::newRow("1: top-right corner")
            << 1.0 << o << false << false << QPoint(1494, 5) << false << ChromeHit::TopRight;
        QTest::newRow("1: left edge")
            << 1.0 << o << false << false << QPoint(5, 400) << false << ChromeHit::Left;
        QTest::newRow("1: 6 px right of the left side")
            << 1.0 << o << false << false << QPoint(6, 400) << false << ChromeHit::Default;
        QTest::newRow("1: right edge")
            << 1.0 << o << false << false << QPoint(1494, 400) << false << ChromeHit::Right;
        // 1493 is the last column before the right border at 1494.
        QTest::newRow("1: 7 px left of the right side")
            << 1.0 << o << false << false << QPoint(1493, 400) << false << ChromeHit::Default;
        // The bottom border starts at 900 - 6 = 894.
        QTest::newRow("1: bottom edge")
            << 1.0 << o << false << false << QPoint(700, 894) << false << ChromeHit::Bottom;
        QTest::newRow("1: bottom-left corner")
            << 1.0 << o << false << false << QPoint(0, 899) << false << ChromeHit::BottomLeft;
        QTest::newRow("1: bottom-right corner")
            << 1.0 << o << false << false << QPoint(1499, 899) << false << ChromeHit::BottomRight;
        QTest::newRow("1: content below the header")
            << 1.0 << o << false << false << QPoint(700, 400) << false << ChromeHit::Default;
        // The header band is 82 logical pixels high, rows 0 to 81, so 81 still drags the window.
        QTest::newRow("1: last header row")
            << 1.0 << o << false << false << QPoint(700, 81) << false << ChromeHit::Caption;
        QTest::newRow("1: first row below the header")
            << 1.0 << o << false << false << QPoint(700, 82) << false << ChromeHit::Default;
        QTest::newRow("1: header label")
            << 1.0 << o << false << false << QPoint(300, 40) << false << ChromeHit::Caption;
        // The same point as the row above, now with a button under it: the answer turns from drag
        // surface to ordinary content.
        QTest::newRow("1: header button")
            << 1.0 << o << false << false << QPoint(300, 40) << true << ChromeHit::Default;
        // The maximize button has a result of its own that wins over the general button answer,
        // which is true here as well.
        QTest::newRow("1: maximize button")
            << 1.0 << o << false << false << QPoint(1440, 40) << true << ChromeHit::MaximizeButton;
        // One pixel left of the button's first column, 1428, with no button reported there, so it
        // is plain header.
        QTest::newRow("1: just left of the maximize button")
            << 1.0 << o << false << false << QPoint(1427, 40) << false << ChromeHit::Caption;

        // Ratio 1.5: the border is 9 physical pixels, the header 123.
        QTest::newRow("1.5: 8 px inside the top-left corner")
            << 1.5 << o << false << false << QPoint(8, 8) << false << ChromeHit::TopLeft;
        // 6 * 1.5 = 9, so offset 9 is the first pixel past the border, as 6 is at ratio 1.
        QTest::newRow("1.5: 9 px inside is the header")
            << 1.5 << o << false << false << QPoint(9, 9) << false << ChromeHit::Caption;
        QTest::newRow("1.5: left edge at 8")
            << 1.5 << o << false << false << QPoint(8, 600) << false << ChromeHit::Left;
        // The window is 1500 * 1.5 = 2250 pixels wide, and its right border starts at 2250 - 9 =
        // 2241.
        QTest::newRow("1.5: right edge at 9 from the side")
            << 1.5 << o << false << false << QPoint(2241, 600) << false << ChromeHit::Right;
        QTest::newRow("1.5: 10 from the right side")
            << 1.5 << o << false << false << QPoint(2240, 600) << false << ChromeHit::Default;
        // The height is 900 * 1.5 = 1350, so the bottom border starts at 1350 - 9 = 1341; both
        // coordinates are on the first border pixel.
        QTest::newRow("1.5: bottom-right corner 8 inside")
            << 1.5 << o << false << false << QPoint(2241, 1341) << false << ChromeHit::BottomRight;
        // 122 / 1.5 = 81.33, which becomes row 81, the last of the header.
        QTest::newRow("1.5: physical row 122 is logical 81, header")
            << 1.5 << o << false << false << QPoint(900, 122) << false << ChromeHit::Caption;
        // 123 / 1.5 is exactly 82, the first row below the header.
        QTest::newRow("1.5: physical row 123 is logical 82, below")
            << 1.5 << o << false << false << QPoint(900, 123) << false << ChromeHit::Default;
        // 2160 / 1.5 = 1440 and 60 / 1.5 = 40, the point inside the button that is used at ratio
        // 1.
        QTest::newRow("1.5: maximize button")
            << 1.5 << o << false << false << QPoint(2160, 60) << true << ChromeHit::MaximizeButton;
        QTest::newRow("1.5: header button")
            << 1.5 << o << false << false << QPoint(450, 60) << true << ChromeHit::Default;

        // Screen coordinates: a window on a second screen to the right, and one on a screen
        // left of and above the primary one.
        QTest::newRow("1: second screen, top-left corner")
            << 1.0 << QPoint(1920, 100) << false << false << QPoint(3, 3) << false
            << ChromeHit::TopLeft;
        // The screen point is (2220, 140). The origin has to be subtracted before any rule
        // applies; taken as it stands, it would lie outside the window.
        QTest::newRow("1: second screen, header") << 1.0 << QPoint(1920, 100) << false << false
                                                  << QPoint(300, 40) << false << ChromeHit::Caption;
        // The screen point is (-2246, 300): negative coordinates are valid and must not be read as
        // outside the window.
        QTest::newRow("1.5: negative screen, left edge")
            << 1.5 << QPoint(-2250, -300) << false << false << QPoint(4, 600) << false
            << ChromeHit::Left;
        // The screen point is (-90, -240). Less the origin it is (2160, 60), and divided by 1.5 it
        // is (1440, 40), inside the button.
        QTest::newRow("1.5: negative screen, maximize button")
            << 1.5 << QPoint(-2250, -300) << false << false << QPoint(2160, 60) << true
            << ChromeHit::MaximizeButton;

        // Maximized: no edges, the header reaches the top row.
        QTest::newRow("maximized: the top-left pixel is header")
            << 1.0 << o << true << false << QPoint(0, 0) << false << ChromeHit::Caption;
        // Row 0 would be the top edge in a normal window. Without edges the header takes it, so a
        // maximized window can be dragged from the very top of the screen.
        QTest::newRow("maximized: the top row is header")
            << 1.5 << o << true << false << QPoint(900, 0) << false << ChromeHit::Caption;
        // The left border is gone too, and row 400 is below the header, so the point falls through
        // to content.
        QTest::newRow("maximized: left side is content")
            << 1.0 << o << true << false << QPoint(0, 400) << false << ChromeHit::Default;
        QTest::newRow("maximized: bottom-right pixel is content")
            << 1.0 << o << true << false << QPoint(1499, 899) << false << ChromeHit::Default;
        QTest::newRow("maximized: maximize button")
            << 1.0 << o << true << false << QPoint(1440, 40) << true << ChromeHit::MaximizeButton;

        // Fullscreen: nothing of the chrome.
        QTest::newRow("fullscreen: corner")
            << 1.0 << o << false << true << QPoint(0, 0) << false << ChromeHit::Default;
        QTest::newRow("fullscreen: header")
            << 1.0 << o << false << true << QPoint(300, 40) << false << ChromeHit::Default;
        // The button answer is true and the point is inside the button's rectangle, yet full
        // screen rules out both.
        QTest::newRow("fullscreen: maximize button")
            << 1.0 << o << false << true << QPoint(1440, 40) << true << ChromeHit::Default;
    }

    void hitTest()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPoint, origin);
        QFETCH(bool, maximized);
        QFETCH(bool, fullScreen);
        QFETCH(QPoint, offset);
        QFETCH(bool, buttonThere);
        QFETCH(ChromeHit, expected);

        ChromeHitInput input;
        // The rectangle is in physical pixels, so the logical size is scaled and rounded: 2250 x
        // 1350 at ratio 1.5.
        input.windowRect = QRect(
            origin, QSize(qRound(kWindow.width() * ratio), qRound(kWindow.height() * ratio)));
        input.devicePixelRatio = ratio;
        input.maximized = maximized;
        input.fullScreen = fullScreen;
        input.point = origin + offset;
        input.maximizeButton = kMaximizeButton;
        // Collects each point the hit test asks about, so its use of the callback can be checked
        // as well as its result.
        QList<QPoint> asked;
        const ChromeHit hit = chromeHitTest(input, [&](const QPoint &logical) {
            asked.append(logical);
            return buttonThere;
        });
        QCOMPARE(hit, expected);
        // The button question is asked in logical window coordinates, and only in the header.
        for (const QPoint &logical : asked) {
            // The point must arrive relative to the window and divided by the ratio: offset (900,
            // 122) at 1.5 is asked as (600, 81). If the result was settled without the question,
            // the list is empty and there is nothing to compare.
            QCOMPARE(logical, QPoint(qRound(offset.x() / ratio), qRound(offset.y() / ratio)));
            // Content below the band is no drag surface with or without a button, so the callback
            // has no business there.
            QVERIFY(logical.y() < kHeaderBand);
        }
    }

    void hitTestWithoutMaximizeButton()
    {
        // Ratio, window state and maximizeButton are left at their defaults. The point is the one
        // that hits the maximize button in the rows above.
        ChromeHitInput input;
        input.windowRect = QRect(QPoint(0, 0), kWindow);
        input.point = QPoint(1440, 40);
        // With no callback given, the header counts as free of buttons.
        QCOMPARE(chromeHitTest(input), ChromeHit::Caption);
        // With a button reported but no maximize rectangle set, the point is an ordinary header
        // button, not the maximize button.
        QCOMPARE(chromeHitTest(input, [](const QPoint &) { return true; }), ChromeHit::Default);
    }

    void hitFromLogicalPoint_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<ChromeHit>("expected");
        // 5 logical pixels are 7.5 physical ones, inside the 9 of the border at 1.5.
        QTest::newRow("1.5: 5 logical in") << 1.5 << QPointF(5, 5) << ChromeHit::TopLeft;
        // 6 * 1.5 = 9 is the first physical pixel past the border of 9.
        QTest::newRow("1.5: 6 logical in") << 1.5 << QPointF(6, 6) << ChromeHit::Caption;
        // 5.9 * 1.5 = 8.85 is still inside the border of 9. Rounding it up to 9 in the conversion
        // would turn the edge into content.
        QTest::newRow("1.5: 5.9 logical in (8.85 physical)")
            << 1.5 << QPointF(5.9, 300) << ChromeHit::Left;
        // 1495 * 1.5 = 2242.5 and 895 * 1.5 = 1342.5, past the border starts at 2241 and 1341.
        QTest::newRow("1.5: bottom-right") << 1.5 << QPointF(1495, 895) << ChromeHit::BottomRight;
        QTest::newRow("1: 5 logical in") << 1.0 << QPointF(5, 5) << ChromeHit::TopLeft;
        QTest::newRow("1: 6 logical in") << 1.0 << QPointF(6, 300) << ChromeHit::Default;
        QTest::newRow("2: 2.9 logical in (5.8 physical)")
            << 2.0 << QPointF(2.9, 300) << ChromeHit::Left;
        // 6 * 2 = 12 equals the border width, and offsets inside it end at 11.
        QTest::newRow("2: 6 logical in (12 physical, border 12)")
            << 2.0 << QPointF(6, 300) << ChromeHit::Default;
    }

    void hitFromLogicalPoint()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, point);
        QFETCH(ChromeHit, expected);
        // Builds the same input as a native event would, from a logical point and size, so both
        // ways share the rules of chromeHitTest(). No callback is passed, so buttons play no part
        // in these rows.
        const ChromeHitInput input = chromeHitInputForLogical(kWindow, point, ratio);
        QCOMPARE(chromeHitTest(input), expected);
    }

    // The border is 6 logical pixels times the ratio, rounded to whole physical pixels with halves
    // going up. The rows above depend on these widths: 6 at ratio 1, 9 at 1.5 and 12 at 2.
    void resizeBorder()
    {
        QCOMPARE(resizeBorderPixels(1.0), 6);
        QCOMPARE(resizeBorderPixels(1.25), 8); // 7.5 rounds up
        QCOMPARE(resizeBorderPixels(1.5), 9);
        QCOMPARE(resizeBorderPixels(1.75), 11); // 10.5 rounds up
        QCOMPARE(resizeBorderPixels(2.0), 12);
    }

    void edgesAndCursors_data()
    {
        QTest::addColumn<ChromeHit>("hit");
        // Edges and cursor travel as plain integers, so combined flags such as top and left can be
        // compared directly.
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("cursor");
        QTest::newRow("left") << ChromeHit::Left << int(Qt::LeftEdge) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << ChromeHit::Right << int(Qt::RightEdge) << int(Qt::SizeHorCursor);
        QTest::newRow("top") << ChromeHit::Top << int(Qt::TopEdge) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << ChromeHit::Bottom << int(Qt::BottomEdge)
                                << int(Qt::SizeVerCursor);
        // The cursor follows the direction of the drag: top-left and bottom-right lie on the same
        // diagonal and share SizeFDiagCursor. The other two corners share SizeBDiagCursor.
        QTest::newRow("top-left") << ChromeHit::TopLeft << int(Qt::TopEdge | Qt::LeftEdge)
                                  << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-right")
            << ChromeHit::BottomRight << int(Qt::BottomEdge | Qt::RightEdge)
            << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right")
            << ChromeHit::TopRight << int(Qt::TopEdge | Qt::RightEdge) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << ChromeHit::BottomLeft << int(Qt::BottomEdge | Qt::LeftEdge)
                                     << int(Qt::SizeBDiagCursor);
        // 0 means no edge at all, so a caller can tell from resizeEdges() that there is nothing to
        // resize.
        QTest::newRow("caption") << ChromeHit::Caption << 0 << int(Qt::ArrowCursor);
        QTest::newRow("maximize button") << ChromeHit::MaximizeButton << 0 << int(Qt::ArrowCursor);
        QTest::newRow("default") << ChromeHit::Default << 0 << int(Qt::ArrowCursor);
    }

    void edgesAndCursors()
    {
        QFETCH(ChromeHit, hit);
        QFETCH(int, edges);
        QFETCH(int, cursor);
        QCOMPARE(int(resizeEdges(hit)), edges);
        QCOMPARE(int(chromeCursor(hit)), cursor);
    }

    void headerHit_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("y");
        QTest::addColumn<ChromeHit>("expected");
        // This simpler rule knows no resize border: row 0 is header here, while chromeHitTest()
        // calls it the top edge of a normal window.
        QTest::newRow("top row") << false << 0 << ChromeHit::Caption;
        QTest::newRow("last header row") << false << 81 << ChromeHit::Caption;
        // The same limit as in the full hit test: 81 is the last header row, 82 the first below.
        QTest::newRow("below the header") << false << 82 << ChromeHit::Default;
        // Row 30 is well inside the header band, so full screen is what makes it content.
        QTest::newRow("fullscreen") << true << 30 << ChromeHit::Default;
    }

    void headerHit()
    {
        QFETCH(bool, fullScreen);
        QFETCH(int, y);
        QFETCH(ChromeHit, expected);
        // The leading "::" is needed: inside the class the plain name means this slot, which takes
        // no arguments.
        QCOMPARE(::headerHit(fullScreen, y), expected);
    }

    void fitToScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        const QRect hd(0, 0, 1920, 1040);
        const QRect right(1920, 0, 1366, 728);
        QTest::newRow("inside stays")
            << hd << QRect(100, 80, 1400, 800) << QRect(100, 80, 1400, 800);
        QTest::newRow("as large as the area") << hd << hd << hd;
        // An invalid rectangle is replaced by 1320 x 760 at the area's top-left corner, not at its
        // centre.
        QTest::newRow("invalid: fallback at the top-left")
            << hd << QRect() << QRect(0, 0, 1320, 760);
        // The fallback is bounded like any other rectangle: 760 is cut to the 728 rows available,
        // while 1320 fits into 1366. Its corner is the area's own, x = 1920.
        QTest::newRow("invalid on a short screen: fallback bounded")
            << right << QRect() << QRect(1920, 0, 1320, 728);
        // One empty dimension makes the whole rectangle invalid, so its position and its height of
        // 500 are dropped as well.
        QTest::newRow("empty width is invalid")
            << hd << QRect(300, 300, 0, 500) << QRect(0, 0, 1320, 760);
        QTest::newRow("larger than the screen") << hd << QRect(100, 100, 3000, 2000) << hd;
        // Dimensions are bounded one by one: the width is cut from 1600 to 1366 and x moves to
        // 1920, while y and the height stay as they were.
        QTest::newRow("wider than the screen")
            << right << QRect(1900, 50, 1600, 500) << QRect(1920, 50, 1366, 500);
        // The centre is near x = 3000 + 400 = 3400, past 1920, so the position is given up: (1920
        // - 800) / 2 = 560 and (1040 - 600) / 2 = 220. The size is kept.
        QTest::newRow("centre outside: re-centred")
            << hd << QRect(3000, 100, 800, 600) << QRect(560, 220, 800, 600);
        // The centre is near x = 2200 + 700 = 2900. Re-centred, the window stands at (1920 - 1400)
        // / 2 = 260 and (1040 - 800) / 2 = 120.
        QTest::newRow("saved on a screen that is gone")
            << hd << QRect(2200, 300, 1400, 800) << QRect(260, 120, 1400, 800);
        // Centring has to add the area's own origin: 1920 + (1366 - 1000) / 2 = 2103, and (728 -
        // 600) / 2 = 64.
        QTest::newRow("saved above and left of every screen")
            << right << QRect(-3000, -2000, 1000, 600) << QRect(2103, 64, 1000, 600);
        // The centre, near (1900, 800), is still inside, so the window is moved just far enough: x
        // = 1920 - 800 = 1120 and y = 1040 - 600 = 440.
        QTest::newRow("centre inside, right part out: clamped")
            << hd << QRect(1500, 500, 800, 600) << QRect(1120, 440, 800, 600);
        // The centre is near (600, 200). Only y is corrected, from -100 to 0, so the header can be
        // reached again; x stays at 200.
        QTest::newRow("centre inside, top part out: clamped")
            << hd << QRect(200, -100, 800, 600) << QRect(200, 0, 800, 600);
        // The area starts at x = -1366, so that is the left limit, not 0. From -1400 the window
        // moves right by 34 and down by 50.
        QTest::newRow("screen left of the primary") << QRect(-1366, 0, 1366,
            728) << QRect(-1400, -50, 800, 600) << QRect(-1366, 0, 800, 600);
        // The available area starts at row 40, below the panel, and the window is moved down to
        // it.
        QTest::newRow("screen with a panel on top")
            << QRect(0, 40, 1920, 1040) << QRect(100, 0, 800, 600) << QRect(100, 40, 800, 600);
    }

    void fitToScreen()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        const QRect fitted = ::fitToScreen(rect, area);
        QCOMPARE(fitted, expected);
        // Holds for every row whatever its expected rectangle says: after fitting, no part of the
        // window lies outside the area.
        QVERIFY(area.contains(fitted));
    }

    void clampToArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        const QRect hd(0, 0, 1920, 1040);
        QTest::newRow("inside stays") << hd << QRect(10, 10, 800, 600) << QRect(10, 10, 800, 600);
        // Unlike fitting, the clamp never centres: the window stays at the side it left by.
        QTest::newRow("far right: at the right side")
            << hd << QRect(3000, 100, 800, 600) << QRect(1120, 100, 800, 600);
        // Both coordinates are limited on their own, to the area's left and top.
        QTest::newRow("far left and up: at the top-left")
            << hd << QRect(-3000, -500, 800, 600) << QRect(0, 0, 800, 600);
        // The height is cut from 1400 to 1040. A window as high as the area can stand only at y =
        // 0, so y changes too, while x = 100 stays.
        QTest::newRow("taller than the area: bounded")
            << hd << QRect(100, 100, 800, 1400) << QRect(100, 0, 800, 1040);
        // Both dimensions exceed the area, so the result is the area itself.
        QTest::newRow("a smaller screen than the window")
            << QRect(0, 0, 1152, 648) << QRect(20, 20, 1280, 720) << QRect(0, 0, 1152, 648);
    }

    void clampToArea()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(::clampToArea(rect, area), expected);
    }

    void restore_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("toolkit");
        QTest::addColumn<QRect>("expected"); // after fitting
        const QRect hd(0, 0, 1920, 1040);
        const QRect right(1920, 0, 1920, 1040);
        // A usable saved rectangle wins over the toolkit's.
        QTest::newRow("saved geometry") << hd << QRect(100, 100, 1400, 800)
                                        << QRect(5, 5, 1300, 700) << QRect(100, 100, 1400, 800);
        // QRect() stands for nothing saved; the toolkit's rectangle is used as it is, since it
        // already fits.
        QTest::newRow("no saved: the toolkit's")
            << hd << QRect() << QRect(5, 5, 1300, 700) << QRect(5, 5, 1300, 700);
        QTest::newRow("neither: fallback at the top-left")
            << right << QRect() << QRect() << QRect(1920, 0, 1320, 760);
        // A saved rectangle that covers the area is no size to restore to. The toolkit's valid one
        // is not tried in its place: the result is the fallback size.
        QTest::newRow("saved as large as the screen: fallback")
            << hd << hd << QRect(5, 5, 1300, 700) << QRect(0, 0, 1320, 760);
        // 2000 and 1100 both exceed 1920 and 1040. The slight offset of the rectangle makes no
        // difference, as the sizes decide.
        QTest::newRow("saved larger than the screen: fallback")
            << right << QRect(1900, -10, 2000, 1100) << QRect() << QRect(1920, 0, 1320, 760);
        // The same size rule applies to the toolkit's rectangle when nothing was saved.
        QTest::newRow("toolkit's as large as the screen: fallback")
            << hd << QRect() << hd << QRect(0, 0, 1320, 760);
        // Both dimensions have to reach the area's for a rectangle to be rejected. Here the width
        // does, but 800 is less than 1040, so it is kept.
        QTest::newRow("as wide but not as high: kept")
            << hd << QRect(0, 100, 1920, 800) << QRect() << QRect(0, 100, 1920, 800);
        // The saved centre is near x = 800, left of this area. The size is kept and centred: 1920
        // + (1920 - 1400) / 2 = 2180 and (1040 - 800) / 2 = 120.
        QTest::newRow("saved on the other screen: re-centred here")
            << right << QRect(100, 100, 1400, 800) << QRect() << QRect(2180, 120, 1400, 800);
    }

    void restore()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, saved);
        QFETCH(QRect, toolkit);
        QFETCH(QRect, expected);
        // The candidate is chosen first and then fitted, in the order a restore needs: the choice
        // compares sizes, while the position is corrected by the fitting. The rectangle to place
        // comes first in the arguments and the area last, unlike the order of the columns.
        QCOMPARE(::fitToScreen(restoreCandidate(saved, toolkit, area), area), expected);
    }

    void minimumSize_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("expected");
        // The normal minimum is 1280 x 720, kept as long as the area has room for it.
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QSize(1280, 720);
        QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << QSize(1280, 720);
        // An area of exactly that size still allows the full minimum.
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720) << QSize(1280, 720);
        // The minimum is lowered to the area, since a window that may not shrink below 1280 x 720
        // could not fit on this screen.
        QTest::newRow("1152x648") << QRect(0, 0, 1152, 648) << QSize(1152, 648);
        // Only the height is short, so only the height is lowered. The position of the area has no
        // influence.
        QTest::newRow("1280x600, on a second screen")
            << QRect(1920, 0, 1280, 600) << QSize(1280, 600);
        // The opposite case: the width drops to 1024 and the height stays at 720, although 768
        // rows are available.
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QSize(1024, 720);
    }

    void minimumSize()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, expected);
        QCOMPARE(minimumWindowSize(area), expected);
    }

    void refresh_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("geometry");
        // A single number keeps the rows short; refresh() turns it into three flags of which at
        // most one is set.
        QTest::addColumn<int>("state"); // 0 normal, 1 maximized, 2 fullscreen, 3 minimized
        QTest::addColumn<ShellRefreshChange>("expected");
        const QRect hd(0, 0, 1920, 1040);
        const QRect small(0, 0, 1152, 648);
        const QSize big(1280, 720);
        // The minimum already matches the area and the window lies inside it. A default
        // ShellRefreshChange asks for nothing.
        QTest::newRow("nothing to do")
            << hd << big << QRect(10, 10, 1400, 800) << 0 << ShellRefreshChange {};
        // An empty area means there is nothing to measure against, so neither the odd minimum of
        // 10 x 10 nor the far position leads to a change.
        QTest::newRow("no screen")
            << QRect() << QSize(10, 10) << QRect(5000, 10, 1400, 800) << 0 << ShellRefreshChange {};
        // Both changes are needed together: the window can shrink to 1152 x 648 only once its
        // minimum of 1280 x 720 has been lowered.
        QTest::newRow("a small screen lowers the minimum and bounds the window")
            << small << big << QRect(0, 0, 1280, 720) << 0
            << ShellRefreshChange { true, QSize(1152, 648), true, QRect(0, 0, 1152, 648) };
        // The window is 1300 x 740 and already above the new minimum of 1280 x 720, so its
        // geometry is left as it is.
        QTest::newRow("a large screen raises the minimum again")
            << hd << QSize(1152, 648) << QRect(0, 0, 1300, 740) << 0
            << ShellRefreshChange { true, big, false, {} };
        // The right side would be at 1800 + 1300 = 3100, so x becomes 1920 - 1300 = 620.
        // fitToScreen() would have centred this window, as its centre is off the screen.
        QTest::newRow("off the right side: clamped, not centred")
            << hd << big << QRect(1800, 100, 1300, 740) << 0
            << ShellRefreshChange { false, {}, true, QRect(620, 100, 1300, 740) };
        // The minimum follows the screen even while the window is maximized; its geometry belongs
        // to the maximized state and is not touched.
        QTest::newRow("maximized: only the minimum")
            << small << big << QRect(0, 0, 1152, 648) << 1
            << ShellRefreshChange { true, QSize(1152, 648), false, {} };
        // The rectangle is far larger than the area, which would be corrected in a normal window.
        QTest::newRow("fullscreen: geometry left alone")
            << hd << big << QRect(-10, -10, 5000, 5000) << 2 << ShellRefreshChange {};
        // The position x = 5000 lies outside the area but is kept while the window is minimized.
        QTest::newRow("minimized: geometry left alone")
            << hd << big << QRect(5000, 10, 1300, 740) << 3 << ShellRefreshChange {};
    }

    void refresh()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, minimum);
        QFETCH(QRect, geometry);
        QFETCH(int, state);
        QFETCH(ShellRefreshChange, expected);
        ShellRefreshInput input;
        input.availableArea = area;
        input.minimumSize = minimum;
        input.geometry = geometry;
        // Any other number, 0 included, leaves the three flags false, which is a normal window.
        input.maximized = state == 1;
        input.fullScreen = state == 2;
        input.minimized = state == 3;
        const ShellRefreshChange change = planShellRefresh(input);
        QCOMPARE(change.setMinimumSize, expected.setMinimumSize);
        // The value is compared even when its flag is false, so an unused size or rectangle has to
        // stay at its default and not carry a leftover result.
        QCOMPARE(change.minimumSize, expected.minimumSize);
        QCOMPARE(change.setGeometry, expected.setGeometry);
        QCOMPARE(change.geometry, expected.geometry);
    }
};

// No application object is created at all, which works because the functions take and return plain
// values. A case that needs a window or a screen would need another main macro.
QTEST_APPLESS_MAIN(TestChromeGeometry)

#include "tst_chromegeometry.moc"
