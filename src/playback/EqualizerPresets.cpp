/*
 * Serves the equalizer's fixed lists from function-local statics, built on first call and shared
 * by reference afterwards. The tables are tied by index alone: a name's position is its row in the
 * gains, and the last name has no row, so presetIndexFor answers with its index when nothing
 * matches.
 */
#include "playback/EqualizerPresets.h"

namespace EqualizerPresets {

const QStringList &bandLabels()
{
    static const QStringList labels { QStringLiteral("60"), QStringLiteral("170"),
        QStringLiteral("310"), QStringLiteral("600"), QStringLiteral("1K"), QStringLiteral("3K"),
        QStringLiteral("6K"), QStringLiteral("12K"), QStringLiteral("14K"), QStringLiteral("16K") };
    return labels;
}

const QStringList &presetNames()
{
    static const QStringList names { QStringLiteral("Flat"), QStringLiteral("Metal"),
        QStringLiteral("Rock"), QStringLiteral("Classical"), QStringLiteral("Electronic"),
        QStringLiteral("Bass Boost"), QStringLiteral("Vocal"), QStringLiteral("Cinematic"),
        QStringLiteral("Custom") };
    return names;
}

const std::array<Gains, kPresetCount> &presetGains()
{
    static constexpr std::array<Gains, kPresetCount> presets { {
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, // Flat
        { 5, 4, 2, -2, -1, 2, 3, 4, 3, 2 }, // Metal
        { 4, 3, 0, -2, -1, 2, 3, 4, 3, 2 }, // Rock
        { 0, 0, 0, 0, 0, 0, -1, -1, 0, 0 }, // Classical
        { 4, 3, 0, -2, 0, 2, 4, 3, 2, 2 }, // Electronic
        { 6, 5, 3, 1, 0, 0, 0, 0, 0, 0 }, // Bass Boost
        { -2, -2, -1, 1, 4, 4, 2, 0, -1, -1 }, // Vocal
        { 4, 3, 1, -1, 0, 2, 3, 2, 1, 0 }, // Cinematic
    } };
    return presets;
}

int presetIndexFor(const QList<int> &gains)
{
    const auto &presets = presetGains();
    for (int p = 0; p < kPresetCount; ++p) {
        bool same = true;
        // `same` in the condition ends a row at its first mismatch. {6, 5, 3, 1} is padded with
        // zeros and matches row 5, Bass Boost; an empty list matches row 0.
        for (int band = 0; band < kBandCount && same; ++band)
            same = presets[p][band] == (band < gains.size() ? gains[band] : 0);
        if (same)
            return p;
    }
    return kCustomIndex;
}

} // namespace EqualizerPresets
