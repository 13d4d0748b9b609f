// Lyrics card and parser figures:
//  - renderLyrics on a 300-line synced file at every line change (the call alone, and with the
//    layout and paint that follow in the event loop);
//  - the GUI-thread cost of a status tick that does not change the line;
//  - parseLrc throughput on a large generated LRC.
#include "lyrics/LyricsData.h"
#include "lyrics/widgets/LyricsCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

QString makeLrc(int lines, int seed, qint64 stepMs)
{
    static const char *const words[] = { "raven", "cathedral", "midnight", "ashes", "candle",
        "noći", "crimson", "spire", "nevermore", "choir", "altar", "wings" };
    QString lrc = QStringLiteral("[ti:Bench]\n[ar:Noctyr]\n");
    quint32 r = quint32(seed);
    for (int i = 0; i < lines; ++i) {
        const qint64 ms = qint64(i) * stepMs + 250;
        lrc += QStringLiteral("[%1:%2.%3]")
                   .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                   .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                   .arg((ms % 1000) / 10, 2, 10, QLatin1Char('0'));
        for (int w = 0; w < 6; ++w) {
            r = r * 1664525u + 1013904223u;
            lrc += QLatin1Char(' ') + QString::fromUtf8(words[(r >> 16) % 12]);
        }
        lrc += QLatin1Char('\n');
    }
    return lrc;
}

struct Figures
{
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures summarise(QList<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return {};
    return { v.at(v.size() / 2), v.at(std::min<qsizetype>(v.size() - 1, v.size() * 95 / 100)),
        v.last() };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *hero = new QLabel;
    auto *card = new LyricsCard;
    layout->addWidget(hero);
    layout->addWidget(card, 1);
    card->setHeroLabel(hero);
    window.resize(900, 520);
    window.show();
    QApplication::processEvents();

    constexpr int kLines = 300;
    card->setLyrics(parseLrc(makeLrc(kLines, 7, 3000), QStringLiteral("Bench")));
    QApplication::processEvents();

    // Line changes: the call itself, then the layout and paint it causes.
    QList<double> callMs;
    QList<double> withPaintMs;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kLines; ++i) {
            const qint64 position = qint64(i) * 3000 + 400;
            QElapsedTimer timer;
            timer.start();
            card->setPosition(position);
            const qint64 callNs = timer.nsecsElapsed();
            // Layout requests and the repaint of what changed, as the event loop would run them.
            QApplication::processEvents();
            QApplication::processEvents();
            const qint64 totalNs = timer.nsecsElapsed();
            callMs.append(callNs / 1e6);
            withPaintMs.append(totalNs / 1e6);
        }
    }

    // Ticks every 33 ms of playback that stay within one line.
    constexpr int kTicks = 200000;
    card->setPosition(150 * 3000 + 300);
    QElapsedTimer tickTimer;
    tickTimer.start();
    for (int t = 0; t < kTicks; ++t)
        card->setPosition(150 * 3000 + 300 + (t % 80) * 33);
    const double tickNs = double(tickTimer.nsecsElapsed()) / kTicks;

    // Parser throughput on about 20 MB of LRC (a line every 100 ms: 11 hours of lyrics).
    const QString big = makeLrc(400000, 11, 100);
    const double megabytes = big.toUtf8().size() / 1e6;
    QElapsedTimer parseTimer;
    parseTimer.start();
    const LyricsData parsed = parseLrc(big, QStringLiteral("Bench"));
    const double parseSeconds = parseTimer.nsecsElapsed() / 1e9;

    const Figures call = summarise(callMs);
    const Figures paint = summarise(withPaintMs);
    std::printf("renderLyrics, %d-line synced file, per line change (%lld changes):\n", kLines,
        static_cast<long long>(callMs.size()));
    std::printf("  call alone:            median %.3f ms, p95 %.3f ms, max %.3f ms\n", call.median,
        call.p95, call.max);
    std::printf("  with layout, paint:    median %.3f ms, p95 %.3f ms, max %.3f ms\n", paint.median,
        paint.p95, paint.max);
    std::printf("status tick without a line change: %.1f ns\n", tickNs);
    std::printf("parseLrc: %.1f MB, %lld lines in %.3f s = %.1f MB/s\n", megabytes,
        static_cast<long long>(parsed.lines.size()), parseSeconds, megabytes / parseSeconds);
    return 0;
}
