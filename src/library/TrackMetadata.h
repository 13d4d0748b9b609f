#pragma once

#include <QString>
#include <QtGlobal>

// Title, artist, album and duration of one local file, as the tag reader found them. A plain
// value: it travels in a QList<TrackMetadata> through a future back to the GUI thread.
struct TrackMetadata
{
    // The path exactly as it was handed to the reader; results are matched to playlist rows
    // by this string, never by position.
    QString path;
    // Never empty in a returned record: the title tag, or the file name without its suffix.
    QString title;
    QString artist; // empty when the file has no artist tag
    QString album; // empty when the file has no album tag
    // Milliseconds as the parser reports them; 0 or negative when it cannot tell.
    qint64 durationMs = 0;

    friend bool operator==(const TrackMetadata &, const TrackMetadata &) = default;
};

// "minutes:seconds" with two-digit seconds and no hours field: 187000 gives "3:07",
// 3725000 gives "62:05". Negative values read as 0.
QString formatDuration(qint64 ms);

// The milliseconds of a formatDuration text ("3:07" gives 187000); -1 for any other text,
// such as the "—" of a length not known yet.
qint64 parseDuration(const QString &text);
