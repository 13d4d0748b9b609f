// The Whisper runner through the real player: a stand-in whisper-cli in a "whisper/" folder
// beside a copy of the executable prints word lines, or misbehaves.
#include "TestMedia.h"
#include "TranscribeHarness.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

namespace {

// Records what it was given and where it ran, then behaves as `action` says.
QString standIn(const QString &action)
{
    // The script finds its own folder from $0, so the records land beside it whatever the working
    // directory is. The loop copies the file after -f while the run is going on, since a temporary
    // input is deleted afterwards. It also shifts all arguments away, so the action cannot read
    // them.
    return QStringLiteral("here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                          "printf '%s\\n' \"$@\" > \"$here/args.txt\"\n"
                          "pwd > \"$here/cwd.txt\"\n"
                          "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && cp \"$2\" "
                          "\"$here/seen_input\"; shift; done\n")
        + action + u'\n';
}

// Quoting 'END' keeps the shell from expanding anything in the text. The log line and "(wind)"
// must not reach the transcript; "upon" ends at 1400 and "the" starts at 2400, so the words fall
// into two phrases.
const QString kWords = QStringLiteral("cat <<'END'\n"
                                      "whisper_init_from_file_with_params_no_state: loading model\n"
                                      "[00:00:00.200 --> 00:00:00.450]   The\n"
                                      "[00:00:00.450 --> 00:00:00.800]   raven\n"
                                      "[00:00:00.800 --> 00:00:01.100]   sat\n"
                                      "[00:00:01.100 --> 00:00:01.400]   upon\n"
                                      "[00:00:01.900 --> 00:00:02.300]   (wind)\n"
                                      "[00:00:02.400 --> 00:00:02.700]   the\n"
                                      "[00:00:02.700 --> 00:00:03.200]   door.\n"
                                      "END\n");

QString argsOf(const QString &folder)
{
    QFile file(folder + QStringLiteral("/args.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestWhisperRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordsBecomePhrases();
    void inputs_data();
    void inputs();
    void misbehaving_data();
    void misbehaving();
    void whisperWordsWinForKnownLyrics();
    void inventedWordsAreNoTranscript_data();
    void inventedWordsAreNoTranscript();
    void noModelNoRun();
    void programOnPathModelInDataFolder();

private:
    // A player copy with whisper/whisper-cli running `action` and, when wanted, the model file.
    bool prepare(PlayerCopy &player, const QString &action, bool withModel = true);
};

// Returns false as soon as a step fails, so callers wrap it in QVERIFY. The copy has to be made
// first, because the whisper folder is created in its binDir().
bool TestWhisperRunner::prepare(PlayerCopy &player, const QString &action, bool withModel)
{
    if (!player.make())
        return false;
    const QString folder = player.binDir() + QStringLiteral("/whisper");
    if (!QDir().mkpath(folder))
        return false;
    if (withModel) {
        QFile model(folder + QStringLiteral("/ggml-base-q5_1.bin"));
        if (!model.open(QIODevice::WriteOnly))
            return false;
        model.write("not a real model");
    }
    return writeScript(folder + QStringLiteral("/whisper-cli"), standIn(action));
}

void TestWhisperRunner::wordsBecomePhrases()
{
    PlayerCopy player;
    QVERIFY(prepare(player, kWords));
    const QString out = player.tempPath(QStringLiteral("out.lrc"));
    const auto r = player.run({ QStringLiteral("--transcribe-test"), fixturePath("speech.wav"), out,
                                  QStringLiteral("--pure-stt") },
        60000);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Whisper AI Audio STT)"));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "(wind)" is gone, both phrases begin with a capital, and 200 and 2400 ms appear as
    // hundredths: 00.20 and 02.40. No newline follows the last line.
    QCOMPARE(QString::fromUtf8(file.readAll()),
        QStringLiteral("[by:Noctyr Player Whisper AI]\n[00:00.20] The raven sat upon\n"
                       "[00:02.40] The door."));

    const QString folder = player.binDir() + QStringLiteral("/whisper");
    // One thread is left free, within 2 to 8: 4 reported threads give 3, 1 gives 2, and 16 give 8.
    // The formula has to match the player's own, or the comparison below fails on some machines.
    const int threads = qBound(2, QThread::idealThreadCount() - 1, 8);
    // With one argument per line this pins the order as well as the values. -ml 1 with -sow asks
    // whisper-cli for one word per line, the form the parser reads. The model path is compared in
    // canonical form, so a symlink on the way does not matter.
    QCOMPARE(argsOf(folder),
        QStringLiteral("-m\n%1/ggml-base-q5_1.bin\n-f\n%2\n-t\n%3\n-l\nauto\n--max-context\n0\n"
                       "-ml\n1\n-sow\n-np\n")
            .arg(QFileInfo(folder).canonicalFilePath(), fixturePath("speech.wav"))
            .arg(threads));
    QFile cwd(folder + QStringLiteral("/cwd.txt"));
    QVERIFY(cwd.open(QIODevice::ReadOnly));
    // The program runs in its own folder. trimmed() removes the newline that pwd prints.
    QCOMPARE(QString::fromUtf8(cwd.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath());
}

void TestWhisperRunner::inputs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("seenSuffix");
    QTest::addColumn<bool>("decoded");
    // The file is handed over directly, so the argument ends in the track's own name.
    QTest::newRow("mp3 as it is") << fixturePath("speech.mp3") << "song.mp3"
                                  << "/song.mp3" << false;
    QTest::newRow("m4a decoded to 16 kHz mono") << fixturePath("tone2s.m4a") << "song.m4a"
                                                << "/whisper_input16k.wav" << true;
    // The name alone forces a copy under an ASCII name; the WAV content has to arrive unchanged,
    // hence decoded is false.
    QTest::newRow("non-ASCII name copied") << fixturePath("speech.wav") << "Ведьма.wav"
                                           << "/track_input.wav" << false;
}

void TestWhisperRunner::inputs()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, seenSuffix);
    QFETCH(bool, decoded);
    PlayerCopy player;
    QVERIFY(prepare(player, kWords));
    const QString track = player.tempPath(name);
    // The fixture is copied under the name of the row, because the file name and extension are
    // part of what decides how the input is passed.
    QVERIFY(QFile::copy(source, track));
    const auto r
        = player.run({ QStringLiteral("--transcribe-test"), track,
                         player.tempPath(QStringLiteral("out.lrc")), QStringLiteral("--pure-stt") },
            60000);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Whisper AI Audio STT)"));
    const QString folder = player.binDir() + QStringLiteral("/whisper");
    // Recorded order: 0 is -m, 1 the model, 2 -f, 3 the input. The size check below keeps args[3]
    // in range when nothing was recorded.
    const QStringList args = argsOf(folder).split(u'\n');
    QVERIFY(args.size() > 4);
    QVERIFY2(args[3].endsWith(seenSuffix), qPrintable(args[3]));
    // The whole path is checked, folders included, not just the file name.
    for (QChar c : args[3])
        QVERIFY(c.unicode() < 0x80);
    QFile seen(folder + QStringLiteral("/seen_input"));
    QVERIFY(seen.open(QIODevice::ReadOnly));
    const QByteArray bytes = seen.readAll();
    if (decoded) {
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        // In a canonical WAV header the channel count is a little-endian 16-bit number at offset
        // 22, so its low byte is enough.
        QCOMPARE(quint8(bytes[22]), quint8(1)); // mono
        // After the 44-byte header, 2 s of 16-bit mono at 16 kHz are 2 * 16000 * 2 = 64000 bytes.
        // The tolerance of 1600 bytes is 50 ms, for samples a decoder adds or drops at the ends.
        QVERIFY(qAbs(bytes.size() - 44 - 64000) <= 1600);
    } else {
        QFile original(source);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(bytes, original.readAll());
    }
    // The temporary input is gone once the run is over.
    if (!args[3].startsWith(player.tempPath(QString())))
        QVERIFY(!QFileInfo::exists(args[3]));
}

void TestWhisperRunner::misbehaving_data()
{
    QTest::addColumn<QString>("action");
    // Lower bound for the run time; misbehaving() derives the upper bound from it by adding 30 s.
    QTest::addColumn<int>("minMs");
    // The script ends normally here, so the output alone has to be recognised as useless: random
    // bytes and a line with a broken end stamp.
    QTest::newRow("garbage") << "head -c 20000 /dev/urandom; echo '[00:00:01.000 --> nonsense]'"
                             << 0;
    QTest::newRow("non-zero exit") << "echo 'error: failed to read the audio file'; exit 3" << 0;
    QTest::newRow("crash") << "kill -SEGV $$" << 0;
    // Killed at the 90 s limit; the words it never printed do not count.
    QTest::newRow("hangs past the timeout")
        << "echo $$ > \"$here/pid.txt\"; exec sleep 600" << 90000;
}

void TestWhisperRunner::misbehaving()
{
    QFETCH(QString, action);
    QFETCH(int, minMs);
    PlayerCopy player;
    QVERIFY(prepare(player, action));
    const auto r
        = player.run({ QStringLiteral("--transcribe-test"), fixturePath("speech.wav"),
                         player.tempPath(QStringLiteral("out.lrc")), QStringLiteral("--pure-stt") },
            150000);
    // The run limit of 150 s lies above the 90 s + 30 s allowed below, so a slow player fails on
    // the time check rather than by being cut off.
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    // The engine gave nothing, so the next method (the local recogniser) made the transcript.
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Local Audio STT)"));
    // For the hang this means 90 to 120 s, which shows the limit was really waited for; the other
    // rows must finish within 30 s.
    QVERIFY(r.elapsedMs >= minMs);
    QVERIFY2(r.elapsedMs < minMs + 30000, qPrintable(QString::number(r.elapsedMs)));
    const QString folder = player.binDir() + QStringLiteral("/whisper");
    QVERIFY(!argsOf(folder).isEmpty());
    QFile pidFile(folder + QStringLiteral("/pid.txt"));
    // Only the hanging row writes this file; for the others the block is skipped. An entry in
    // /proc exists as long as the process does, so the check is tied to Linux.
    if (pidFile.open(QIODevice::ReadOnly)) {
        const QString pid = QString::fromUtf8(pidFile.readAll()).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + pid), "the stand-in still runs");
    }
}

void TestWhisperRunner::whisperWordsWinForKnownLyrics()
{
    // The engine hears the fixture's four lines where they are sung, a word every 300 ms.
    QString lines;
    for (const TimedText &line : fixtureLineTimes()) {
        const QStringList words = line.text.split(u' ');
        for (qsizetype i = 0; i < words.size(); ++i) {
            // Words last 280 ms with 20 ms between. For a line at 2000 ms the second word is
            // stamped 02.300 to 02.580. The minutes are fixed at 00, so the lines have to lie
            // within the first minute.
            const qint64 s = line.timeMs + 300 * i;
            lines += QStringLiteral("[00:00:%1.%2 --> 00:00:%3.%4]  %5\n")
                         .arg(s / 1000, 2, 10, QLatin1Char('0'))
                         .arg(s % 1000, 3, 10, QLatin1Char('0'))
                         .arg((s + 280) / 1000, 2, 10, QLatin1Char('0'))
                         .arg((s + 280) % 1000, 3, 10, QLatin1Char('0'))
                         .arg(words[i]);
        }
    }
    PlayerCopy player;
    // The generated lines end in a newline, so END stands on a line of its own, and standIn() adds
    // the newline after it.
    QVERIFY(prepare(player, QStringLiteral("cat <<'END'\n") + lines + QStringLiteral("END")));
    const QString out = player.tempPath(QStringLiteral("out.lrc"));
    // Without --pure-stt the result line names synced lyrics instead of plain speech recognition.
    const auto r = player.run(
        { QStringLiteral("--transcribe-test"), fixturePath("transcribe4.flac"), out }, 60000);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Whisper AI Synced Lyrics)"));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<TimedText> got = timedLinesOf(QString::fromUtf8(file.readAll()));
    const QList<TimedText> truth = fixtureLineTimes();
    // Comparing the sizes first keeps got[i] in range below.
    QCOMPARE(got.size(), truth.size());
    for (qsizetype i = 0; i < truth.size(); ++i) {
        QCOMPARE(got[i].text, truth[i].text);
        // LRC times have hundredths, so the last digit is dropped on both sides: 1234 and 1230 ms
        // both become 123.
        QCOMPARE(got[i].timeMs / 10, truth[i].timeMs / 10);
    }
}

void TestWhisperRunner::inventedWordsAreNoTranscript_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("words");
    // One word of 2400 ms: neither the number of words nor their length fits the quick run that
    // heardSpeech() asks for.
    QTest::newRow("You on a test tone's video") << "speechless-tone-video.mp4"
                                                << "[00:00:00.000 --> 00:00:02.400]   You\n";
    // Two words of 900 and 3100 ms, both beyond the 800 ms a spoken word may last.
    QTest::newRow("Thank you on chords")
        << "speechless-chords.flac"
        << "[00:00:00.000 --> 00:00:00.900]   Thank\n[00:00:00.900 --> 00:00:04.000]   you.\n";
}

// Whisper's famous words over music are no transcript: the local recogniser hears no speech
// either, and the phrase map stands.
void TestWhisperRunner::inventedWordsAreNoTranscript()
{
    QFETCH(QString, track);
    QFETCH(QString, words);
    PlayerCopy player;
    QVERIFY(prepare(player, QStringLiteral("cat <<'END'\n") + words + QStringLiteral("END")));
    const QString out = player.tempPath(QStringLiteral("out.lrc"));
    const auto r = player.run({ QStringLiteral("--transcribe-test"), fixturePath(track), out,
                                  QStringLiteral("--pure-stt") },
        60000);
    QCOMPARE(r.exitCode, 0);
    // This result line appears only when both recognisers were passed over, so it covers the
    // rejection of the engine's words and the silence of the local one.
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Acoustic Phrase Map)"));
    // Proves that the engine ran and its words were turned down, rather than the engine being
    // skipped.
    QVERIFY(!argsOf(player.binDir() + QStringLiteral("/whisper")).isEmpty());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("You"));
}

void TestWhisperRunner::noModelNoRun()
{
    PlayerCopy player;
    // The program is in place but the model is not, so a missing model is the sole reason to fall
    // back.
    QVERIFY(prepare(player, kWords, false));
    const auto r
        = player.run({ QStringLiteral("--transcribe-test"), fixturePath("speech.wav"),
                         player.tempPath(QStringLiteral("out.lrc")), QStringLiteral("--pure-stt") },
            60000);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Local Audio STT)"));
    // No recorded arguments: the program was not even started.
    QVERIFY(argsOf(player.binDir() + QStringLiteral("/whisper")).isEmpty());
}

void TestWhisperRunner::programOnPathModelInDataFolder()
{
    PlayerCopy player;
    // make() is called directly instead of prepare(), so the copy gets no whisper folder and the
    // search has to go on to PATH and the data folder.
    QVERIFY(player.make());
    const QString pathDir = player.tempPath(QStringLiteral("path"));
    const QString dataDir = player.tempPath(QStringLiteral("data"));
    const QString modelDir = dataDir + QStringLiteral("/Ardentide/Umbravox Media Player/whisper");
    QVERIFY(QDir().mkpath(pathDir));
    QVERIFY(QDir().mkpath(modelDir));
    QVERIFY(writeScript(pathDir + QStringLiteral("/whisper-cli"), standIn(kWords)));
    QFile model(modelDir + QStringLiteral("/ggml-base-q5_1.bin"));
    QVERIFY(model.open(QIODevice::WriteOnly));
    model.write("x");
    // Closing writes out the buffered byte before the player looks for the model.
    model.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), pathDir + u':' + env.value(QStringLiteral("PATH")));
    // Points the data folder of the child process at the temporary one, so the user's real data
    // folder has no part in the result.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir);
    const auto r
        = player.run({ QStringLiteral("--transcribe-test"), fixturePath("speech.wav"),
                         player.tempPath(QStringLiteral("out.lrc")), QStringLiteral("--pure-stt") },
            60000, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardOutput, QStringLiteral("Auto-Transcript (Whisper AI Audio STT)"));
    // The records lie beside the script, here in the PATH folder. Comparing just the beginning
    // pins the model's folder and leaves the other arguments to wordsBecomePhrases().
    QVERIFY(argsOf(pathDir).startsWith(
        QStringLiteral("-m\n") + QFileInfo(modelDir).canonicalFilePath()));
}

// The player runs as a separate process, so a core application is enough here.
QTEST_GUILESS_MAIN(TestWhisperRunner)
#include "tst_whisperrunner.moc"
