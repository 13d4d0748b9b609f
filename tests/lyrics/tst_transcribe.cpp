// The transcription pipeline end to end on flite speech with known line times, in process and
// through `noctyr --transcribe-test`.
#include "TestMedia.h"
#include "TranscribeHarness.h"

#include "lyrics/LyricsAligner.h"
#include "lyrics/LyricsLookup.h"
#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/SpeechRecognizer.h"
#include "lyrics/Transcriber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QtTest>

#include <optional>

namespace {

// The fixture's line texts without their times, so times found in a transcript made from them must
// come from the audio. The same text is the word list that the speech-only test measures against.
QString knownLyrics()
{
    QStringList lines;
    for (const TimedText &t : fixtureLineTimes())
        lines << t.text;
    return lines.join(u'\n');
}

// A file that cannot be opened reads as an empty string, the same as an empty file. The polling on
// recorded process ids relies on this: before the first one is written there is simply nothing to
// list.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lower-cases, then splits at each run of characters other than a to z and the apostrophe: "Don't
// stop, don't" gives the two words don't and stop. Being a set, it loses order and repeats, so
// comparisons built on it count distinct words.
QSet<QString> wordsOf(const QString &text)
{
    QSet<QString> out;
    for (const QString &w :
        text.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts))
        out.insert(w);
    return out;
}

// Every line of `got` has the text of the fixture's line and starts within `toleranceMs`.
void verifyLineStarts(const QList<TimedText> &got, qint64 toleranceMs)
{
    const QList<TimedText> truth = fixtureLineTimes();
    // Equal sizes are checked first because the loop indexes both lists by the same number. A
    // failed check returns from this helper only: the test is marked as failed, but its caller
    // runs on.
    QCOMPARE(got.size(), truth.size());
    for (qsizetype i = 0; i < truth.size(); ++i) {
        QCOMPARE(got[i].text, truth[i].text);
        QVERIFY2(qAbs(got[i].timeMs - truth[i].timeMs) <= toleranceMs,
            qPrintable(QStringLiteral("line %1 at %2 ms, sung at %3 ms")
                           .arg(i)
                           .arg(got[i].timeMs)
                           .arg(truth[i].timeMs)));
    }
}

// Compared letter for letter with the status the pipeline reports, including the single ellipsis
// character at the end.
const QString kTiming = QStringLiteral("timing lyrics to the vocals\u2026");

// Puts `dir` in front of PATH (or makes PATH only `dir`) for as long as it lives.
class PathOverride
{
public:
    PathOverride(const QString &dir, bool keepRest)
        : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", keepRest ? (dir.toUtf8() + ':' + m_old) : dir.toUtf8());
    }
    // Runs on an early return from a failed check too, so one test's PATH does not leak into the
    // next.
    ~PathOverride() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// A pocketsphinx_continuous that never finishes; each run notes its process id.
bool writeHangingRecognizer(const QString &dir)
{
    // `exec` turns the shell into the sleep itself, so the id written by `$$` is that of the
    // process that hangs; without it, killing that id could leave a sleep behind. Appending with
    // `>>` keeps one line for each run, also when several workers start the script. The 600 s
    // outlast the time limits of the tests that use it.
    return QDir().mkpath(dir)
        && writeScript(dir + QStringLiteral("/pocketsphinx_continuous"),
            QStringLiteral("echo $$ >> \"$(dirname \"$0\")/pids\"\nexec sleep 600\n"));
}

// An empty list means that no run has noted its id yet, so callers check for that before they ask
// whether processes are alive.
QStringList pidsIn(const QString &dir)
{
    return readAll(dir + QStringLiteral("/pids")).split(u'\n', Qt::SkipEmptyParts);
}

// Looks for each id under /proc, so this works on Linux only. A process that has ended but has not
// been waited for keeps its entry there and still counts as alive. An empty list gives false.
bool anyAlive(const QStringList &pids)
{
    for (const QString &pid : pids) {
        if (QFileInfo::exists(QStringLiteral("/proc/") + pid))
            return true;
    }
    return false;
}

} // namespace

class TestTranscribe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void knownLyricsTimedInProcess();
    void lyricsVocabularyHearsTheLines();
    void embeddedLyricsThroughCommandLine();
    void recognizerFallbacks_data();
    void recognizerFallbacks();
    void newerGenerationCancels_data();
    void newerGenerationCancels();
    void pureSpeechRecognition();
    void instrumentalTrack();
    void exitCodes_data();
    void exitCodes();
    void phraseMap();
    void titleAndArtistInHeader();

private:
    PlayerCopy m_player;
};

void TestTranscribe::initTestCase()
{
    // When a check here fails, Qt Test runs none of the tests, so a missing recogniser is reported
    // once and not as a string of odd timing failures. The later tests also count on exactly four
    // fixture lines.
    QVERIFY(m_player.make());
    QCOMPARE(fixtureLineTimes().size(), 4);
    QVERIFY2(!findSpeechRecognizer().isEmpty(), "pocketsphinx_continuous is not installed");
}

void TestTranscribe::knownLyricsTimedInProcess()
{
    // Declared before `control`, so the list outlives the sink that holds a reference to it.
    QStringList statuses;
    TranscriptionControl control;
    control.setStatusSink([&statuses](const QString &s) { statuses << s; });
    const LyricsData r = transcribeTrack(
        fixturePath("transcribe4.wav"), QString(), QString(), knownLyrics(), control);
    QVERIFY(r.synced);
    // No whisper-cli: the local recogniser's words time the lines.
    QCOMPARE(r.source, QStringLiteral("Auto-Transcript (Local STT Synced Lyrics)"));
    QCOMPARE(statuses, QStringList { kTiming });
    // Recognised words allow 600 ms of error. The fallback that has only the audio's loud
    // stretches to go by gets 1500 ms.
    verifyLineStarts(timedLinesOf(r.text), 600);
}

// Runs the pipeline's steps by hand, decoding, vocal analysis, vocabulary, chunk planning and
// recognition, to judge the heard words themselves and not just the line times made from them.
void TestTranscribe::lyricsVocabularyHearsTheLines()
{
    QList<qint16> samples;
    QVERIFY(decodeToPcm16k(fixturePath("transcribe4.wav"), samples));
    const QString vocal = m_player.tempPath(QStringLiteral("vocal16k.wav"));
    // Has two results: the returned segments, which plan the chunks, and the WAV at `vocal`, which
    // the recogniser reads. It must therefore run before the recognition below.
    const QList<VocalSegment> segments = analyzeVocals(samples, vocal);
    // The samples are interleaved stereo, so half their number is the number of frames: at 16 kHz,
    // 672000 values are 336000 frames, or 21000 ms.
    const qint64 audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
    QFile dictionary(findSpeechDictionary(findSpeechRecognizer()));
    QVERIFY2(dictionary.open(QIODevice::ReadOnly), "the recogniser's dictionary is missing");
    const QStringList lines = lyricsLinesOf(knownLyrics());
    const LyricsVocabulary vocabulary
        = lyricsVocabulary(lines, QString::fromUtf8(dictionary.readAll()));
    // Makes sure the dictionary covers the lyrics first, so that a low score further down points
    // at the hearing and not at missing words.
    QCOMPARE(vocabulary.knownWords, vocabulary.lyricsWords);

    // The general model hears about half of these words on the synthetic voice; the lyrics'
    // own model nearly all of them, in their order.
    const QList<WhisperWord> heard = recognizeSpeechWords(
        vocal, planSpeechChunks(segments, audioMs, 2), 60000, {}, vocabulary);
    QStringList sung;
    // Only the case is folded and only spaces split, so any punctuation would stay on the words
    // being compared.
    for (const QString &line : lines)
        sung += line.toLower().split(u' ');
    QStringList got;
    for (const WhisperWord &w : heard)
        got << w.norm;
    // Longest common subsequence of the sung and the heard words.
    QList<QList<int>> lcs(sung.size() + 1, QList<int>(got.size() + 1, 0));
    // `lcs[i][j]` is the best count for the first i sung and the first j heard words. Row and
    // column 0 stand for an empty list and stay 0, which is why the table is one larger each way
    // and the loops start at 1. Sung "a b c" against heard "a x c" ends at 2.
    for (qsizetype i = 1; i <= sung.size(); ++i) {
        for (qsizetype j = 1; j <= got.size(); ++j) {
            lcs[i][j] = sung[i - 1] == got[j - 1] ? lcs[i - 1][j - 1] + 1
                                                  : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        }
    }
    const int inOrder = lcs[sung.size()][got.size()];
    // Whole-number form of "at least 90 %": of 20 sung words, 18 must be heard in order. The limit
    // of three extra words keeps a recogniser that pours out guesses from passing on chance
    // matches.
    QVERIFY2(inOrder * 10 >= sung.size() * 9 && got.size() <= sung.size() + 3,
        qPrintable(got.join(u' ')));
}

// No lyrics are handed over here: the player takes them from the FLAC file's own tags and must end
// with the same source and the same accuracy as the in-process run.
void TestTranscribe::embeddedLyricsThroughCommandLine()
{
    const QString out = m_player.tempPath(QStringLiteral("embedded.lrc"));
    const auto r = m_player.run(
        { QStringLiteral("--transcribe-test"), fixturePath("transcribe4.flac"), out }, 120000);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Local STT Synced Lyrics)"));
    verifyLineStarts(timedLinesOf(readAll(out)), 600);
}

void TestTranscribe::recognizerFallbacks_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("recognizer"); // "real", "hidden" or "hangs"
    QTest::addColumn<qint64>("minMs");
    QTest::addColumn<qint64>("maxMs");
    // The bound for the 21 s song is 20 s + 10.5 s; a few seconds more for decoding.
    QTest::newRow("recogniser hidden")
        << fixturePath("transcribe4.wav") << "hidden" << qint64(0) << qint64(10000);
    QTest::newRow("worker hangs past the bound")
        << fixturePath("transcribe4.wav") << "hangs" << qint64(30500) << qint64(40000);
    // The recogniser really runs here, but there is no singing to match the lyrics to, so the
    // result must still fall back to timing by the audio.
    QTest::newRow("instrumental track")
        << fixturePath("instrumental20s.wav") << "real" << qint64(0) << qint64(40000);
}

// However recognition fails, be it missing, stuck or without words to match, the known lyrics must
// come back whole, with all four lines timed from the audio alone.
void TestTranscribe::recognizerFallbacks()
{
    QFETCH(QString, track);
    QFETCH(QString, recognizer);
    QFETCH(qint64, minMs);
    QFETCH(qint64, maxMs);
    const QString standIns = m_player.tempPath(QStringLiteral("standin-") + recognizer);
    // Optional because the "real" row leaves PATH as it is. Declared out here so that an override
    // lasts through the transcription and is undone when the test returns.
    std::optional<PathOverride> path;
    if (recognizer == QLatin1String("hidden")) {
        QVERIFY(QDir().mkpath(standIns));
        path.emplace(standIns, false);
        // Proves that the empty folder does hide the installed recogniser; otherwise the row could
        // pass without testing the fallback.
        QVERIFY(findSpeechRecognizer().isEmpty());
    } else if (recognizer == QLatin1String("hangs")) {
        QVERIFY(writeHangingRecognizer(standIns));
        path.emplace(standIns, true);
    }
    QElapsedTimer clock;
    clock.start();
    const LyricsData r = transcribeTrack(track, QString(), QString(), knownLyrics());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(r.source, QStringLiteral("Auto-Transcript (Audio-Synced Lyrics)"));
    QCOMPARE(r.lines.size(), 4);
    QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
    if (recognizer == QLatin1String("hangs")) {
        QVERIFY(!pidsIn(standIns).isEmpty());
        QVERIFY(!anyAlive(pidsIn(standIns)));
    }
    // The instrumental has no sung lines to compare with, so for that row the line count is all
    // that is checked.
    if (track.endsWith(QLatin1String("transcribe4.wav")))
        verifyLineStarts(timedLinesOf(r.text), 1500);
}

void TestTranscribe::newerGenerationCancels_data()
{
    QTest::addColumn<bool>("closeView");
    QTest::newRow("a newer request") << false;
    QTest::newRow("the view closes") << true;
}

// Holds a first request inside the hanging recogniser, then supersedes it by a second request or
// by deleting its view. Either way the worker must stop early, its processes must go and its
// result must never be delivered.
void TestTranscribe::newerGenerationCancels()
{
    QFETCH(bool, closeView);
    const QString standIns = m_player.tempPath(QStringLiteral("standin-cancel%1").arg(closeView));
    QVERIFY(writeHangingRecognizer(standIns));
    PathOverride path(standIns, true);

    // A plain pointer, because one row deletes the view halfway through. It is set to null there,
    // which makes the delete at the end do nothing.
    auto *view = new QObject;
    QStringList statuses;
    QList<LyricsData> stale, fresh;
    Lyrics::autoTranscribeAsync(
        view, nullptr, fixturePath("transcribe4.wav"), QString(), QString(), 0, knownLyrics(),
        [&statuses](const QString &s) { statuses << s; },
        [&stale](const LyricsData &d) { stale << d; });
    // Waiting for the status and then for a process id makes sure that the cancel hits a running
    // recogniser and not an earlier step such as decoding.
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(kTiming), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(standIns).isEmpty(), 10000);

    // Started only now, so the 5 s limit covers the stopping alone. It is far below the 30.5 s
    // that the recogniser would otherwise be given for this song.
    QElapsedTimer clock;
    clock.start();
    if (closeView) {
        delete view;
        view = nullptr;
    } else {
        // The track does not exist, so this request has nothing to decode and comes back quickly,
        // with its lyrics still in the result.
        Lyrics::autoTranscribeAsync(view, nullptr, QStringLiteral("/nonexistent/other.mp3"),
            QString(), QString(), 0, QStringLiteral("other song"), {},
            [&fresh](const LyricsData &d) { fresh << d; });
        QTRY_COMPARE_WITH_TIMEOUT(fresh.size(), 1, 10000);
        QCOMPARE(fresh[0].lines.value(0).text, QStringLiteral("other song"));
    }
    // The superseded run stops without waiting for its bound, and its processes are gone.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!anyAlive(pidsIn(standIns)), 3000);
    // Keeps the event loop turning so that a late result still in the queue would arrive and be
    // caught. Without it the list could be empty only because nothing had been delivered yet.
    QTest::qWait(300);
    QVERIFY(stale.isEmpty());
    delete view;
}

void TestTranscribe::pureSpeechRecognition()
{
    const QString out = m_player.tempPath(QStringLiteral("pure.lrc"));
    const auto r
        = m_player.run({ QStringLiteral("--transcribe-test"), fixturePath("transcribe4.flac"), out,
                           QStringLiteral("--pure-stt") },
            120000);
    QCOMPARE(r.exitCode, 0);
    // The file carries the lyrics, but --pure-stt transcribes from the audio alone.
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Local Audio STT)"));
    const QList<TimedText> lines = timedLinesOf(readAll(out));
    QVERIFY(!lines.isEmpty());
    // The recogniser is not perfect on a synthetic voice, but most of what it hears was said.
    const QSet<QString> spoken = wordsOf(knownLyrics());
    QSet<QString> heard;
    for (const TimedText &l : lines)
        heard.unite(wordsOf(l.text));
    // `intersect` changes the set it is called on, so it works on a copy; `heard` is needed whole
    // for the message and the next check.
    const qsizetype common = QSet<QString>(heard).intersect(spoken).size();
    QVERIFY2(common * 2 >= spoken.size(), qPrintable(QStringList(heard.values()).join(u' ')));
    // The second half of a two-way test: the check above asks that half of the lyrics' words were
    // heard, this one that half of the heard words are in the lyrics. Either alone could be met by
    // a flood of guesses or by a single right word.
    QVERIFY(common * 2 >= heard.size());
    // Each recognised line starts during one of the spoken lines.
    const QList<TimedText> truth = fixtureLineTimes();
    for (const TimedText &l : lines) {
        bool inside = false;
        // A spoken line at 5000 ms accepts starts from 4500 to 8999 ms. The windows may overlap,
        // since a recognised line only has to fall into one of them.
        for (const TimedText &t : truth)
            inside = inside || (l.timeMs >= t.timeMs - 500 && l.timeMs < t.timeMs + 4000);
        QVERIFY2(inside, qPrintable(l.text));
    }
}

void TestTranscribe::instrumentalTrack()
{
    const QString out = m_player.tempPath(QStringLiteral("ambient.lrc"));
    const auto r
        = m_player.run({ QStringLiteral("--transcribe-test"), fixturePath("ambient10s.wav"), out,
                           QStringLiteral("--pure-stt") },
            120000);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Acoustic Phrase Map)"));
    // The whole file is compared: without a title and artist there are no such header lines, and
    // no line break follows the last line.
    QCOMPARE(readAll(out),
        QStringLiteral("[by:Noctyr Player Whisper AI]\n"
                       "[00:00.00] \u266A Instrumental / ambient track"));
}

void TestTranscribe::exitCodes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("code");
    // Code 3 stands for an output that cannot be written, code 2 for an input that is missing or
    // does not decode. The .times fixture exists but holds text, which sets it apart from the
    // missing file.
    QTest::newRow("output folder missing")
        << fixturePath("ambient10s.wav") << "/nonexistent-folder/out.lrc" << 3;
    QTest::newRow("input missing") << "/nonexistent-folder/song.mp3"
                                   << "out.lrc" << 2;
    QTest::newRow("input not media") << fixturePath("transcribe4.times") << "out.lrc" << 2;
}

void TestTranscribe::exitCodes()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, code);
    // Absolute paths are used as given, to reach the missing folder; a bare name goes into the
    // temporary folder.
    const QString out = output.startsWith(u'/') ? output : m_player.tempPath(output);
    const auto r = m_player.run(
        { QStringLiteral("--transcribe-test"), input, out, QStringLiteral("--pure-stt") }, 120000);
    QCOMPARE(r.exitCode, code);
    // A failed run must leave no output file behind, not even an empty one. Two rows share the
    // name out.lrc, so a leftover from one would also fail the other.
    if (code != 0)
        QVERIFY(!QFileInfo::exists(out));
}

void TestTranscribe::phraseMap()
{
    const QList<LyricLine> lines
        = acousticPhraseMap({ { 1000, 3400 }, { 5000, 5300 }, { 8000, 12000 } });
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].timeMs, 1000);
    QCOMPARE(lines[0].text, QStringLiteral("\u266A Vocal / melodic phrase 1 (2s)"));
    QCOMPARE(lines[1].timeMs, 5000);
    QCOMPARE(lines[1].text, QStringLiteral("\u266A Vocal / melodic phrase 2 (1s)"));
    QCOMPARE(lines[2].text, QStringLiteral("\u266A Vocal / melodic phrase 3 (4s)"));
}

void TestTranscribe::titleAndArtistInHeader()
{
    // The title comes before the artist, and both before the fixed line. Only the start is
    // compared, as the lines below the header are checked elsewhere.
    const LyricsData r = transcribeTrack(fixturePath("ambient10s.wav"), QStringLiteral("Song"),
        QStringLiteral("Umbravox"), QString());
    QVERIFY(r.text.startsWith(
        QStringLiteral("[ti:Song]\n[ar:Umbravox]\n[by:Noctyr Player Whisper AI]\n")));
}

QTEST_GUILESS_MAIN(TestTranscribe)
#include "tst_transcribe.moc"
