#pragma once

// Process-wide CPU time, wall time and resident memory for the benchmarks: every thread of
// the process counts (libVLC's decoders and output included), as a system monitor shows it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

namespace bench {

inline double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

inline double residentMiB(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Share of one core used between start() and share().
class CpuMeter
{
public:
    void start()
    {
        m_cpu = processCpuSeconds();
        m_wall.start();
    }
    double sharePercent() const
    {
        const double wall = m_wall.nsecsElapsed() / 1e9;
        return wall > 0 ? (processCpuSeconds() - m_cpu) * 100.0 / wall : 0.0;
    }

private:
    double m_cpu = 0.0;
    QElapsedTimer m_wall;
};

} // namespace bench
