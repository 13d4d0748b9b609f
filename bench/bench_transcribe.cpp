// Line-start accuracy and wall time of every way the player times lyrics, on synthetic songs
// made at run time with known line starts. The easy set: flite's slt voice over quiet chords, a
// pulse and noise, at several tempos, lines well apart. The hard set
// (scripts/fixtures.d/lib/hard-song.bash): a verse of three lines, a chorus of two, a second
// verse and the chorus twice more, word for word; pauses of 250 to 700 ms; flite and espeak-ng
// voices with reverb, shifted two or three semitones; sawtooth chords, a kick on every beat and
// noise-burst hats about as loud as the voice; the lyrics read from the MP3's USLT frame.
// Prints figures; asserts nothing.
//
//   build/bench/bench_transcribe            (needs flite, espeak-ng, sox, ffmpeg, pocketsphinx)
//     --stages      also where the time of the known-lyrics path goes, stage by stage
//     --long-only   only the wall times of the long songs (and their stages)
//     --easy-only / --hard-only   only one of the two sets
//     --lines       every line's true and found start on the known-lyrics path
//     --keep DIR    leave the generated songs and their line times in DIR
//   build/bench/bench_transcribe --vocal SONG OUT.wav
//                   writes the vocal signal the recogniser hears, prints the vocal segments
#include "app/AppIdentity.h"
#include "lyrics/EmbeddedLyrics.h"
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

// Builds songs whose line starts are known, runs each through transcribeTrack in four ways and
// compares the line times that come back with the true ones. The same songs also feed a count of
// the words the recogniser hears, and one long song per set feeds the wall times. PathSetup steers
// which way transcribeTrack takes by changing PATH and a directory beside the executable, and
// pinToCores changes the CPU affinity. All of these hold for the whole process or for what it
// starts later, so the measurements run strictly one after another.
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

// Runs a program to its end and returns true only for a normal exit with code 0 within two
// minutes. `out` is written on success alone, so after a failure it keeps its old content. Error
// output is thrown away to keep the tables readable.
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

// Length of a sound file in seconds. When soxi fails, `out` stays empty and the result is 0.
double soxSeconds(const QString &path)
{
    QByteArray out;
    run(QStringLiteral("soxi"), { QStringLiteral("-D"), path }, &out);
    return out.trimmed().toDouble();
}

// One sung line as ground truth, in milliseconds from the start of the song. The duration is
// measured for easy songs and estimated for hard ones.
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
    QString embeddedLyrics; // the plain lyrics of the file's own tag, when it has them
    qint64 lengthMs = 0;
    // The lyrics handed to the timing code. The file's own tag wins, so that a hard song is timed
    // with the text a player would read from it; otherwise the true lines are joined.
    QString knownText() const
    {
        if (!embeddedLyrics.isEmpty())
            return embeddedLyrics;
        QStringList t;
        for (const TrueLine &l : lines)
            t << l.text;
        return t.join(u'\n');
    }
};

// Sox takes its lengths in seconds: 2350 ms becomes "2.350".
QString secondsArg(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

// One song: `count` lines with pauses drawn around `gapMs`, backing at `bpm`.
bool makeSong(const QString &dir, const QString &name, int count, int bpm, qint64 gapMs,
    unsigned seed, Song &song)
{
    // A fixed seed gives the same pauses on every run, and sox's -R does the same for its noise,
    // so figures of different runs can be compared.
    std::mt19937 rng(seed);
    song.name = name;
    song.lines.clear();
    QStringList parts;
    // The first line starts between 800 and 2299 ms. `cursor` is the start of the next line and
    // `previousEnd` the end of the voice laid down so far.
    qint64 cursor = 800 + qint64(rng() % 1500);
    qint64 previousEnd = 0;
    for (int i = 0; i < count; ++i) {
        // Steps of 5 through the 12 lines visit each of them before one repeats: seed 1 takes the
        // indexes 1, 6, 11, 4 and so on. A song of 48 lines sings each four times.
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
        // Measured after trimming, because the silence cut away must not count as part of the
        // line.
        const qint64 duration = qint64(soxSeconds(trimmed) * 1000.0);
        const QString padded = dir + QStringLiteral("/%1-pad%2.wav").arg(name).arg(i);
        // Puts the pause in front of the line, so that joining the padded files end to end lands
        // each line at its `cursor`. With the last line ending at 4000 and this one starting at
        // 5600, the pad is 1.600 s.
        if (!run(QStringLiteral("sox"),
                { QStringLiteral("-R"), trimmed, padded, QStringLiteral("pad"),
                    secondsArg(cursor - previousEnd) }))
            return false;
        parts << padded;
        song.lines.append({ cursor, duration, text });
        previousEnd = cursor + duration;
        // The jitter runs from -500 to 499 ms and the pause never falls below 350 ms. A gap of 600
        // with a jitter of -500 would leave 100 and is raised to 350.
        const qint64 jitter = qint64(rng() % 1000) - 500;
        cursor = previousEnd + std::max<qint64>(350, gapMs + jitter);
    }
    const qint64 totalMs = previousEnd + 3000;
    const QString voice = dir + u'/' + name + QStringLiteral("-voice.wav");
    QStringList concat = { QStringLiteral("-R") };
    // Sox joins its inputs in order; the closing pad adds nothing in front and three seconds
    // behind, which makes the voice as long as the backing.
    concat << parts << voice << QStringLiteral("pad") << QStringLiteral("0")
           << secondsArg(totalMs - previousEnd);
    if (!run(QStringLiteral("sox"), concat))
        return false;

    // Backing: a chord per bar (wider left than right), a pulse on the beat and hiss.
    const qint64 barMs = 240000 / bpm;
    QStringList bars = { QStringLiteral("-R") };
    const int roots[] = { 110, 131, 147, 98 };
    // The bars run on until they cover the whole song. The last one may reach past its end, and
    // the trim below cuts it off.
    for (qint64 t = 0, b = 0; t < totalMs; t += barMs, ++b) {
        const QString bar = dir + QStringLiteral("/%1-bar%2.wav").arg(name).arg(b);
        const int root = roots[b % 4];
        // With two channels sox gives the first sine to the left and the second to the right, so
        // the root and its fifth are apart: 110 Hz and 165 Hz in the first bar. The short fades
        // keep the joins between bars free of jumps.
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
    song.lengthMs = totalMs;
    // The true starts, one per row with a tab before the text. The song is complete without this
    // file, so a failure to open it is passed over.
    QFile times(dir + u'/' + name + QStringLiteral(".times"));
    if (times.open(QIODevice::WriteOnly)) {
        for (const TrueLine &l : song.lines)
            times.write(QStringLiteral("%1\t%2\n").arg(l.startMs).arg(l.text).toUtf8());
    }
    // Each step runs only if the one before succeeded, and the mix comes last because it reads the
    // files of all the others. The voice is first made two-channel to match the backing.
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

// The sung lines of a hard song: verse, chorus, verse, chorus, chorus, each of `rounds`
// rounds with new verses, an instrumental break of `breakBars` bars between rounds.
QStringList hardSongLines(unsigned seed, int rounds, int breakBars)
{
    // The sum wraps around the pool, so each seed picks two neighbouring lines as the chorus and
    // leaves the other ten for verses. Seed 1 takes the indexes 10 and 11 for the chorus and 0 to
    // 9 for the verses.
    const qsizetype pool = kLinePool.size();
    const QString chorus[2]
        = { kLinePool[(seed * 7 + 3) % pool], kLinePool[(seed * 7 + 4) % pool] };
    QStringList verses;
    // Ends because the pool's lines all differ: skipping the two of the chorus leaves exactly pool
    // - 2.
    for (qsizetype i = 0; verses.size() < pool - 2; ++i) {
        const QString &line = kLinePool[(seed * 7 + 5 + qsizetype(i)) % pool];
        if (line != chorus[0] && line != chorus[1])
            verses << line;
    }
    QStringList sung;
    // Counts on across verses and rounds, so no verse line returns before all ten were sung. A
    // round uses six, and the second round therefore starts at the seventh.
    qsizetype v = 0;
    auto verse = [&] {
        for (int i = 0; i < 3; ++i)
            sung << verses[v++ % verses.size()];
    };
    for (int r = 0; r < rounds; ++r) {
        // A row such as "~4" stands for a break and not for a sung line, so rounds are parted by
        // it and the first has none in front. Each round adds 12 sung lines.
        if (r > 0)
            sung << QStringLiteral("~%1").arg(breakBars);
        verse();
        sung << chorus[0] << chorus[1];
        verse();
        for (int k = 0; k < 2; ++k)
            sung << chorus[0] << chorus[1];
    }
    return sung;
}

// One hard song through scripts/fixtures.d/lib/hard-song.bash, its lyrics from its USLT frame.
bool makeHardSong(const QString &dir, const QString &name, const QString &voice, int cents, int bpm,
    unsigned seed, int rounds, Song &song)
{
    const QString base = dir + u'/' + name;
    QFile plan(base + QStringLiteral(".sung"));
    if (!plan.open(QIODevice::WriteOnly))
        return false;
    plan.write((hardSongLines(seed, rounds, 4).join(u'\n') + u'\n').toUtf8());
    // Closed before the script starts, so the whole plan is on disk when it is read.
    plan.close();
    if (!run(QStringLiteral("bash"),
            { QStringLiteral(NOCTYR_SOURCE_DIR "/scripts/fixtures.d/lib/hard-song.bash"), base,
                voice, QString::number(cents), QString::number(bpm), QString::number(seed),
                plan.fileName() }))
        return false;
    QFile times(base + QStringLiteral(".times"));
    if (!times.open(QIODevice::ReadOnly))
        return false;
    // Clears whatever the caller's object held, since lines are appended below.
    song = {};
    song.name = name;
    song.path = base + QStringLiteral(".mp3");
    // Rows without a tab, or with nothing before it, are skipped, which covers the empty piece
    // after the last newline. The duration is 0 until the loop below fills it.
    for (const QByteArray &row : times.readAll().split('\n')) {
        const qsizetype tab = row.indexOf('\t');
        if (tab > 0)
            song.lines.append(
                { row.left(tab).toLongLong(), 0, QString::fromUtf8(row.mid(tab + 1)) });
    }
    // The stand-in Whisper spreads each line's words over the time up to the next line.
    for (qsizetype i = 0; i < song.lines.size(); ++i) {
        // The last line has no successor and is given 2800 ms.
        const qint64 next
            = i + 1 < song.lines.size() ? song.lines[i + 1].startMs : song.lines[i].startMs + 2800;
        // Leaves 250 ms free before the next line and caps long gaps at 2600 ms. Starts at 1000
        // and 3400 give 2150 ms; the last line gets 2550.
        song.lines[i].durationMs = std::min<qint64>(2600, next - song.lines[i].startMs - 250);
    }
    song.lengthMs = qint64(soxSeconds(base + QStringLiteral(".wav")) * 1000.0);
    // Read with the player's own tag reader, so the benchmark covers that step too. An empty
    // result fails the song, because knownText would otherwise quietly fall back to the true
    // lines.
    song.embeddedLyrics = readEmbeddedLyrics(song.path).text;
    return !song.lines.isEmpty() && !song.embeddedLyrics.isEmpty();
}

// What a whisper-cli would print for the song: each line's words spread over its sound.
QString standInWords(const Song &song)
{
    QString out;
    // Hours, minutes, seconds and milliseconds with leading zeros: 3723045 becomes 01:02:03.045.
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
            // Multiplying before dividing keeps the integer error below one millisecond, and each
            // word ends exactly where the next begins. A line at 1000 lasting 2000 with four words
            // puts its second word at 1500 to 2000.
            const qint64 s = l.startMs + l.durationMs * i / words.size();
            const qint64 e = l.startMs + l.durationMs * (i + 1) / words.size();
            out += QStringLiteral("[%1 --> %2]  %3\n").arg(stamp(s), stamp(e), words[i]);
        }
    }
    return out;
}

// The four ways to time a song. They differ only in what PathSetup prepares and in whether
// transcribe passes the lyrics; transcribeTrack itself is called the same way for all.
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
    // Saves PATH for all ways, then changes only what the given one needs. Recognizer and LocalStt
    // run with the machine as it is.
    PathSetup(Path path, const Song &song)
        : m_oldPath(qgetenv("PATH"))
        , m_whisperDir(QCoreApplication::applicationDirPath() + QStringLiteral("/whisper"))
    {
        if (path == Path::Whisper) {
            QDir().mkpath(m_whisperDir);
            // A few bytes under the model's name are enough here, because the script below never
            // opens it.
            QFile model(m_whisperDir + QStringLiteral("/ggml-base-q5_1.bin"));
            model.open(QIODevice::WriteOnly);
            model.write("stand-in");
            QFile words(m_whisperDir + QStringLiteral("/words.txt"));
            words.open(QIODevice::WriteOnly);
            words.write(standInWords(song).toUtf8());
            QFile script(m_whisperDir + QStringLiteral("/whisper-cli"));
            script.open(QIODevice::WriteOnly);
            // Ignores its arguments and prints the prepared words from its own directory, so this
            // way measures the cost and accuracy of everything around the speech model, not of the
            // model.
            script.write("#!/bin/sh\ncat \"$(dirname \"$0\")/words.txt\"\n");
            // Linux refuses to run a file that is still open for writing, so the script is closed
            // before anyone can start it.
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // With no real directory on PATH, programs looked up through it are not found, which
        // leaves only the fallback without heard words.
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
        // Stands for a line that was not found. It counts as more than a second off and pushes up
        // the mean and the worst value, so missing lines cannot improve the figures.
        double best = 1e9;
        if (path == Path::Recognizer) {
            // A transcript may split lines differently, so indexes do not match up. Several true
            // lines can share the same nearest transcript line.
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

// Takes its own copy because it sorts. An empty list gives zeros instead of a division by zero.
Stats statsOf(QList<double> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    for (double x : v)
        s.mean += x;
    s.mean /= double(v.size());
    // Quantile with linear interpolation between neighbours. For 100, 200, 300, 400, 900 and q =
    // 0.9 the position is 3.6, which gives 400 + 500 * 0.6 = 700. `hi` is held at the last index
    // so that a single value works too.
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

// Restricts the calling thread to the cores 0 to `cores` - 1. Threads and processes it starts
// afterwards inherit this, so it has to come before the work to be measured.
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
    // The dictionary is looked up and read anew on each call, so the vocabulary stage in
    // printStages includes the reading.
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
    // Cell [i][j] holds the longest common sequence of the first i sung and first j heard words.
    // The extra row and column are the empty beginnings and stay 0, so the loops start at 1.
    std::vector<std::vector<int>> lcs(sung.size() + 1, std::vector<int>(heard.size() + 1, 0));
    for (qsizetype i = 1; i <= sung.size(); ++i) {
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            // Equal words extend the sequence, otherwise the better of dropping one word on either
            // side is kept. Sung "the bells are ringing" against heard "the bell are ringing"
            // gives 3: a recall of 75%.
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
    // Sums over all songs, so a song with more words weighs more than a short one.
    WordCounts general, lyrics;
    for (const Song &song : songs) {
        QList<qint16> samples;
        decodeToPcm16k(song.path, samples);
        QTemporaryDir dir;
        const QString vocal = dir.filePath(QStringLiteral("vocal16k.wav"));
        const QList<VocalSegment> segments = analyzeVocals(samples, vocal);
        // Halved because each moment of the two-channel sound takes two samples.
        const qint64 audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
        const QList<SpeechChunk> chunks = planSpeechChunks(segments, audioMs, speechWorkerCount());
        // Both models get the same vocal file, chunks and segments, so only the vocabulary can
        // make a difference. An empty vocabulary selects the general model.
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
        // The divisors are at least 1, so a model that heard nothing prints 0% instead of dividing
        // by zero.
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
    // Repeats the steps of the known-lyrics path one by one, so each can be timed on its own.
    // Pinning comes first so that the processes started below inherit it.
    pinToCores(cores);
    QElapsedTimer clock;
    clock.start();
    QList<qint16> samples;
    decodeToPcm16k(song.path, samples);
    // Returns the time of the stage just ended and starts the next, so nothing between two stages
    // goes uncounted.
    const qint64 decodeMs = clock.restart();
    QTemporaryDir dir;
    const QString vocal = dir.filePath(QStringLiteral("vocal16k.wav"));
    const QList<VocalSegment> segments = analyzeVocals(samples, vocal);
    const qint64 audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
    // Later stages need only the length and the vocal file, so the decoded sound is freed before
    // recognition starts.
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
    // The result is dropped; only its time matters here.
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
    // The sum shows what the chunks cost without competing for the core, to set against the
    // recognition time printed above.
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

// The accuracy table of one set of songs, on 4 cores.
void printAccuracy(const char *title, const char *about, const QList<Song> &songs,
    const Path (&paths)[4], bool showLines)
{
    // Errors of all songs go into one list per way, so each line counts the same whatever song it
    // is from.
    qint64 lineCount = 0;
    for (const Song &s : songs)
        lineCount += s.lines.size();
    std::printf("%s: %lld songs, %lld lines (%s)\n", title, qint64(songs.size()), lineCount, about);
    std::printf("Line-start error in seconds, all lines of all songs (4 cores):\n");
    std::printf("%-40s %6s %6s %6s %6s %6s  %s\n", "path", "mean", "median", "p90", "worst", ">1s",
        "sources");
    pinToCores(4);
    for (Path p : paths) {
        QList<double> errors;
        QStringList sources;
        for (const Song &song : songs) {
            const LyricsData r = transcribe(p, song);
            const QList<double> songErrors = errorsOf(p, song, r);
            errors += songErrors;
            // Drops the first 17 characters and the last one to leave the varying part of the
            // source text. The text must be longer than that, since chopped needs a character to
            // remove; if its wording changes, the 17 here and in printWallTimes must follow.
            const QString shortSource = r.source.mid(17).chopped(1);
            if (!sources.contains(shortSource))
                sources << shortSource;
            if (showLines && p == Path::LocalStt) {
                std::printf("  %s (%s):\n", qPrintable(song.name), qPrintable(shortSource));
                // True start, found start and error in seconds for each line. A found start of
                // -1.00 means the result had fewer lines than the song.
                for (qsizetype i = 0; i < song.lines.size(); ++i)
                    std::printf("    %7.2f %7.2f %+6.2f  %s\n",
                        double(song.lines[i].startMs) / 1000,
                        i < r.lines.size() ? double(r.lines[i].timeMs) / 1000 : -1.0,
                        songErrors[i] / 1000, qPrintable(song.lines[i].text));
            }
        }
        const Stats s = statsOf(errors);
        // Strictly more than a second: an error of exactly 1000 ms is not counted.
        const auto over
            = std::count_if(errors.cbegin(), errors.cend(), [](double e) { return e > 1000; });
        std::printf("%-40s %6.2f %6.2f %6.2f %6.2f %5.0f%%  %s\n", pathName(p), s.mean / 1000,
            s.median / 1000, s.p90 / 1000, s.worst / 1000,
            100.0 * double(over) / double(std::max<qsizetype>(1, errors.size())),
            qPrintable(sources.join(", ")));
    }
}

// Wall time of every path on one long song, on 1 core and on 4.
void printWallTimes(const Song &longSong, const Path (&paths)[4], bool stages)
{
    // The stages come before the table because they pin the cores themselves; the loop below sets
    // them anew for each run.
    if (stages) {
        std::printf("\nStages of the known-lyrics path with pocketsphinx words (%s):\n",
            qPrintable(longSong.name));
        printStages(longSong, 1);
        printStages(longSong, 4);
    }
    std::printf("\nWall time of transcribeTrack for the %.0f s song %s:\n",
        double(longSong.lengthMs) / 1000.0, qPrintable(longSong.name));
    std::printf("%-40s %8s %8s\n", "path", "1 core", "4 cores");
    for (Path p : paths) {
        double seconds[2] = { 0, 0 };
        QString source[2];
        for (int k = 0; k < 2; ++k) {
            // The slower single-core run is first, and both sources are printed so that a
            // difference between the two runs shows.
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
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    // Checked first, because two of the four ways and the word counts depend on the recogniser.
    if (findSpeechRecognizer().isEmpty()) {
        std::printf("pocketsphinx_continuous is not installed\n");
        return 1;
    }
    // Kept so that the end of main can lift the pinning done by the tables.
    cpu_set_t original;
    sched_getaffinity(0, sizeof(original), &original);
    // Returns before any song is made or core pinned. It needs exactly the two file names after
    // the option.
    if (argc == 4 && QCoreApplication::arguments().at(1) == QLatin1String("--vocal")) {
        QList<qint16> samples;
        if (!decodeToPcm16k(QCoreApplication::arguments().at(2), samples))
            return 1;
        const QList<VocalSegment> segments
            = analyzeVocals(samples, QCoreApplication::arguments().at(3));
        for (const VocalSegment &v : segments)
            std::printf("%lld %lld\n", v.startMs, v.endMs);
        return 0;
    }

    // "--keep DIR" writes the songs (and their line times) to DIR and leaves them there.
    QTemporaryDir tempDir;
    // Index 0 is the program, and a "--keep" without a directory after it is ignored. The songs
    // then go to the temporary directory, which is removed when main ends.
    const int keepAt = QCoreApplication::arguments().indexOf(QStringLiteral("--keep"));
    const QString songDir = keepAt > 0 && keepAt + 1 < argc
        ? QCoreApplication::arguments().at(keepAt + 1)
        : tempDir.path();
    QDir().mkpath(songDir);
    const QStringList args = QCoreApplication::arguments();
    // Each option switches off the other set, so giving neither runs both and giving both runs
    // none.
    const bool easy = !args.contains(QStringLiteral("--hard-only"));
    const bool hard = !args.contains(QStringLiteral("--easy-only"));
    // "--long-only" skips the accuracy tables.
    const bool accuracy = !args.contains(QStringLiteral("--long-only"));
    const bool stages = args.contains(QStringLiteral("--stages"));
    // "--lines" prints every line's true and found start for the known-lyrics path.
    const bool showLines = args.contains(QStringLiteral("--lines"));
    // Also the order of the rows in the tables. The print functions take an array of exactly four,
    // so adding a way means changing their signatures too.
    const Path paths[] = { Path::Whisper, Path::Spread, Path::Recognizer, Path::LocalStt };

    if (easy && accuracy) {
        struct SongPlan
        {
            const char *name;
            int lines, bpm;
            qint64 gapMs;
            unsigned seed;
        };
        // Name, lines, bpm, pause and seed. For mid95 the pause of 1600 with its jitter gives 1100
        // to 2099 ms.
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
        printAccuracy("Easy set", "tempos 70-140 bpm, pauses 0.35-3.1 s", songs, paths, showLines);
        printWordQuality(songs);
    }
    if (hard && accuracy) {
        struct HardPlan
        {
            const char *name, *voice;
            int cents, bpm;
            unsigned seed;
        };
        // The third value shifts the voice in hundredths of a semitone: 300 is three up, -200 two
        // down.
        const HardPlan plans[] = { { "hard-slt", "flite:slt", 300, 120, 1 },
            { "hard-espeak-us", "espeak:en-us", -200, 100, 2 },
            { "hard-rms", "flite:rms", -300, 132, 3 },
            { "hard-espeak-gb", "espeak:en-gb", 250, 92, 4 } };
        QList<Song> songs;
        for (const HardPlan &h : plans) {
            Song song;
            // One round gives each hard song 12 sung lines and no break.
            if (!makeHardSong(songDir, QLatin1String(h.name), QLatin1String(h.voice), h.cents,
                    h.bpm, h.seed, 1, song)) {
                std::printf(
                    "could not make song %s (flite, espeak-ng, sox, ffmpeg needed)\n", h.name);
                return 1;
            }
            songs.append(song);
        }
        printAccuracy("Hard set",
            "verse, chorus, verse, chorus twice; pauses 0.25-0.7 s; band near the voice", songs,
            paths, showLines);
        printWordQuality(songs);
    }

    // Outside the accuracy switch, so the wall times of a set are printed even with "--long-only".
    if (easy) {
        Song longSong;
        // Its 48 lines at 100 bpm have pauses of 1000 to 1999 ms.
        if (!makeSong(songDir, QStringLiteral("long"), 48, 100, 1500, 7, longSong))
            return 1;
        printWallTimes(longSong, paths, stages);
    }
    if (hard) {
        Song longSong;
        // Four rounds give 48 sung lines with three breaks between them, as many lines as the easy
        // long song has.
        if (!makeHardSong(songDir, QStringLiteral("long-hard"), QStringLiteral("espeak:en-us"),
                -250, 104, 9, 4, longSong))
            return 1;
        printWallTimes(longSong, paths, stages);
    }
    sched_setaffinity(0, sizeof(original), &original);
    return 0;
}
