// Noctyr Player entry point.
#include "app/AppIdentity.h"
#include "app/CommandLine.h"
#include "app/TranscribeTest.h"
#include "library/EntryPath.h"
#include "platform/ShutdownSignals.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/SelfTests.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>
#include <QSessionManager>

#include <cstdio>

namespace {

// Off by default; QT_LOGGING_RULES="noctyr.lifecycle.info=true" prints when the window is up
// and what a shutdown from outside closed (the shutdown tests wait for these lines).
Q_LOGGING_CATEGORY(lcLifecycle, "noctyr.lifecycle", QtWarningMsg)

} // namespace

int main(int argc, char **argv)
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine cl = CommandLine::parse(rawArguments);

    // Answered before any application object exists, so they work without a display.
    if (cl.help) {
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("Noctyr Player %s\n", NOCTYR_VERSION);
        return 0;
    }

    // The headless transcription needs no window and no display.
    if (cl.transcribeTest) {
        QCoreApplication app(argc, argv);
        applyAppIdentity();
        return runTranscribeTest(cl.transcribeIn, cl.transcribeOut, cl.pureStt);
    }

    QApplication app(argc, argv);
    initNoctyrResources();
    applyAppIdentity();
    installAppStyle(app);
    if (cl.smokeTest)
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/app-icon.ico")));

    // SIGTERM, SIGINT and the desktop's logout end the player the way closing its window does,
    // but without waiting on anyone: open dialogs are rejected, a failed save shows no box, and
    // every event loop (a dialog's too) ends. The handlers are in place before the window is
    // made, so a signal sent during start-up waits for the first event loop instead of killing
    // the process unsaved.
    ShutdownSignals signals(&app);
    QPointer<MainWindow> window;
    bool shutdownAsked = false;
    const auto shutDown = [&window, &shutdownAsked] {
        shutdownAsked = true;
        if (!window)
            return;
        for (const QString &title : window->closeForShutdown())
            qCInfo(lcLifecycle, "dialog rejected: %s", qPrintable(title));
        QCoreApplication::exit(0);
    };
    QObject::connect(&signals, &ShutdownSignals::shutdownRequested, &app, [&shutDown](int number) {
        qCInfo(lcLifecycle, "shutdown asked by signal %d", number);
        shutDown();
    });
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &app,
        [&shutDown](QSessionManager &) {
            qCInfo(lcLifecycle, "shutdown asked by the session manager");
            shutDown();
        },
        Qt::DirectConnection);

    MainWindow mainWindow;
    window = &mainWindow;
    if (shutdownAsked) {
        shutDown();
        return 0;
    }
    if (cl.fullscreenSmoke)
        mainWindow.showFullScreen();
    else
        mainWindow.show();
    qCInfo(lcLifecycle, "window shown");

    // A file that cannot be played may bring up a box here, before the main loop runs; a
    // shutdown inside its loop has then already ended the player. The files are stored as
    // absolute paths: the session must name them when the player starts from another folder.
    mainWindow.addPaths(playlistEntriesFor(cl.files, QDir::currentPath()), !cl.files.isEmpty());
    armSelfTests(cl, mainWindow);
    if (shutdownAsked)
        return 0; // exec would start a new loop that nothing ends
    return app.exec();
}
