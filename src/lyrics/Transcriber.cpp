/*
 * Runs a chain of lyric sources, each tried only when the one before gave no usable lines, and
 * wraps the winning lines with their LRC text. The stages share one cancel flag, checked after
 * each slow step because a cancelled stage can look just like one that found nothing. Decoding
 * waits until the first two sources have failed, and its segments then serve both the recogniser
 * and the final map.
 */
#include "lyrics/Transcriber.h"

#include "lyrics/LyricsAligner.h"
#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/SpeechRecognizer.h"
#include "lyrics/WhisperRunner.h"

#include <QTemporaryDir>

namespace {

LyricsData timedResult(const QString &source, const QList<LyricLine> &lines, const QString &title,
    const QString &artist)
{
    LyricsData data;
    data.source = source;
    data.lines = lines;
    data.synced = true;
    data.text = buildLrc(lines, title, artist);
    return data;
}

} // namespace

QList<LyricLine> acousticPhraseMap(const QList<VocalSegment> &segments)
{
    QList<LyricLine> lines;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Rounds to the nearest second but shows at least 1: 1500 ms gives 2, while 300 ms would
        // round to 0.
        const qint64 seconds
            = std::max<qint64>(1, (segments[i].endMs - segments[i].startMs + 500) / 1000);
        lines.append({ segments[i].startMs,
            QStringLiteral("\u266A Vocal / melodic phrase %1 (%2s)").arg(i + 1).arg(seconds) });
    }
    if (lines.isEmpty())
        lines.append({ 0, QStringLiteral("\u266A Instrumental / ambient track") });
    return lines;
}

LyricsData transcribeTrack(const QString &path, const QString &title, const QString &artist,
    const QString &knownText, const TranscriptionControl &control)
{
    if (!knownText.trimmed().isEmpty()) {
        LyricsData r = alignLyrics(knownText, path, 0, control);
        if (control.isCancelled())
            return {};
        if (!r.isEmpty()) {
            // Only the text is rebuilt, with this title and artist; the aligner's source and lines
            // stay.
            r.text = buildLrc(r.lines, title, artist);
            return r;
        }
    }

    const QList<WhisperWord> words = runWhisperWordStream(path, control);
    if (control.isCancelled())
        return {};
    // A lone word or two over an instrumental is Whisper inventing lyrics, not a transcript.
    if (heardSpeech(words)) {
        const QList<LyricLine> lines = wordsToPhrases(words);
        if (!lines.isEmpty())
            return timedResult(QString::fromLatin1(kSourceWhisperStt), lines, title, artist);
    }

    QList<qint16> samples;
    if (!decodeToPcm16k(path, samples) || samples.isEmpty() || control.isCancelled())
        return {};
    // Must outlive the recogniser call below, since its destructor deletes the WAV.
    QTemporaryDir dir;
    // With an empty path analyzeVocals writes no WAV but still returns segments, so the phrase map
    // works without a temporary folder.
    const QString vocalFile
        = dir.isValid() ? dir.filePath(QStringLiteral("vocal16k.wav")) : QString();
    const QList<VocalSegment> segments = analyzeVocals(samples, vocalFile);
    samples.clear();
    // Without any vocal stretch there is nothing to recognise, and the recogniser would only
    // invent a word or two from the silence.
    QList<LyricLine> speech;
    if (!vocalFile.isEmpty() && !segments.isEmpty())
        speech = runSystemSpeechStt(vocalFile, segments, control);
    if (control.isCancelled())
        return {};
    if (!speech.isEmpty())
        return timedResult(QString::fromLatin1(kSourceLocalAudioStt), speech, title, artist);
    return timedResult(
        QString::fromLatin1(kSourcePhraseMap), acousticPhraseMap(segments), title, artist);
}
