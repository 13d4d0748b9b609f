#pragma once

#include <QList>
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
// True for a row the order must pass over (its file is gone, or it failed to play this run).
using RowSkip = std::function<bool(int row)>;

struct PlayTarget
{
    int row = -1; // the row to play, -1 for "play nothing"
    // Rows passed over on the way, in the order they were met (queued ones included).
    QList<int> passedOver;
    // Every row was passed over: nothing in the playlist can be played.
    bool nothingPlayable = false;

    friend bool operator==(const PlayTarget &, const PlayTarget &) = default;
};

// Picks the row that Next, Previous or the end of a track plays.
// Queued entries (upNext) come first when moving forward: they are taken from the front and
// consumed, entries that match no row are dropped. Then: Repeat One replays the current row
// on the automatic advance; shuffle picks any row but the current one; otherwise the
// neighbour, wrapping around except for the automatic advance past the end with repeat Off.
// Without a current row, Next starts at the first row and Previous at the last.
// Rows that `skip` names are passed over: the search goes on in the same direction (forward
// from a shuffled pick), wrapping as above, for at most one full round of the playlist; the
// current row is taken again only when no other row can play. Repeat One never passes over a
// current row it cannot play: it plays nothing.
// Without a random source the process-wide generator is used.
PlayTarget choosePlayTarget(const PlayOrderInput &input, QStringList &upNext,
    const RowLookup &rowOf, const RandomSource &random = {}, const RowSkip &skip = {});
