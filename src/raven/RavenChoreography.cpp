/*
 * Computes the raven's pose purely from the time passed in: envelopes weight the gestures, sines
 * add idle movement, and the amplitude scales both. rigAt() picks tempo and amplitude, then
 * rigAtLoopTime() wraps the time into a phase for the envelopes and blinks and fills the rig. No
 * state is kept between calls.
 */
#include "raven/RavenChoreography.h"

#include "raven/RavenMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RavenChoreography {

// Every envelope starts after 0 and ends before 10, so no gesture is cut off where the phase
// wraps. A changed row must keep that, and a < b <= c < d.
const std::array<Envelope, kEnvelopeCount> kEnvelopes { {
    { 0.08, 0.63, 1.58, 2.23 }, // E1: head forward
    { 0.42, 0.58, 0.86, 1.04 }, // E2: first call
    { 1.02, 1.17, 1.43, 1.63 }, // E3: second call
    { 2.15, 2.73, 3.68, 4.33 }, // E4: head back
    { 4.35, 4.65, 5.07, 5.39 }, // E5: first wing lift
    { 5.25, 5.53, 6.08, 6.5 }, // E6: second wing lift
    { 4.3, 4.68, 6.33, 6.83 }, // E7: wing open, eye aglow
    { 5.15, 5.33, 5.68, 5.9 }, // E8: a call under the open wing
    { 6.7, 7.18, 8.0, 8.52 }, // E9: stretch
    { 7.2, 7.36, 7.66, 7.86 }, // E10: a call in the stretch
    { 8.4, 8.68, 9.4, 9.85 }, // E11: flutter
} };

const std::array<BlinkEvent, kBlinkCount> kBlinks { {
    { 1.85, 0.11 },
    { 3.95, 0.10 },
    { 6.35, 0.09 },
    { 6.62, 0.09 },
    { 9.25, 0.11 },
} };

double Envelope::at(double h) const
{
    if (h <= a || h >= d)
        return 0.0;
    if (h < b)
        return RavenMath::smoothstep(a, b, h);
    if (h <= c)
        return 1.0;
    // E2 at 0.95, halfway between 0.86 and 1.04, gives 1 - 0.5 = 0.5.
    return 1.0 - RavenMath::smoothstep(c, d, h);
}

double envelope(int n, double h)
{
    if (n < 1 || n > kEnvelopeCount)
        return 0.0;
    return kEnvelopes[std::size_t(n - 1)].at(h);
}

RavenRig rigAtLoopTime(double g, double k)
{
    RavenRig r;
    // fmod keeps the sign of g: 23 gives 3, but -3 stays -3 and needs the extra loop length to
    // become phase 7.
    double h = std::fmod(g, kLoopSeconds);
    if (h < 0.0)
        h += kLoopSeconds;
    r.phase = h;

    std::array<double, kEnvelopeCount + 1> e {}; // e[1] … e[11]
    for (int n = 1; n <= kEnvelopeCount; ++n)
        e[std::size_t(n)] = envelope(n, h);
    const double a = e[2] + 0.88 * e[3];
    // The sine moves the factor between 0.3 and 1, so the flutter does not drop to zero while E11
    // is up.
    const double flutter = (0.35 * std::sin(18.0 * (h - 8.4)) + 0.65) * e[11];
    const double wave = 0.5 * std::sin(2.2 * g) + 0.5;

    // The idle sines take g, not h: their periods do not divide the 10 seconds, so on the phase
    // they would jump at each wrap.
    r.headTilt = (0.42 * e[1] - 0.4 * e[4] + 0.3 * e[7] - 0.24 * e[9] + 0.22 * e[11]
                     + 0.05 * std::cos(3.3 * g) + 0.09 * std::sin(2.1 * g))
        * k;
    r.headShiftY = (-6.5 * e[1] - 8.5 * e[4] - 8.0 * e[7] - 13.5 * e[9] - 4.0 * e[11]
                       - 2.5 * std::sin(2.1 * g))
        * k;
    r.headShiftX = (9.5 * e[4] - 10.5 * e[1] - 7.0 * e[7] + 5.0 * e[9] - 4.0 * e[11]) * k;
    r.beakOpen = std::clamp((0.8 * e[8] + a + 0.95 * e[10]) * k, 0.0, 1.0);
    r.wingLift = std::clamp((0.52 * a + 0.2 * e[4] + 0.98 * std::max(e[5], e[6]) + 0.62 * e[9]
                                + 0.55 * flutter + 0.14 * (0.5 * std::sin(2.4 * g - 0.4) + 0.5))
            * k,
        0.0, 1.05);
    r.wingSpread = std::clamp(
        (0.18 * (0.5 * std::cos(2.8 * g) + 0.5) + 0.65 * a + e[7] + 0.55 * e[9] + 0.95 * flutter)
            * k,
        0.0, 1.05);
    r.wingReach = std::clamp(
        (0.2 * wave + 0.38 * e[1] + 0.75 * a + e[7] + 0.55 * e[9] + 0.7 * flutter) * k, 0.0, 1.05);
    r.tailAngle = (0.15 * e[1] - 0.2 * e[4] - 0.24 * e[7] + 0.2 * e[9] - 0.16 * flutter
                      + 0.08 * std::sin(1.9 * g + 0.8))
        * k;
    r.bodySway = (0.03 * std::sin(1.4 * g) + 0.065 * e[4] + 0.085 * e[9] - 0.035 * e[1]) * k;
    // Reads the beak's clamped value, as the eye glow does, so beakOpen has to be set before both.
    r.breath = (0.45 * std::sin(2.7 * g) + 0.55 + 0.35 * r.beakOpen) * k;

    // Each blink is a raised cosine: 0.055 s from the first centre, half of its 0.11, gives (1 +
    // cos(π/2)) / 2 = 0.5. The larger value wins if blinks overlap.
    for (const BlinkEvent &blink : kBlinks) {
        const double distance = std::abs(h - blink.centre);
        if (distance < blink.halfWidth)
            r.blink = std::max(
                r.blink, (1.0 + std::cos(std::numbers::pi * distance / blink.halfWidth)) / 2.0);
    }
    // The 0.35 floor is not scaled by k, so the eye still glows at a low amplitude.
    r.eyeGlow = std::clamp(0.65 * std::max(e[7], r.beakOpen) + 0.35, 0.0, 1.0);
    return r;
}

RavenRig rigAt(double seconds, bool playing)
{
    return playing ? rigAtLoopTime(kPlayingTempo * seconds, 1.0)
                   : rigAtLoopTime(kPausedTempo * seconds, kPausedAmplitude);
}

} // namespace RavenChoreography
