// Line-start accuracy and wall time of every way the player times lyrics, on synthetic songs
// made at run time: flite's slt voice over chords, a pulse and noise, at several tempos, with
// known line starts. Prints figures; asserts nothing.
//
//   build/bench/bench_transcribe            (needs flite, sox and pocketsphinx_continuous)
//     --stages      also where the time of the known-lyrics path goes, stage by stage
//     --long-only   only the wall times of the long song (and its stages)
//     --keep DIR    leave the generated songs and their line times in DIR
#include "app/AppIdentity.h"
#include "lyrics/LyricsAligner.h"
#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/SpeechRecognizer.h"
#include "lyrics/Transcriber.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const QStringList kLinePool = {
    QStringLiteral("The raven sat upon the chamber door"),
    QStringLiteral("Dark wings were folded in the cold night"),
    QStringLiteral("A lantern burned beside the silent grave"),
    QStringLiteral("And morning never came to the old town"),
    QStringLiteral("We walked along the river of black glass"),
    QStringLiteral("The bells are ringing for the lost souls"),
    QStringLiteral("Her candle fades before the break of day"),
    QStringLiteral("Nobody remembers the name on the stone"),
    QStringLiteral("Thunder rolls across the empty hills"),
    QStringLiteral("I hear the voices calling from below"),
    QStringLiteral("Winter takes the garden one rose at a time"),
    QStringLiteral("The mirror shows a stranger in my room"),
};

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

double soxSeconds(const QString &path)
{
    QByteArray out;
    run(QStringLiteral("soxi"), { QStringLiteral("-D"), path }, &out);
    return out.trimmed().toDouble();
}

struct TrueLine
{
    qint64 startMs;
    qint64 durationMs;
    QString text;
};

struct Song
{
    QString name;
    QString path;
    QList<TrueLine> lines;
    QString knownText() const
    {
        QStringList t;
        for (const TrueLine &l : lines)
            t << l.text;
        return t.join(u'\n');
    }
};

QString secondsArg(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

// One song: `count` lines with pauses drawn around `gapMs`, backing at `bpm`.
bool makeSong(const QString &dir, const QString &name, int count, int bpm, qint64 gapMs,
    unsigned seed, Song &song)
{
    std::mt19937 rng(seed);
    song.name = name;
    song.lines.clear();
    QStringList parts;
    qint64 cursor = 800 + qint64(rng() % 1500);
    qint64 previousEnd = 0;
    for (int i = 0; i < count; ++i) {
        const QString text = kLinePool[(seed + unsigned(i) * 5) % kLinePool.size()];
        const QString raw = dir + QStringLiteral("/%1-raw%2.wav").arg(name).arg(i);
        const QString trimmed = dir + QStringLiteral("/%1-line%2.wav").arg(name).arg(i);
        if (!run(QStringLiteral("flite"),
                { QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-t"), text,
                    QStringLiteral("-o"), raw }))
            return false;
        // flite's own lead-in silence is cut so that the line's sound begins at its start.
        if (!run(QStringLiteral("sox"),
                { QStringLiteral("-R"), raw, QStringLiteral("-r"), QStringLiteral("16000"),
                    QStringLiteral("-c"), QStringLiteral("1"), trimmed, QStringLiteral("silence"),
                    QStringLiteral("1"), QStringLiteral("0.01"), QStringLiteral("0.5%"),
                    QStringLiteral("reverse"), QStringLiteral("silence"), QStringLiteral("1"),
                    QStringLiteral("0.01"), QStringLiteral("0.5%"), QStringLiteral("reverse") }))
            return false;
        const qint64 duration = qint64(soxSeconds(trimmed) * 1000.0);
        const QString padded = dir + QStringLiteral("/%1-pad%2.wav").arg(name).arg(i);
        if (!run(QStringLiteral("sox"),
                { QStringLiteral("-R"), trimmed, padded, QStringLiteral("pad"),
                    secondsArg(cursor - previousEnd) }))
            return false;
        parts << padded;
        song.lines.append({ cursor, duration, text });
        previousEnd = cursor + duration;
        const qint64 jitter = qint64(rng() % 1000) - 500;
        cursor = previousEnd + std::max<qint64>(350, gapMs + jitter);
    }
    const qint64 totalMs = previousEnd + 3000;
    const QString voice = dir + u'/' + name + QStringLiteral("-voice.wav");
    QStringList concat = { QStringLiteral("-R") };
    concat << parts << voice << QStringLiteral("pad") << QStringLiteral("0")
           << secondsArg(totalMs - previousEnd);
    if (!run(QStringLiteral("sox"), concat))
        return false;

    // Backing: a chord per bar (wider left than right), a pulse on the beat and hiss.
    const qint64 barMs = 240000 / bpm;
    QStringList bars = { QStringLiteral("-R") };
    const int roots[] = { 110, 131, 147, 98 };
    for (qint64 t = 0, b = 0; t < totalMs; t += barMs, ++b) {
        const QString bar = dir + QStringLiteral("/%1-bar%2.wav").arg(name).arg(b);
        const int root = roots[b % 4];
        if (!run(QStringLiteral("sox"),
                { QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                    QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("2"), bar,
                    QStringLiteral("synth"), secondsArg(barMs), QStringLiteral("sine"),
                    QString::number(root), QStringLiteral("sine"), QString::number(root * 3 / 2),
                    QStringLiteral("gain"), QStringLiteral("-18"), QStringLiteral("fade"),
                    QStringLiteral("0.02"), secondsArg(barMs), QStringLiteral("0.2") }))
            return false;
        bars << bar;
    }
    const QString chords = dir + u'/' + name + QStringLiteral("-chords.wav");
    bars << chords << QStringLiteral("trim") << QStringLiteral("0") << secondsArg(totalMs);
    const QString pulse = dir + u'/' + name + QStringLiteral("-pulse.wav");
    const QString hiss = dir + u'/' + name + QStringLiteral("-hiss.wav");
    const QString voice2 = dir + u'/' + name + QStringLiteral("-voice2.wav");
    song.path = dir + u'/' + name + QStringLiteral(".wav");
    QFile times(dir + u'/' + name + QStringLiteral(".times"));
    if (times.open(QIODevice::WriteOnly)) {
        for (const TrueLine &l : song.lines)
            times.write(QStringLiteral("%1\t%2\n").arg(l.startMs).arg(l.text).toUtf8());
    }
    return run(QStringLiteral("sox"), bars)
        && run(QStringLiteral("sox"),
            { QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("2"), pulse,
                QStringLiteral("synth"), secondsArg(totalMs), QStringLiteral("square"),
                QString::number(double(bpm) / 60.0, 'f', 3), QStringLiteral("gain"),
                QStringLiteral("-34") })
        && run(QStringLiteral("sox"),
            { QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("2"), hiss,
                QStringLiteral("synth"), secondsArg(totalMs), QStringLiteral("pinknoise"),
                QStringLiteral("gain"), QStringLiteral("-36") })
        && run(QStringLiteral("sox"),
            { QStringLiteral("-R"), voice, QStringLiteral("-c"), QStringLiteral("2"), voice2 })
        && run(QStringLiteral("sox"),
            { QStringLiteral("-R"), QStringLiteral("-m"), voice2, chords, pulse, hiss,
                QStringLiteral("-r"), QStringLiteral("44100"), song.path });
}

// What a whisper-cli would print for the song: each line's words spread over its sound.
QString standInWords(const Song &song)
{
    QString out;
    auto stamp = [](qint64 ms) {
        return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    for (const TrueLine &l : song.lines) {
        const QStringList words = l.text.split(u' ');
        for (qsizetype i = 0; i < words.size(); ++i) {
            const qint64 s = l.startMs + l.durationMs * i / words.size();
            const qint64 e = l.startMs + l.durationMs * (i + 1) / words.size();
            out += QStringLiteral("[%1 --> %2]  %3\n").arg(stamp(s), stamp(e), words[i]);
        }
    }
    return out;
}

enum class Path { Whisper, Spread, Recognizer, LocalStt };

const char *pathName(Path p)
{
    switch (p) {
    case Path::Whisper:
        return "known lyrics + stand-in Whisper words";
    case Path::Spread:
        return "known lyrics, fallback spread";
    case Path::Recognizer:
        return "pocketsphinx transcript (no lyrics)";
    case Path::LocalStt:
        return "known lyrics + pocketsphinx words";
    }
    return "";
}

// Sets up the machine for a path: the stand-in beside the executable, the recogniser on PATH.
class PathSetup
{
public:
    PathSetup(Path path, const Song &song)
        : m_oldPath(qgetenv("PATH"))
        , m_whisperDir(QCoreApplication::applicationDirPath() + QStringLiteral("/whisper"))
    {
        if (path == Path::Whisper) {
            QDir().mkpath(m_whisperDir);
            QFile model(m_whisperDir + QStringLiteral("/ggml-base-q5_1.bin"));
            model.open(QIODevice::WriteOnly);
            model.write("stand-in");
            QFile words(m_whisperDir + QStringLiteral("/words.txt"));
            words.open(QIODevice::WriteOnly);
            words.write(standInWords(song).toUtf8());
            QFile script(m_whisperDir + QStringLiteral("/whisper-cli"));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\ncat \"$(dirname \"$0\")/words.txt\"\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        if (path == Path::Spread)
            qputenv("PATH", "/nonexistent");
    }
    ~PathSetup()
    {
        QDir(m_whisperDir).removeRecursively();
        qputenv("PATH", m_oldPath);
    }

private:
    QByteArray m_oldPath;
    QString m_whisperDir;
};

LyricsData transcribe(Path path, const Song &song)
{
    PathSetup setup(path, song);
    const QString known = path == Path::Recognizer ? QString() : song.knownText();
    return transcribeTrack(song.path, QString(), QString(), known);
}

// Line-start errors in ms: per true line, against the line of the same index, or for a
// transcript without the lyrics, against the nearest transcript line.
QList<double> errorsOf(Path path, const Song &song, const LyricsData &r)
{
    QList<double> errors;
    for (qsizetype i = 0; i < song.lines.size(); ++i) {
        const qint64 truth = song.lines[i].startMs;
        double best = 1e9;
        if (path == Path::Recognizer) {
            for (const LyricLine &l : r.lines)
                best = std::min(best, double(std::llabs(l.timeMs - truth)));
        } else if (i < r.lines.size()) {
            best = double(std::llabs(r.lines[i].timeMs - truth));
        }
        errors.append(best);
    }
    return errors;
}

struct Stats
{
    double mean = 0, median = 0, p90 = 0, worst = 0;
};

Stats statsOf(QList<double> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    for (double x : v)
        s.mean += x;
    s.mean /= double(v.size());
    auto at = [&v](double q) {
        const double pos = q * double(v.size() - 1);
        const qsizetype lo = qsizetype(std::floor(pos));
        const qsizetype hi = std::min<qsizetype>(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
    };
    s.median = at(0.5);
    s.p90 = at(0.9);
    s.worst = v.back();
    return s;
}

bool pinToCores(int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c)
        CPU_SET(c, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// Reads the recogniser's dictionary and builds the vocabulary of `lines`.
LyricsVocabulary vocabularyOf(const QStringList &lines)
{
    QFile dictionary(findSpeechDictionary(findSpeechRecognizer()));
    dictionary.open(QIODevice::ReadOnly);
    return lyricsVocabulary(lines, QString::fromUtf8(dictionary.readAll()));
}

// Sung words heard in their order (longest common subsequence), and all words heard.
struct WordCounts
{
    qint64 sung = 0, heard = 0, inOrder = 0;
};

WordCounts countWords(const Song &song, const QList<WhisperWord> &heard)
{
    QStringList sung;
    for (const TrueLine &l : song.lines) {
        for (const QString &w : l.text.split(u' '))
            sung << normalizeWord(w);
    }
    std::vector<std::vector<int>> lcs(sung.size() + 1, std::vector<int>(heard.size() + 1, 0));
    for (qsizetype i = 1; i <= sung.size(); ++i) {
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            lcs[i][j] = sung[i - 1] == heard[j - 1].norm ? lcs[i - 1][j - 1] + 1
                                                         : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        }
    }
    return { sung.size(), heard.size(), lcs[sung.size()][heard.size()] };
}

// How well each model hears the words of the songs: recall = sung words heard in order,
// precision = heard words that fit the sung order.
void printWordQuality(const QList<Song> &songs)
{
    WordCounts general, lyrics;
    for (const Song &song : songs) {
        QList<qint16> samples;
        decodeToPcm16k(song.path, samples);
        QTemporaryDir dir;
        const QString vocal = dir.filePath(QStringLiteral("vocal16k.wav"));
        const QList<VocalSegment> segments = analyzeVocals(samples, vocal);
        const qint64 audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
        const QList<SpeechChunk> chunks = planSpeechChunks(segments, audioMs, speechWorkerCount());
        for (int k = 0; k < 2; ++k) {
            const LyricsVocabulary vocabulary
                = k == 0 ? LyricsVocabulary {} : vocabularyOf(lyricsLinesOf(song.knownText()));
            const WordCounts c = countWords(song,
                wordsInVocalSegments(recognizeSpeechWords(vocal, chunks,
                                         speechRecognitionBoundMs(audioMs), {}, vocabulary),
                    segments));
            WordCounts &total = k == 0 ? general : lyrics;
            total.sung += c.sung;
            total.heard += c.heard;
            total.inOrder += c.inOrder;
        }
    }
    std::printf("\nWords heard by pocketsphinx, all songs (%lld words sung):\n", general.sung);
    std::printf("%-40s %7s %9s\n", "model", "recall", "precision");
    for (int k = 0; k < 2; ++k) {
        const WordCounts &c = k == 0 ? general : lyrics;
        std::printf("%-40s %6.1f%% %8.1f%%\n",
            k == 0 ? "general English model" : "the lyrics' own words",
            100.0 * double(c.inOrder) / double(std::max<qint64>(1, c.sung)),
            100.0 * double(c.inOrder) / double(std::max<qint64>(1, c.heard)));
    }
}

// Where the wall time of the known-lyrics path goes for one song on `cores` cores.
void printStages(const Song &song, int cores)
{
    pinToCores(cores);
    QElapsedTimer clock;
    clock.start();
    QList<qint16> samples;
    decodeToPcm16k(song.path, samples);
    const qint64 decodeMs = clock.restart();
    QTemporaryDir dir;
    const QString vocal = dir.filePath(QStringLiteral("vocal16k.wav"));
    const QList<VocalSegment> segments = analyzeVocals(samples, vocal);
    const qint64 audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
    samples.clear();
    const qint64 analyzeMs = clock.restart();
    const QStringList lines = lyricsLinesOf(song.knownText());
    const LyricsVocabulary vocabulary = vocabularyOf(lines);
    const qint64 vocabularyMs = clock.restart();
    const QList<SpeechChunk> chunks = planSpeechChunks(segments, audioMs, speechWorkerCount());
    const QList<WhisperWord> words = wordsInVocalSegments(
        recognizeSpeechWords(vocal, chunks, speechRecognitionBoundMs(audioMs), {}, vocabulary),
        segments);
    const qint64 recognizeMs = clock.restart();
    alignLinesToWords(lines, words);
    const qint64 alignMs = clock.restart();
    std::printf("%d core(s): decode %.2fs, vocal analysis %.2fs, lyrics vocabulary %.2fs, "
                "recognition %.2fs (%lld chunks, %lld words), alignment %.2fs\n",
        cores, double(decodeMs) / 1000, double(analyzeMs) / 1000, double(vocabularyMs) / 1000,
        double(recognizeMs) / 1000, qint64(chunks.size()), qint64(words.size()),
        double(alignMs) / 1000);
    if (cores != 1)
        return;
    // Each chunk alone on one core: its own cost, model loading included.
    QStringList each;
    double sum = 0;
    for (const SpeechChunk &c : chunks) {
        clock.restart();
        recognizeSpeechWords(vocal, { c }, 120000, {}, vocabulary);
        const double sec = double(clock.elapsed()) / 1000;
        sum += sec;
        each << QStringLiteral("%1-%2s: %3s")
                    .arg(c.startMs / 1000)
                    .arg(c.endMs / 1000)
                    .arg(sec, 0, 'f', 2);
    }
    std::printf("  chunks alone on 1 core (sum %.2fs): %s\n", sum, qPrintable(each.join(", ")));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    if (findSpeechRecognizer().isEmpty()) {
        std::printf("pocketsphinx_continuous is not installed\n");
        return 1;
    }
    cpu_set_t original;
    sched_getaffinity(0, sizeof(original), &original);

    // "--keep DIR" writes the songs (and their line times) to DIR and leaves them there.
    QTemporaryDir tempDir;
    const int keepAt = QCoreApplication::arguments().indexOf(QStringLiteral("--keep"));
    const QString songDir = keepAt > 0 && keepAt + 1 < argc
        ? QCoreApplication::arguments().at(keepAt + 1)
        : tempDir.path();
    QDir().mkpath(songDir);
    struct SongPlan
    {
        const char *name;
        int lines, bpm;
        qint64 gapMs;
        unsigned seed;
    };
    const SongPlan plans[] = { { "slow70", 8, 70, 2600, 1 }, { "mid95", 10, 95, 1600, 2 },
        { "brisk120", 12, 120, 900, 3 }, { "fast140", 12, 140, 600, 4 } };
    QList<Song> songs;
    for (const SongPlan &s : plans) {
        Song song;
        if (!makeSong(songDir, QLatin1String(s.name), s.lines, s.bpm, s.gapMs, s.seed, song)) {
            std::printf("could not make song %s (flite and sox needed)\n", s.name);
            return 1;
        }
        songs.append(song);
    }
    std::printf("Songs: %lld, lines: ", qint64(songs.size()));
    qint64 lineCount = 0;
    for (const Song &s : songs)
        lineCount += s.lines.size();
    std::printf("%lld (tempos 70-140 bpm, pauses 0.35-3.1 s)\n\n", lineCount);

    const Path paths[] = { Path::Whisper, Path::Spread, Path::Recognizer, Path::LocalStt };
    // "--long-only" skips the accuracy table.
    const bool accuracy = !QCoreApplication::arguments().contains(QStringLiteral("--long-only"));
    std::printf("Line-start error in seconds, all lines of all songs (4 cores):\n");
    std::printf("%-40s %6s %6s %6s %6s  %s\n", "path", "mean", "median", "p90", "worst", "sources");
    pinToCores(4);
    for (Path p : paths) {
        if (!accuracy)
            break;
        QList<double> errors;
        QStringList sources;
        for (const Song &song : songs) {
            const LyricsData r = transcribe(p, song);
            errors += errorsOf(p, song, r);
            const QString shortSource = r.source.mid(17).chopped(1);
            if (!sources.contains(shortSource))
                sources << shortSource;
        }
        const Stats s = statsOf(errors);
        std::printf("%-40s %6.2f %6.2f %6.2f %6.2f  %s\n", pathName(p), s.mean / 1000,
            s.median / 1000, s.p90 / 1000, s.worst / 1000, qPrintable(sources.join(", ")));
    }
    if (accuracy)
        printWordQuality(songs);

    Song longSong;
    if (!makeSong(songDir, QStringLiteral("long"), 48, 100, 1500, 7, longSong))
        return 1;
    if (QCoreApplication::arguments().contains(QStringLiteral("--stages"))) {
        std::printf("\nStages of the known-lyrics path with pocketsphinx words:\n");
        printStages(longSong, 1);
        printStages(longSong, 4);
    }
    std::printf("\nWall time of transcribeTrack for a %.0f s song:\n",
        double(longSong.lines.back().startMs + longSong.lines.back().durationMs + 3000) / 1000.0);
    std::printf("%-40s %8s %8s\n", "path", "1 core", "4 cores");
    for (Path p : paths) {
        double seconds[2] = { 0, 0 };
        QString source[2];
        for (int k = 0; k < 2; ++k) {
            pinToCores(k == 0 ? 1 : 4);
            QElapsedTimer clock;
            clock.start();
            const LyricsData r = transcribe(p, longSong);
            seconds[k] = double(clock.elapsed()) / 1000.0;
            source[k] = r.source.mid(17).chopped(1);
        }
        std::printf("%-40s %7.1fs %7.1fs  %s / %s\n", pathName(p), seconds[0], seconds[1],
            qPrintable(source[0]), qPrintable(source[1]));
    }
    sched_setaffinity(0, sizeof(original), &original);
    return 0;
}
