// The now-playing flow through real libVLC when entries cannot play: files that are no audio,
// empty files, a URL nobody answers, files that are gone; the automatic advance past them and
// its stop when nothing in the playlist can play; and a seek slider and time label that tell
// the same position in every state, also for a header that lies about the length.
#include "app/AppIdentity.h"
#include "DialogCatcher.h"
#include "LabelHistory.h"
#include "library/TrackMetadata.h"
#include "playback/IMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"
#include "ui/PlaylistRows.h"

#include <QtTest>

#include <QHostAddress>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QTreeWidget>

#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kPlaybackTimeoutMs = 20000;
// Notes stand this long here instead of 4 s, so that the next row's state shows soon.
constexpr qint64 kShortNoteMs = 300;
const QString kFailed
    = QStringLiteral("Playback failed. The file may be unsupported or unavailable.");
const QString kNothingPlayable
    = QStringLiteral("Stopped: none of the playlist's entries could be played.");
const QString kUnavailableBox = QStringLiteral(
    "File unavailable: This file has moved or is unavailable. Add it again from its current "
    "location.\n\n");

// A URL on 127.0.0.1 at a port where nothing listens (it was free a moment ago).
QString closedPortUrl()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return {};
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(port);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Follows every status the window handles (connected after the window, so it sees the labels
// the window has just written).
struct StatusWatch
{
    explicit StatusWatch(MainWindow *watched)
        : window(watched)
    {
        QObject::connect(window->backend(), &IMediaBackend::changed, window,
            [this](const MediaStatus &s) { seen(s); });
    }

    void seen(const MediaStatus &s)
    {
        ++count;
        last = s;
        const QString id = PlaylistRows::identity(window->currentRow());
        if (s.playing && !id.isEmpty() && (played.isEmpty() || played.last() != id))
            played.append(id);
        if (window->currentRow() != lastRow) {
            lastRow = window->currentRow();
            ++rowChanges;
        }
        if (onStatus)
            onStatus(s);
    }

    // Returns once `n` more statuses have arrived.
    bool waitTicks(int n)
    {
        const int until = count + n;
        return waitFor([&] { return count >= until; }, kPlaybackTimeoutMs, 5);
    }

    MainWindow *window;
    int count = 0;
    const QTreeWidgetItem *lastRow = nullptr;
    int rowChanges = 0; // how often another row became current
    MediaStatus last;
    QStringList played; // rows that really played, in order
    std::function<void(const MediaStatus &)> onStatus;
};

// The time label's two times in whole seconds ("1:05  /  2:00" gives 65 and 120).
bool shownTimes(const QString &label, qint64 *position, qint64 *length)
{
    const QStringList parts = label.split(QStringLiteral("  /  "));
    if (parts.size() != 2)
        return false;
    *position = parseDuration(parts.at(0)) / 1000;
    *length = parseDuration(parts.at(1)) / 1000;
    return *position >= 0 && *length >= 0;
}

// Whether the slider stands where the time label says, as far as whole seconds and the
// slider's 10,000 steps can tell.
QString disagreement(const NowPlayingCard *np)
{
    qint64 position = 0;
    qint64 length = 0;
    const QString time = np->timeLabel->text();
    if (!shownTimes(time, &position, &length))
        return QStringLiteral("unreadable time ") + time;
    const double slider = np->seekSlider->value() / 10000.0;
    constexpr double step = 1.0 / 10000.0;
    if (length == 0) {
        if (np->seekSlider->value() != 0)
            return QStringLiteral("%1 with the slider at %2").arg(time).arg(slider);
        return {};
    }
    // The label truncates both times to seconds.
    const double low = double(position) / double(length + 1) - step;
    const double high = double(position + 1) / double(length) + step;
    if (slider < low || slider > high)
        return QStringLiteral("%1 with the slider at %2").arg(time).arg(slider);
    return {};
}

} // namespace

class TestPlaybackFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void failedMedia_data();
    void failedMedia();
    void missingEntry_data();
    void missingEntry();
    void repeatAllOverOnlyUnplayableRowsStops();
    void sliderAndTimeAgree_data();
    void sliderAndTimeAgree();
    void statusLine_data();
    void statusLine();
    void previousWithoutCurrentRowPlaysLast();

private:
    std::unique_ptr<MainWindow> makeWindow();
    QString entryOf(const QString &kind);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_session;
};

void TestPlaybackFlow::initTestCase()
{
    applyAppIdentity();
    QVERIFY(QFile::exists(fixturePath("advance1.mp3")));
    QVERIFY(QFile::exists(fixturePath("lying-length.mp3")));
}

void TestPlaybackFlow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_session = m_dir->filePath("session.json");
}

void TestPlaybackFlow::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestPlaybackFlow::makeWindow()
{
    auto window = std::make_unique<MainWindow>(quietEngineArgs(), m_session);
    window->setStatusNoteHold(kShortNoteMs);
    window->show();
    return window;
}

// The entries that cannot play, made in the test's folder.
QString TestPlaybackFlow::entryOf(const QString &kind)
{
    if (kind == QLatin1String("text")) {
        const QString path = m_dir->filePath("notes.mp3");
        writeFile(path, QByteArray("this is a shopping list, not audio\n").repeated(40));
        return path;
    }
    if (kind == QLatin1String("empty")) {
        const QString path = m_dir->filePath("empty.mp3");
        writeFile(path, QByteArray());
        return path;
    }
    if (kind == QLatin1String("url"))
        return closedPortUrl();
    return m_dir->filePath("gone.mp3");
}

void TestPlaybackFlow::failedMedia_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("artist");
    for (const bool automatic : { false, true }) {
        const char *how = automatic ? ", on the automatic advance" : ", double-clicked";
        QTest::addRow("text file named .mp3%s", how) << "text" << automatic << "Local audio";
        QTest::addRow("zero-byte file%s", how) << "empty" << automatic << "Local audio";
        QTest::addRow("http URL to a closed port%s", how) << "url" << automatic << "Web stream";
    }
}

// Media that ends without ever playing is a failure, never "Finished": its row is marked for
// this run (not in the session), and only the automatic advance goes on to the next row.
void TestPlaybackFlow::failedMedia()
{
    QFETCH(QString, kind);
    QFETCH(bool, automatic);
    QFETCH(QString, artist);
    const QString bad = entryOf(kind);
    QVERIFY(!bad.isEmpty());
    const QString before = fixturePath("advance1.mp3");
    const QString after = fixturePath("advance2.mp3");

    auto window = makeWindow();
    QTreeWidget *tree = window->playlist();
    NowPlayingCard *np = window->nowPlayingCard();
    window->addPaths({ before, bad, after }, false);
    QTreeWidgetItem *badRow = tree->topLevelItem(1);
    StatusWatch watch(window.get());
    LabelHistory status(np->statusLabel);
    QStringList artists; // shown while the bad row was current
    watch.onStatus = [&](const MediaStatus &) {
        if (window->currentRow() == badRow && !artists.contains(np->artistLabel->text()))
            artists.append(np->artistLabel->text());
    };

    if (automatic) {
        window->playItem(tree->topLevelItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(watch.played.contains(after), kPlaybackTimeoutMs);
        QCOMPARE(watch.played, (QStringList { before, after }));
    } else {
        Q_EMIT tree->itemDoubleClicked(badRow, PlaylistRows::Title);
        QTRY_COMPARE_WITH_TIMEOUT(np->statusLabel->text(), kFailed, kPlaybackTimeoutMs);
        QVERIFY(watch.waitTicks(15)); // half a second: nothing moves on by itself
        QCOMPARE(window->currentRow(), badRow);
        QVERIFY(watch.played.isEmpty());
    }
    // The one "Finished" of the automatic advance is the end of the track before.
    const QStringList texts = status.texts();
    QVERIFY2(texts.contains(kFailed), qPrintable(texts.join(" | ")));
    QVERIFY2(texts.count(QStringLiteral("Finished")) == (automatic ? 1 : 0),
        qPrintable(texts.join(" | ")));
    QCOMPARE(artists, QStringList { artist });
    QVERIFY(PlaylistRows::isUnplayable(badRow));
    QVERIFY(!PlaylistRows::isUnplayable(tree->topLevelItem(0)));

    if (!automatic) {
        // The mark lasts for this run only.
        QVERIFY(window->saveSession());
        window.reset();
        auto again = makeWindow();
        QCOMPARE(again->allPaths(), (QStringList { before, bad, after }));
        QVERIFY(!PlaylistRows::isUnplayable(again->playlist()->topLevelItem(1)));
    }
}

void TestPlaybackFlow::missingEntry_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("box");
    QTest::newRow("automatic advance skips it with a note") << "automatic" << false;
    QTest::newRow("Next skips it with a note") << "next" << false;
    QTest::newRow("double-click warns, naming the file") << "double-click" << true;
    QTest::newRow("the row menu's Play warns, naming the file") << "menu" << true;
}

void TestPlaybackFlow::missingEntry()
{
    QFETCH(QString, how);
    QFETCH(bool, box);
    DialogCatcher catcher;
    const QString gone = entryOf("gone");
    const QString first = fixturePath("advance1.mp3");
    const QString last = fixturePath("advance2.mp3");
    auto window = makeWindow();
    QTreeWidget *tree = window->playlist();
    NowPlayingCard *np = window->nowPlayingCard();
    window->addPaths({ first, gone, last }, false);
    QTreeWidgetItem *goneRow = tree->topLevelItem(1);
    StatusWatch watch(window.get());
    LabelHistory status(np->statusLabel);

    if (how == QLatin1String("automatic") || how == QLatin1String("next")) {
        window->playItem(tree->topLevelItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(watch.played.contains(first), kPlaybackTimeoutMs);
        if (how == QLatin1String("next"))
            np->nextButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(watch.played.contains(last), kPlaybackTimeoutMs);
        QCOMPARE(watch.played, (QStringList { first, last }));
        QVERIFY2(status.texts().contains(QStringLiteral("Skipped missing file: gone.mp3")),
            qPrintable(status.texts().join(" | ")));
    } else {
        if (how == QLatin1String("double-click")) {
            Q_EMIT tree->itemDoubleClicked(goneRow, PlaylistRows::Title);
        } else {
            std::unique_ptr<QMenu> menu(window->buildRowMenu(goneRow, window.get()));
            menu->actions().first()->trigger();
        }
        QTRY_COMPARE(catcher.summaries().size(), 1);
        QVERIFY(!window->currentRow()); // nothing started, nothing else chosen
    }
    QCOMPARE(catcher.summaries(), box ? QStringList { kUnavailableBox + gone } : QStringList {});
    QCOMPARE(window->allPaths().size(), 3); // the row stays
    QVERIFY(!PlaylistRows::isUnplayable(goneRow)); // a file that is gone may come back
}

// Repeat All over a playlist in which nothing can play (the one good file is deleted while it
// plays) goes round once, marks every row it tried, and stops saying why, instead of
// opening the rows again and again at full speed.
void TestPlaybackFlow::repeatAllOverOnlyUnplayableRowsStops()
{
    const QString good = m_dir->filePath("good.mp3");
    QVERIFY(QFile::copy(fixturePath("advance1.mp3"), good));
    const QStringList bad { entryOf("text"), entryOf("empty"), entryOf("url"), entryOf("gone") };
    auto window = makeWindow();
    QTreeWidget *tree = window->playlist();
    NowPlayingCard *np = window->nowPlayingCard();
    window->addPaths(QStringList { good } + bad, false);
    np->repeatButton->click();
    QCOMPARE(window->repeatMode(), RepeatMode::All);
    StatusWatch watch(window.get());

    window->playItem(tree->topLevelItem(0));
    QTRY_VERIFY_WITH_TIMEOUT(watch.played.contains(good), kPlaybackTimeoutMs);
    QVERIFY(QFile::remove(good));
    QTRY_COMPARE_WITH_TIMEOUT(np->statusLabel->text(), kNothingPlayable, kPlaybackTimeoutMs);
    for (int i : { 1, 2, 3 })
        QVERIFY2(PlaylistRows::isUnplayable(tree->topLevelItem(i)), qPrintable(bad.at(i - 1)));
    QVERIFY(watch.rowChanges >= 4); // the good row and the three bad ones were tried

    // Stopped for good: a second of statuses opens nothing and costs next to no CPU.
    QTRY_COMPARE_WITH_TIMEOUT(watch.last.stateText, QStringLiteral("Stopped"), kPlaybackTimeoutMs);
    const int rowChangesBefore = watch.rowChanges;
    QTreeWidgetItem *current = window->currentRow();
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    QVERIFY(watch.waitTicks(30));
    const double share = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
    qInfo("CPU after the stop: %.1f %% of a core", share * 100.0);
    QVERIFY2(share < 0.5, qPrintable(QString::number(share)));
    QCOMPARE(watch.rowChanges, rowChangesBefore);
    QCOMPARE(window->currentRow(), current);
    // The reason outlasts the note's hold.
    QCOMPARE(np->statusLabel->text(), kNothingPlayable);
}

void TestPlaybackFlow::sliderAndTimeAgree_data()
{
    QTest::addColumn<QString>("flow");
    QTest::newRow("play, pause, seek and stop") << "transport";
    QTest::newRow("end") << "end";
    QTest::newRow("header claiming 10 hours for 2 s") << "lying";
}

// Checked after every status the window handles, from the first to the last.
void TestPlaybackFlow::sliderAndTimeAgree()
{
    QFETCH(QString, flow);
    auto window = makeWindow();
    NowPlayingCard *np = window->nowPlayingCard();
    QLabel *time = np->timeLabel;
    StatusWatch watch(window.get());
    QStringList faults;
    watch.onStatus = [&](const MediaStatus &) {
        const QString fault = disagreement(np);
        if (!fault.isEmpty() && faults.size() < 5)
            faults.append(fault);
    };

    if (flow == QLatin1String("transport")) {
        window->addPaths({ fixturePath("tone1k-fullscale.wav") }, true); // 8 s
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith("0:01  /  0:08"), kPlaybackTimeoutMs);
        np->playButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(watch.last.stateText, QStringLiteral("Paused"), 5000);
        QVERIFY(watch.waitTicks(20)); // past the point where a pause stops reading the engine
        // Pressed at a quarter (the engine goes there), then dragged on to three quarters
        // (it does not follow a drag): the time tells where the handle is.
        QSlider *slider = np->seekSlider;
        slider->setValue(2500);
        slider->setSliderDown(true);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(watch.last.positionMs - 2000) < 100, 5000);
        slider->setValue(7500);
        QVERIFY(watch.waitTicks(10));
        QCOMPARE(time->text(), QStringLiteral("0:06  /  0:08"));
        QVERIFY(qAbs(watch.last.positionMs - 2000) < 100);
        slider->setSliderDown(false);
        QTRY_VERIFY_WITH_TIMEOUT(watch.last.positionMs >= 5900, 5000);
        np->playButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith("0:07  /  0:08"), kPlaybackTimeoutMs);
        np->stopButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("0:00  /  0:00"), 5000);
        QCOMPARE(np->seekSlider->value(), 0);
    } else if (flow == QLatin1String("end")) {
        window->addPaths({ fixturePath("tone2s.mp3") }, true);
        QTRY_COMPARE_WITH_TIMEOUT(
            watch.last.stateText, QStringLiteral("Finished"), kPlaybackTimeoutMs);
        QVERIFY(watch.waitTicks(10));
        QCOMPARE(time->text(), QStringLiteral("0:02  /  0:02"));
        QCOMPARE(np->seekSlider->value(), 10000);
    } else {
        window->addPaths({ fixturePath("lying-length.mp3") }, true);
        QTRY_COMPARE_WITH_TIMEOUT(
            time->text(), QStringLiteral("0:01  /  628:53"), kPlaybackTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            watch.last.stateText, QStringLiteral("Finished"), kPlaybackTimeoutMs);
        QVERIFY(watch.waitTicks(10));
        // At its end the file's real length is known: where it ended.
        QCOMPARE(time->text(), QStringLiteral("0:01  /  0:01"));
        QCOMPARE(np->seekSlider->value(), 10000);
        QCOMPARE(window->currentRow()->text(PlaylistRows::Duration), QStringLiteral("0:01"));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(" | ")));
}

void TestPlaybackFlow::statusLine_data()
{
    QTest::addColumn<qint64>("holdMs");
    QTest::newRow("a note outlasts the next ticks and gives way after its hold") << qint64(600);
}

void TestPlaybackFlow::statusLine()
{
    QFETCH(qint64, holdMs);
    auto window = makeWindow();
    window->setStatusNoteHold(holdMs);
    NowPlayingCard *np = window->nowPlayingCard();
    StatusWatch watch(window.get());
    window->addPaths({ fixturePath("tone1k-fullscale.wav") }, true);
    QTRY_COMPARE_WITH_TIMEOUT(
        np->statusLabel->text(), QStringLiteral("Playing"), kPlaybackTimeoutMs);

    QElapsedTimer shown;
    shown.start();
    window->showStatusNote(QStringLiteral("Folder scan complete"));
    QVERIFY(watch.waitTicks(5));
    QVERIFY(shown.elapsed() < holdMs);
    QCOMPARE(np->statusLabel->text(), QStringLiteral("Folder scan complete"));
    QTRY_COMPARE_WITH_TIMEOUT(np->statusLabel->text(), QStringLiteral("Playing"), 5000);
    QVERIFY(shown.elapsed() >= holdMs);
}

void TestPlaybackFlow::previousWithoutCurrentRowPlaysLast()
{
    auto window = makeWindow();
    const QStringList tracks { fixturePath("tone2s.mp3"), fixturePath("tone2s.ogg"),
        fixturePath("tone2s.flac") };
    window->addPaths(tracks, false);
    QVERIFY(!window->currentRow());
    window->nowPlayingCard()->previousButton->click();
    QCOMPARE(PlaylistRows::identity(window->currentRow()), tracks.last());
}

QTEST_MAIN(TestPlaybackFlow)
#include "tst_playbackflow.moc"
