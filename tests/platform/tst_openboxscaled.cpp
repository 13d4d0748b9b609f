// The frameless window's resize border at 150 % on a real desktop (Qt's scale factor 1.5 on
// the openbox X server, real pointer input in physical pixels): the border is 9 physical
// pixels, 8 inside the top-left corner is the corner and 9 inside is the header, each with its
// cursor, and a drag from there resizes or moves the window.
#include "DesktopPointer.h"
#include "FramelessTestWindow.h"
#include "OpenboxSession.h"

#include <QtTest>

class TestOpenboxScaled : public QObject
{
    Q_OBJECT

    std::unique_ptr<FramelessTestWindow> m_window;
    const QRect kHome { 100, 100, 420, 300 }; // logical: 150, 150, 630 x 450 physical

private Q_SLOTS:
    void init()
    {
        m_window = shownFramelessWindow(kHome);
        QVERIFY(m_window);
        QCOMPARE(m_window->devicePixelRatioF(), 1.5);
    }

    void cleanup() { m_window.reset(); }

    void border_data()
    {
        QTest::addColumn<QPoint>("offset"); // physical, from the window's physical top-left
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("edges"); // 0: the drag moves the window
        QTest::newRow("8 px inside the top-left corner")
            << QPoint(8, 8) << int(Qt::SizeFDiagCursor) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("9 px inside the top-left corner")
            << QPoint(9, 9) << int(Qt::ArrowCursor) << 0;
        QTest::newRow("8 px in from the left side")
            << QPoint(8, 300) << int(Qt::SizeHorCursor) << int(Qt::LeftEdge);
        QTest::newRow("top edge, 8 px down")
            << QPoint(300, 8) << int(Qt::SizeVerCursor) << int(Qt::TopEdge);
        QTest::newRow("bottom-right corner, 9th pixel from each side")
            << QPoint(621, 441) << int(Qt::SizeFDiagCursor) << int(Qt::BottomEdge | Qt::RightEdge);
    }

    void border()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, cursor);
        QFETCH(int, edges);
        FramelessTestWindow &window = *m_window;
        const QPoint origin = physicalPoint(&window, QPoint(0, 0));
        QCOMPARE(origin, QPoint(150, 150));
        const QPoint from = origin + offset;
        QVERIFY(pointerTo(from));
        QTRY_COMPARE(int(window.cursor().shape()), cursor);

        const QPoint to = from + QPoint(60, 45);
        if (edges) {
            QVERIFY(
                !dragPointer(window, from, to, [&] { return window.lastResizeStarted; }).isNull());
            QCOMPARE(int(window.lastResizeEdges), edges);
            QTRY_VERIFY(window.geometry() != kHome);
            QCOMPARE(window.moveRequests, 0);
        } else {
            QVERIFY(
                !dragPointer(window, from, to, [&] { return window.moveRequests > 0; }).isNull());
            QTRY_VERIFY(window.geometry().topLeft() != kHome.topLeft());
            QCOMPARE(window.geometry().size(), kHome.size());
            QVERIFY(!window.lastResizeStarted);
        }
        QVERIFY(pointerReleased(window));
    }

    void maximizeFillsTheScaledScreen()
    {
        FramelessTestWindow &window = *m_window;
        const QRect area = window.screen()->availableGeometry();
        QCOMPARE(area.size(), QSize(1067, 600)); // 1600 x 900 at 150 %
        QVERIFY(doubleClickAt(physicalCentre(window.wordmark)));
        QTRY_VERIFY(window.isMaximized());
        QTRY_COMPARE(window.geometry(), area);
        // Maximized, the corner is no resize corner: the top-left pixel is the header.
        const int seen = window.pointerMoves;
        QVERIFY(pointerTo(QPoint(1, 1)));
        QVERIFY(pointerTo(QPoint(0, 0)));
        QTRY_VERIFY(window.pointerMoves > seen);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(doubleClickAt(QPoint(0, 0)));
        QTRY_COMPARE(window.geometry(), kHome);
    }
};

NOCTYR_TEST_MAIN_UNDER_OPENBOX_AT_SCALE(TestOpenboxScaled, "1.5")

#include "tst_openboxscaled.moc"
