#pragma once

#include "lyrics/LyricsData.h"
#include "lyrics/LyricsVocabulary.h"
#include "lyrics/TranscriptionControl.h"
#include "lyrics/VocalAnalysis.h"
#include "lyrics/WhisperRunner.h"

#include <QList>
#include <QString>

// The local speech recogniser: pocketsphinx_continuous from the Debian packages with its US
// English model (or only the words of known lyrics), run as child processes on 16 kHz mono WAV
// files. A process per chunk keeps a crash or a hang of the recogniser out of the player and
// killable at once. Without it every call here yields nothing and the callers fall back.

inline constexpr const char *kSourceLocalAudioStt = "Auto-Transcript (Local Audio STT)";

// One stretch of the vocal file given to one recogniser run. Words starting in
// [startMs, endMs) belong to it; the audio handed over reaches a little beyond both ends.
struct SpeechChunk
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const SpeechChunk &) const = default;
};

// What one recogniser run printed, with the chunk it ran on and where its audio began.
struct SpeechChunkOutput
{
    SpeechChunk chunk;
    qint64 audioOffsetMs = 0;
    QString output;
};

// The recogniser's program, or empty when it is not installed.
QString findSpeechRecognizer();

// The recogniser's US English pronunciation dictionary, in the model folder that belongs to
// `program` (<prefix>/share/pocketsphinx/model/en-us/cmudict-en-us.dict for <prefix>/bin), or
// empty when there is none.
QString findSpeechDictionary(const QString &program);

// How many recogniser runs go at once: one per core, at most 8.
int speechWorkerCount();

// Splits a vocal track of `totalMs` into chunks of at most about 45 s (at least 20 s), as
// many as a multiple of `workers` so all of them finish together, cutting only in the middle
// of pauses of 0.5 s or more between vocal segments (the one nearest to each even split point,
// within half a chunk of it), so that no word is cut.
QList<SpeechChunk> planSpeechChunks(
    const QList<VocalSegment> &segments, qint64 totalMs, int workers);

// Turns recogniser output ("word start end confidence" lines, seconds) into words: fillers
// such as <s>, <sil>, </s> and [NOISE] dropped, "(2)" alternates stripped, times shifted by
// each chunk's audio offset, words kept once by the chunk their start falls in, segments at
// pauses of 420 ms or more (the rule used for whisper-cli's words).
QList<WhisperWord> speechOutputToWords(const QList<SpeechChunkOutput> &outputs);

// Limit for one whole recognition of `audioMs` of audio. The recogniser needs about a quarter
// of real time on one core; twice that plus 20 s for model loading covers a slow machine, a
// hang in a short song shows within half a minute, and nobody waits more than 90 s.
qint64 speechRecognitionBoundMs(qint64 audioMs);

// Recognises the 16 kHz mono `vocalWav` chunk by chunk, several runs in parallel, and returns
// the words, or an empty list when the recogniser is missing, any run fails, crashes or passes
// the bound, or the control is cancelled (the runs are killed at once then). With a usable
// `vocabulary` the runs hear only its words, else the general English model.
QList<WhisperWord> recognizeSpeechWords(const QString &vocalWav, const QList<SpeechChunk> &chunks,
    qint64 boundMs, const TranscriptionControl &control = {},
    const LyricsVocabulary &vocabulary = {});

// The words that lie in (or within 300 ms of) a vocal segment; the recogniser hears words in
// silence and steady noise that nobody sang.
QList<WhisperWord> wordsInVocalSegments(
    const QList<WhisperWord> &words, const QList<VocalSegment> &segments);

// Timed phrase lines recognised from a 16 kHz mono WAV file, or an empty list. With the vocal
// segments of the file, it is recognised in chunks cut at their pauses, in parallel, and only
// words within the segments count. Words that are not heardSpeech() give an empty list too.
// Bounded by speechRecognitionBoundMs of its length.
QList<LyricLine> runSystemSpeechStt(const QString &wavPath,
    const QList<VocalSegment> &segments = {}, const TranscriptionControl &control = {});
