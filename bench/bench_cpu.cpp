// CPU share and resident memory of the player while it plays audio with both spectrum
// analyzers animating, side by side with a bare libVLC program (bench_bare_vlc, run as a child)
// playing the same 60 s MP3 with the same paced null audio output. Figures are printed, nothing
// is asserted. Run on a display, e.g.:
//   xvfb-run -s "-screen 0 1680x945x24" build/bench/bench_cpu
//
// The window here is the audio part of the main window, assembled the way the main window
// assembles it: the backend, the status-row analyzer, the visualizer-tab analyzer (visible, so
// it is fed and animates too), the equalizer card and the status texts, all fed from every
// status.
#include "CpuMeter.h"
#include "playback/LibVlcMediaBackend.h"
#include "ui/EqualizerCard.h"
#include "ui/SpectrumAnalyzer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

int kPlaySeconds = 20;
int kPauseSeconds = 10;
// For looking into where the time goes: how many analyzers animate (2, 1 or 0).
int kAnimatedAnalyzers = 2;
constexpr int kWarmUpMs = 2000;

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString timeText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

class AudioWindow : public QWidget
{
public:
    explicit AudioWindow(IMediaBackend &backend)
        : m_backend(backend)
    {
        auto *layout = new QVBoxLayout(this);
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        m_rowAnalyzer = new SpectrumAnalyzer;
        row->addWidget(m_rowAnalyzer, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        m_status = new QLabel(QStringLiteral("Ready · Local audio & video"));
        m_seek = new QSlider(Qt::Horizontal);
        m_seek->setRange(0, 10000);
        m_time = new QLabel(QStringLiteral("0:00  /  0:00"));
        texts->addWidget(m_status);
        texts->addWidget(m_seek);
        texts->addWidget(m_time);
        row->addLayout(texts);
        layout->addLayout(row);
        m_tabAnalyzer = new SpectrumAnalyzer;
        m_tabAnalyzer->setMinimumHeight(150);
        layout->addWidget(m_tabAnalyzer, 0, Qt::AlignHCenter);
        auto *card = new EqualizerCard;
        layout->addWidget(card);
        connect(card, &EqualizerCard::equalizerChanged, &backend, &IMediaBackend::setEqualizer);
        connect(
            &backend, &IMediaBackend::changed, this, [this](const MediaStatus &s) { onStatus(s); });
    }

private:
    void onStatus(const MediaStatus &s)
    {
        const QString status
            = s.title.isEmpty() ? s.stateText : s.title + QStringLiteral(" · ") + s.stateText;
        if (m_status->text() != status)
            m_status->setText(status);
        const QString time
            = timeText(s.positionMs) + QStringLiteral("  /  ") + timeText(s.lengthMs);
        if (m_time->text() != time)
            m_time->setText(time);
        const int seek = s.lengthMs > 0 ? int(s.positionMs * 10000 / s.lengthMs) : 0;
        if (!m_seek->isSliderDown() && m_seek->value() != seek)
            m_seek->setValue(seek);
        m_rowAnalyzer->setActive(s.playing && kAnimatedAnalyzers > 0);
        m_tabAnalyzer->setActive(s.playing && kAnimatedAnalyzers > 1);
        m_rowAnalyzer->setLevels(s.spectrum);
        if (m_tabAnalyzer->isVisible())
            m_tabAnalyzer->setLevels(s.spectrum);
    }

    IMediaBackend &m_backend;
    SpectrumAnalyzer *m_rowAnalyzer = nullptr;
    SpectrumAnalyzer *m_tabAnalyzer = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_time = nullptr;
    QSlider *m_seek = nullptr;
};

struct Figures
{
    double playing = -1;
    double paused = -1;
    double residentMiB = -1;
};

Figures runBare(const QString &file)
{
    Figures f;
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_bare_vlc"));
    QProcess child;
    child.start(program, { file, QString::number(kPlaySeconds), QString::number(kPauseSeconds) });
    if (!child.waitForFinished((kPlaySeconds + kPauseSeconds + 30) * 1000))
        return f;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const auto grab = [&out](const QString &pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(out);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    f.playing = grab(QStringLiteral("playing: ([0-9.]+) %"));
    f.paused = grab(QStringLiteral("paused: ([0-9.]+) %"));
    f.residentMiB = grab(QStringLiteral("resident: ([0-9.]+) MiB"));
    return f;
}

Figures runPlayer(const QString &file)
{
    Figures f;
    LibVlcMediaBackend backend({ QStringLiteral("--aout=adummy") });
    AudioWindow window(backend);
    window.resize(900, 520);
    window.show();
    bool playing = false;
    QObject::connect(&backend, &IMediaBackend::changed, &window,
        [&playing](const MediaStatus &s) { playing = s.playing; });
    runFor(300);
    backend.open(QUrl::fromLocalFile(file));
    runFor(kWarmUpMs);
    if (!playing)
        return f;
    struct Counter : QObject
    {
        int updates = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            updates += e->type() == QEvent::UpdateRequest ? 1 : 0;
            return false;
        }
    } counter;
    window.installEventFilter(&counter);
    bench::CpuMeter meter;
    meter.start();
    runFor(kPlaySeconds * 1000);
    std::printf(
        "window repaints while playing: %.1f a second\n", counter.updates / double(kPlaySeconds));
    f.playing = meter.sharePercent();
    f.residentMiB = bench::residentMiB();
    backend.togglePause();
    runFor(1000);
    meter.start();
    runFor(kPauseSeconds * 1000);
    f.paused = meter.sharePercent();
    backend.stop();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Options: --seconds=N (playing; paused is half of it), --analyzers=N, --no-bare.
    bool withBare = true;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--seconds="))) {
            kPlaySeconds = std::max(2, arg.mid(10).toInt());
            kPauseSeconds = std::max(1, kPlaySeconds / 2);
        } else if (arg.startsWith(QStringLiteral("--analyzers="))) {
            kAnimatedAnalyzers = arg.mid(12).toInt();
        } else if (arg == QStringLiteral("--no-bare")) {
            withBare = false;
        }
    }
    const QString file
        = QDir(QStringLiteral(NOCTYR_FIXTURE_DIR)).filePath(QStringLiteral("bench60s.mp3"));
    if (!QFileInfo::exists(file)) {
        std::fprintf(
            stderr, "missing %s: run the tests once to generate the fixtures\n", qPrintable(file));
        return 1;
    }
    std::printf("platform %s; %d s playing and %d s paused each, after %d ms of warm-up\n",
        qPrintable(QGuiApplication::platformName()), kPlaySeconds, kPauseSeconds, kWarmUpMs);
    const Figures bare = withBare ? runBare(file) : Figures {};
    const Figures player = runPlayer(file);
    std::printf("%-34s %8s %8s %10s\n", "", "playing", "paused", "resident");
    std::printf("%-34s %7.2f%% %7.2f%% %6.1f MiB\n", "bare libVLC program", bare.playing,
        bare.paused, bare.residentMiB);
    const QString label = QStringLiteral("player (%1 analyzers animating)").arg(kAnimatedAnalyzers);
    std::printf("%-34s %7.2f%% %7.2f%% %6.1f MiB\n", qPrintable(label), player.playing,
        player.paused, player.residentMiB);
    if (bare.playing > 0)
        std::printf(
            "player / bare engine while playing: %.2f times\n", player.playing / bare.playing);
    return 0;
}
