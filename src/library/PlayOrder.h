#pragma once

#include <QStringList>

#include <functional>

// Repeat modes in the order the repeat button cycles through them.
enum class RepeatMode { Off = 0, All = 1, One = 2 };

// The next button's text for each mode: "Off", "All", "One".
QString repeatModeText(RepeatMode mode);

// Clamps a stored integer to a repeat mode (anything outside 0..2 is clamped to the nearest).
RepeatMode repeatModeFromInt(int value);

struct PlayOrderInput
{
    int rowCount = 0;
    int currentRow = -1; // row last started, -1 when there is none
    int delta = 1; // +1 next, -1 previous
    bool automatic = false; // the end of a track, as opposed to a button
    RepeatMode repeat = RepeatMode::Off;
    bool shuffle = false;
};

// Finds the first row (in row order) whose identity equals the given one, or -1.
using RowLookup = std::function<int(const QString &identity)>;
// A uniformly distributed 32-bit random number.
using RandomSource = std::function<quint32()>;

// Picks the row that Next, Previous or the end of a track plays, or -1 for "play nothing".
// Queued entries (upNext) come first when moving forward: they are taken from the front and
// consumed, entries that match no row are dropped. Then: Repeat One replays the current row
// on the automatic advance; shuffle picks any row but the current one; otherwise the
// neighbour, wrapping around except for the automatic advance past the end with repeat Off.
// Without a random source the process-wide generator is used.
int choosePlayTarget(const PlayOrderInput &input, QStringList &upNext, const RowLookup &rowOf,
    const RandomSource &random = {});
