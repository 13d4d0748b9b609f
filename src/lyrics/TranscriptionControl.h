#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// What a running transcription shares with whoever started it: a cancel flag that a newer
// request (or the player closing) raises, and a sink for progress texts. Copies share the
// flag. A default-constructed control is never cancelled and reports nowhere.
class TranscriptionControl
{
public:
    TranscriptionControl() = default;

    static TranscriptionControl cancellable()
    {
        TranscriptionControl c;
        c.m_cancelled = std::make_shared<std::atomic_bool>(false);
        return c;
    }

    bool isCancelled() const { return m_cancelled && m_cancelled->load(); }
    void cancel() const
    {
        if (m_cancelled)
            m_cancelled->store(true);
    }

    void setStatusSink(std::function<void(const QString &)> sink) { m_status = std::move(sink); }
    void report(const QString &message) const
    {
        if (m_status)
            m_status(message);
    }

private:
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::function<void(const QString &)> m_status;
};
