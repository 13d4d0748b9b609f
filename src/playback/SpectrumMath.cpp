#include "playback/SpectrumMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SpectrumMath {

namespace {

Tables buildTables()
{
    Tables t {};
    for (int i = 0; i < kWindowSize; ++i)
        t.window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kWindowSize - 1));
    for (int i = 0; i < kWindowSize; ++i) {
        int r = 0;
        for (int bit = 0; bit < 11; ++bit)
            if (i & (1 << bit))
                r |= 1 << (10 - bit);
        t.bitReverse[i] = r;
    }
    for (int k = 0; k < kWindowSize / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * k / kWindowSize;
        t.twiddle[k] = { std::cos(angle), std::sin(angle) };
    }
    int a = 1;
    for (int i = 0; i < kBandCount; ++i) {
        const int b = static_cast<int>(
            std::lround(std::pow(double(kTopBin), (i + 1) / double(kBandCount))));
        a = std::min(std::max(a + 1, b), kTopBin);
        t.bandEdge[i] = a;
    }
    return t;
}

using Spectrum = std::array<std::complex<double>, kWindowSize>;

// In-place iterative radix-2 decimation in time; input already in bit-reversed order.
// The butterflies work on the real and imaginary parts directly (std::complex is laid out as
// two doubles): its operator* checks for infinities and NaNs and, with the pairs passing
// through the stack, made the transform about ten times slower. Samples are always finite.
void transform(Spectrum &x, const Tables &t)
{
    double *d = reinterpret_cast<double *>(x.data());
    for (int size = 2; size <= kWindowSize; size *= 2) {
        const int half = size / 2;
        const int step = kWindowSize / size;
        for (int start = 0; start < kWindowSize; start += size) {
            for (int j = 0; j < half; ++j) {
                const double wr = t.twiddle[j * step].real();
                const double wi = t.twiddle[j * step].imag();
                double *even = d + 2 * (start + j);
                double *odd = d + 2 * (start + j + half);
                const double oddRe = wr * odd[0] - wi * odd[1];
                const double oddIm = wr * odd[1] + wi * odd[0];
                const double evenRe = even[0];
                const double evenIm = even[1];
                even[0] = evenRe + oddRe;
                even[1] = evenIm + oddIm;
                odd[0] = evenRe - oddRe;
                odd[1] = evenIm - oddIm;
            }
        }
    }
}

double squaredMagnitude(const std::complex<double> &z)
{
    // std::norm goes through std::abs (a hypot call) unless built with fast maths.
    return z.real() * z.real() + z.imag() * z.imag();
}

} // namespace

const Tables &tables()
{
    static const Tables t = buildTables();
    return t;
}

// Both channels go through one complex transform, the left one as the real part and the right
// one as the imaginary part. For real signals l and r and z = l + i·r the two spectra are
// L[k] = (Z[k] + conj(Z[N-k])) / 2 and R[k] = (Z[k] - conj(Z[N-k])) / 2i, which makes the
// averaged power (|L[k]|² + |R[k]|²) / 2 = (|Z[k]|² + |Z[N-k]|²) / 4: the band sums need no
// separation at all. Equal or opposite channels (mono material) give |L[k]|², as they must.
Bands computeBands(const float *left, const float *right)
{
    const Tables &t = tables();
    thread_local Spectrum z;
    for (int k = 0; k < kWindowSize; ++k)
        z[t.bitReverse[k]] = { left[k] * t.window[k], right[k] * t.window[k] };
    transform(z, t);

    Bands bands {};
    int lower = 1;
    for (int i = 0; i < kBandCount; ++i) {
        double sum = 0.0;
        for (int d = lower; d < t.bandEdge[i]; ++d)
            sum += squaredMagnitude(z[d]) + squaredMagnitude(z[kWindowSize - d]);
        lower = t.bandEdge[i];
        const double power = 0.25 * sum;
        // 512 is the magnitude a full-scale sine reaches in its bin with this window.
        const double db = 20.0 * std::log10(std::max(1e-9, std::sqrt(power) / 512.0));
        bands[i] = static_cast<float>(std::clamp((db + 66.0) / 66.0, 0.0, 1.0));
    }
    return bands;
}

} // namespace SpectrumMath
