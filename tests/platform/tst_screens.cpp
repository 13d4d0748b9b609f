// The frameless window's chrome on two unequal screens (Qt's offscreen platform, one screen
// at 100 % and a smaller one at 150 %), with a small test window wired the way the main
// window's chrome is: the hit-test through real mouse events at each screen's pixel ratio,
// maximize, restore and fullscreen staying on the second screen, a place on a screen that is
// gone, the minimum size following the screen, and the monitor self-test.
#include "FramelessTestWindow.h"
#include "OffscreenScreens.h"
#include "platform/MonitorTest.h"

#include <QApplication>
#include <QtTest>

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The window on `screen`, normal, at `rect`, shown and settled.
bool showOn(FramelessTestWindow &window, QScreen *screen, const QRect &rect)
{
    if (!window.isVisible()) {
        window.setGeometry(rect);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
    }
    window.placeOn(screen, rect);
    return QTest::qWaitFor([&] {
        return window.screen() == screen && window.geometry() == rect && !window.isMaximized()
            && !window.isFullScreen();
    });
}

// Sends a mouse event with a fractional position to a widget, as a pointer between logical
// pixels on a scaled screen gives it; `held` are the buttons down after the event.
void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
    Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

MonitorTestWindow monitorTarget(FramelessTestWindow &window)
{
    MonitorTestWindow target;
    target.window = window.windowHandle();
    target.place = [&window](QScreen *screen, const QRect &rect) { window.placeOn(screen, rect); };
    target.toggleMaximized = [&window] { window.toggleMaximized(); };
    target.toggleFullScreen = [&window] { window.toggleFullScreen(); };
    return target;
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreensAreTheOnesAskedFor()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0]->name(), QStringLiteral("left"));
        QCOMPARE(screens[0]->geometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(screens[0]->devicePixelRatio(), 1.0);
        QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);
        // 1366 x 768 native pixels at 144 dpi: 150 %, 911 x 512 logical pixels.
        QCOMPARE(screens[1]->name(), QStringLiteral("right"));
        QCOMPARE(screens[1]->geometry(), QRect(1920, 0, 911, 512));
        QCOMPARE(screens[1]->availableGeometry(), screens[1]->geometry());
        QCOMPARE(screens[1]->devicePixelRatio(), 1.5);
    }

    void hitTestThroughEvents_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("point"); // negative: from the right or bottom side
        QTest::addColumn<int>("edges"); // resize edges asked, or 0
        QTest::addColumn<bool>("move"); // a move asked
        QTest::addColumn<int>("cursor");
        for (const auto &[name, ratio] : { std::pair { QStringLiteral("left"), 1.0 },
                 std::pair { QStringLiteral("right"), 1.5 } }) {
            const QByteArray at = name.toUtf8();
            QTest::addRow("%s: top-left corner", at.constData())
                << name << ratio << QPointF(5, 5) << int(Qt::TopEdge | Qt::LeftEdge) << false
                << int(Qt::SizeFDiagCursor);
            QTest::addRow("%s: 5.9 px in: still the left edge", at.constData())
                << name << ratio << QPointF(5.9, 200) << int(Qt::LeftEdge) << false
                << int(Qt::SizeHorCursor);
            QTest::addRow("%s: 6 px in, in the header: a move", at.constData())
                << name << ratio << QPointF(6, 6) << 0 << true << int(Qt::ArrowCursor);
            QTest::addRow("%s: 6 px in, below the header: nothing", at.constData())
                << name << ratio << QPointF(6, 200) << 0 << false << int(Qt::ArrowCursor);
            QTest::addRow("%s: bottom-right corner", at.constData())
                << name << ratio << QPointF(-1, -1) << int(Qt::BottomEdge | Qt::RightEdge) << false
                << int(Qt::SizeFDiagCursor);
            QTest::addRow("%s: top edge", at.constData())
                << name << ratio << QPointF(150, 2) << int(Qt::TopEdge) << false
                << int(Qt::SizeVerCursor);
            QTest::addRow("%s: right edge", at.constData())
                << name << ratio << QPointF(-5, 150) << int(Qt::RightEdge) << false
                << int(Qt::SizeHorCursor);
        }
    }

    void hitTestThroughEvents()
    {
        QFETCH(QString, screen);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, point);
        QFETCH(int, edges);
        QFETCH(bool, move);
        QFETCH(int, cursor);
        FramelessTestWindow window;
        QScreen *target = screenNamed(screen);
        QVERIFY(target);
        const QRect area = target->availableGeometry();
        QVERIFY(showOn(window, target, QRect(area.topLeft() + QPoint(40, 40), QSize(400, 300))));
        QCOMPARE(window.devicePixelRatioF(), ratio);

        const QPointF pos(point.x() < 0 ? window.width() + point.x() : point.x(),
            point.y() < 0 ? window.height() + point.y() : point.y());
        sendMouse(&window, QEvent::MouseMove, pos, Qt::NoButton, {});
        QCOMPARE(int(window.cursor().shape()), cursor);
        // A press, then a drag far enough for a move or a resize.
        sendMouse(&window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        const QPointF dragged = pos + QPointF(kChromeMoveDistance, 0);
        sendMouse(&window, QEvent::MouseMove, dragged, Qt::NoButton, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseButtonRelease, dragged, Qt::LeftButton, {});
        QCOMPARE(int(window.lastResizeEdges), edges);
        QCOMPARE(window.moveRequests, move ? 1 : 0);
    }

    void headerDoubleClicks()
    {
        FramelessTestWindow window;
        QScreen *right = screenNamed(QStringLiteral("right"));
        const QRect home(2000, 60, 500, 350);
        QVERIFY(showOn(window, right, home));

        // On a header button a double-click is the button's: nothing happens to the window.
        QTest::mouseDClick(window.headerButton, Qt::LeftButton);
        QCOMPARE(window.headerToggles, 0);
        QVERIFY(!window.isMaximized());

        // On the wordmark it maximizes, on that screen, and again restores.
        QTest::mouseDClick(window.wordmark, Qt::LeftButton);
        QCOMPARE(window.headerToggles, 1);
        QTRY_COMPARE(window.geometry(), right->availableGeometry());
        QVERIFY(window.isMaximized());
        QTest::mouseDClick(window.wordmark, Qt::LeftButton);
        QTRY_COMPARE(window.geometry(), home);
        QCOMPARE(window.screen(), right);

        // The double-clicks asked for no move; a drag on the wordmark does (the offscreen
        // platform has none to start).
        QCOMPARE(window.moveRequests, 0);
        const QPointF at(10, 10);
        sendMouse(window.wordmark, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(
            window.wordmark, QEvent::MouseMove, at + QPointF(5, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.moveRequests, 1);
        sendMouse(window.wordmark, QEvent::MouseButtonRelease, at, Qt::LeftButton, {});
    }

    void maximizeAndRestoreStayOnTheSecondScreen()
    {
        FramelessTestWindow window;
        QScreen *right = screenNamed(QStringLiteral("right"));
        const QRect home(2100, 100, 600, 380);
        QVERIFY(showOn(window, right, home));

        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), right->availableGeometry());
        QCOMPARE(window.screen(), right);
        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), home);
        QCOMPARE(window.screen(), right);

        // F11 from maximized and F11 again: maximized again, then the restore finds home.
        window.toggleMaximized();
        QTRY_VERIFY(window.isMaximized());
        window.toggleFullScreen();
        QTRY_VERIFY(window.isFullScreen());
        QTRY_COMPARE(window.geometry(), right->geometry());
        window.toggleFullScreen();
        QTRY_VERIFY(window.isMaximized() && !window.isFullScreen());
        QTRY_COMPARE(window.geometry(), right->availableGeometry());
        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), home);
        QCOMPARE(window.screen(), right);

        // Escape outside fullscreen does nothing.
        window.leaveFullScreen();
        QTest::qWait(0);
        QCOMPARE(window.geometry(), home);
        QVERIFY(!window.isMaximized() && !window.isFullScreen());
    }

    void aPlaceOnAScreenThatIsGoneIsRecentred()
    {
        // The window was far right, where a third screen was; maximized there (on the screen
        // Qt keeps it on) and restored, it comes back centred on that screen.
        FramelessTestWindow window;
        QScreen *right = screenNamed(QStringLiteral("right"));
        QVERIFY(showOn(window, right, QRect(2000, 60, 500, 350)));
        const QRect gone(6000, 200, 500, 350);
        window.setGeometry(gone);
        QTRY_COMPARE(window.geometry(), gone);
        QCOMPARE(window.screen(), right);

        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), right->availableGeometry());
        window.toggleMaximized();
        const QRect expected = fitToScreen(gone, right->availableGeometry());
        QCOMPARE(expected, QRect(2126, 81, 500, 350));
        QTRY_COMPARE(window.geometry(), expected);
        QCOMPARE(window.screen(), right);
    }

    void minimumSizeFollowsTheScreen()
    {
        FramelessTestWindow window(kMinimumWindowSize);
        QScreen *left = screenNamed(QStringLiteral("left"));
        QScreen *right = screenNamed(QStringLiteral("right"));
        QVERIFY(showOn(window, left, QRect(100, 100, 1400, 800)));
        QTRY_COMPARE(window.minimumSize(), QSize(1280, 720));

        // The right screen is 911 x 512: the minimum comes down to it, and a window placed
        // there larger than it is bounded and clamped into it.
        window.placeOn(right, QRect(2000, 40, 1400, 800));
        QTRY_COMPARE(window.minimumSize(), QSize(911, 512));
        QTRY_COMPARE(window.geometry(), right->availableGeometry());

        window.placeOn(left, QRect(100, 100, 1400, 800));
        QTRY_COMPARE(window.minimumSize(), QSize(1280, 720));
        QTRY_COMPARE(window.geometry(), QRect(100, 100, 1400, 800));
    }

    void desktopMaximizeRestoresToTheLatestPlace()
    {
        FramelessTestWindow window;
        QScreen *left = screenNamed(QStringLiteral("left"));
        QVERIFY(showOn(window, left, QRect(100, 100, 500, 350)));
        window.toggleMaximized();
        QTRY_VERIFY(window.isMaximized());
        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), QRect(100, 100, 500, 350));

        // The user moves the window; the desktop maximizes it (straight on the native window,
        // as a drag against the screen's top does); the restore comes back to the new place.
        const QRect moved(700, 400, 520, 360);
        window.setGeometry(moved);
        QTRY_COMPARE(window.geometry(), moved);
        window.windowHandle()->setWindowStates(Qt::WindowMaximized);
        QTRY_VERIFY(window.isMaximized());
        QTRY_COMPARE(window.geometry(), left->availableGeometry());
        window.toggleMaximized();
        QTRY_COMPARE(window.geometry(), moved);
    }

    void monitorSelfTestPasses()
    {
        FramelessTestWindow window(kMinimumWindowSize);
        QScreen *left = screenNamed(QStringLiteral("left"));
        const QRect start(60, 50, 1300, 740);
        QVERIFY(showOn(window, left, start));
        const MonitorTestReport report = runMonitorTest(monitorTarget(window));
        QVERIFY2(report.failures.isEmpty(), qPrintable(report.failures.join(QLatin1Char('\n'))));
        QCOMPARE(report.exitCode, kMonitorTestPassed);
        QCOMPARE(report.steps.size(), 2 * 9);
        QVERIFY(report.steps[9].startsWith(QStringLiteral("screen \"right\": place")));
        QTRY_COMPARE(window.geometry(), start);
        QCOMPARE(window.screen(), left);
    }

    void monitorSelfTestFails_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("failure");
        QTest::newRow("maximize does nothing")
            << QStringLiteral("maximize") << QStringLiteral("screen \"left\": maximize: normal");
        QTest::newRow("restore goes to the first screen")
            << QStringLiteral("restore") << QStringLiteral("screen \"right\": restore: normal");
        QTest::newRow("fullscreen is never left") << QStringLiteral(
            "fullscreen") << QStringLiteral("screen \"left\": leave fullscreen: fullscreen");
    }

    void monitorSelfTestFails()
    {
        QFETCH(QString, broken);
        QFETCH(QString, failure);
        FramelessTestWindow window(kMinimumWindowSize);
        QScreen *left = screenNamed(QStringLiteral("left"));
        QVERIFY(showOn(window, left, QRect(60, 50, 1300, 740)));
        MonitorTestWindow target = monitorTarget(window);
        if (broken == QLatin1String("maximize")) {
            target.toggleMaximized = [] {};
        } else if (broken == QLatin1String("restore")) {
            // Restores the saved place, but always on the first screen.
            target.toggleMaximized = [&window, left] {
                if (!window.isMaximized())
                    window.toggleMaximized();
                else
                    window.placeOn(left,
                        fitToScreen(
                            window.chrome.savedNormalGeometry(), left->availableGeometry()));
            };
        } else {
            target.toggleFullScreen = [&window] { window.showFullScreen(); };
        }
        const MonitorTestReport report = runMonitorTest(target, {}, 300);
        QCOMPARE(report.exitCode, kMonitorTestFailed);
        QVERIFY2(!report.failures.isEmpty() && report.failures.first().startsWith(failure),
            qPrintable(report.failures.join(QLatin1Char('\n'))));
    }
};

NOCTYR_TEST_MAIN_WITH_SCREENS(TestScreens, twoUnequalScreens())

#include "tst_screens.moc"
