#pragma once

#include "raven/RavenRig.h"

#include <array>

// The raven's 10-second loop. Playing, the loop runs at 1.15 × the clock (g = 1.15 t) with full
// amplitude; paused, at 0.9 × the clock with 85 % amplitude (k = 0.85), so a pause slows the bird
// without a jump: the clock never resets, only the tempo changes.
namespace RavenChoreography {

// Envelope E(a, b, c, d): 0 up to a, eased up to 1 at b, 1 until c, eased down to 0 at d.
struct Envelope
{
    double a, b, c, d;
    double at(double h) const;
};

// E1 … E11 of the loop, in seconds of the phase h.
inline constexpr int kEnvelopeCount = 11;
extern const std::array<Envelope, kEnvelopeCount> kEnvelopes;

// A blink: the lid closes fully at `centre` and is open again `halfWidth` seconds either side.
struct BlinkEvent
{
    double centre, halfWidth;
};
inline constexpr int kBlinkCount = 5;
extern const std::array<BlinkEvent, kBlinkCount> kBlinks;

inline constexpr double kLoopSeconds = 10.0;
inline constexpr double kPlayingTempo = 1.15;
inline constexpr double kPausedTempo = 0.9;
inline constexpr double kPausedAmplitude = 0.85;

// E`n`(h) for n in 1..11; 0 for any other n.
double envelope(int n, double h);

// The pose at loop time g (seconds, any value: the phase is g mod 10) with amplitude k.
RavenRig rigAtLoopTime(double g, double k);

// The pose after `seconds` on the animation clock, playing or not.
RavenRig rigAt(double seconds, bool playing);

} // namespace RavenChoreography
