// Command-line rules and the process's behaviour from outside.
#include "app/CommandLine.h"

#include <QProcess>
#include <QTest>

using SelfTest = CommandLine::SelfTest;
Q_DECLARE_METATYPE(CommandLine::SelfTest)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void files_data();
    void files();
    void transcribeTest_data();
    void transcribeTest();
    void selfTestPrecedence_data();
    void selfTestPrecedence();
    void helpAndVersionNeedNoDisplay();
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
    QTest::newRow("program name is not a file")
        << QStringList { "/usr/bin/noctyr.mp3" } << QStringList {};
    QTest::newRow("unknown switches are not files")
        << QStringList { "noctyr", "--whatever", "song.ogg" } << QStringList { "song.ogg" };
}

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

void CommandLineTest::helpAndVersionNeedNoDisplay()
{
    for (const char *arg : { "--help", "--version" }) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), { QString::fromLatin1(arg) });
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(
            out.contains(arg == QByteArray("--help") ? "Usage: noctyr" : "Noctyr Player 1.1.6"),
            out.constData());
    }
}

void CommandLineTest::sigtermClosesLikeTheWindow()
{
    QProcess p;
    p.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), {});
    QVERIFY(p.waitForStarted(5000));
    QTest::qWait(1500);
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate(); // SIGTERM
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
