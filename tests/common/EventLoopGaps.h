#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// How long the GUI thread goes without turning its event loop: a zero-interval timer notes the
// longest time between two of its firings, from construction (or restart()) on. With a filter,
// only gaps that end while the filter holds count, so that one phase of the work (a read that
// should run elsewhere) can be told from the next (showing its result).
class EventLoopGaps : public QObject
{
public:
    explicit EventLoopGaps(std::function<bool()> counted = {});

    void restart();
    qint64 longestMs() const { return m_longestMs; }

private:
    void tick();

    std::function<bool()> m_counted;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_longestMs = 0;
};
