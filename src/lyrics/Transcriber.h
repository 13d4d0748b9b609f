#pragma once

#include "lyrics/LyricsData.h"
#include "lyrics/TranscriptionControl.h"
#include "lyrics/VocalAnalysis.h"

#include <QList>
#include <QString>

inline constexpr const char *kSourceWhisperStt = "Auto-Transcript (Whisper AI Audio STT)";
inline constexpr const char *kSourcePhraseMap = "Auto-Transcript (Acoustic Phrase Map)";

// The whole transcription pipeline, synchronous (run it on a pool thread): known lyrics timed
// to the audio, else Whisper's phrases, else the local recogniser's phrases (either only when
// its words are heardSpeech(): a word or two invented over an instrumental are not lyrics),
// else a map of the vocal stretches. Every non-empty result is synced, its text LRC with the given
// title and artist. Empty only for an undecodable track without usable known lyrics or Whisper
// output, or when the control was cancelled.
LyricsData transcribeTrack(const QString &path, const QString &title, const QString &artist,
    const QString &knownText, const TranscriptionControl &control = {});

// The phrase map: one line per vocal segment, or the instrumental line without any.
QList<LyricLine> acousticPhraseMap(const QList<VocalSegment> &segments);
