// The frameless window's chrome on a real desktop: an X server with the openbox window
// manager and pointer input through the server (xdotool), on a small test window wired the
// way the main window's chrome is. Dragging the wordmark moves the window, dragging the
// bottom-right border resizes it, a double-click on a header label maximizes and one on a
// header button does not, the minimize button minimizes; maximize, restore and fullscreen go
// there and back, and the monitor self-test passes.
#include "DesktopPointer.h"
#include "FramelessTestWindow.h"
#include "OpenboxSession.h"
#include "platform/MonitorTest.h"

#include <QElapsedTimer>
#include <QtTest>

class TestOpenbox : public QObject
{
    Q_OBJECT

    std::unique_ptr<FramelessTestWindow> m_window;
    const QRect kHome { 200, 150, 420, 300 };

    bool settledAt(const QRect &geometry)
    {
        return QTest::qWaitFor([&] {
            return m_window->geometry() == geometry && m_window->lastPaintSize == geometry.size();
        });
    }

private Q_SLOTS:
    void init()
    {
        m_window = shownFramelessWindow(kHome);
        QVERIFY(m_window);
    }

    void cleanup() { m_window.reset(); }

    void draggingTheWordmarkMovesTheWindow()
    {
        FramelessTestWindow &window = *m_window;
        const QPoint from = physicalCentre(window.wordmark);
        const QPoint to = from + QPoint(240, 130);
        // The window follows the pointer from where the move began.
        const auto expected = [&] { return kHome.translated(to - window.lastMoveStartPos); };
        QVERIFY(!dragPointer(window, from, to, [&] { return window.moveRequests > 0; }).isNull());
        QVERIFY(window.lastMoveStarted);
        QTRY_COMPARE(window.geometry(), expected());
        QCOMPARE(window.lastMoveStartPos, from + QPoint(kChromeMoveDistance + 1, 0));
        QVERIFY(pointerReleased(window));
        QCOMPARE(window.headerToggles, 0);
    }

    void draggingTheHeaderMarginMovesTheWindow()
    {
        // The header band above the header's widgets belongs to the window itself.
        FramelessTestWindow &window = *m_window;
        const QPoint from = physicalPoint(&window, QPoint(200, 9));
        const QPoint to = from + QPoint(-150, 60);
        QVERIFY(!dragPointer(window, from, to, [&] { return window.moveRequests > 0; }).isNull());
        QTRY_COMPARE(window.geometry(), kHome.translated(to - window.lastMoveStartPos));
        QVERIFY(pointerReleased(window));
    }

    void draggingTheBottomRightBorderResizes()
    {
        FramelessTestWindow &window = *m_window;
        const QPoint corner
            = physicalPoint(&window, QPoint(window.width() - 3, window.height() - 3));
        QVERIFY(pointerTo(corner));
        QTRY_COMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
        const QPoint to = corner + QPoint(180, 90);
        const auto expected = [&] {
            return QRect(kHome.topLeft(),
                kHome.size()
                    + QSize(to.x() - window.lastResizeStartPos.x(),
                        to.y() - window.lastResizeStartPos.y()));
        };
        QVERIFY(
            !dragPointer(window, corner, to, [&] { return window.lastResizeStarted; }).isNull());
        QCOMPARE(window.lastResizeEdges, Qt::BottomEdge | Qt::RightEdge);
        QTRY_COMPARE(window.geometry(), expected());
        QTRY_COMPARE(window.lastPaintSize, expected().size());
        QVERIFY(pointerReleased(window));
    }

    void draggingTheLeftBorderResizesFromThatSide()
    {
        FramelessTestWindow &window = *m_window;
        const QPoint edge = physicalPoint(&window, QPoint(2, window.height() / 2));
        QVERIFY(pointerTo(edge));
        QTRY_COMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        // Outwards to the left: the first motion to the right makes the press a resize.
        const QPoint to = edge - QPoint(100, 0);
        const auto expected
            = [&] { return kHome.adjusted(to.x() - window.lastResizeStartPos.x(), 0, 0, 0); };
        QVERIFY(!dragPointer(window, edge, to, [&] { return window.lastResizeStarted; }).isNull());
        QCOMPARE(window.lastResizeEdges, Qt::Edges(Qt::LeftEdge));
        QTRY_COMPARE(window.geometry(), expected());
        QVERIFY(pointerReleased(window));
    }

    void doubleClickOnAHeaderLabelMaximizes()
    {
        FramelessTestWindow &window = *m_window;
        const QRect area = window.screen()->availableGeometry();
        QVERIFY(doubleClickAt(physicalCentre(window.wordmark)));
        QTRY_COMPARE(window.headerToggles, 1);
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(settledAt(area));

        // Maximized, the header's top row still takes a double-click: it restores.
        QVERIFY(doubleClickAt(physicalPoint(&window, QPoint(300, 0))));
        QTRY_COMPARE(window.headerToggles, 2);
        QVERIFY(settledAt(kHome));
        QVERIFY(!window.isMaximized());
        // The clicks started no move: the pointer is nobody's.
        QCOMPARE(window.moveRequests, 0);
        QVERIFY(pointerReleased(window));
    }

    void doubleClickOnAHeaderButtonDoesNotMaximize()
    {
        FramelessTestWindow &window = *m_window;
        int clicks = 0;
        connect(window.headerButton, &QPushButton::clicked, this, [&] { ++clicks; });
        QVERIFY(doubleClickAt(physicalCentre(window.headerButton)));
        // Both clicks reached the button; a maximize would have been asked by then.
        QTRY_COMPARE(clicks, 2);
        QCOMPARE(window.headerToggles, 0);
        QCOMPARE(window.moveRequests, 0);
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.geometry(), kHome);
    }

    void theMinimizeButtonMinimizes()
    {
        FramelessTestWindow &window = *m_window;
        QVERIFY(clickAt(physicalCentre(window.minimizeButton)));
        QTRY_VERIFY(window.isMinimized());
        window.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.isMinimized());
        QCOMPARE(window.geometry(), kHome);
    }

    void maximizeRestoreAndFullScreenRoundTrips()
    {
        FramelessTestWindow &window = *m_window;
        QScreen *screen = window.screen();
        const QRect area = screen->availableGeometry();
        QElapsedTimer clock;
        QStringList times;
        const auto step = [&](const char *name, const std::function<void()> &action,
                              const QRect &expected) {
            clock.start();
            action();
            const bool arrived = settledAt(expected);
            times.append(QStringLiteral("%1 %2 ms").arg(QLatin1String(name)).arg(clock.elapsed()));
            return arrived;
        };
        QVERIFY(step(
            "maximize", [&] { window.toggleMaximized(); }, area));
        QVERIFY(window.isMaximized());
        QVERIFY(step(
            "restore", [&] { window.toggleMaximized(); }, kHome));
        QVERIFY(step(
            "fullscreen", [&] { window.toggleFullScreen(); }, screen->geometry()));
        QVERIFY(window.isFullScreen());
        QVERIFY(step(
            "leave fullscreen", [&] { window.toggleFullScreen(); }, kHome));
        // F11 from maximized and F11 again: maximized, and the restore still finds home.
        QVERIFY(step(
            "maximize", [&] { window.toggleMaximized(); }, area));
        QVERIFY(step(
            "fullscreen from maximized", [&] { window.toggleFullScreen(); }, screen->geometry()));
        QVERIFY(step(
            "back to maximized", [&] { window.toggleFullScreen(); }, area));
        QVERIFY(window.isMaximized() && !window.isFullScreen());
        QVERIFY(step(
            "restore", [&] { window.toggleMaximized(); }, kHome));
        // Escape outside fullscreen leaves the window alone.
        window.leaveFullScreen();
        QCOMPARE(window.geometry(), kHome);
        qInfo("%s", qPrintable(times.join(QStringLiteral(", "))));
    }

    void desktopMaximizeRestoresToTheLatestPlace()
    {
        FramelessTestWindow &window = *m_window;
        window.toggleMaximized();
        QVERIFY(settledAt(window.screen()->availableGeometry()));
        window.toggleMaximized();
        QVERIFY(settledAt(kHome));
        const QPoint from = physicalCentre(window.wordmark);
        const QPoint to = from + QPoint(300, 200);
        QVERIFY(!dragPointer(window, from, to, [&] { return window.moveRequests > 0; }).isNull());
        const QRect moved = kHome.translated(to - window.lastMoveStartPos);
        QTRY_COMPARE(window.geometry(), moved);
        QVERIFY(pointerReleased(window));

        // The window manager maximizes the window (asked on the native window, as a desktop
        // shortcut does): the restore returns to where the window was moved.
        window.windowHandle()->setWindowStates(Qt::WindowMaximized);
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(settledAt(window.screen()->availableGeometry()));
        window.toggleMaximized();
        QVERIFY(settledAt(moved));
    }

    void monitorSelfTestPasses()
    {
        FramelessTestWindow &window = *m_window;
        MonitorTestWindow target;
        target.window = window.windowHandle();
        target.place
            = [&window](QScreen *screen, const QRect &rect) { window.placeOn(screen, rect); };
        target.toggleMaximized = [&window] { window.toggleMaximized(); };
        target.toggleFullScreen = [&window] { window.toggleFullScreen(); };
        target.wantedMinimum = QSize(200, 150);
        const MonitorTestReport report = runMonitorTest(target);
        QVERIFY2(report.failures.isEmpty(), qPrintable(report.failures.join(QLatin1Char('\n'))));
        QCOMPARE(report.exitCode, kMonitorTestPassed);
        qInfo("%s", qPrintable(report.steps.join(QStringLiteral(", "))));
        QTRY_COMPARE(window.geometry(), kHome);
    }
};

NOCTYR_TEST_MAIN_UNDER_OPENBOX(TestOpenbox)

#include "tst_openbox.moc"
