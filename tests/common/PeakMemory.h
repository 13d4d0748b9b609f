#pragma once

// The process's resident memory and its peak, from /proc/self/status. Since Linux 4.0 the peak
// can be reset (by writing "5" to /proc/self/clear_refs), so the peak of one step is measured
// on its own, whatever ran before it.

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace PeakMemory {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"), -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// How far `work` raised the peak resident memory above what was resident before it, in KiB.
// Where the peak cannot be reset, the rise above the earlier peak (which may hide some).
template<typename Work>
qint64 peakRiseKiB(Work &&work)
{
    // Memory freed earlier but still resident would be reused unseen: glibc gives it back.
    malloc_trim(0);
    const qint64 before = resetPeak() ? statusKiB("VmRSS:") : statusKiB("VmHWM:");
    work();
    return statusKiB("VmHWM:") - before;
}

} // namespace PeakMemory
