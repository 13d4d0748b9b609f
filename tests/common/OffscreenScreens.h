#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <QtTest/QtTest>

// Several screens for Qt's offscreen platform. Qt 6.4's plugin takes
// `-platform offscreen:configfile=FILE` (or the same in QT_QPA_PLATFORM): a JSON object whose
// "screens" array lists each screen's "name", "x", "y", "width", "height" (native pixels),
// "logicalDpi" and "logicalBaseDpi" (default 96 each) and "dpr" (default 1); beside the array
// it reads "synchronousWindowSystemEvents" and "windowFrameMargins" (booleans). Measured on
// that plugin:
// - "logicalDpi" above the base makes Qt scale the screen as a desktop with a scale setting
//   does: 144 on a 1366 x 768 screen gives a 911 x 512 screen in logical pixels with a device
//   pixel ratio of 1.5. This is how a test gets a screen at 150 %.
// - "dpr" alone sets the ratio but keeps the logical size at the native numbers; with
//   "logicalDpi" as well the two multiply (1.5 and 144 give 2.25).
// - The available geometry is the whole screen (there are no panels).
// - The application lists the screens in the order of their names, whatever the file's order,
//   and the first by name is the primary screen.
// - A missing or unreadable file leaves one default screen, with a warning only.
struct OffscreenScreen
{
    QString name;
    QRect nativeGeometry; // position and size in native pixels
    int logicalDpi = 96;
};

// Two screens side by side, unequal in size and scale: "left" 1920 x 1080 at 100 %, the
// primary one, and "right" 1366 x 768 at 150 % (911 x 512 logical) to its right.
QList<OffscreenScreen> twoUnequalScreens();

// The offscreen platform with `screens`, for the application made after it: writes the
// configuration and points QT_QPA_PLATFORM at it. Lives until the application has gone.
class OffscreenScreens
{
public:
    explicit OffscreenScreens(const QList<OffscreenScreen> &screens);
    // False when the configuration could not be written.
    bool isReady() const { return m_ready; }
    // True when the running application has exactly these screens (names, in the order of
    // their names, and scale), so that a test can fail loudly instead of running on a default
    // screen.
    bool matchesApplication() const;

private:
    QTemporaryDir m_folder;
    QList<OffscreenScreen> m_screens;
    bool m_ready = false;
};

// A QtTest main() that runs the test object on the offscreen platform with the screens
// `screensExpression` yields (a QList<OffscreenScreen>).
#define NOCTYR_TEST_MAIN_WITH_SCREENS(TestObject, screensExpression)                               \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        OffscreenScreens screens(screensExpression);                                               \
        if (!screens.isReady())                                                                    \
            return 2;                                                                              \
        QApplication app(argc, argv);                                                              \
        if (!screens.matchesApplication()) {                                                       \
            qCritical("the offscreen platform did not take the screens asked for");                \
            return 2;                                                                              \
        }                                                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
