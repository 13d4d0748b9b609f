#pragma once

#include <algorithm>

// The one easing curve the raven's masks and envelopes share.
namespace RavenMath {

// 0 at `a`, 1 at `b`, eased by 3t² − 2t³ between them; `a` may be larger than `b` (a falling
// ramp). A zero-width ramp is a step at `b`.
inline double smoothstep(double a, double b, double v)
{
    if (a == b)
        return v < b ? 0.0 : 1.0;
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace RavenMath
