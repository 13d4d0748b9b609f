// CPU cost of one ordinary status poll while a file plays, and the process's resident memory
// once the engine exists. Figures are printed, nothing is asserted.
#include "playback/LibVlcMediaBackend.h"

#include "CpuMeter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// CPU time of the calling thread alone. In main() that is the thread running the event loop, so
// libVLC's own threads are left out, unlike bench::processCpuSeconds().
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Reads the VmRSS line of /proc/self/status: "VmRSS:   51200 kB" loses its six-character label and
// the padding, then gives 51200. The result is -1 when the file cannot be opened or has no such
// line.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench60.mp3"));
    // Blocks until ffmpeg ends. QProcess::execute() returns a negative code when the program
    // cannot start or crashes, so the test for non-zero covers those cases too.
    const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=60:sample_rate=44100"),
            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
            QStringLiteral("libmp3lame"), file });
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    const long rssBefore = residentKiB();
    LibVlcMediaBackend backend({ QStringLiteral("--aout=adummy"), QStringLiteral("--vout=dummy") });
    bench::runFor(300);
    std::printf("resident memory: %ld KiB before the engine, %ld KiB after it is created\n",
        rssBefore, residentKiB());

    int ticks = 0;
    bool playing = false;
    QObject::connect(&backend, &IMediaBackend::changed, [&](const MediaStatus &s) {
        ++ticks;
        playing = s.playing;
    });
    backend.open(QUrl::fromLocalFile(file));
    bench::runFor(2000); // let the parse and the first refreshes of the cache settle
    if (!playing) {
        std::fprintf(stderr, "not playing\n");
        return 1;
    }

    const int measureMs = 10000;
    // Drops the polls counted during the settling time, so that ticks and cpuStart cover the same
    // interval.
    ticks = 0;
    const double cpuStart = threadCpuMs();
    bench::runFor(measureMs);
    const double cpu = threadCpuMs() - cpuStart;
    // With 50 ms of CPU over 40 polls in 10000 ms this prints 1250.0 us per tick and 0.50 %. The
    // max() avoids a division by zero when no status arrived.
    std::printf("GUI thread while playing: %d polls in %d ms, %.1f us CPU per poll tick "
                "(event loop included), %.2f %% of one core\n",
        ticks, measureMs, cpu * 1000.0 / std::max(1, ticks), cpu * 100.0 / measureMs);
    std::printf("resident memory while playing: %ld KiB\n", residentKiB());
    return 0;
}
