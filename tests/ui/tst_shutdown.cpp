// Ending the player from outside (SIGTERM, SIGINT) saves the session as closing the window
// does, and never waits on anyone: a box that is open is rejected, a save that fails shows no
// box, and the process is gone within two seconds. Run against the real program.
#include "app/AppIdentity.h"
#include "DialogCatcher.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"

#include <QtTest>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kExitBudgetMs = 2000;
constexpr int kStartTimeoutMs = 20000;
constexpr int kDialogTimeoutMs = 10000;
constexpr int kManyRows = 1500;
const QByteArray kNewerSession = R"({"schema": 2, "volume": 20, "playlist": ["/m/a.mp3"]})";
const QByteArray kSmallSession = R"({"schema": 1, "volume": 33})";
const QString kUnsavedNote
    = QStringLiteral("Settings not saved at the last exit; existing data kept");

enum class Start { Playing, BoxOpen, ManyRows };

QStringList visibleDialogs()
{
    QStringList titles;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(top) && top->isVisible())
            titles.append(top->windowTitle());
    }
    titles.sort();
    return titles;
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signalEndsPlayer_data();
    void signalEndsPlayer();
    void closeForShutdownRejectsDialogs_data();
    void closeForShutdownRejectsDialogs();

private:
    void checkStartNote(const QString &session, bool expected);
};

void TestShutdown::initTestCase()
{
    applyAppIdentity();
    // Qt's own file dialog, a QDialog in this process like every other dialog here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

void TestShutdown::signalEndsPlayer_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("before"); // the session file at start, empty for none
    QTest::addColumn<int>("fileSizeLimit"); // bytes any file may grow to, 0 for no limit
    QTest::addColumn<bool>("saved");

    const int playing = int(Start::Playing);
    const int box = int(Start::BoxOpen);
    QTest::newRow("SIGTERM") << int(SIGTERM) << playing << QByteArray() << 0 << true;
    QTest::newRow("SIGINT") << int(SIGINT) << playing << QByteArray() << 0 << true;
    // A folder on the command line is a row that cannot be played: its "File unavailable"
    // box is open (in its own event loop, before the main loop runs) when the signal comes.
    QTest::newRow("SIGTERM over a box") << int(SIGTERM) << box << QByteArray() << 0 << true;
    QTest::newRow("SIGINT over a box") << int(SIGINT) << box << kSmallSession << 0 << true;
    // Every save of a newer version's file fails; so does one on a full disk.
    QTest::newRow("newer schema") << int(SIGTERM) << playing << kNewerSession << 0 << false;
    QTest::newRow("newer schema over a box") << int(SIGINT) << box << kNewerSession << 0 << false;
    // Their tags are still being read when the signal comes.
    QTest::newRow("1,500 rows") << int(SIGTERM) << int(Start::ManyRows) << QByteArray() << 0
                                << true;
    QTest::newRow("full disk") << int(SIGTERM) << playing << kSmallSession << 1024 << false;
}

void TestShutdown::signalEndsPlayer()
{
    QFETCH(int, signalNumber);
    QFETCH(int, start);
    QFETCH(QByteArray, before);
    QFETCH(int, fileSizeLimit);
    QFETCH(bool, saved);

    QTemporaryDir home;
    const QString session = home.filePath("data/Ardentide/Umbravox Media Player/session.json");
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(session).absolutePath()));
        QVERIFY(writeFile(session, before));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Qt's own switch for the player's off-by-default messages: when the window is up (the
    // signal handlers are in place by then) and which dialogs a shutdown rejected.
    env.insert("QT_LOGGING_RULES", "noctyr.lifecycle.info=true");

    QStringList arguments;
    if (start == int(Start::BoxOpen)) {
        QVERIFY(QDir().mkpath(home.filePath("Music")));
        arguments = QStringList { home.filePath("Music") };
    } else if (start == int(Start::ManyRows)) {
        QVERIFY(QDir().mkpath(home.filePath("many")));
        for (int i = 0; i < kManyRows; ++i) {
            arguments.append(home.filePath(QString("many/track-%1.mp3").arg(i)));
            QVERIFY(QFile::link(fixturePath("tone2s.mp3"), arguments.last()));
        }
    } else {
        arguments = QStringList { fixturePath("tone2s.mp3"), fixturePath("advance1.mp3") };
    }

    QProcess player;
    player.setProcessEnvironment(env);
    if (fileSizeLimit > 0) {
        // As if the disk filled up: no file may grow past the limit (root too); a write past
        // it fails instead of raising SIGXFSZ, whose ignoring survives exec.
        player.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    QByteArray errors;
    connect(&player, &QProcess::readyReadStandardError, this,
        [&] { errors += player.readAllStandardError(); });
    player.start(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), arguments);
    QVERIFY(player.waitForStarted(5000));
    QVERIFY2(
        waitFor([&] { return errors.contains("noctyr.lifecycle: window shown"); }, kStartTimeoutMs),
        errors.constData());
    QCOMPARE(player.state(), QProcess::Running);

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(player.processId()), signalNumber);
    QVERIFY2(player.waitForFinished(15000), errors.constData());
    const qint64 exitMs = sinceSignal.elapsed();
    errors += player.readAllStandardError();
    qInfo("exit %lld ms after the signal", exitMs);
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);
    QVERIFY2(exitMs < kExitBudgetMs, qPrintable(QString::number(exitMs)));

    if (start == int(Start::BoxOpen))
        QVERIFY2(errors.contains("noctyr.lifecycle: dialog rejected: File unavailable"),
            errors.constData());
    QCOMPARE(errors.contains("Settings could not be saved"), !saved);

    if (saved) {
        const QJsonObject file = QJsonDocument::fromJson(readFile(session)).object();
        QCOMPARE(file.value("schema").toInt(), 1);
        QCOMPARE(file.value("playlist").toArray(), QJsonArray::fromStringList(arguments));
        if (start != int(Start::BoxOpen))
            QCOMPARE(file.value("current").toString(), arguments.first());
        if (!before.isEmpty())
            QCOMPARE(file.value("volume").toInt(), 33); // the old file's settings came through
    } else {
        QCOMPARE(readFile(session), before);
        QCOMPARE(QDir(QFileInfo(session).absolutePath()).entryList({ "session.json*" }),
            (QStringList { "session.json", "session.json.unsaved" }));
    }
    checkStartNote(session, !saved);
}

void TestShutdown::closeForShutdownRejectsDialogs_data()
{
    QTest::addColumn<QString>("opener"); // a sidebar button, "close" (the window), or none
    QTest::addColumn<bool>("boxOnTop"); // a warning box opens over it (or alone)
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("dialogs");

    QTest::newRow("warning box") << QString() << true << QByteArray() << QStringList { "URL" };
    QTest::newRow("file dialog") << "navFiles" << false << QByteArray()
                                 << QStringList { "Open media" };
    QTest::newRow("input dialog") << "navUrl" << false << QByteArray()
                                  << QStringList { "Open media URL" };
    QTest::newRow("box over a file dialog")
        << "navFiles" << true << QByteArray() << QStringList { "Open media", "URL" };
    QTest::newRow("box over a file dialog, save refused")
        << "navFiles" << true << kNewerSession << QStringList { "Open media", "URL" };
    // The user closed the window; its refused save's box is open when the signal comes.
    QTest::newRow("settings box of the user's close")
        << "close" << false << kNewerSession << QStringList { "Settings" };
}

// The same close as a signal's, in this process: each dialog kind the window opens (and one
// over another) is rejected, its exec returns, and the window closes and saves.
void TestShutdown::closeForShutdownRejectsDialogs()
{
    QFETCH(QString, opener);
    QFETCH(bool, boxOnTop);
    QFETCH(QByteArray, before);
    QFETCH(QStringList, dialogs);

    QTemporaryDir home;
    const QString session = home.filePath("session.json");
    if (!before.isEmpty())
        QVERIFY(writeFile(session, before));
    auto window = std::make_unique<MainWindow>(quietEngineArgs(), session);
    window->show();

    const auto openBox
        = [&window] { window->openMediaUrl(QStringLiteral("ftp://example.org/a.mp3")); };
    bool returned = false;
    QTimer::singleShot(0, window.get(), [&] {
        if (opener.isEmpty())
            openBox();
        else if (opener == "close")
            window->close();
        else
            window->findChild<QPushButton *>(opener)->click();
        returned = true; // only once every dialog opened on the way has ended
    });

    // Polled inside the dialogs' own event loops.
    QStringList rejected;
    std::unique_ptr<DialogCatcher> laterBoxes;
    bool boxAsked = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, window.get(), [&] {
        const QStringList open = visibleDialogs();
        if (boxOnTop && !opener.isEmpty() && !boxAsked && !open.isEmpty()) {
            boxAsked = true;
            QTimer::singleShot(0, window.get(), openBox);
        }
        if (open != dialogs)
            return;
        poll.stop();
        // Catches any box the close itself would bring up (it must bring up none).
        laterBoxes = std::make_unique<DialogCatcher>();
        rejected = window->closeForShutdown();
        rejected.sort();
    });
    poll.start();
    // Should a dialog survive the close, this ends it, so that the test fails instead of
    // waiting for ever inside the dialog's loop.
    bool survived = false;
    QTimer::singleShot(kDialogTimeoutMs, window.get(), [&survived] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) {
                survived = true;
                dialog->reject();
            }
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 2 * kDialogTimeoutMs);
    QVERIFY(!survived);

    QCOMPARE(rejected, dialogs);
    QVERIFY(visibleDialogs().isEmpty());
    QVERIFY(!window->isVisible());
    QVERIFY(laterBoxes);
    QCOMPARE(laterBoxes->summaries(), QStringList());
    if (before.isEmpty()) {
        QCOMPARE(QJsonDocument::fromJson(readFile(session)).object().value("schema").toInt(), 1);
        QVERIFY(!QFile::exists(session + ".unsaved"));
    } else {
        QCOMPARE(readFile(session), before);
        // Recorded for the next start unless the user's own close already showed the box.
        QCOMPARE(QFile::exists(session + ".unsaved"), opener != "close");
    }
}

// The next start says once that the last exit could not save; the one after that does not.
void TestShutdown::checkStartNote(const QString &session, bool expected)
{
    for (const bool first : { true, false }) {
        auto window = std::make_unique<MainWindow>(quietEngineArgs(), session);
        const QString status = window->nowPlayingCard()->statusLabel->text();
        QVERIFY2(status.contains(kUnsavedNote) == (expected && first), qPrintable(status));
    }
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
