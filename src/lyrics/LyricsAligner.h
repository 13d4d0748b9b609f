#pragma once

#include "lyrics/LyricsData.h"
#include "lyrics/TranscriptionControl.h"
#include "lyrics/VocalAnalysis.h"
#include "lyrics/WhisperRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Source labels of the three ways known lyrics get their times.
inline constexpr const char *kSourceWhisperSynced = "Auto-Transcript (Whisper AI Synced Lyrics)";
inline constexpr const char *kSourceLocalSttSynced = "Auto-Transcript (Local STT Synced Lyrics)";
inline constexpr const char *kSourceAudioSynced = "Auto-Transcript (Audio-Synced Lyrics)";

// Times each line of the plain `knownText` against the audio of `path`: by Whisper's words,
// else by the local recogniser's words (when enough of them match the lyrics), else spread over
// the vocal segments (or evenly over max(durationHintMs, the decoded length)). Empty when the
// text has no usable line, or when the control was cancelled. Reports "timing lyrics to the
// vocals…" through the control while the recogniser runs.
LyricsData alignLyrics(const QString &knownText, const QString &path, qint64 durationHintMs,
    const TranscriptionControl &control = {});

// The lyrics lines that get times: time tags removed, blank lines and "[...]" lines dropped.
QStringList lyricsLinesOf(const QString &knownText);

// Word alignment of lyrics lines against recognised words; one strictly increasing time per
// line. `words` must not be empty. `strongMatches` receives the number of lyrics words matched
// by an equal or close recognised word.
QList<LyricLine> alignLinesToWords(
    const QStringList &lines, const QList<WhisperWord> &words, int *strongMatches = nullptr);

// Where the word alignment puts each line before lines without a matched word are filled in:
// a start per line that has one, whether the line's first or second word was heard as itself
// (or a close word), and the number of strong matches as above.
struct WordLineStarts
{
    std::vector<std::optional<qint64>> starts;
    std::vector<bool> heard;
    int strongMatches = 0;
};
WordLineStarts wordLineStarts(const QStringList &lines, const QList<WhisperWord> &words);

// Places every line, in order, on one of the vocal `onsets` (ascending ms): each repetition of a
// chorus after the one before it, as far from the previous line as the previous line's
// syllables at one singing rate say (the rate that fits the song best, tried from 0.14 to 0.40 s
// a syllable), vocal time left without a line kept small, and near the start the recogniser
// heard for a line when `heard` has one. A heard start within 700 ms of its onset is kept as
// the more precise time. Empty when there are fewer onsets than lines, or more than 150,000
// pairs of a line and an onset.
QList<LyricLine> placeLinesOnOnsets(const QStringList &lines, const QList<qint64> &onsets,
    const QList<VocalSegment> &segments, const std::vector<std::optional<qint64>> &heard);

// Syllables of a lyrics line: the vowel groups of each word, at least one a word.
int syllableCount(const QString &line);

// The fallback: lines spread over vocal segments, or evenly over `durationMs` without them.
QList<LyricLine> spreadLines(
    const QStringList &lines, const QList<VocalSegment> &segments, qint64 durationMs);

double wordSimilarity(const QString &a, const QString &b);
QString phoneticKey(const QString &word);
int editDistance(const QString &a, const QString &b);
