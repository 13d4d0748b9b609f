// Repaint cost of the look: the whole window composition (backdrop, glass cards, header art,
// transport, playlist, formats card, banner, equalizer, swatches) at two window sizes, a
// resize step with and without the backdrop's size cache, a picture change, and whether the
// blur and the icon pixmaps are recomputed when they should not be.
//
//   build/bench/bench_look          (offscreen by default; set QT_QPA_PLATFORM to override)
#include "../tests/common/LookComposition.h"

#include "ui/NoctyrStyle.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QSet>

#include <cstdio>
#include <ctime>

namespace {

// Repaints `widget` and everything in it, as an expose or a resize does. (A bare repaint()
// of the window would skip the cards: they paint themselves fully, so Qt keeps their pixels.)
void repaintAll(QWidget *widget)
{
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
    widget->repaint();
}

// The best of several batches: the machine's other load only ever adds time, and Qt's
// raster engine hands large fills to worker threads, which a busy machine delays.
double msPerRepaint(QWidget *window, int frames)
{
    constexpr int kBatches = 5;
    double best = 1e9;
    for (int b = 0; b < kBatches; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            repaintAll(window);
        best = qMin(best, timer.nsecsElapsed() / 1e6 / frames);
    }
    return best;
}

// Process CPU time per repaint (all threads), less sensitive to other load than wall time.
double cpuMsPerRepaint(QWidget *window, int frames)
{
    timespec start {}, end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    for (int i = 0; i < frames; ++i)
        repaintAll(window);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return ((end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6) / frames;
}

// Counts paint events, to see what a repaint really covers.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QSet<QString> classes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            classes.insert(QString::fromLatin1(watched->metaObject()->className()));
        }
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initNoctyrResources();
    QApplication::setStyle(new NoctyrStyle);
    QPixmapCache::setCacheLimit(65536); // as the main window sets it

    look::Composition c = look::build(QStringLiteral("#ef3048"));
    c.window->show();
    settle();

    // "--profile": only full repaints (renders) at 1680x945, for running under perf.
    if (app.arguments().contains(QStringLiteral("--profile"))) {
        c.window->resize(1680, 945);
        settle();
        QPixmap target(c.window->size());
        for (int i = 0; i < 300; ++i)
            c.window->render(&target);
        delete c.window;
        return 0;
    }

    std::printf("Look repaint benchmark (platform %s, device pixel ratio %.1f)\n",
        qPrintable(QGuiApplication::platformName()), c.window->devicePixelRatioF());
    // A full repaint: every widget painted once, as when the window is uncovered, measured
    // as a render of the whole window (the copy to the screen is the platform's).
    auto msPerRender = [&](int frames) {
        QPixmap target(c.window->size() * c.window->devicePixelRatioF());
        target.setDevicePixelRatio(c.window->devicePixelRatioF());
        c.window->render(&target);
        double best = 1e9;
        for (int b = 0; b < 5; ++b) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < frames; ++i)
                c.window->render(&target);
            best = qMin(best, timer.nsecsElapsed() / 1e6 / frames);
        }
        return best;
    };
    for (const QSize size : { QSize(1680, 945), QSize(2560, 1440) }) {
        c.window->resize(size);
        settle();
        msPerRepaint(c.window, 5); // warm-up: caches filled, fonts and glyphs loaded
        std::printf("  full repaint %4dx%-4d : %6.2f ms/frame (best batch)\n", size.width(),
            size.height(), msPerRender(10));
        std::printf("    every widget marked dirty, through the window buffer: %6.2f ms wall, "
                    "%6.2f ms CPU\n",
            msPerRepaint(c.window, 10), cpuMsPerRepaint(c.window, 20));
    }
    c.window->resize(1680, 945);
    settle();
    {
        Backdrop bare(QString {});
        bare.resize(1680, 945);
        bare.show();
        settle();
        msPerRepaint(&bare, 5);
        std::printf("    %-32s %6.2f ms\n", "backdrop alone", msPerRepaint(&bare, 10));
    }
    {
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        repaintAll(c.window);
        qApp->removeEventFilter(&counter);
        std::printf("    one full repaint paints %d widgets\n", counter.paints);
    }

    // Where a full repaint goes: each card (and what it holds) repainted alone.
    c.window->resize(1680, 945);
    settle();
    {
        QList<QWidget *> parts;
        for (QWidget *w : c.window->findChildren<QWidget *>()) {
            if (qobject_cast<GlassPanel *>(w) || qobject_cast<FormatsBar *>(w)
                || qobject_cast<BeautyArtwork *>(w)
                || w->objectName() == QLatin1String("headerWordmark"))
                parts.append(w);
        }
        for (QWidget *w : parts) {
            msPerRepaint(w, 5);
            QString name = QStringLiteral("card ") + w->property("layoutId").toString();
            if (w->property("layoutId").toString().isEmpty())
                name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                    + w->objectName();
            std::printf("    %-32s %6.2f ms\n", qPrintable(name), msPerRepaint(w, 10));
        }
    }

    // The window itself marked dirty: the cards keep their pixels (they paint themselves
    // fully and nothing behind them changed), the rest repaints.
    std::printf("  window-only repaint     : %6.2f ms/frame\n", [&] {
        double best = 1e9;
        for (int b = 0; b < 5; ++b) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 20; ++i)
                c.window->repaint();
            best = qMin(best, timer.nsecsElapsed() / 1e6 / 20);
        }
        return best;
    }());

    // One card repainting alone (a button hover, the seek slider moving) must not repaint
    // the whole window's backdrop.
    c.window->resize(1680, 945);
    settle();
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 200; ++i) {
            c.seek->setValue(i * 50);
            c.seek->repaint();
        }
        std::printf(
            "  seek slider moving      : %6.3f ms/frame\n", timer.nsecsElapsed() / 1e6 / 200);
    }

    // Resize steps: new sizes miss the backdrop's size cache, sizes seen recently hit it.
    const int blursBefore = c.backdrop->blurCount();
    {
        QElapsedTimer timer;
        timer.start();
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            c.window->resize(1680 + 8 * i, 945 + 4 * i);
            settle();
            repaintAll(c.window);
        }
        std::printf("  resize step, new size   : %6.2f ms/step (layout + repaint)\n",
            timer.nsecsElapsed() / 1e6 / steps);
        timer.restart();
        for (int i = 0; i < steps; ++i) {
            c.window->resize(i % 2 ? QSize(1840, 1025) : QSize(1832, 1021));
            settle();
            repaintAll(c.window);
        }
        std::printf(
            "  resize step, cached size: %6.2f ms/step\n", timer.nsecsElapsed() / 1e6 / steps);
    }
    {
        // The backdrop's share of a resize: drawing its two window-sized pictures for a size
        // it has not seen, against looking them up for one of its last four sizes.
        Backdrop bare(QString {});
        QElapsedTimer timer;
        timer.start();
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            bare.resize(1680 + 8 * i, 945 + 4 * i);
            bare.glassPicture();
        }
        const double fresh = timer.nsecsElapsed() / 1e6 / steps;
        timer.restart();
        for (int i = 0; i < 100; ++i) {
            bare.resize(i % 2 ? QSize(1760, 985) : QSize(1752, 981));
            bare.glassPicture();
        }
        std::printf("  backdrop pictures per resize: new size %.2f ms, cached size %.3f ms\n",
            fresh, timer.nsecsElapsed() / 1e6 / 100);
    }
    std::printf("  blur computed during repaints and resizes: %d time(s)\n",
        c.backdrop->blurCount() - blursBefore);

    // A picture change recomputes the blur once.
    {
        QElapsedTimer timer;
        timer.start();
        c.backdrop->setImagePath(QStringLiteral(":/art/sidebar-background.png"));
        repaintAll(c.window);
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("  picture change + repaint: %6.2f ms, blur computed %d time(s) in all\n", ms,
            c.backdrop->blurCount());
    }

    // Icons: after the first paint every icon is a pixmap-cache hit.
    const QString key = Icons::pixmapKey(QStringLiteral("pause"), QColor(QStringLiteral("#ef3048")),
        c.play->iconSize(), QIcon::Normal);
    QPixmap before;
    const bool cached = QPixmapCache::find(key, &before);
    repaintAll(c.window);
    QPixmap after;
    QPixmapCache::find(key, &after);
    std::printf("  play icon pixmap cached after first paint: %s, reused on repaint: %s\n",
        cached ? "yes" : "no", cached && before.cacheKey() == after.cacheKey() ? "yes" : "no");
    {
        const QIcon icon = Icons::icon(QStringLiteral("settings"), Qt::white);
        QElapsedTimer timer;
        timer.start();
        icon.pixmap(QSize(20, 20));
        const double first = timer.nsecsElapsed() / 1e3;
        timer.restart();
        for (int i = 0; i < 1000; ++i)
            icon.pixmap(QSize(20, 20));
        std::printf("  icon pixmap: first %.1f us, cached %.2f us\n", first,
            timer.nsecsElapsed() / 1e3 / 1000);
    }
    delete c.window;
    return 0;
}
