// Noctyr Player entry point.
#include "app/AppIdentity.h"
#include "app/CommandLine.h"
#include "app/TranscribeTest.h"
#include "platform/ShutdownSignals.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/SelfTests.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QSessionManager>

#include <cstdio>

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
    MainWindow window;
    if (cl.fullscreenSmoke)
        window.showFullScreen();
    else
        window.show();

    // SIGTERM, SIGINT and the desktop's logout all close the window, which saves the session.
    ShutdownSignals signals(&app);
    QObject::connect(
        &signals, &ShutdownSignals::shutdownRequested, &window, [&window](int) { window.close(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager &) { window.close(); });

    window.addPaths(cl.files, !cl.files.isEmpty());
    armSelfTests(cl, window);
    return app.exec();
}
