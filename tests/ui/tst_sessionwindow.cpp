// What the window remembers between runs: every key it saves comes back on the next start,
// and a session that cannot be written never costs the user the file already on disk.
#include "app/AppIdentity.h"
#include "DialogCatcher.h"
#include "session/SessionStore.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/EqualizerCard.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"

#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTreeWidget>

#include <memory>

namespace {

// The waits return as soon as their condition holds, so this long limit costs time only in a run
// that fails.
constexpr int kPlaybackTimeoutMs = 20000;
// Compared as a whole with what DialogCatcher reports, so any change to the wording of the dialog
// must be made here too.
const QString kSaveFailed
    = QStringLiteral("Settings: Settings could not be saved. Existing data was preserved.");

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// below expect content, so a missing file fails them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text that does not parse, or that holds an array at the top level, gives an empty object. Each
// value() then falls back to its default, which is why some checks below pass a default that
// differs from the expected value.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// Makes the parent folders first, since QFile does not create them. The file is flushed and closed
// when f goes out of scope, so a window made after this call reads all the bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Lists the direct children from first to last. With a null property they go by object name, which
// suits the columns; the cards are told apart by their "layoutId" property instead.
QStringList splitterOrder(QSplitter *splitter, const char *property)
{
    QStringList out;
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget *w = splitter->widget(i);
        out.append(property ? w->property(property).toString() : w->objectName());
    }
    return out;
}

} // namespace

// Each test prepares a session file or leaves it absent, runs a window over it, then checks the
// file, a second window, or both. No state passes from one test to the next, because init()
// replaces the folder.
class TestSessionWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void roundTrip();
    void firstStartCreatesFile();
    void defaultLocation();
    void rememberPlaybackOff();
    void corruptFileIsKept_data();
    void corruptFileIsKept();
    void newerSchemaRefused();
    void failedCommitKeepsOldFile();
    void savedLayoutRestores();

private:
    // An empty argument means the test's own m_session. A file that the window is to restore has
    // to be written before this call.
    std::unique_ptr<MainWindow> makeWindow(const QString &session = {})
    {
        auto window = std::make_unique<MainWindow>(
            quietEngineArgs(), session.isEmpty() ? m_session : session);
        window->show();
        return window;
    }

    // Owns the folder that m_session points into; the path is of use only as long as this object
    // lives.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_session;
};

void TestSessionWindow::initTestCase()
{
    // Runs once, before any window exists, so that all of them, and the default path that
    // defaultLocation() asks for, see the same identity.
    applyAppIdentity();
}

void TestSessionWindow::init()
{
    // Assigning the new folder destroys the previous one with its files, so backups left by one
    // data row cannot turn up in the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = m_dir->filePath("session.json");
}

void TestSessionWindow::roundTrip()
{
    // Two playable files, a path that does not exist and a stream address: all four must be saved
    // and restored in this order. The checks below address them by index.
    const QStringList tracks { fixturePath("tone2s.wav"), fixturePath("tone2s.ogg"),
        "/gone/missing.mp3", "https://example.org/live.mp3" };
    // A key this version does not know must survive.
    writeBytes(m_session, R"({"futureFeature": {"level": 3}, "rememberColumns": true})");
    {
        // The scope destroys this window before the file is examined and before a second window
        // opens the same session.
        auto window = makeWindow();
        window->addPaths(tracks, false);
        // Work started by adding the rows has to finish first, or a late result could change the
        // rows after the tags are applied by hand.
        QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, kPlaybackTimeoutMs);
        // The duration is in milliseconds: 2000 is shown, cached and later restored as "0:02".
        window->applyTags({ { tracks.at(0), "Tagged", "Someone", "Record", 2000 } });
        NowPlayingCard *np = window->nowPlayingCard();
        np->volumeSlider->setValue(35);
        np->shuffleButton->click();
        np->repeatButton->click();
        np->repeatButton->click(); // One
        PlaylistRows::setFavourite(window->playlist()->topLevelItem(2), true);
        // Buttons that are not swatches have no such property and give an empty string, so only
        // the swatch of this colour is clicked.
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->property("accentSwatch").toString() == "#913eff")
                b->click();
        }
        window->equalizerCard()->bandSlider(0)->setValue(5);
        window->equalizerCard()->setEqualizerEnabled(true);
        window->playItem(window->playlist()->topLevelItem(1));
        // The slider has to have moved as well: the status alone could be right at position 0, and
        // the saved position is required to be above 0.
        QTRY_VERIFY_WITH_TIMEOUT(
            np->statusLabel->text() == QLatin1String("Playing") && np->seekSlider->value() > 0,
            kPlaybackTimeoutMs);
        window->close(); // closing saves, as the shutdown signals do
    }

    const QJsonObject saved = readJson(m_session);
    QCOMPARE(saved.value("schema").toInt(), 1);
    QCOMPARE(saved.value("volume").toInt(), 35);
    QCOMPARE(saved.value("shuffle").toBool(), true);
    // Two clicks from the initial Off lead to One, which is stored as 2.
    QCOMPARE(saved.value("repeat").toInt(), 2);
    QCOMPARE(saved.value("current").toString(), tracks.at(1));
    QVERIFY(saved.value("positionMs").isDouble());
    const qint64 position = qint64(saved.value("positionMs").toDouble());
    QVERIFY2(position > 0 && position <= 2000, qPrintable(QString::number(position)));
    QCOMPARE(saved.value("playlist").toArray(), QJsonArray::fromStringList(tracks));
    QCOMPARE(saved.value("favorites").toArray(), QJsonArray { tracks.at(2) });
    const QJsonObject metadata = saved.value("metadata").toObject();
    // One entry for each of the four rows, including the missing file and the stream.
    QCOMPARE(metadata.size(), 4);
    QCOMPARE(metadata.value(tracks.at(0)).toArray(),
        (QJsonArray { "Tagged", "Someone", "Record", "0:02" }));
    // Untagged rows keep their placeholders, so the tag reader reads them again next time.
    QCOMPARE(metadata.value(tracks.at(2)).toArray(), (QJsonArray { "missing", "—", "—", "—" }));
    QCOMPARE(saved.value("eq").toArray().size(), 10);
    QCOMPARE(saved.value("eq").toArray().at(0).toInt(), 5);
    QCOMPARE(saved.value("eqEnabled").toBool(), true);
    QCOMPARE(saved.value("accent").toString(), QStringLiteral("#913eff"));
    QVERIFY(!saved.value("geometry").toString().isEmpty());
    QVERIFY(!saved.value("playlistHeader").toString().isEmpty());
    QCOMPARE(saved.value("layoutOrder").toArray(),
        (QJsonArray { "layoutSidebar", "layoutMain", "layoutRail" }));
    // Only the number of sizes is checked, as the pixel values depend on the platform and the
    // window's size.
    QCOMPARE(saved.value("layoutSizes").toArray().size(), 3);
    const QJsonObject cards = saved.value("cardLayouts").toObject();
    QCOMPARE(cards.value("mainCards").toObject().value("order").toArray(),
        (QJsonArray { "playing", "playlist", "formats" }));
    QCOMPARE(cards.value("railCards").toObject().value("order").toArray(),
        (QJsonArray { "beauty", "equalizer", "appearance" }));
    QCOMPARE(cards.value("railCards").toObject().value("sizes").toArray().size(), 3);
    QCOMPARE(saved.value("futureFeature").toObject().value("level").toInt(), 3);

    // The next start shows it all again, without playing.
    auto window = makeWindow();
    // From here on everything is read from the new window, which has nothing but the file to go
    // by.
    NowPlayingCard *np = window->nowPlayingCard();
    QCOMPARE(window->allPaths(), tracks);
    QCOMPARE(np->volumeSlider->value(), 35);
    QVERIFY(np->shuffleButton->isChecked());
    QCOMPARE(window->repeatMode(), RepeatMode::One);
    QCOMPARE(np->repeatButton->text(), QStringLiteral("One"));
    QCOMPARE(window->equalizerCard()->bandSlider(0)->value(), 5);
    QVERIFY(window->equalizerCard()->equalizerEnabled());
    QCOMPARE(window->accent(), QStringLiteral("#913eff"));
    QVERIFY(PlaylistRows::isFavourite(window->playlist()->topLevelItem(2)));
    QVERIFY(!PlaylistRows::isFavourite(window->playlist()->topLevelItem(0)));
    QCOMPARE(
        window->playlist()->topLevelItem(0)->text(PlaylistRows::Title), QStringLiteral("Tagged"));
    QCOMPARE(
        window->playlist()->topLevelItem(0)->text(PlaylistRows::Duration), QStringLiteral("0:02"));
    QCOMPARE(PlaylistRows::identity(window->currentRow()), tracks.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(np->statusLabel->text(),
        QStringLiteral("Ready to resume · Press Play"), kPlaybackTimeoutMs);
    // Position is in milliseconds and the division drops the rest: 1500 gives "0:01  /  ". A
    // single digit is enough because the position was checked to be at most 2000.
    QVERIFY(np->timeLabel->text().startsWith(QString("0:0%1  /  ").arg(position / 1000)));
}

void TestSessionWindow::firstStartCreatesFile()
{
    // Neither of the two folders exists yet, so the save has to create them as well as the file.
    const QString nested = m_dir->filePath("Ardentide/Umbravox Media Player/session.json");
    {
        auto window = makeWindow(nested);
        QCOMPARE(window->nowPlayingCard()->volumeSlider->value(), 70);
        QCOMPARE(window->repeatMode(), RepeatMode::Off);
        QCOMPARE(window->accent(), QStringLiteral("#ef3048"));
        // Opening the window alone must not write anything; the file appears with the save on
        // closing.
        QVERIFY(!QFile::exists(nested));
        window->close();
    }
    const QJsonObject saved = readJson(nested);
    QCOMPARE(saved.value("schema").toInt(), 1);
    // The default "x" tells a missing key from an empty one: the key must be there and hold an
    // empty string.
    QCOMPARE(saved.value("current").toString("x"), QString());
    QCOMPARE(saved.value("playlist").toArray(), QJsonArray());
}

void TestSessionWindow::defaultLocation()
{
    // Without a path argument the window must choose the same file as sessionPath().
    MainWindow window(quietEngineArgs());
    QCOMPARE(window.sessionFilePath(), sessionPath());
    QVERIFY(window.sessionFilePath().endsWith("/Ardentide/Umbravox Media Player/session.json"));
}

void TestSessionWindow::rememberPlaybackOff()
{
    const QString track = fixturePath("tone2s.mp3");
    writeBytes(m_session,
        QJsonDocument(
            QJsonObject { { "rememberPlayback", false }, { "playlist", QJsonArray { track } },
                { "current", track }, { "positionMs", 1500 } })
            .toJson());
    {
        auto window = makeWindow();
        QVERIFY(!window->currentRow()); // nothing restored as current
        // Gives the window a current row at the time of the save. Without one, the absence of the
        // two keys would say nothing about the setting.
        window->playItem(window->playlist()->topLevelItem(0));
        QVERIFY(window->saveSession());
    }
    const QJsonObject saved = readJson(m_session);
    QVERIFY(!saved.contains("current"));
    QVERIFY(!saved.contains("positionMs"));
    // The default is true, so a missing key fails here instead of passing for false.
    QCOMPARE(saved.value("rememberPlayback").toBool(true), false);
    QCOMPARE(saved.value("playlist").toArray(), QJsonArray { track });
}

void TestSessionWindow::corruptFileIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    // True when the file is to be moved to a backup and the window starts empty; false when it is
    // read and only the bad setting is replaced.
    QTest::addColumn<bool>("setAside");
    QTest::newRow("truncated") << QByteArray(R"({"volume": 12, "playlist": ["/m/a.mp3", "/m/b)")
                               << true;
    // Valid JSON, but not an object, so parsing alone does not reveal the problem.
    QTest::newRow("array at top level") << QByteArray(R"(["/m/a.mp3", "/m/b.mp3"])") << true;
    QTest::newRow("playlist as text")
        << QByteArray(R"({"volume": 12, "playlist": "/m/a.mp3\n/m/b.mp3"})") << true;
    // A setting of the wrong type takes its default; the playlist is there.
    QTest::newRow("volume as text")
        << QByteArray(R"({"volume": "12", "playlist": ["/m/a.mp3", "/m/b.mp3"]})") << false;
}

void TestSessionWindow::corruptFileIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, setAside);
    // Ends in the dot before the suffix, so the backup's name can be appended. Its first 20
    // characters are enough to recognise the message where it must not appear.
    const QString note = QStringLiteral("Unreadable session set aside as session.json.");
    writeBytes(m_session, content);
    {
        // Made before the window so that it also catches dialogs raised during start; there must
        // be none, as the status line carries the message.
        DialogCatcher catcher;
        auto window = makeWindow();
        // The default holds in every row: the 12 in a file that is set aside must not be used, and
        // "12" as text is not accepted as a number.
        QCOMPARE(window->nowPlayingCard()->volumeSlider->value(), 70);
        const QString status = window->nowPlayingCard()->statusLabel->text();
        if (setAside) {
            QVERIFY(window->allPaths().isEmpty());
            QCOMPARE(readAll(m_session + ".corrupt-backup"), content);
            QCOMPARE(status, note + "corrupt-backup");
        } else {
            QCOMPARE(window->allPaths(), (QStringList { "/m/a.mp3", "/m/b.mp3" }));
            QVERIFY(!QFile::exists(m_session + ".corrupt-backup"));
            QVERIFY2(!status.startsWith(note.left(20)), qPrintable(status));
        }
        window->addPaths({ "/m/new.mp3" }, false);
        window->close();
        QVERIFY(catcher.boxes().isEmpty());
    }
    const QJsonArray saved = readJson(m_session).value("playlist").toArray();
    QCOMPARE(saved.last().toString(), QStringLiteral("/m/new.mp3"));
    // One path if the list started empty, otherwise the two restored ones and the new one.
    QCOMPARE(saved.size(), setAside ? 1 : 3);
    {
        // Said once: the fresh file is read without a word.
        auto window = makeWindow();
        QVERIFY(!window->nowPlayingCard()->statusLabel->text().startsWith(note.left(20)));
    }
    if (!setAside)
        return;

    // A second broken file is kept beside the first backup.
    writeBytes(m_session, "{\"second\":");
    {
        auto window = makeWindow();
        // The first backup still has its name, so the second takes ".2"; the two comparisons below
        // show that neither overwrote the other.
        QCOMPARE(window->nowPlayingCard()->statusLabel->text(), note + "corrupt-backup.2");
        window->close();
    }
    QCOMPARE(readAll(m_session + ".corrupt-backup"), content);
    QCOMPARE(readAll(m_session + ".corrupt-backup.2"), QByteArray("{\"second\":"));
}

void TestSessionWindow::newerSchemaRefused()
{
    const QByteArray newer = R"({"schema": 2, "volume": 20, "playlist": ["/m/a.mp3"]})";
    writeBytes(m_session, newer);
    DialogCatcher catcher;
    {
        auto window = makeWindow();
        // Read as far as understood.
        QCOMPARE(window->nowPlayingCard()->volumeSlider->value(), 20);
        QCOMPARE(window->allPaths(), QStringList { "/m/a.mp3" });
        // The refusal must be reported to the caller as well as in a dialog.
        QVERIFY(!window->saveSession());
        window->toggleFavourite(window->playlist()->topLevelItem(0)); // saves too
        window->close();
    }
    // Three attempts, three dialogs: the direct save, the favourite and the close.
    QTRY_COMPARE(catcher.summaries(), (QStringList { kSaveFailed, kSaveFailed, kSaveFailed }));
    QCOMPARE(readAll(m_session), newer);
}

void TestSessionWindow::failedCommitKeepsOldFile()
{
    writeBytes(m_session, R"({"schema": 1, "volume": 33})");
    // The later comparison is with the bytes on disk, so even a rewrite with equal values would be
    // noticed.
    const QByteArray before = readAll(m_session);
    DialogCatcher catcher;
    auto window = makeWindow();
    // Each path has at least 37 characters, so the playlist alone comes to over 110,000 bytes, far
    // beyond the limit of 4096 set below.
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many.append(QString("/music/a-long-folder-name/track-%1.mp3").arg(i));
    window->addPaths(many, false);

    // A process cut off half-way through writing, or a full disk: every write past a few
    // kilobytes fails. root ignores folder permissions, a file size limit it cannot.
    bool saved = true;
    {
        // The limit lasts only for this block. The result is carried out of it so that the checks,
        // and the second save, run without the limit.
        const FileSizeLimit limit(4096);
        saved = window->saveSession();
    }

    QVERIFY(!saved);
    QTRY_COMPARE(catcher.summaries(), QStringList { kSaveFailed });
    QCOMPARE(readAll(m_session), before);
    // No partly written temporary file may stay beside the session.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "session.json" });
    // Once the disk has room again the same window saves fine.
    QVERIFY(window->saveSession());
    QCOMPARE(readJson(m_session).value("playlist").toArray().size(), 3000);
}

void TestSessionWindow::savedLayoutRestores()
{
    // The column list leaves out layoutMain and the rail list names one card of three with two
    // sizes, so the window has to place the rest itself.
    writeBytes(m_session, R"({
        "layoutOrder": ["layoutRail", "noSuchColumn", "layoutSidebar", "playlist"],
        "cardLayouts": {"mainCards": {"order": ["formats", "playing", "playlist"], "sizes": [0, 400, 300]},
                        "railCards": {"order": ["appearance"], "sizes": [1, 2]}}})");
    auto window = makeWindow();
    auto *columns = window->findChild<QWidget *>("layoutMain")->parentWidget();
    // Gives null if the parent is not a splitter, which the check below catches before root is
    // used.
    auto *root = qobject_cast<QSplitter *>(columns);
    QVERIFY(root);
    // Entries that name no column are skipped; an inner widget never becomes a column.
    QCOMPARE(splitterOrder(root, nullptr),
        (QStringList { "layoutRail", "layoutMain", "layoutSidebar" }));
    QCOMPARE(splitterOrder(window->findChild<QSplitter *>("mainCards"), "layoutId"),
        (QStringList { "formats", "playing", "playlist" }));
    // The one card named comes first; the other two follow in their usual order.
    QCOMPARE(splitterOrder(window->findChild<QSplitter *>("railCards"), "layoutId"),
        (QStringList { "appearance", "beauty", "equalizer" }));
    // The saved order names "playlist" among the columns, yet the playlist must not have become a
    // direct child of the outer splitter.
    QCOMPARE(root->indexOf(window->playlist()), -1);
}

// Supplies main() with the application object that widgets need and runs the private slots as
// tests.
QTEST_MAIN(TestSessionWindow)
#include "tst_sessionwindow.moc"
