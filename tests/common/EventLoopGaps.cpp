/*
 * Times the gaps between firings of a zero-interval timer and keeps the longest.
 */
#include "EventLoopGaps.h"

#include <algorithm>

EventLoopGaps::EventLoopGaps(std::function<bool()> counted)
    : m_counted(std::move(counted))
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopGaps::tick);
    m_timer.start();
    restart();
}

void EventLoopGaps::restart()
{
    m_clock.start();
    m_lastMs = 0;
    m_longestMs = 0;
}

void EventLoopGaps::tick()
{
    const qint64 now = m_clock.elapsed();
    if (!m_counted || m_counted())
        m_longestMs = std::max(m_longestMs, now - m_lastMs);
    // Advances for uncounted gaps too, so the next counted one starts here.
    m_lastMs = now;
}
