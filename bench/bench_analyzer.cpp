// Cost of one spectrum analyzer frame: the tick and the paint, at the status-row size (318x74)
// and the visualizer-tab size (318x150), painted into an image the way the window's backing
// store receives it. Figures are printed, nothing is asserted. Run: build/bench/bench_analyzer
#include "ui/SpectrumAnalyzer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kFrames = 5000;
    for (const int height : { 74, 150 }) {
        SpectrumAnalyzer analyzer;
        analyzer.setMinimumHeight(height);
        analyzer.resize(318, height);
        analyzer.setActive(true);
        auto *timer = analyzer.findChild<QTimer *>();
        QImage target(analyzer.size(), QImage::Format_RGB32);
        target.fill(Qt::black);
        QList<float> levels(64);
        QRandomGenerator random(3);

        double tickNs = 0, paintNs = 0;
        QElapsedTimer clock;
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int i = 0; i < 64; ++i)
                levels[i] = float(
                    0.5 + 0.45 * std::sin(frame * 0.05 + i * 0.3) * random.generateDouble());
            analyzer.setLevels(levels);
            clock.start();
            QMetaObject::invokeMethod(timer, "timeout");
            tickNs += clock.nsecsElapsed();
            clock.start();
            analyzer.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
            paintNs += clock.nsecsElapsed();
        }
        std::printf("318x%d: tick %.2f us, paint %.1f us per frame; at 60 frames a second %.2f %% "
                    "of one core\n",
            height, tickNs / kFrames / 1e3, paintNs / kFrames / 1e3,
            (tickNs + paintNs) / kFrames * 60 / 1e7);
    }
    return 0;
}
