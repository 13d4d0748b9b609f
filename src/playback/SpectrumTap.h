#pragma once

#include "playback/SpectrumMath.h"

#include <QtGlobal>

#include <array>
#include <deque>

// The analysis side of the audio tap: the PCM that the silent analysis player delivers (16-bit
// stereo at 44.1 kHz), cut into 2048-sample windows every 512 samples (75 % overlap, about 86
// a second), each turned into band levels as it completes and stamped with the engine-clock
// time of the sample that completed it; take() hands out the newest of them whose time has
// come.
//
// The bands are computed on the audio thread, for every window. Computing only the window a
// poll shows (30 of the 86 a second, from queued samples) was measured too: on the GUI thread
// each transform starts with cold caches, and the whole player used no less CPU.
//
// Not thread-safe by itself: the backend calls push() and clear() from libVLC's audio thread
// and take() from the GUI thread, all under its spectrum lock.
class SpectrumTap
{
public:
    static constexpr int kRate = 44100;
    static constexpr int kHop = 512;
    static constexpr int kMaxQueuedFrames = 256; // about three seconds of spectra
    static constexpr qint64 kStaleUs = 150000;

    // `count` interleaved left/right sample pairs; `pts` is the engine-clock time of the
    // first pair in µs.
    void push(const qint16 *pcm, unsigned count, qint64 pts);

    // The bands for engine-clock time `now`: the newest queued window stamped at or before
    // `now` replaces the shown bands (older ones are dropped unseen). Returns nothing (the
    // bands go to zero) when not playing or when the shown bands are more than 150 ms older
    // than `now`.
    const SpectrumMath::Bands *take(qint64 now, bool playing);

    // Forgets every sample and window; the next window needs 2048 fresh samples.
    void clear();

    int queuedFrames() const { return static_cast<int>(m_frames.size()); }

private:
    struct Frame
    {
        qint64 time = 0; // engine clock, µs
        SpectrumMath::Bands bands {};
    };

    std::array<float, SpectrumMath::kWindowSize> m_left {}; // samples in -1..1
    std::array<float, SpectrumMath::kWindowSize> m_right {};
    int m_writeIndex = 0; // next sample position in the windows
    std::deque<Frame> m_frames;
    SpectrumMath::Bands m_current {};
    qint64 m_lastFrameTime = 0;
};
