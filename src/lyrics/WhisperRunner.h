#pragma once

#include "lyrics/LyricsData.h"
#include "lyrics/TranscriptionControl.h"

#include <QList>
#include <QString>

// One word recognised by the speech engine.
struct WhisperWord
{
    qint64 startMs = 0;
    qint64 endMs = 0; // never before startMs
    QString text; // the token as printed, trimmed, musical-note signs removed
    QString norm; // normalizeWord(text), never empty
    int segment = 0; // words of one stretch of continuous singing share it
};

// Pause between two words (ms) that starts a new segment.
inline constexpr qint64 kWordSegmentPauseMs = 420;

// Finds whisper-cli and its model: folders beside the executable ("whisper",
// "../third_party/whisper", "third_party/whisper"), then whisper-cli on PATH with the model in
// the per-user data folder's "whisper/". Fills both absolute paths on success.
bool findWhisper(QString &exePath, QString &modelPath);

// Runs whisper-cli with word-level output on the media file `path` (at most 90 s; a raised
// cancel flag kills it sooner) and returns its words, or an empty list.
QList<WhisperWord> runWhisperWordStream(
    const QString &path, const TranscriptionControl &control = {});

// Parses whisper-cli's "[hh:mm:ss.mmm --> hh:mm:ss.mmm] token" lines into words: annotations
// and note signs skipped, segments at pauses of 420 ms or more, note signs and annotations.
QList<WhisperWord> parseWhisperWordLines(const QString &output);

// Letters and digits only, lower-cased.
QString normalizeWord(const QString &text);

// Whether recognised words are someone speaking or singing: somewhere in them a run of three
// words, each at most 0.8 s long and starting within 0.3 s of the end of the one before. An
// instrumental comes back from a recogniser as a lone word now and then ("I'm" on a chord over
// noise, "Ooh" on organ chords, "You" on a tone), each stretched over a held sound and seconds
// apart; speech comes as quick runs of short words. Fewer than three words are never speech.
bool heardSpeech(const QList<WhisperWord> &words);

// Groups words into phrase lines of at most 10 words / about 52 characters, timed at each
// phrase's first word.
QList<LyricLine> wordsToPhrases(const QList<WhisperWord> &words);
