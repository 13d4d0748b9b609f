#pragma once

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <vector>

#include <unistd.h>

// Tests and benchmarks that need a desktop: a real X server with a window manager, so that
// QWindow::startSystemMove and startSystemResize, maximize, minimize and fullscreen are done
// the way a user's desktop does them, and real pointer input from xdotool.
// scripts/with-openbox.sh provides it; a program calls runUnderOpenbox first thing in main()
// and is started again under that script, which sets WITH_OPENBOX. CTest needs nothing
// special: the test is registered like any other.

// Replaces this process with the same program run under scripts/with-openbox.sh, unless it
// already runs there; returns only in the run under openbox. On failure to start the script,
// exits with 2.
inline void runUnderOpenbox(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("WITH_OPENBOX"))
        return;
    static const char script[] = NOCTYR_SOURCE_DIR "/scripts/with-openbox.sh";
    std::vector<char *> args { const_cast<char *>("bash"), const_cast<char *>(script) };
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("bash", args.data());
    std::perror("bash");
    _exit(2);
}

// Runs xdotool with `args` (its commands: mousemove X Y, mousedown 1, mouseup 1, click 1, ...)
// and waits for it; false when it failed.
inline bool xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// A QtTest main() for a test object that runs under openbox on the xcb platform (the test
// includes QtTest), with Qt's scale factor `scale` (a string: "1", "1.5").
#define NOCTYR_TEST_MAIN_UNDER_OPENBOX_AT_SCALE(TestObject, scale)                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        runUnderOpenbox(argc, argv);                                                               \
        qputenv("QT_SCALE_FACTOR", scale);                                                         \
        QApplication app(argc, argv);                                                              \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                             \
            qCritical("not on the X server that with-openbox.sh starts");                          \
            return 2;                                                                              \
        }                                                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define NOCTYR_TEST_MAIN_UNDER_OPENBOX(TestObject)                                                 \
    NOCTYR_TEST_MAIN_UNDER_OPENBOX_AT_SCALE(TestObject, "1")
