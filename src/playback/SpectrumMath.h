#pragma once

#include <array>
#include <complex>

// Spectrum analysis of one 2048-sample stereo window into 64 logarithmic band levels.
// The tables are built once per process and shared read-only by every thread.
namespace SpectrumMath {

inline constexpr int kWindowSize = 2048;
inline constexpr int kBandCount = 64;
// Bins up to 836 (about 18 kHz at 44.1 kHz) are spread over the 64 bands.
inline constexpr int kTopBin = 836;

using Bands = std::array<float, kBandCount>;

struct Tables
{
    std::array<double, kWindowSize> window; // Hann, symmetric over 2047
    std::array<int, kWindowSize> bitReverse; // 11-bit reversal
    std::array<std::complex<double>, kWindowSize / 2> twiddle;
    std::array<int, kBandCount> bandEdge; // exclusive upper bin of each band
};

const Tables &tables();

// Levels in 0..1 for the two channel windows (each kWindowSize samples in -1..1): the power
// of both channels averaged per bin. One complex FFT serves both channels, stereo or mono;
// equal or exactly opposite channels give the levels of the left channel alone.
Bands computeBands(const float *left, const float *right);

} // namespace SpectrumMath
