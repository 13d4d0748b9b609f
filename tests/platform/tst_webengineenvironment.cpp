// What the player checks and clears in Qt WebEngine's environment before it makes a web view.
#include "platform/WebEngineEnvironment.h"

#include <QtTest>

// Exercises two functions that work only on their arguments, the start check and the filter for
// Chromium switches, and then keepWebEngineDevToolsClosed, which changes the process environment
// itself. The first two are driven by tables of rows; the last runs as one sequence, because each
// step starts from the variables the step before left.
class TestWebEngineEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void canStart_data();
    void canStart();
    void devToolsSwitches_data();
    void devToolsSwitches();
    void environmentCleared();
};

// An ordinary user can start with nothing set. Root can start only with the sandbox off, and
// either the boolean or a switch in the flags is enough for that.
void TestWebEngineEnvironment::canStart_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("disableSandbox");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("canStart");
    QTest::newRow("user") << false << false << QByteArray() << true;
    QTest::newRow("root") << true << false << QByteArray() << false;
    QTest::newRow("root, other flags") << true << false << QByteArray("--disable-gpu") << false;
    QTest::newRow("root, sandbox off") << true << true << QByteArray() << true;
    QTest::newRow("root, --no-sandbox")
        << true << false << QByteArray("--disable-gpu --no-sandbox") << true;
    QTest::newRow("root, -no-sandbox") << true << false << QByteArray("-no-sandbox") << true;
    // The switch must match as a whole word; a search for the text inside the flags would wrongly
    // accept this row.
    QTest::newRow("root, a longer switch")
        << true << false << QByteArray("--no-sandboxing") << false;
    QTest::newRow("root, setuid sandbox off only")
        << true << false << QByteArray("--disable-setuid-sandbox") << false;
}

void TestWebEngineEnvironment::canStart()
{
    QFETCH(bool, root);
    QFETCH(bool, disableSandbox);
    QFETCH(QByteArray, flags);
    QFETCH(bool, canStart);
    QCOMPARE(webEngineCanStart(root, disableSandbox, flags), canStart);
}

// A matching switch goes together with its value, and the remaining ones keep their order.
void TestWebEngineEnvironment::devToolsSwitches_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("others stay in order") << QByteArray("--disable-gpu --lang=de --no-sandbox")
                                          << QByteArray("--disable-gpu --lang=de --no-sandbox");
    QTest::newRow("port") << QByteArray("--disable-gpu --remote-debugging-port=9222 --lang=de")
                          << QByteArray("--disable-gpu --lang=de");
    // One dash counts like two here, as it does for the sandbox switch.
    QTest::newRow("one dash") << QByteArray("-remote-debugging-port=9222") << QByteArray();
    QTest::newRow("pipe and address")
        << QByteArray("--remote-debugging-pipe --remote-debugging-address=0.0.0.0 --single-process")
        << QByteArray("--single-process");
    QTest::newRow("devtools for tabs")
        << QByteArray("--auto-open-devtools-for-tabs") << QByteArray();
    // The kept switches are joined again with single spaces, so the runs of spaces and those at
    // both ends disappear as well.
    QTest::newRow("runs of spaces")
        << QByteArray("  --a   --remote-debugging-port=1  --b ") << QByteArray("--a --b");
    QTest::newRow("no dash is no switch")
        << QByteArray("remote-debugging-port=9222") << QByteArray("remote-debugging-port=9222");
}

void TestWebEngineEnvironment::devToolsSwitches()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, kept);
    QCOMPARE(chromiumFlagsWithoutDevTools(flags), kept);
}

// The variables belong to the whole process, so this test overwrites whatever was set before and
// leaves both unset.
void TestWebEngineEnvironment::environmentCleared()
{
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:9222");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --remote-debugging-port=9223");
    keepWebEngineDevToolsClosed();
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--disable-gpu"));

    // When the filter leaves no switch, the variable must be removed rather than set to an empty
    // string, which qEnvironmentVariableIsSet would still report as set.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--remote-debugging-pipe");
    keepWebEngineDevToolsClosed();
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
    // A repeated call finds no variable and must not create an empty one.
    keepWebEngineDevToolsClosed();
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
}

QTEST_MAIN(TestWebEngineEnvironment)
#include "tst_webengineenvironment.moc"
