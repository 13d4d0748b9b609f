#include "lyrics/WhisperRunner.h"

#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/VocalAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kModelFile = QStringLiteral("ggml-base-q5_1.bin");
const QString kProgramName = QStringLiteral("whisper-cli");
constexpr int kWhisperWaitMs = 90000;
constexpr int kKillGraceMs = 1000;
constexpr int kWaitSliceMs = 100;

// Phrase grouping limits: a karaoke line stays readable at about ten words and 52 characters,
// and a breath of 450 ms or more always starts a new line.
constexpr int kMaxPhraseWords = 10;
constexpr int kMaxPhraseChars = 52;
constexpr qint64 kPhrasePauseMs = 450;

const QRegularExpression &wordLinePattern()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\[(\d{2}):(\d{2}):(\d{2})\.(\d{3})\s*-->\s*(\d{2}):(\d{2}):(\d{2})\.(\d{3})\]\s*(.*)$)"));
    return re;
}

bool isUsableProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool usableFolder(const QString &folder, QString &exePath, QString &modelPath)
{
    const QDir dir(folder);
    const QString model = dir.filePath(kModelFile);
    if (!QFileInfo(model).isFile())
        return false;
    for (const QString &candidate :
        { dir.filePath(kProgramName), dir.filePath(QStringLiteral("Release/") + kProgramName) }) {
        if (isUsableProgram(candidate)) {
            exePath = QFileInfo(candidate).absoluteFilePath();
            modelPath = QFileInfo(model).absoluteFilePath();
            return true;
        }
    }
    return false;
}

qint64 stampMs(const QRegularExpressionMatch &m, int first)
{
    return m.captured(first).toLongLong() * 3600000 + m.captured(first + 1).toLongLong() * 60000
        + m.captured(first + 2).toLongLong() * 1000 + m.captured(first + 3).toLongLong();
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u';';
}

bool isClauseEnd(QChar c)
{
    return c == u',' || c == u':';
}

} // namespace

bool findWhisper(QString &exePath, QString &modelPath)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList folders
        = { appDir + QStringLiteral("/whisper"), appDir + QStringLiteral("/../third_party/whisper"),
              appDir + QStringLiteral("/third_party/whisper") };
    for (const QString &folder : folders) {
        if (usableFolder(folder, exePath, modelPath))
            return true;
    }
    // What a Linux user installs: the program on PATH, the model in our data folder.
    const QString onPath = QStandardPaths::findExecutable(kProgramName);
    const QString model = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/whisper/") + kModelFile;
    if (!onPath.isEmpty() && QFileInfo(model).isFile()) {
        exePath = QFileInfo(onPath).absoluteFilePath();
        modelPath = QFileInfo(model).absoluteFilePath();
        return true;
    }
    return false;
}

QString normalizeWord(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            out.append(c.toLower());
    }
    return out;
}

QList<WhisperWord> parseWhisperWordLines(const QString &output)
{
    QList<WhisperWord> words;
    int segment = 0;
    qint64 lastEnd = -10000;
    bool insideParentheses = false;
    bool insideBrackets = false;
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QRegularExpressionMatch m = wordLinePattern().match(line);
        if (!m.hasMatch())
            continue;
        const qint64 start = stampMs(m, 1);
        const qint64 end = stampMs(m, 5);
        QString token = m.captured(9).trimmed();
        if (token.isEmpty())
            continue;
        if (token.contains(QChar(0x266A)) || token.contains(QChar(0x266B))) {
            token.remove(QChar(0x266A));
            token.remove(QChar(0x266B));
            token = token.trimmed();
            ++segment;
            if (token.isEmpty())
                continue;
        }
        const bool openParen = token.contains(u'(');
        const bool openBracket = token.contains(u'[');
        if (openParen || insideParentheses || openBracket || insideBrackets) {
            // A sound annotation such as (music) or [Applause], possibly over several lines.
            if (token.contains(u')'))
                insideParentheses = false;
            else if (openParen)
                insideParentheses = true;
            if (token.contains(u']'))
                insideBrackets = false;
            else if (openBracket)
                insideBrackets = true;
            ++segment;
            continue;
        }
        const QString norm = normalizeWord(token);
        if (norm.isEmpty())
            continue;
        if (start - lastEnd >= kWordSegmentPauseMs)
            ++segment;
        const qint64 wordEnd = qMax(end, start);
        lastEnd = wordEnd;
        words.append({ start, wordEnd, token, norm, segment });
    }
    return words;
}

bool heardSpeech(const QList<WhisperWord> &words)
{
    // Measured with pocketsphinx on generated instrumentals (sine and organ chords, chords over
    // noise, pulses, clicks, noises, tones, sweeps, a hummed tune, a plucked arpeggio) and on
    // flite and espeak-ng voices over the same backings: the invented words mostly last 0.6 to
    // 6 s and never came as two short ones in a row, while every voice gave runs of four or
    // more. The recogniser's confidence column cannot tell them apart: without a lattice pass
    // (-bestpath no) it is always 1, and with one a lone invented word is the only path and
    // scores 1 too, while the voices' real words scored anywhere from 0.003 to 0.98. A full
    // band with drums still draws runs of three now and then; its words stay.
    constexpr int kMinSpokenRun = 3;
    constexpr qint64 kMaxSpokenWordMs = 800;
    constexpr qint64 kMaxSpokenGapMs = 300;
    int run = 0;
    qint64 previousEnd = 0;
    for (const WhisperWord &w : words) {
        if (w.endMs - w.startMs > kMaxSpokenWordMs) {
            run = 0;
        } else {
            run = run > 0 && w.startMs - previousEnd <= kMaxSpokenGapMs ? run + 1 : 1;
            if (run >= kMinSpokenRun)
                return true;
        }
        previousEnd = w.endMs;
    }
    return false;
}

QList<LyricLine> wordsToPhrases(const QList<WhisperWord> &words)
{
    QList<LyricLine> lines;
    QStringList pending;
    qint64 pendingStart = 0;
    int lengthCounter = 0;

    auto emitPending = [&] {
        QString text = pending.join(u' ').simplified();
        if (!text.isEmpty()) {
            text[0] = text[0].toUpper();
            lines.append({ pendingStart, text });
        }
        pending.clear();
        lengthCounter = 0;
    };
    auto startWith = [&](const WhisperWord &w) {
        pendingStart = w.startMs;
        pending.append(w.text);
        lengthCounter = int(w.text.size()) + 1;
    };

    for (qsizetype i = 0; i < words.size(); ++i) {
        const WhisperWord &w = words[i];
        if (pending.isEmpty()) {
            startWith(w);
            continue;
        }
        const WhisperWord &prev = words[i - 1];
        const QChar last = prev.text.isEmpty() ? QChar() : prev.text.back();
        const bool sentenceEnd = isSentenceEnd(last);
        const bool clauseEnd = isClauseEnd(last);
        const bool pronounI
            = w.norm == QLatin1String("i") || w.text.startsWith(QLatin1String("I'"));
        const qint64 gap = w.startMs - prev.endMs;
        bool capitalised = !w.text.isEmpty() && w.text.front().isUpper();
        // A quick "I" straight after a short word is mid-sentence, not a new sentence.
        if (pronounI && prev.endMs - prev.startMs < 600 && gap < 150)
            capitalised = false;
        const qsizetype k = pending.size();
        const bool joins = w.segment == prev.segment && gap < kPhrasePauseMs && !sentenceEnd
            && (!clauseEnd || k < 3) && (!capitalised || k < 3) && k < kMaxPhraseWords
            && w.text.size() + lengthCounter <= kMaxPhraseChars;
        if (joins) {
            pending.append(w.text);
            lengthCounter += int(w.text.size()) + 1;
        } else {
            emitPending();
            startWith(w);
        }
    }
    if (!pending.isEmpty())
        emitPending();
    return lines;
}

QList<WhisperWord> runWhisperWordStream(const QString &path, const TranscriptionControl &control)
{
    QString exePath, modelPath;
    if (!findWhisper(exePath, modelPath) || !QFileInfo::exists(path))
        return {};
    QTemporaryDir dir;
    QString input = path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList direct = { QStringLiteral("mp3"), QStringLiteral("wav"),
        QStringLiteral("ogg"), QStringLiteral("flac") };
    if (!direct.contains(suffix)) {
        // The engine reads only a few formats itself; give it the 16 kHz vocal signal instead.
        QList<qint16> samples;
        if (!dir.isValid() || !decodeToPcm16k(path, samples))
            return {};
        input = dir.filePath(QStringLiteral("whisper_input16k.wav"));
        analyzeVocals(samples, input);
        if (!QFileInfo::exists(input))
            return {};
    } else if (dir.isValid()) {
        bool ascii = true;
        for (QChar c : path)
            ascii = ascii && c.unicode() <= 0x7F;
        if (!ascii) {
            const QString copy = dir.filePath(QStringLiteral("track_input.") + suffix);
            if (QFile::copy(path, copy))
                input = copy;
        }
    }
    if (control.isCancelled())
        return {};

    const int threads = qBound(2, QThread::idealThreadCount() - 1, 8);
    QProcess process;
    process.setWorkingDirectory(QFileInfo(exePath).absolutePath());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(exePath,
        { QStringLiteral("-m"), QDir::toNativeSeparators(modelPath), QStringLiteral("-f"),
            QDir::toNativeSeparators(input), QStringLiteral("-t"), QString::number(threads),
            QStringLiteral("-l"), QStringLiteral("auto"), QStringLiteral("--max-context"),
            QStringLiteral("0"), QStringLiteral("-ml"), QStringLiteral("1"), QStringLiteral("-sow"),
            QStringLiteral("-np") },
        QIODevice::ReadWrite);
    if (!process.waitForStarted(kKillGraceMs * 5))
        return {};
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    while (!finished && clock.elapsed() < kWhisperWaitMs && !control.isCancelled())
        finished = process.waitForFinished(kWaitSliceMs) || process.state() == QProcess::NotRunning;
    if (!finished) {
        process.kill();
        process.waitForFinished(kKillGraceMs);
        if (control.isCancelled())
            return {};
    }
    return parseWhisperWordLines(QString::fromUtf8(process.readAllStandardOutput()));
}
