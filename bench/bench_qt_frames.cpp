// What an animation costs in Qt alone on this machine, without the player: a top-level window
// of the main window's size with one opaque child of the status-row analyzer's size that is
// repainted from a precise timer, as the analyzer repaints while music plays. Prints the
// process's share of one core for a timer alone, and for a timer with a repaint every tick.
// It is the floor under the player's own CPU figure (bench_cpu). Run on a display, e.g.:
//   xvfb-run -s "-screen 0 1680x945x24" build/bench/bench_qt_frames [--seconds=N] [--fps=N]
#include "CpuMeter.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Frame : public QWidget
{
public:
    explicit Frame(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    int frame = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Something that changes every frame, like bars would: a moving band over a dark fill.
        QPainter p(this);
        p.fillRect(rect(), QColor(12, 8, 12));
        const int x = (frame * 5) % qMax(1, width());
        p.fillRect(QRect(x, height() / 3, 40, height() / 3), QColor(239, 48, 72));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int seconds = 20;
    int fps = 60;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--seconds=")))
            seconds = qMax(1, arg.mid(10).toInt());
        else if (arg.startsWith(QStringLiteral("--fps=")))
            fps = qBound(1, arg.mid(6).toInt(), 240);
    }

    QWidget window;
    window.resize(1680, 945);
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.setAutoFillBackground(true);
    auto *frame = new Frame(&window);
    frame->setGeometry(560, 300, 318, 104);
    window.show();
    bench::runFor(1500);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000 / fps);
    bool repaint = false;
    QObject::connect(&timer, &QTimer::timeout, frame, [&] {
        if (!repaint)
            return;
        ++frame->frame;
        frame->update();
    });

    bench::CpuMeter meter;
    std::printf("Qt alone on platform %s, %d Hz precise timer, one %dx%d opaque child:\n",
        qPrintable(QGuiApplication::platformName()), fps, frame->width(), frame->height());
    std::printf("  idle window            : ");
    meter.start();
    bench::runFor(seconds * 1000);
    std::printf("%5.2f %% of a core\n", meter.sharePercent());

    timer.start();
    std::printf("  timer only             : ");
    meter.start();
    bench::runFor(seconds * 1000);
    std::printf("%5.2f %% of a core\n", meter.sharePercent());

    repaint = true;
    const int before = frame->frame;
    std::printf("  timer and a repaint    : ");
    meter.start();
    bench::runFor(seconds * 1000);
    std::printf("%5.2f %% of a core (%.1f frames a second)\n", meter.sharePercent(),
        double(frame->frame - before) / seconds);
    std::printf("  resident memory        : %.1f MiB\n", bench::residentMiB());
    return 0;
}
