#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// How long the GUI thread goes without turning its event loop: a zero-interval timer notes the
// longest time between two of its firings, from construction (or restart()) on. With a filter,
// only gaps that end while the filter holds count, so that one phase of the work (a read that
// should run elsewhere) can be told from the next (showing its result). Header-only, so that the
// benchmarks measure with it too.
class EventLoopGaps : public QObject
{
public:
    explicit EventLoopGaps(std::function<bool()> counted = {})
        : m_counted(std::move(counted))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &EventLoopGaps::tick);
        m_timer.start();
        restart();
    }

    void restart()
    {
        m_clock.start();
        m_lastMs = 0;
        m_longestMs = 0;
    }
    qint64 longestMs() const { return m_longestMs; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        if (!m_counted || m_counted())
            m_longestMs = std::max(m_longestMs, now - m_lastMs);
        m_lastMs = now;
    }

    std::function<bool()> m_counted;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_longestMs = 0;
};
