// Command-line rules and the process's behaviour from outside.
#include "app/CommandLine.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using SelfTest = CommandLine::SelfTest;
// Makes the enum known to Qt's meta-type system, so that it can be a data column in
// selfTestPrecedence_data and be fetched again.
Q_DECLARE_METATYPE(CommandLine::SelfTest)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its `_data` slot by name and runs it once for each row, so both
    // must be renamed together.
    void files_data();
    void files();
    void transcribeTest_data();
    void transcribeTest();
    void selfTestPrecedence_data();
    void selfTestPrecedence();
    void helpAndVersionNeedNoDisplay();
    void filesReachThePlaylist_data();
    void filesReachThePlaylist();
    void sigtermClosesLikeTheWindow();
};

void CommandLineTest::files_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none") << QStringList { "noctyr" } << QStringList {};
    QTest::newRow("order kept, switches skipped")
        << QStringList { "noctyr", "b.mp3", "--smoke-test", "a.flac", "https://x/y.mp3" }
        << QStringList { "b.mp3", "a.flac", "https://x/y.mp3" };
    // The name ends in a media extension on purpose: the first argument must be skipped for its
    // position, not for how it looks.
    QTest::newRow("program name is not a file")
        << QStringList { "/usr/bin/noctyr.mp3" } << QStringList {};
    QTest::newRow("unknown switches are not files")
        << QStringList { "noctyr", "--whatever", "song.ogg" } << QStringList { "song.ogg" };
}

// Parsing returns the entries as typed, so "b.mp3" stays relative here; filesReachThePlaylist
// covers the change to absolute paths.
void CommandLineTest::files()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, files);
    QCOMPARE(CommandLine::parse(args).files, files);
}

void CommandLineTest::transcribeTest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("pure");
    QTest::newRow("both values") << QStringList { "noctyr", "--transcribe-test", "in.mp3",
        "out.lrc" } << true << "in.mp3"
                                 << "out.lrc" << false;
    // The extra switch moves both values one place along, so they have to be found relative to
    // --transcribe-test and not at a fixed index.
    QTest::newRow("pure stt anywhere")
        << QStringList { "noctyr", "--pure-stt", "--transcribe-test", "in.mp3", "out.lrc" } << true
        << "in.mp3"
        << "out.lrc" << true;
    QTest::newRow("one value only is ignored")
        << QStringList { "noctyr", "--transcribe-test", "in.mp3" } << false << ""
        << "" << false;
    QTest::newRow("case-sensitive")
        << QStringList { "noctyr", "--Transcribe-Test", "in.mp3", "out.lrc" } << false << ""
        << "" << false;
}

// The check after the four comparisons applies to the "one value only" row alone: it has three
// arguments, while the other inactive row has four and a differently spelled switch.
void CommandLineTest::transcribeTest()
{
    QFETCH(QStringList, args);
    QFETCH(bool, active);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(bool, pure);
    const CommandLine cl = CommandLine::parse(args);
    QCOMPARE(cl.transcribeTest, active);
    QCOMPARE(cl.transcribeIn, in);
    QCOMPARE(cl.transcribeOut, out);
    QCOMPARE(cl.pureStt, pure);
    // With a single value the player starts normally and plays that path.
    if (!active && args.size() == 3 && args.at(1) == QLatin1String("--transcribe-test"))
        QCOMPARE(cl.files, QStringList { "in.mp3" });
}

// The rows fix this order when --smoke-test is given: monitor, YouTube title, transition, plain
// smoke. Video also beats plain smoke; its order against the other three is not covered.
void CommandLineTest::selfTestPrecedence_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<SelfTest>("expected");
    QTest::newRow("nothing") << QStringList {} << SelfTest::None;
    QTest::newRow("plain smoke") << QStringList { "--smoke-test" } << SelfTest::Smoke;
    QTest::newRow("monitor wins") << QStringList { "--smoke-test", "--transition-test",
        "--youtube-title-test", "--monitor-test" }
                                  << SelfTest::Monitor;
    QTest::newRow("monitor needs smoke") << QStringList { "--monitor-test" } << SelfTest::None;
    QTest::newRow("youtube before transition") << QStringList { "--smoke-test", "--transition-test",
        "--youtube-title-test" } << SelfTest::YouTubeTitle;
    QTest::newRow("transition") << QStringList { "--smoke-test", "--transition-test" }
                                << SelfTest::Transition;
    // Unlike --monitor-test, this switch selects its test without --smoke-test beside it.
    QTest::newRow("video alone") << QStringList { "--video-test" } << SelfTest::Video;
    QTest::newRow("video before plain smoke")
        << QStringList { "--smoke-test", "--video-test" } << SelfTest::Video;
}

void CommandLineTest::selfTestPrecedence()
{
    QFETCH(QStringList, switches);
    QFETCH(SelfTest, expected);
    QCOMPARE(CommandLine::parse(QStringList { "noctyr" } + switches).selfTest(), expected);
}

// Starts the real program without a display. A Qt GUI application cannot come up that way, so exit
// code 0 shows that both switches are answered without one.
void CommandLineTest::helpAndVersionNeedNoDisplay()
{
    for (const char *arg : { "--help", "--version" }) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A test runner may set this to "offscreen", which would let the GUI start without a
        // display and hide a failure.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), { QString::fromLatin1(arg) });
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        // Wrapping one side in QByteArray compares the text; two plain `char` pointers would
        // compare addresses. The version is spelled out here, so it has to change along with the
        // program's.
        QVERIFY2(
            out.contains(arg == QByteArray("--help") ? "Usage: noctyr" : "Noctyr Player 1.1.6"),
            out.constData());
    }
}

// An unhandled SIGTERM would kill the process and be reported as CrashExit. NormalExit with code 0
// therefore shows that the player caught the signal and left by itself. It inherits this process's
// environment, which must offer a usable platform.
void CommandLineTest::sigtermClosesLikeTheWindow()
{
    QProcess p;
    p.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), {});
    QVERIFY(p.waitForStarted(5000));
    // Leaves the player time to start before the signal; the state check then catches one that has
    // already quit.
    QTest::qWait(1500);
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate(); // SIGTERM
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void CommandLineTest::filesReachThePlaylist_data()
{
    // "@" stands for the test's folder, which is also the working directory of the player.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("playlist");
    QTest::addColumn<QString>("current");
    // The missing file keeps its place in the playlist; only the current entry moves on to the
    // second.
    QTest::newRow("a missing first file: the next one plays")
        << QStringList { "@/missing.mp3", "@/song.wav" }
        << QStringList { "@/missing.mp3", "@/song.wav" } << "@/song.wav";
    QTest::newRow("relative paths are stored absolute")
        << QStringList { "song.wav", "./sub/../other.wav" }
        << QStringList { "@/song.wav", "@/other.wav" } << "@/song.wav";
    QTest::newRow("a file: URL becomes its path")
        << QStringList { "file://@/with%20space.wav" } << QStringList { "@/with space.wav" }
        << "@/with space.wav";
    // Then the warning box names it; the shutdown closes the box.
    QTest::newRow("only a missing file: nothing plays")
        << QStringList { "gone.mp3" } << QStringList { "@/gone.mp3" } << "";
}

// The real program started with files, then closed by SIGTERM: its saved session tells what
// the playlist held and which row was playing.
void CommandLineTest::filesReachThePlaylist()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, playlist);
    QFETCH(QString, current);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The paths are compared as text, and a process sees its working directory with symbolic links
    // resolved. A temporary folder behind a link would otherwise give different spellings of the
    // same file.
    const QString here = QDir(dir.path()).canonicalPath();
    for (const char *name : { "song.wav", "other.wav", "with space.wav" })
        QVERIFY(QFile::copy(fixturePath(QStringLiteral("tone2s.wav")),
            here + QLatin1Char('/') + QString::fromUtf8(name)));
    QVERIFY(QDir(here).mkdir(QStringLiteral("sub")));
    // Works on its own copy of the list and replaces "@" wherever it stands, also inside a URL. It
    // serves the arguments and the expected values alike.
    const auto at = [&here](QStringList list) {
        for (QString &entry : list)
            entry.replace(QLatin1Char('@'), here);
        return list;
    };

    const QString data = here + QStringLiteral("/data");
    // Must match the place where the player keeps its session under XDG_DATA_HOME, since the file
    // is both prepared here and read back after the exit.
    const QString session = data + QStringLiteral("/Ardentide/Umbravox Media Player/session.json");
    QVERIFY(QDir().mkpath(QFileInfo(session).absolutePath()));
    // No transcription of the tone in the background.
    QVERIFY(writeFile(session, R"({"autoTranscriptLyrics": false})"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // These three folders keep the run away from the user's own session, settings and cache.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), here + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), here + QStringLiteral("/cache"));
    // The player says when its window is up; the files are handed to it right after, and a
    // SIGTERM is answered once they are in.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("noctyr.lifecycle.info=true"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(here);
    QByteArray errors;
    // Collects the whole error output, because it is searched twice: for the window line now and
    // for the dialog line after the exit.
    connect(
        &p, &QProcess::readyReadStandardError, this, [&] { errors += p.readAllStandardError(); });
    p.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), at(args));
    QVERIFY(p.waitForStarted(5000));
    // The wait runs the event loop, which delivers the output to the lambda above.
    QTRY_VERIFY2_WITH_TIMEOUT(
        errors.contains("noctyr.lifecycle: window shown"), errors.constData(), 10000);
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    errors += p.readAllStandardError();
    // Checks both directions: the dialog line must appear when nothing is expected to play and
    // must be absent when something is.
    QCOMPARE(errors.contains("dialog rejected: File unavailable"), current.isEmpty());

    // Read only after the process has ended, when the session is saved. A file that does not parse
    // yields an empty object, and the playlist comparison then fails, since each row expects at
    // least one entry.
    const QJsonObject saved = QJsonDocument::fromJson(readFile(session)).object();
    QStringList stored;
    for (const QJsonValue &entry : saved.value(QStringLiteral("playlist")).toArray())
        stored.append(entry.toString());
    QCOMPARE(stored, at(playlist));
    // The lambda takes lists, so the single path is wrapped and unwrapped; an empty one stays
    // empty.
    QCOMPARE(saved.value(QStringLiteral("current")).toString(), at({ current }).first());
}

// Creates a QCoreApplication, so the test itself needs no display but still has the event loop
// that QProcess signals and the waits rely on.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
