// Repaint cost of the real main window (a throw-away session, ten generated tracks in the
// playlist, the first one playing): a full repaint after warm-up at 1680x945 and 2560x1440,
// a resize step, and what each card costs alone. With --shot=FILE.png it also saves a picture
// of the window at 1680x945, to compare the look before and after a change.
//
//   build/bench/bench_window          (offscreen by default; set QT_QPA_PLATFORM to override)
#include "playback/IMediaBackend.h"
#include "ui/AppStyle.h"
#include "ui/GlassPanel.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The best of five batches of whole-window renders: other load only ever adds time.
double msPerRender(QWidget *w, int frames)
{
    QPixmap target(w->size() * w->devicePixelRatioF());
    target.setDevicePixelRatio(w->devicePixelRatioF());
    w->render(&target);
    double best = 1e9;
    for (int b = 0; b < 5; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            w->render(&target);
        best = qMin(best, timer.nsecsElapsed() / 1e6 / frames);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initNoctyrResources();
    installAppStyle(app);
    QString shot;
    bool profile = false; // "--profile": only full renders at 1680x945, for running under perf
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--shot=")))
            shot = arg.mid(7);
        profile = profile || arg == QStringLiteral("--profile");
    }

    QTemporaryDir dir;
    MainWindow window(
        { QStringLiteral("--aout=adummy") }, dir.filePath(QStringLiteral("session.json")));
    window.resize(1680, 945);
    window.show();
    QStringList tracks;
    const QDir fixtures(QStringLiteral(NOCTYR_FIXTURE_DIR));
    for (const QString &name : fixtures.entryList({ QStringLiteral("*.mp3") }, QDir::Files))
        if (tracks.size() < 10)
            tracks.append(fixtures.filePath(name));
    window.addPaths(tracks, true);
    runFor(2500);
    window.backend()->togglePause(); // a still picture: same frames before and after
    runFor(500);
    if (profile) {
        QPixmap target(window.size());
        for (int i = 0; i < 400; ++i)
            window.render(&target);
        window.backend()->stop();
        return 0;
    }
    std::printf("Main window repaint (platform %s, ratio %.1f, %lld tracks)\n",
        qPrintable(QGuiApplication::platformName()), window.devicePixelRatioF(),
        static_cast<long long>(tracks.size()));

    for (const QSize size : { QSize(1680, 945), QSize(2560, 1440) }) {
        window.resize(size);
        runFor(200);
        msPerRender(&window, 5); // warm-up
        std::printf("  full repaint %4dx%-4d : %6.2f ms/frame (best batch of 10)\n", size.width(),
            size.height(), msPerRender(&window, 10));
    }
    window.resize(1680, 945);
    runFor(200);
    {
        QElapsedTimer timer;
        timer.start();
        const int steps = 20;
        QPixmap target(window.size());
        for (int i = 1; i <= steps; ++i) {
            window.resize(1680 + 8 * i, 945 + 4 * i);
            QCoreApplication::processEvents();
            window.render(&target);
        }
        std::printf("  resize step (new size)  : %6.2f ms/step (layout + repaint)\n",
            timer.nsecsElapsed() / 1e6 / steps);
    }
    window.resize(1680, 945);
    runFor(200);
    for (GlassPanel *card : window.findChildren<GlassPanel *>()) {
        if (!card->isVisible() || card->parentWidget() == nullptr)
            continue;
        QString name = card->property("layoutId").toString();
        if (name.isEmpty())
            name = QString::fromLatin1(card->metaObject()->className());
        msPerRender(card, 3);
        std::printf("    %-28s %4dx%-4d %6.2f ms\n", qPrintable(name), card->width(),
            card->height(), msPerRender(card, 10));
    }
    if (!shot.isEmpty())
        window.grab().save(shot);
    window.backend()->stop();
    runFor(200);
    return 0;
}
