// Ending the player from outside (SIGTERM, SIGINT) saves the session as closing the window
// does: the playlist and the current track are there at the next start.
#include "TestMedia.h"

#include <QtTest>

#include <csignal>

class TestShutdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalSavesSession_data();
    void signalSavesSession();
};

void TestShutdown::signalSavesSession_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestShutdown::signalSavesSession()
{
    QFETCH(int, signalNumber);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QStringList files { fixturePath("tone2s.mp3"), fixturePath("advance1.mp3") };

    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    player.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), files);
    QVERIFY(player.waitForStarted(5000));
    QTest::qWait(2000);
    QCOMPARE(player.state(), QProcess::Running);
    ::kill(pid_t(player.processId()), signalNumber);
    QVERIFY(player.waitForFinished(15000));
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);

    QFile file(home.filePath("data/Ardentide/Umbravox Media Player/session.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(saved.value("schema").toInt(), 1);
    QCOMPARE(saved.value("playlist").toArray(), QJsonArray::fromStringList(files));
    // The first argument started playing (and may have handed over to the second by now).
    QVERIFY(files.contains(saved.value("current").toString()));
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
