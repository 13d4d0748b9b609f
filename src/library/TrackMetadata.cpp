/*
 * Turns a length in milliseconds into clock text and back, in whole seconds, so a round trip drops
 * the fraction.
 */
#include "library/TrackMetadata.h"

#include <algorithm>

QString formatDuration(qint64 ms)
{
    // A length libVLC cannot tell arrives as -1; "-0:-1" would help nobody.
    const qint64 clamped = qMax<qint64>(ms, 0);
    const qint64 minutes = clamped / 60000;
    // The fraction is cut, not rounded: 187999 gives 187 - 3 * 60 = 7.
    const qint64 seconds = clamped / 1000 - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

qint64 parseDuration(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Rejects a missing colon, empty minutes and anything but two characters after the colon.
    if (colon <= 0 || text.size() - colon != 3)
        return -1;
    const auto digits = [](QStringView part) {
        return std::all_of(part.begin(), part.end(),
            [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    const QStringView minutes = QStringView(text).left(colon);
    const QStringView seconds = QStringView(text).mid(colon + 1);
    // Twelve digits of minutes stay below 10^12 * 60000 = 6 * 10^16 milliseconds, well inside 64
    // bits.
    if (minutes.size() > 12 || !digits(minutes) || !digits(seconds))
        return -1;
    const qint64 s = seconds.toLongLong();
    if (s >= 60)
        return -1;
    return (minutes.toLongLong() * 60 + s) * 1000;
}
