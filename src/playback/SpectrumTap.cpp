/*
 * Slides a window over the incoming sample pairs and queues its band levels with a time, for
 * take() to release against the clock. The queue is bounded in push(), which drops the oldest
 * windows when they are not taken.
 */
#include "playback/SpectrumTap.h"

#include <algorithm>

void SpectrumTap::push(const qint16 *pcm, unsigned count, qint64 pts)
{
    constexpr int kWindow = SpectrumMath::kWindowSize;
    for (unsigned i = 0; i < count; ++i) {
        m_left[m_writeIndex] = pcm[2 * i] / 32768.0f;
        m_right[m_writeIndex] = pcm[2 * i + 1] / 32768.0f;
        if (++m_writeIndex < kWindow)
            continue;
        // Pair 441 lies 441 × 1000000 / 44100 = 10000 µs after the first; the cast keeps the
        // product from wrapping in 32 bits on large blocks.
        m_frames.push_back({ pts + qint64(i) * 1000000 / kRate,
            SpectrumMath::computeBands(m_left.data(), m_right.data()) });
        while (m_frames.size() > size_t(kMaxQueuedFrames))
            m_frames.pop_front();
        // The newest three quarters stay for the next window.
        std::copy(m_left.begin() + kHop, m_left.end(), m_left.begin());
        std::copy(m_right.begin() + kHop, m_right.end(), m_right.begin());
        // Writing resumes at 1536, so 512 more pairs fill the window again.
        m_writeIndex = kWindow - kHop;
    }
}

const SpectrumMath::Bands *SpectrumTap::take(qint64 now, bool playing)
{
    while (!m_frames.empty() && m_frames.front().time <= now) {
        m_current = m_frames.front().bands;
        m_lastFrameTime = m_frames.front().time;
        m_frames.pop_front();
    }
    if (!playing || now - m_lastFrameTime > kStaleUs) {
        m_current.fill(0.0f);
        return nullptr;
    }
    return &m_current;
}

void SpectrumTap::clear()
{
    m_frames.clear();
    m_current.fill(0.0f);
    m_writeIndex = 0;
    m_lastFrameTime = 0;
}
