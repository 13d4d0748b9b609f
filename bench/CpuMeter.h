#pragma once

// Process-wide CPU time, wall time and resident memory for the benchmarks: every thread of
// the process counts (libVLC's decoders and output included), as a system monitor shows it.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTimer>

#include <unistd.h>

#include <sys/resource.h>

namespace bench {

// Lets the event loop run (timers, the player's polls, painting) for the given time.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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

// Per thread of this process: its name, CPU time (s) and voluntary context switches (each one
// a sleep and a wake-up), to see which threads still work while nothing should change.
struct ThreadTimes
{
    QString name;
    double cpuSeconds = 0;
    qint64 wakeUps = 0;
};

inline QHash<QString, ThreadTimes> threadTimes()
{
    QHash<QString, ThreadTimes> threads;
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    const QString root = QStringLiteral("/proc/self/task");
    for (const QString &tid : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTimes t;
        QFile stat(root + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        t.name = QString::fromLocal8Bit(line.mid(open + 1, close - open - 1));
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12) // utime and stime are fields 14 and 15 of the line
            t.cpuSeconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) * tick;
        QFile status(root + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &l : status.readAll().split('\n'))
                if (l.startsWith("voluntary_ctxt_switches:"))
                    t.wakeUps = l.mid(24).trimmed().toLongLong();
        threads.insert(tid, t);
    }
    return threads;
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
