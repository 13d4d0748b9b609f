/*
 * Turns each poll's raw time and length into a pair that can be shown together. The furthest time
 * and the last positive length carry over from poll to poll, because the end is judged by them;
 * reset() clears them for the next media.
 */
#include "playback/MediaProgress.h"

#include <algorithm>

void MediaProgress::reset()
{
    *this = MediaProgress();
}

MediaProgress::Shown MediaProgress::update(const Readings &readings)
{
    const qint64 time = std::max<qint64>(0, readings.timeMs);
    const qint64 length = std::max<qint64>(0, readings.lengthMs);
    m_played = m_played || time > 0 || length > 0 || readings.decoded;
    m_furthestMs = std::max(m_furthestMs, time);
    if (length > 0)
        m_knownLengthMs = length;

    Shown shown;
    if (!readings.ended) {
        shown.positionMs = time;
        // A header that claims less than the file holds: the length grows with the position.
        shown.lengthMs = length > 0 ? std::max(length, time) : 0;
        return shown;
    }
    m_endSeen = true;
    if (!m_played) {
        shown.neverPlayed = true;
        return shown;
    }
    const qint64 lengthAtEnd = m_knownLengthMs;
    // With 180000 known, a furthest time of 179750 shows 180000 for both; with 3600000 known and
    // only 5000 reached, both show 5000.
    const bool honestLength = lengthAtEnd > 0 && m_furthestMs + kEndSlackMs >= lengthAtEnd;
    const qint64 end = honestLength ? std::max(lengthAtEnd, m_furthestMs) : m_furthestMs;
    shown.positionMs = end;
    shown.lengthMs = end;
    return shown;
}
