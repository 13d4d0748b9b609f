// Lyrics card and parser figures:
//  - renderLyrics on a 300-line synced file at every line change (the call alone, and with the
//    layout and paint that follow in the event loop);
//  - the GUI-thread cost of a status tick that does not change the line;
//  - parseLrc throughput on a large generated LRC;
//  - the GUI-thread stall at track start for tracks whose tags are made to be slow to read: the
//    read as it ran on the GUI thread before, and the longest turn of the event loop now, from
//    trackStarted until the lyrics show (and while they are read).
#include "BenchFixtures.h"
#include "CoverBytes.h"
#include "lyrics/EmbeddedLyrics.h"
#include "lyrics/LyricsData.h"
#include "lyrics/widgets/LyricsCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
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

struct StallFigures
{
    double syncReadMs = 0; // loadLocalLyrics on the GUI thread, as the track start did
    qint64 longestTurnMs = 0; // now: the longest time between two turns of the event loop
    qint64 longestWhileReadingMs = 0;
    qint64 shownAfterMs = 0;
};

StallFigures trackStartStall(LyricsCard *card, const QString &media)
{
    StallFigures f;
    QElapsedTimer timer;
    timer.start();
    const LyricsData sync = loadLocalLyrics(media);
    f.syncReadMs = timer.nsecsElapsed() / 1e6;
    Q_UNUSED(sync);

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        f.longestTurnMs = std::max(f.longestTurnMs, now - last);
        if (card->isReadingLyrics())
            f.longestWhileReadingMs = std::max(f.longestWhileReadingMs, now - last);
        last = now;
    });
    tick.start();
    card->trackStarted(media);
    while (card->isReadingLyrics() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    f.shownAfterMs = clock.elapsed();
    // The layout and paint of what was shown.
    const qint64 settle = clock.elapsed() + 300;
    while (clock.elapsed() < settle)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return f;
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

    // Track starts with hostile tags (4 MiB, the most the reader looks at) and, for scale, the
    // 8-second tone with a 300-line .lrc beside it.
    struct StallCase
    {
        const char *name;
        QByteArray tag;
        QString sideCar;
    };
    QString plain;
    while (plain.size() < 4 * 1024 * 1024 - 100)
        plain += QStringLiteral("la la la, the raven sings\n");
    const StallCase cases[] = {
        { "SYLT, 699,040 lines", CoverBytes::syltFloodTag(QStringLiteral("a"), 10), {} },
        { "SYLT, one line of 699,040 words", CoverBytes::syltFloodTag(QStringLiteral("a"), 0), {} },
        { "USLT, 4 MiB of plain text",
            CoverBytes::tag(3, CoverBytes::frame(3, "USLT", CoverBytes::uslt(0, plain))), {} },
        { "no tag, 300-line .lrc beside", {}, makeLrc(kLines, 5, 3000) },
    };
    const QString audioPath = benchFixture(QStringLiteral("lyrics-plain.mp3"));
    QFile audioFile(audioPath);
    const QByteArray audio
        = audioFile.open(QIODevice::ReadOnly) ? audioFile.readAll() : QByteArray();
    card->setAutoTranscriptLyrics(false);
    QTemporaryDir dir;
    std::printf("track start, GUI thread (read there before / longest event-loop turn now):\n");
    int n = 0;
    for (const StallCase &c : cases) {
        const QString media = dir.filePath(QStringLiteral("track%1.mp3").arg(n));
        QFile out(media);
        if (!out.open(QIODevice::WriteOnly))
            continue;
        out.write(c.tag + audio);
        out.close();
        if (!c.sideCar.isEmpty()) {
            QFile lrc(dir.filePath(QStringLiteral("track%1.lrc").arg(n)));
            if (lrc.open(QIODevice::WriteOnly))
                lrc.write(c.sideCar.toUtf8());
        }
        ++n;
        const StallFigures f = trackStartStall(card, media);
        std::printf("  %-34s before %7.1f ms; now %4lld ms (%lld ms while reading), shown after "
                    "%lld ms\n",
            c.name, f.syncReadMs, static_cast<long long>(f.longestTurnMs),
            static_cast<long long>(f.longestWhileReadingMs),
            static_cast<long long>(f.shownAfterMs));
    }
    std::printf("  (before, the lyrics were also shown uncut: the 699,040 lines held the window "
                "for over a minute)\n");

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
