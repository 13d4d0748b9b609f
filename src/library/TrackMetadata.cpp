#include "library/TrackMetadata.h"

QString formatDuration(qint64 ms)
{
    // A length libVLC cannot tell arrives as -1; "-0:-1" would help nobody.
    const qint64 clamped = qMax<qint64>(ms, 0);
    const qint64 minutes = clamped / 60000;
    const qint64 seconds = clamped / 1000 - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}
