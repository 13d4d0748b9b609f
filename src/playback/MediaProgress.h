#pragma once

#include <QtGlobal>

// What the poll reports as the position and length of one opened media, and whether it
// failed without the engine saying so. libVLC's own readings disagree with what was heard in
// two places:
// - A media that never played (a text file named .mp3, an empty file, a URL whose server does
//   not answer) ends in the engine's "ended" state, as if it had been played through.
// - At the end the engine keeps the last time it reported (up to a quarter of a second and
//   the last buffers before the end), and a header that claims hours for a file of seconds
//   leaves that length standing.
// The backend feeds every poll's readings through update(); the position and length it
// returns always fit together (the position never passes the length), and once the media has
// ended both stand at the point where it really ended.
class MediaProgress
{
public:
    // At the end of an honest file the engine's last time lies this close to its length;
    // a length further away was a header's claim.
    static constexpr qint64 kEndSlackMs = 1000;

    struct Readings
    {
        qint64 timeMs = 0; // the engine's time, negative when unknown
        qint64 lengthMs = 0; // the engine's length, 0 or negative when unknown
        bool ended = false; // the engine's state is "ended"
        // The engine decoded audio or video of this media (asked for once, when it ended
        // without any time or length, see needsDecodeCount).
        bool decoded = false;
    };

    struct Shown
    {
        qint64 positionMs = 0;
        qint64 lengthMs = 0;
        bool neverPlayed = false; // ended without a time, a length or anything decoded
    };

    // A new media was opened.
    void reset();
    Shown update(const Readings &readings);

    // True once a time, a length or decoded data was seen for the media.
    bool hasPlayed() const { return m_played; }
    // Whether these readings need the engine's decode count (its statistics): only the first
    // ones after an end without any time or length.
    bool needsDecodeCount(bool ended) const { return ended && !m_played && !m_endSeen; }

private:
    bool m_played = false;
    bool m_endSeen = false;
    qint64 m_furthestMs = 0;
    qint64 m_knownLengthMs = 0;
};
