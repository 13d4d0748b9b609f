#include "lyrics/SpeechRecognizer.h"

#include "lyrics/Pcm16kDecoder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

const QString kRecognizerProgram = QStringLiteral("pocketsphinx_continuous");
constexpr qint64 kMaxRecognitionBoundMs = 90000;
constexpr qint64 kRecognitionBaseMs = 20000;
constexpr int kKillGraceMs = 1000;
constexpr int kWaitSliceMs = 50;
// Chunks: long enough that loading the model (0.5 s for the general one, 0.04 s for a lyrics
// vocabulary) and the lead-in below stay small beside the work, short enough that a song keeps
// every worker busy; their count is a multiple of the workers, so that all workers finish
// together. On a 3-minute song twice as many, smaller chunks measured slower, not faster: the
// chunks of one round already finish within about 15 % of each other.
constexpr qint64 kMaxChunkMs = 45000;
constexpr qint64 kMinChunkMs = 20000;
constexpr qint64 kMinCutPauseMs = 500;
// Audio handed to a run before and after its own range. The recogniser's cepstral mean
// normalisation adapts over its first seconds, so a chunk starts with 2 s of the audio before
// it (words heard there belong to the previous chunk); the tail keeps a last word whole.
constexpr qint64 kChunkLeadInMs = 2000;
constexpr qint64 kChunkTailMs = 300;
constexpr int kMaxParallelRuns = 8;

bool isFiller(const QString &token)
{
    return token.startsWith(u'<') || token.startsWith(u'[') || token.startsWith(u'+');
}

// "word(2)" is the recogniser's second pronunciation of "word".
QString stripAlternate(const QString &token)
{
    if (token.endsWith(u')')) {
        const qsizetype open = token.lastIndexOf(u'(');
        if (open > 0) {
            bool digits = open + 1 < token.size() - 1;
            for (qsizetype i = open + 1; i < token.size() - 1; ++i)
                digits = digits && token[i].isDigit();
            if (digits)
                return token.left(open);
        }
    }
    return token;
}

struct RunResult
{
    bool ok = false;
    QString output;
};

RunResult runRecognizer(const QString &program, const QStringList &modelArguments,
    const QString &wav, const QString &outFile, const QDeadlineTimer &deadline,
    const TranscriptionControl &control, const std::atomic_bool &abandoned)
{
    QProcess process;
    // Output goes to a file: no pipe to drain while several runs are waited for.
    process.setStandardOutputFile(outFile);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Search caps and a single search pass: without them a chord-heavy stretch takes three
    // times as long, and on our benchmark songs the words and their times came out the same.
    const QStringList arguments
        = QStringList { QStringLiteral("-infile"), QDir::toNativeSeparators(wav),
              QStringLiteral("-time"), QStringLiteral("yes"), QStringLiteral("-logfn"),
              QProcess::nullDevice(), QStringLiteral("-maxhmmpf"), QStringLiteral("5000"),
              QStringLiteral("-maxwpf"), QStringLiteral("10"), QStringLiteral("-fwdflat"),
              QStringLiteral("no"), QStringLiteral("-bestpath"), QStringLiteral("no") }
        + modelArguments;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return {};
    bool finished = false;
    while (!finished && !deadline.hasExpired() && !control.isCancelled() && !abandoned.load())
        finished = process.waitForFinished(kWaitSliceMs) || process.state() == QProcess::NotRunning;
    if (!finished) {
        process.kill();
        process.waitForFinished(kKillGraceMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QFile file(outFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return { true, QString::fromUtf8(file.readAll()) };
}

// Length of a canonical 16 kHz mono 16-bit WAV: 32 bytes per ms after the 44-byte header.
qint64 wavDurationMs(const QString &wav)
{
    return std::max<qint64>(0, QFileInfo(wav).size() - 44) / 32;
}

} // namespace

QString findSpeechRecognizer()
{
    return QStandardPaths::findExecutable(kRecognizerProgram);
}

QString findSpeechDictionary(const QString &program)
{
    if (program.isEmpty())
        return {};
    const QString dictionary = QFileInfo(program).absoluteDir().filePath(
        QStringLiteral("../share/pocketsphinx/model/en-us/cmudict-en-us.dict"));
    return QFileInfo(dictionary).isFile() ? QFileInfo(dictionary).canonicalFilePath() : QString();
}

int speechWorkerCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, kMaxParallelRuns);
}

QList<SpeechChunk> planSpeechChunks(
    const QList<VocalSegment> &segments, qint64 totalMs, int workers)
{
    QList<SpeechChunk> chunks;
    if (totalMs <= 0)
        return chunks;
    const qint64 w = std::max(1, workers);
    const qint64 rounds = (totalMs + w * kMaxChunkMs - 1) / (w * kMaxChunkMs);
    const qint64 count
        = std::clamp<qint64>(w * rounds, 1, std::max<qint64>(1, totalMs / kMinChunkMs));
    QList<qint64> cuts;
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (segments[i + 1].startMs - segments[i].endMs >= kMinCutPauseMs)
            cuts.append((segments[i].endMs + segments[i + 1].startMs) / 2);
    }
    const qint64 ideal = totalMs / count;
    qint64 chunkStart = 0;
    for (qint64 k = 1; k < count; ++k) {
        // The pause nearest to the even split point, if one lies within half a chunk of it.
        const qint64 target = k * totalMs / count;
        qint64 best = -1;
        for (qint64 cut : cuts) {
            if (cut - chunkStart < kMinChunkMs || totalMs - cut < kMinChunkMs
                || std::llabs(cut - target) > ideal / 2)
                continue;
            if (best < 0 || std::llabs(cut - target) < std::llabs(best - target))
                best = cut;
        }
        if (best < 0)
            continue;
        chunks.append({ chunkStart, best });
        chunkStart = best;
    }
    chunks.append({ chunkStart, totalMs });
    return chunks;
}

QList<WhisperWord> speechOutputToWords(const QList<SpeechChunkOutput> &outputs)
{
    QList<WhisperWord> words;
    for (const SpeechChunkOutput &chunk : outputs) {
        const qsizetype firstOfChunk = words.size();
        // A word that runs over the cut was heard by the chunk it began in; the neighbour's
        // partial copy of it is not a second word.
        const qint64 previousEnd = words.isEmpty() ? -1 : words.back().endMs;
        for (const QString &raw : chunk.output.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = raw.simplified().split(u' ');
            if (fields.size() != 4)
                continue;
            bool okStart = false, okEnd = false, okConf = false;
            const double start = fields[1].toDouble(&okStart);
            const double end = fields[2].toDouble(&okEnd);
            fields[3].toDouble(&okConf);
            if (!okStart || !okEnd || !okConf || isFiller(fields[0]))
                continue;
            const QString text = stripAlternate(fields[0]);
            const QString norm = normalizeWord(text);
            if (norm.isEmpty())
                continue;
            const qint64 startMs = chunk.audioOffsetMs + std::llround(start * 1000.0);
            const qint64 endMs
                = std::max(startMs, chunk.audioOffsetMs + std::llround(end * 1000.0));
            if (startMs < chunk.chunk.startMs || startMs >= chunk.chunk.endMs)
                continue;
            if (words.size() == firstOfChunk && startMs < previousEnd)
                continue;
            words.append({ startMs, endMs, text, norm, 0 });
        }
    }
    int segment = 0;
    qint64 lastEnd = -10000;
    for (WhisperWord &w : words) {
        if (w.startMs - lastEnd >= kWordSegmentPauseMs)
            ++segment;
        w.segment = segment;
        lastEnd = w.endMs;
    }
    return words;
}

qint64 speechRecognitionBoundMs(qint64 audioMs)
{
    return std::min(kMaxRecognitionBoundMs, kRecognitionBaseMs + std::max<qint64>(0, audioMs) / 2);
}

QList<WhisperWord> recognizeSpeechWords(const QString &vocalWav, const QList<SpeechChunk> &chunks,
    qint64 boundMs, const TranscriptionControl &control, const LyricsVocabulary &vocabulary)
{
    const QString program = findSpeechRecognizer();
    if (program.isEmpty() || chunks.isEmpty() || !QFileInfo(vocalWav).isFile())
        return {};
    const QDeadlineTimer deadline(boundMs);
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};

    // One file per chunk; a single chunk covering the whole file is the file itself.
    QList<qint16> samples;
    const bool whole = chunks.size() == 1 && chunks.front().startMs == 0
        && chunks.front().endMs >= wavDurationMs(vocalWav);
    if (!whole)
        samples = readMonoWav16k(vocalWav);
    const qint64 framesPerMs = kPcmSampleRate / 1000;
    QList<SpeechChunkOutput> outputs(chunks.size());
    QStringList wavs;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        outputs[i].chunk = chunks[i];
        if (whole) {
            wavs.append(vocalWav);
            continue;
        }
        const qint64 from = std::max<qint64>(0, chunks[i].startMs - kChunkLeadInMs);
        const qint64 to
            = std::min<qint64>(samples.size() / framesPerMs, chunks[i].endMs + kChunkTailMs);
        outputs[i].audioOffsetMs = from;
        const QString wav = dir.filePath(QStringLiteral("chunk%1.wav").arg(i));
        if (to <= from
            || !writeMonoWav16k(wav, samples.mid(from * framesPerMs, (to - from) * framesPerMs)))
            return {};
        wavs.append(wav);
    }
    samples.clear();

    QStringList modelArguments;
    if (vocabulary.isUsable()) {
        const QString lm = dir.filePath(QStringLiteral("lyrics.lm"));
        const QString dict = dir.filePath(QStringLiteral("lyrics.dict"));
        QFile lmFile(lm), dictFile(dict);
        if (!lmFile.open(QIODevice::WriteOnly) || !dictFile.open(QIODevice::WriteOnly)
            || lmFile.write(vocabulary.languageModel.toUtf8()) < 0
            || dictFile.write(vocabulary.dictionary.toUtf8()) < 0)
            return {};
        modelArguments = { QStringLiteral("-lm"), QDir::toNativeSeparators(lm),
            QStringLiteral("-dict"), QDir::toNativeSeparators(dict) };
    }

    QThreadPool pool;
    pool.setMaxThreadCount(int(std::min<qsizetype>(speechWorkerCount(), chunks.size())));
    std::atomic_bool abandoned = false;
    QList<QFuture<RunResult>> runs;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const QString wav = wavs[i];
        const QString out = dir.filePath(QStringLiteral("chunk%1.txt").arg(i));
        runs.append(QtConcurrent::run(&pool, [=, &abandoned, &deadline, &control] {
            if (abandoned.load() || control.isCancelled() || deadline.hasExpired())
                return RunResult {};
            RunResult r
                = runRecognizer(program, modelArguments, wav, out, deadline, control, abandoned);
            if (!r.ok)
                abandoned.store(true);
            return r;
        }));
    }
    pool.waitForDone();
    if (abandoned.load() || control.isCancelled())
        return {};
    for (qsizetype i = 0; i < runs.size(); ++i)
        outputs[i].output = runs[i].result().output;
    return speechOutputToWords(outputs);
}

QList<WhisperWord> wordsInVocalSegments(
    const QList<WhisperWord> &words, const QList<VocalSegment> &segments)
{
    constexpr qint64 kToleranceMs = 300;
    QList<WhisperWord> kept;
    qsizetype s = 0;
    for (const WhisperWord &w : words) {
        while (s < segments.size() && segments[s].endMs + kToleranceMs <= w.startMs)
            ++s;
        if (s < segments.size() && segments[s].startMs - kToleranceMs < w.endMs)
            kept.append(w);
    }
    return kept;
}

QList<LyricLine> runSystemSpeechStt(const QString &wavPath, const QList<VocalSegment> &segments,
    const TranscriptionControl &control)
{
    const QFileInfo info(wavPath);
    if (!info.isFile())
        return {};
    const qint64 audioMs = wavDurationMs(wavPath);
    QList<WhisperWord> words
        = recognizeSpeechWords(wavPath, planSpeechChunks(segments, audioMs, speechWorkerCount()),
            speechRecognitionBoundMs(audioMs), control);
    if (!segments.isEmpty())
        words = wordsInVocalSegments(words, segments);
    if (!heardSpeech(words))
        return {};
    return wordsToPhrases(words);
}
