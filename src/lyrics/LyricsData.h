#pragma once

#include <QList>
#include <QString>

// One line of lyrics: a time in ms from the start of the track, or -1 for untimed text.
struct LyricLine
{
    qint64 timeMs = -1;
    QString text;
};

// The lyrics value every source, transcriber and the lyrics card pass around.
struct LyricsData
{
    QString source;
    QString text;
    QList<LyricLine> lines;
    bool synced = false;

    bool isEmpty() const { return text.trimmed().isEmpty() && lines.isEmpty(); }
};

// Lenient LRC parser: time tags anywhere on a line, 1-3 digit fractions, [offset:],
// header lines dropped. Text without any time tag becomes unsynced lines. Re-entrant.
LyricsData parseLrc(const QString &text, const QString &source);

// "[mm:ss.xx]"; negative times are written as 0, minutes grow past two digits.
QString formatLrcTimestamp(qint64 ms);

// LRC text for timed (or untimed) lines with optional [ti:]/[ar:] headers and our [by:] mark.
QString buildLrc(const QList<LyricLine> &lines, const QString &title, const QString &artist);
