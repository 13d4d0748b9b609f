#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The ten-band equalizer's fixed data: band labels (libVLC's standard bands, 60 Hz to 16 kHz,
// in the same order), the gain range of one band and the built-in presets. The last entry of
// the preset drop-down, "Custom", has no values of its own: it is whatever the sliders show.
namespace EqualizerPresets {

inline constexpr int kBandCount = 10;
inline constexpr int kMinGainDb = -12;
inline constexpr int kMaxGainDb = 12;
inline constexpr int kPresetCount = 8;
// Index of "Custom" in the drop-down, after the eight presets.
inline constexpr int kCustomIndex = kPresetCount;

using Gains = std::array<int, kBandCount>;

// Band labels shown under the sliders, band 0 first.
const QStringList &bandLabels();

// "Flat", "Metal", … "Cinematic", "Custom": the drop-down's items in order.
const QStringList &presetNames();

// The eight presets' gains in dB, index 0 ("Flat") first. A process-wide constant.
const std::array<Gains, kPresetCount> &presetGains();

// Index of the first preset whose ten values equal `gains`, or kCustomIndex when none does.
// Fewer than ten values count the missing bands as 0.
int presetIndexFor(const QList<int> &gains);

} // namespace EqualizerPresets
