// The main window as a user meets it: its regions, the playlist operations, real playback
// through libVLC with the automatic advance, and the warnings for entries that cannot play.
#include "app/AppIdentity.h"
#include "DialogCatcher.h"
#include "LabelHistory.h"
#include "library/widgets/Artwork.h"
#include "lyrics/LyricsAligner.h"
#include "lyrics/widgets/LyricsCard.h"
#include "playback/IMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/AppearanceCard.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"
#include "ui/PlaylistCard.h"

#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// Upper bound for waits on the media engine. The QTRY macros poll and return as soon as their
// condition holds, so the size of this value costs time only when a test is about to fail.
constexpr int kPlaybackTimeoutMs = 20000;

// Rows are compared by identity rather than by title, because titles change once tags arrive. The
// watcher in playsThreeTracksInOrder passes currentRow() here without a null check and skips an
// empty id.
QString rowId(const QTreeWidgetItem *row)
{
    return PlaylistRows::identity(row);
}

QStringList titles(const QTreeWidget *tree)
{
    return columnTexts(tree, PlaylistRows::Title);
}

QStringList numbers(const QTreeWidget *tree)
{
    return columnTexts(tree, PlaylistRows::Number);
}

// Creates the missing parent folders and then an empty file; an existing file would be truncated.
// QVERIFY returns only from the function it stands in, so a failed open is recorded as a failure
// but the calling test carries on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Each test builds its own MainWindow through makeWindow(), on a session path inside a fresh
// temporary directory, and drives it through its public methods and child widgets. Results are
// read back from the rows, the labels and the saved session file. Tag reading, folder scans,
// transcription and playback finish later than the call that starts them, so those tests wait with
// the QTRY macros, which keep the event loop running. Functions ending in _data supply the rows
// for the test of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void structure_data();
    void structure();
    void windowProperties();
    void cardsAndProperties();
    void defaultSizeLayout_data();
    void defaultSizeLayout();

    void addPathsRows_data();
    void addPathsRows();
    void addPathsPlaysFirstGivenEvenWhenPresent();
    void tagReaderFillsRows();
    void folderScan();
    void dropAddsFilesLinksAndFolders();
    void filter_data();
    void filter();
    void removalRenumbersAndStops();
    void clearPlaylistForgetsQueue();
    void playNextQueuesInFront();
    void rowMenu_data();
    void rowMenu();
    void favouriteFromMenuSaves();
    void repeatButtonCycles();
    void spaceInSearchFieldTypes();
    void keyboardShortcuts();

    void playsThreeTracksInOrder();
    void nextAfterRemovingPlayingRowStartsAtFirst();
    void resumeAfterRestart_data();
    void resumeAfterRestart();
    void stopThenPlayStartsFromBeginning();
    void seekSliderJumpsAndHoldsBriefly();
    void knownPlainLyricsGetTimed_data();
    void knownPlainLyricsGetTimed();

    void badInput_data();
    void badInput();
    void unreadableFolderStillCompletes();

private:
    std::unique_ptr<MainWindow> makeWindow();
    QString media(const QString &name) const { return fixturePath(name); }

    // Replaced before each test and each data row, so nothing that one run writes is seen by the
    // next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path handed to every window that makeWindow() creates. A test that wants a prepared session
    // writes this file first; the others start with no file there.
    QString m_session;
};

// Runs once, before everything else. A failure here makes Qt Test skip the test functions, so a
// missing set of media fixtures shows up as one clear failure instead of many timeouts.
void TestMainWindow::initTestCase()
{
    applyAppIdentity();
    QVERIFY(QFile::exists(media("advance1.mp3")));
}

// Qt Test calls this before every data row as well, not just once per function. Only the path of
// the session file is set; the file itself does not exist yet, which favouriteFromMenuSaves checks
// explicitly.
void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_session = m_dir->filePath("session.json");
}

// Deletes the directory with all its contents. The tests hold their windows in local variables, so
// a window is already destroyed when this runs.
void TestMainWindow::cleanup()
{
    m_dir.reset();
}

// The caller owns the window. Since the session path stays the same within a test, destroying one
// window and calling this again acts as a restart of the player, which tagReaderFillsRows uses.
std::unique_ptr<MainWindow> TestMainWindow::makeWindow()
{
    auto window = std::make_unique<MainWindow>(quietEngineArgs(), m_session);
    // The window has to be shown because later checks read visibility, viewport sizes and laid-out
    // column widths.
    window->show();
    return window;
}

// One data row per object name, so each missing object is reported on its own. Renaming one of
// these objects in the window breaks its row here.
void TestMainWindow::structure_data()
{
    QTest::addColumn<QString>("objectName");
    const char *names[] = { "headerLogo", "headerWordmark", "headerTagline", "donateButton",
        "layoutToggle", "windowMaximize", "layoutSidebar", "layoutMain", "layoutRail",
        "nowPlayingNavigation", "navLibrary", "navPlaylists", "navFiles", "navFolder", "navUrl",
        "navSettings", "navMerch", "sidebarLibrary", "sidebarBackgroundSettings", "mainCards",
        "railCards", "trackTitle", "artist", "muted", "quote", "eyebrow", "section",
        "favoriteHeart", "play", "heroLyricLabel", "spectrumStatusRow", "playlist",
        "playlistSearch", "playlistActionsButton", "playlistCornerBar", "libraryBrowser",
        "beautyCard", "chooseBackground", "clearBackground" };
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::structure()
{
    QFETCH(QString, objectName);
    auto window = makeWindow();
    // The lookup searches the whole object tree and accepts any QObject, so it proves that the
    // name exists but says nothing about the type or the visibility of the object.
    QVERIFY2(window->findChild<QObject *>(objectName), qPrintable(objectName));
}

void TestMainWindow::windowProperties()
{
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Noctyr Player · Ardentide"));
    // 1680x945, or as much as the screen has room for.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // boundedTo() takes the smaller and expandedTo() the larger value for each dimension
    // separately. A 1920x1040 screen area gives 1680x945, 1366x728 gives 1366x728, and 1024x768
    // gives 1280x768 because the minimum width wins over the screen.
    QCOMPARE(window->size(), QSize(1680, 945).boundedTo(room).expandedTo(QSize(1280, 720)));
    QCOMPARE(window->minimumSize(), QSize(1280, 720));
    QVERIFY(window->acceptDrops());
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    // isHidden() tells whether the button itself was hidden, so the result does not depend on
    // whether its parents are on screen.
    QVERIFY(window->findChild<QPushButton *>("layoutToggle")->isHidden());

    PlaylistCard *card = window->playlistCard();
    QStringList tabs;
    for (int i = 0; i < card->tabs->count(); ++i)
        tabs.append(card->tabs->tabText(i));
    QCOMPARE(tabs, (QStringList { "PLAYLIST", "LIBRARY", "VISUALIZER", "LYRICS", "INFO" }));
    QTreeWidget *tree = window->playlist();
    QStringList headers;
    for (int i = 0; i < tree->columnCount(); ++i)
        headers.append(tree->headerItem()->text(i));
    QCOMPARE(headers, (QStringList { "#", "Title", "Artist", "Album", "Duration" }));

    // Defaults of an empty session.
    NowPlayingCard *np = window->nowPlayingCard();
    QCOMPARE(np->volumeSlider->value(), 70);
    QCOMPARE(np->repeatButton->text(), QStringLiteral("Off"));
    QCOMPARE(window->accent(), QStringLiteral("#ef3048"));
    QCOMPARE(np->timeLabel->text(), QStringLiteral("0:00  /  0:00"));
    QCOMPARE(np->titleLabel->text(), QStringLiteral("Your next requiem"));
    QCOMPARE(window->findChild<QSplitter *>("mainCards")->count(), 3);

    // Column widths follow the viewport once the window is laid out.
    QTRY_COMPARE(tree->header()->sectionSize(4), 90);
    QCOMPARE(tree->header()->sectionSize(0), 42);
    // The number and duration columns take a fixed 42 + 90 = 132 pixels; the other three share the
    // rest, but never less than 408. With a viewport of 1000 pixels the share is 868 and the title
    // gets int(399.28) = 399. At 500 pixels the floor applies and the title gets 187.
    const int shared = qMax(408, tree->viewport()->width() - 132);
    QCOMPARE(tree->header()->sectionSize(1), int(0.46 * shared));
    QCOMPARE(tree->header()->sectionSize(4), 90);
}

void TestMainWindow::defaultSizeLayout_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty playlist") << 0;
    QTest::newRow("three rows") << 3;
    QTest::newRow("thirty rows, with a vertical scroll bar") << 30;
}

// At the default size the playlist's default columns fill its viewport exactly, also once the
// rows bring a vertical scroll bar, and the playlist card gets the height the formats bar
// (fixed vertically) does not use, so that several rows show.
void TestMainWindow::defaultSizeLayout()
{
    QFETCH(int, rows);
    auto window = makeWindow();
    // The constructor may have cut the size down to the screen, so the default size is set again
    // explicitly.
    window->resize(1680, 945);
    QStringList paths;
    for (int i = 0; i < rows; ++i)
        paths.append(QStringLiteral("https://example.invalid/track%1.mp3").arg(i));
    // Web links give rows without needing files on disk, and the .invalid domain is reserved and
    // never resolves. Passing false keeps playback from starting.
    window->addPaths(paths, false);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QTreeWidget *tree = window->playlist();
    QHeaderView *header = tree->header();
    QTRY_COMPARE(header->length(), tree->viewport()->width());
    // The wait above ends at the first match, which could be a passing state during layout.
    // Comparing again after 200 ms shows that the widths have settled.
    QTest::qWait(200);
    QCOMPARE(header->length(), tree->viewport()->width());
    QVERIFY(!tree->horizontalScrollBar()->isVisible());
    QCOMPARE(tree->verticalScrollBar()->isVisible(), rows == 30);
    // The same split as in windowProperties. A vertical scroll bar narrows the viewport, so with
    // thirty rows the shared width shrinks with it.
    const int shared = qMax(408, tree->viewport()->width() - 132);
    QCOMPARE(header->sectionSize(1), int(0.46 * shared));

    auto *cards = window->findChild<QSplitter *>("mainCards");
    QWidget *formats = cards->widget(2);
    QCOMPARE(formats->height(), formats->sizeHint().height());
    QVERIFY2(tree->viewport()->height() >= 4 * 30,
        qPrintable(QString::number(tree->viewport()->height())));
    // No allotted height is left empty below the cards.
    int used = cards->handleWidth() * (cards->count() - 1);
    // The sum started with the handles, one fewer than there are cards: three cards have two
    // handles between them. Adding the card heights must then give exactly the height of the
    // splitter.
    for (int i = 0; i < cards->count(); ++i)
        used += cards->widget(i)->height();
    QCOMPARE(used, cards->height());

    // A column the user widens stays as wide when the view changes size.
    header->resizeSection(1, header->sectionSize(1) + 40);
    // The width is read back instead of calculated, so the later comparison uses what the header
    // really accepted.
    const int widened = header->sectionSize(1);
    const int viewWidth = tree->viewport()->width();
    window->resize(1600, 945);
    // The new window size reaches the tree through later layout events. Without waiting for the
    // viewport to change, the next check would compare the width before any resizing had happened
    // and pass for the wrong reason.
    QTRY_VERIFY(tree->viewport()->width() != viewWidth);
    QCOMPARE(header->sectionSize(1), widened);
}

void TestMainWindow::cardsAndProperties()
{
    auto window = makeWindow();
    QStringList ids;
    // The ids of both splitters go into one list, so the comparison fixes their order but not
    // where one splitter ends. windowProperties adds that mainCards holds three, which puts
    // playing, playlist and formats there and the other three in railCards.
    for (const char *splitter : { "mainCards", "railCards" }) {
        auto *cards = window->findChild<QSplitter *>(splitter);
        for (int i = 0; i < cards->count(); ++i)
            ids.append(cards->widget(i)->property("layoutId").toString());
    }
    QCOMPARE(ids,
        (QStringList { "playing", "playlist", "formats", "beauty", "equalizer", "appearance" }));

    auto *sidebar = window->findChild<QWidget *>("layoutSidebar");
    const QList<QPushButton *> navButtons = sidebar->findChildren<QPushButton *>();
    // The loop below would pass without testing anything if the sidebar had no buttons, so a
    // minimum number is required first.
    QVERIFY(navButtons.size() >= 9);
    // A dynamic property that was never set converts to false, so a sidebar button added without
    // navItem fails here and is named in the message.
    for (QPushButton *button : navButtons)
        QVERIFY2(button->property("navItem").toBool(), qPrintable(button->objectName()));
    QCOMPARE(sidebar->property("sidebarBackground").toString(),
        QStringLiteral(":/art/sidebar-background.png"));

    // Transport buttons carry the smooth border, the others do not.
    QVERIFY(window->nowPlayingCard()->playButton->property("smoothBorder").toBool());
    QVERIFY(!window->findChild<QPushButton *>("navFiles")->property("smoothBorder").toBool());
    QCOMPARE(window->playlist()->property("selectionAccent").toString(), QStringLiteral("#ef3048"));

    // The navigation shows the tabs.
    window->findChild<QPushButton *>("navLibrary")->click();
    QCOMPARE(window->playlistCard()->tabs->currentIndex(), int(PlaylistCard::LibraryTab));
    window->findChild<QPushButton *>("navPlaylists")->click();
    QCOMPARE(window->playlistCard()->tabs->currentIndex(), int(PlaylistCard::PlaylistTab));

    // A swatch sets the accent; exactly one swatch is checked.
    const QStringList colours = AppearanceCard::swatchColours();
    QList<QPushButton *> swatches;
    // Swatches have no object name to search for; they are recognised by carrying the accentSwatch
    // property at all, whatever its value. isValid() is false for a property that was never set.
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->property("accentSwatch").isValid())
            swatches.append(b);
    }
    QCOMPARE(swatches.size(), 8);
    // Index 3 is used both for the button and for the colour, so this relies on findChildren()
    // returning the swatches in the same order as swatchColours().
    swatches.at(3)->click();
    QCOMPARE(window->accent(), colours.at(3));
    int checked = 0;
    for (QPushButton *b : swatches)
        checked += b->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QCOMPARE(window->playlist()->property("selectionAccent").toString(), colours.at(3));
}

// Each row gives two lists that are added one after the other and the paths that must remain. The
// expected order is that of first appearance, whether a duplicate comes within one list or from
// the second call.
void TestMainWindow::addPathsRows_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc { "/m/a.mp3", "/m/b.flac", "/m/c.ogg" };
    QTest::newRow("same three paths twice") << abc << abc << abc;
    QTest::newRow("a path twice in one list") << QStringList { "/m/a.mp3", "/m/a.mp3",
        "/m/b.mp3" } << QStringList {} << QStringList { "/m/a.mp3", "/m/b.mp3" };
    QTest::newRow("identity is case-sensitive")
        << QStringList { "/m/a.mp3" } << QStringList { "/m/A.mp3" }
        << QStringList { "/m/a.mp3", "/m/A.mp3" };
    QStringList many;
    for (int i = 0; i < 9; ++i)
        many.append(QString("/m/batch-%1.wav").arg(i));
    // Nine paths go in first. The second list repeats batch-3 and adds z.mp3, so ten rows remain
    // and the repeated one keeps its place.
    QTest::newRow("more than four in one batch")
        << many << QStringList { "/m/batch-3.wav", "/m/z.mp3" }
        << (many + QStringList { "/m/z.mp3" });
    QTest::newRow("web links keep their text")
        << QStringList { "https://example.org/radio/live.mp3?x=1", "http://example.org/a.ogg" }
        << QStringList {}
        << QStringList { "https://example.org/radio/live.mp3?x=1", "http://example.org/a.ogg" };
    QTest::newRow("empty list adds nothing") << QStringList {} << QStringList {} << QStringList {};
}

void TestMainWindow::addPathsRows()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, expected);
    auto window = makeWindow();
    window->addPaths(first, false);
    window->addPaths(second, false);
    QCOMPARE(window->allPaths(), expected);

    QTreeWidget *tree = window->playlist();
    // The number column holds text counted from 1, without gaps for the duplicates that were left
    // out.
    QStringList expectedNumbers;
    for (int i = 0; i < expected.size(); ++i)
        expectedNumbers.append(QString::number(i + 1));
    QCOMPARE(numbers(tree), expectedNumbers);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString path = expected.at(i);
        QCOMPARE(row->toolTip(PlaylistRows::Title), path);
        QCOMPARE(row->text(PlaylistRows::Title),
            QFileInfo(path.startsWith("http") ? QUrl(path).path() : path).completeBaseName());
        for (int column : { PlaylistRows::Artist, PlaylistRows::Album, PlaylistRows::Duration })
            QCOMPARE(row->text(column), QStringLiteral("—"));
        QVERIFY(row->flags() & Qt::ItemIsDragEnabled);
        // In a QTreeWidget, dropping onto a row that accepts drops makes the dragged row its
        // child. The list has to stay flat, because the loops here walk top level items only.
        QVERIFY(!(row->flags() & Qt::ItemIsDropEnabled));
        QVERIFY(!row->icon(PlaylistRows::Title).isNull());
    }
    QVERIFY(!window->currentRow()); // nothing was asked to play
}

// Covers the case where the path that should play adds no row, because it is in the list already.
// The existing row must be found and started instead of the first newly added one.
void TestMainWindow::addPathsPlaysFirstGivenEvenWhenPresent()
{
    auto window = makeWindow();
    const QStringList tracks { media("advance1.mp3"), media("advance2.mp3"),
        media("advance3.mp3") };
    window->addPaths(tracks, false);
    QVERIFY(!window->currentRow());
    // As from the command line: the second track is already there and must start.
    window->addPaths({ tracks.at(1), media("tone2s.wav") }, true);
    // Of the two paths just given only the second is new, so the list grows by one and the earlier
    // order stays.
    QCOMPARE(window->allPaths(), tracks + QStringList { media("tone2s.wav") });
    QVERIFY(window->currentRow());
    QCOMPARE(rowId(window->currentRow()), tracks.at(1));
    // The current row is set by the time addPaths() returns, but the label changes only when the
    // engine reports that it is playing, so this part has to wait.
    QTRY_COMPARE_WITH_TIMEOUT(window->nowPlayingCard()->statusLabel->text(),
        QStringLiteral("Playing"), kPlaybackTimeoutMs);
}

void TestMainWindow::tagReaderFillsRows()
{
    auto window = makeWindow();
    const QStringList tracks { media("advance1.mp3"), media("advance2.mp3"), media("tone2s.wav"),
        "/nowhere/gone.mp3" };
    window->addPaths(tracks, false);
    // Tags are read in the background. The row texts are final only when no work is pending;
    // checking earlier could still find names taken from the files.
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, kPlaybackTimeoutMs);
    QTreeWidget *tree = window->playlist();
    // The first two titles come from tags. The last two stay as derived from the file names, one
    // because the file has no tags and one because there is no file.
    QCOMPARE(titles(tree), (QStringList { "Track 1", "Track 2", "tone2s", "gone" }));
    QCOMPARE(tree->topLevelItem(0)->text(PlaylistRows::Artist), QStringLiteral("Advance Artist"));
    QCOMPARE(tree->topLevelItem(1)->text(PlaylistRows::Album), QStringLiteral("Advance Album"));
    QCOMPARE(tree->topLevelItem(0)->text(PlaylistRows::Duration), QStringLiteral("0:01"));
    // No tags: the placeholders stay; a missing file keeps its row untouched.
    QCOMPARE(tree->topLevelItem(2)->text(PlaylistRows::Artist), QStringLiteral("—"));
    QCOMPARE(tree->topLevelItem(2)->text(PlaylistRows::Duration), QStringLiteral("0:02"));
    QCOMPARE(tree->topLevelItem(3)->text(PlaylistRows::Duration), QStringLiteral("—"));

    // Rows whose cached tags are complete are not read again: a restart shows the cache.
    window->playlist()->topLevelItem(0)->setText(PlaylistRows::Title, "Cached title");
    QVERIFY(window->saveSession());
    // The first window is destroyed before the second is made, so the second has only the session
    // file to go by, as after a real restart.
    window.reset();
    auto again = makeWindow();
    QCOMPARE(again->playlist()->topLevelItem(0)->text(PlaylistRows::Title),
        QStringLiteral("Cached title"));
    // The title was right straight after loading; it must still be right when the background work
    // is done. Had the file been read again, "Track 1" would have replaced the cached title.
    QTRY_COMPARE_WITH_TIMEOUT(again->pendingBackgroundWork(), 0, kPlaybackTimeoutMs);
    QCOMPARE(again->playlist()->topLevelItem(0)->text(PlaylistRows::Title),
        QStringLiteral("Cached title"));
}

void TestMainWindow::folderScan()
{
    const QString root = m_dir->filePath("music");
    // The names cover suffixes in upper, lower and mixed case and files up to two folders deep.
    // This local list hides the member function media() for the rest of the test.
    const QStringList media = { "a.mp3", "b.WAV", "sub/c.ogg", "sub/deeper/d.m4a", "e.flac",
        "f.mp4", "g.avi", "h.mkv", "sub/i.aac", "J.Mp3" };
    // Near misses are included: a file called "mp3" that has no suffix, and one whose last suffix
    // is .part although .mp3 stands before it.
    const QStringList other
        = { "cover.jpg", "notes.txt", "sub/lyrics.lrc", "mp3", "sub/x.mp3.part" };
    for (const QString &name : media + other)
        touch(root + "/" + name);

    auto window = makeWindow();
    // The history is attached before the scan starts and collects the texts of the label. The
    // completion message may already have been replaced when the wait below ends, so looking at
    // the current text alone would not be reliable.
    LabelHistory status(window->nowPlayingCard()->statusLabel);
    window->addFolder(root, true);
    QCOMPARE(window->nowPlayingCard()->statusLabel->text(), QStringLiteral("Scanning folder…"));
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 10000);
    QVERIFY(status.texts().contains(QStringLiteral("Folder scan complete")));

    QStringList found = window->allPaths();
    // Both lists are sorted before comparing, so the order in which the scan finds files is not
    // part of the check.
    found.sort();
    QStringList expected;
    for (const QString &name : media)
        expected.append(root + "/" + name);
    expected.sort();
    QCOMPARE(found, expected);
    QVERIFY(!window->currentRow()); // folder results never start playback
}

void TestMainWindow::dropAddsFilesLinksAndFolders()
{
    const QString folder = m_dir->filePath("dropped");
    touch(folder + "/inside.mp3");
    touch(folder + "/inside.txt");
    const QString file = m_dir->filePath("single.flac");
    touch(file);

    auto window = makeWindow();
    auto *mime = new QMimeData;
    // Two of the five URLs must be ignored, the ftp and the mailto one. Together with inside.txt,
    // which the folder scan skips, that leaves three rows.
    mime->setUrls({ QUrl::fromLocalFile(file), QUrl("https://example.org/stream.mp3"),
        QUrl("ftp://example.org/x.mp3"), QUrl::fromLocalFile(folder),
        QUrl("mailto:someone@example.org") });
    // Qt delivers a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    // Drag events only point to the mime data and do not own it, so it has to live until both
    // events have been delivered and is deleted at the end of the test.
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 10000);
    QCOMPARE(window->allPaths(),
        (QStringList { file, "https://example.org/stream.mp3", folder + "/inside.mp3" }));
    QVERIFY(!window->currentRow());
    delete mime;
}

void TestMainWindow::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("empty shows all")
        << QString() << QStringList { "Live at Dusk", "Requiem", "Hymn", "Ballad" };
    QTest::newRow("title, any case") << "live" << QStringList { "Live at Dusk" };
    QTest::newRow("artist") << "CHOIR" << QStringList { "Requiem" };
    QTest::newRow("album") << "vespers" << QStringList { "Hymn" };
    // "archive" occurs in none of the titles, artists or albums set in filter(), only in the
    // folder name of /m/archive/four.mp3, so this row proves that the path is searched as well.
    QTest::newRow("path only") << "archive" << QStringList { "Ballad" };
    QTest::newRow("not trimmed") << " at " << QStringList { "Live at Dusk" };
    QTest::newRow("no match") << "zzz" << QStringList {};
}

void TestMainWindow::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, visible);
    auto window = makeWindow();
    window->addPaths({ "/m/one.mp3", "/m/two.mp3", "/m/three.mp3", "/m/archive/four.mp3" }, false);
    // The tags are applied directly and matched by path, so the rows get known texts without any
    // files being read.
    window->applyTags({ { "/m/one.mp3", "Live at Dusk", "Raven", "Night", 1000 },
        { "/m/two.mp3", "Requiem", "The Choir", "Mass", 1000 },
        { "/m/three.mp3", "Hymn", "Raven", "Vespers", 1000 },
        { "/m/archive/four.mp3", "Ballad", "Raven", "Night", 1000 } });
    // Typing in the search field filters.
    window->playlistCard()->search->setText(text);
    QTreeWidget *tree = window->playlist();
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // The filter hides rows and does not remove them, so the tree still counts all four.
        // Clearing the field later must bring every one of them back.
        if (!tree->topLevelItem(i)->isHidden())
            shown.append(tree->topLevelItem(i)->text(PlaylistRows::Title));
    }
    QCOMPARE(shown, visible);
    window->playlistCard()->search->clear();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(!tree->topLevelItem(i)->isHidden());
}

void TestMainWindow::removalRenumbersAndStops()
{
    auto window = makeWindow();
    QStringList paths;
    for (int i = 0; i < 100; ++i)
        paths.append(QString("/m/r%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
    window->addPaths(paths, false);
    QTreeWidget *tree = window->playlist();

    // Small selection: one by one. Large selection: taken out in one go. Both renumber.
    tree->topLevelItem(1)->setSelected(true);
    tree->topLevelItem(3)->setSelected(true);
    window->removeSelected();
    // The higher index goes first. Removing index 1 before index 3 would shift the later entries,
    // and the second removal would hit the wrong path.
    paths.removeAt(3);
    paths.removeAt(1);
    QCOMPARE(window->allPaths(), paths);
    // 98 rows are left at this point. Selecting indexes 10 to 89 takes 80 of them, which leaves
    // 18, numbered 1 to 18.
    for (int i = 10; i < 90; ++i)
        tree->topLevelItem(i)->setSelected(true);
    window->removeSelected();
    paths.remove(10, 80);
    QCOMPARE(window->allPaths(), paths);
    QStringList expected;
    for (int i = 1; i <= paths.size(); ++i)
        expected.append(QString::number(i));
    QCOMPARE(numbers(tree), expected);

    // Removing a single row must renumber too: the row that moves up to the top gets the number 1.
    window->removeRow(tree->topLevelItem(0));
    paths.removeFirst();
    QCOMPARE(window->allPaths(), paths);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("1"));
}

void TestMainWindow::clearPlaylistForgetsQueue()
{
    auto window = makeWindow();
    window->addPaths({ media("advance1.mp3"), media("advance2.mp3") }, true);
    // The first track is current and the second is queued, so clearing has both a current row and
    // a queue to forget.
    window->playNext(window->playlist()->topLevelItem(1));
    QCOMPARE(window->upNext().size(), 1);
    window->clearPlaylist();
    QCOMPARE(window->playlist()->topLevelItemCount(), 0);
    QVERIFY(!window->currentRow());
    QVERIFY(window->upNext().isEmpty());
    window->findChild<QPushButton *>("play")->click(); // empty playlist: nothing happens
    QVERIFY(!window->currentRow());
}

void TestMainWindow::playNextQueuesInFront()
{
    auto window = makeWindow();
    window->addPaths({ "/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3" }, false);
    QTreeWidget *tree = window->playlist();
    window->playNext(tree->topLevelItem(1));
    window->playNext(tree->topLevelItem(3));
    window->playNext(tree->topLevelItem(1)); // again: moves to the front, not queued twice
    // The queue goes from [b] to [d, b] and then to [b, d]: each call puts its row in front, and a
    // path that is already queued is moved instead of being added again.
    QCOMPARE(window->upNext(), (QStringList { "/m/b.mp3", "/m/d.mp3" }));
    QCOMPARE(window->nowPlayingCard()->statusLabel->text(), QStringLiteral("Up next: b"));
    // Removing a queued row drops it from the queue.
    window->removeRow(tree->topLevelItem(3));
    QCOMPARE(window->upNext(), (QStringList { "/m/b.mp3" }));
}

void TestMainWindow::rowMenu_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("locationEnabled");
    // An empty string stands for a separator, as rowMenu() records it. The variants below replace
    // entries by index: 2 is the favourites entry and 5 the copy entry.
    const QStringList local { "Play", "Play next", "Add to favorites", "", "Open file location",
        "Copy file path", "", "Remove from playlist" };
    QStringList favourite = local;
    favourite[2] = "Remove from favorites";
    QStringList web = local;
    web[5] = "Copy link";
    QTest::newRow("existing local file") << fixturePath("tone2s.mp3") << false << local << true;
    QTest::newRow("favourite") << fixturePath("tone2s.mp3") << true << favourite << true;
    QTest::newRow("missing local file") << "/nowhere/gone.mp3" << false << local << false;
    // For links the location entry stays in the menu but is disabled, as it is for a local file
    // that does not exist.
    QTest::newRow("web link") << "https://example.org/a.mp3" << false << web << false;
}

void TestMainWindow::rowMenu()
{
    QFETCH(QString, path);
    QFETCH(bool, favourite);
    QFETCH(QStringList, entries);
    QFETCH(bool, locationEnabled);
    auto window = makeWindow();
    window->addPaths({ path }, false);
    QTreeWidgetItem *row = window->playlist()->topLevelItem(0);
    PlaylistRows::setFavourite(row, favourite);
    // The menu is built but not opened, so the test can inspect it without blocking. It has the
    // window as parent and is also held here; since it is declared after the window it is
    // destroyed first and takes itself out of the parent's children.
    std::unique_ptr<QMenu> menu(window->buildRowMenu(row, window.get()));
    QStringList seen;
    QAction *copy = nullptr;
    for (QAction *action : menu->actions()) {
        seen.append(action->isSeparator() ? QString() : action->text());
        if (action->text() == "Open file location")
            QCOMPARE(action->isEnabled(), locationEnabled);
        // The prefix matches both "Copy file path" and "Copy link".
        if (action->text().startsWith("Copy"))
            copy = action;
    }
    QCOMPARE(seen, entries);
    // copy cannot be null here: all the expected lists contain a copy entry, and the comparison
    // above would have ended the test if it were missing.
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), path);
}

void TestMainWindow::favouriteFromMenuSaves()
{
    auto window = makeWindow();
    // Playing the first track makes its row the current one, which the heart in the now-playing
    // card follows.
    window->addPaths({ media("tone2s.mp3"), media("tone2s.ogg") }, true);
    QTreeWidgetItem *row = window->playlist()->topLevelItem(0);
    // Adding and playing have not written a session yet. The file that is read further down must
    // therefore come from toggleFavourite().
    QVERIFY(!QFile::exists(m_session));
    window->toggleFavourite(row);
    QVERIFY(PlaylistRows::isFavourite(row));
    // The now-playing heart follows for the current row.
    QPushButton *heart = window->nowPlayingCard()->favouriteButton;
    QVERIFY(heart->isChecked());
    QCOMPARE(heart->toolTip(), QStringLiteral("Remove from favorites"));
    // The row menu's toggle writes the session at once.
    QFile file(m_session);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(saved.value("favorites").toArray(), QJsonArray { media("tone2s.mp3") });
    // The heart button changes the flag without saving.
    heart->click();
    QVERIFY(!PlaylistRows::isFavourite(row));
    QCOMPARE(heart->toolTip(), QStringLiteral("Add to favorites"));
}

void TestMainWindow::repeatButtonCycles()
{
    auto window = makeWindow();
    QPushButton *repeat = window->nowPlayingCard()->repeatButton;
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        repeat->click();
        texts.append(repeat->text());
    }
    // The button starts at Off, so four clicks go once round the cycle and one step further, which
    // shows that it wraps.
    QCOMPARE(texts, (QStringList { "All", "One", "Off", "All" }));
    QCOMPARE(window->repeatMode(), RepeatMode::All);
}

void TestMainWindow::spaceInSearchFieldTypes()
{
    auto window = makeWindow();
    window->addPaths({ media("tone2s.mp3") }, false);
    // The "|| true" turns this into a plain wait, so a platform that does not activate windows
    // does not fail the test. The keys below are sent to the search field directly.
    QVERIFY(QTest::qWaitForWindowActive(window.get()) || true);
    QLineEdit *search = window->playlistCard()->search;
    search->setFocus();
    QTest::keyClicks(search, "a b");
    QCOMPARE(search->text(), QStringLiteral("a b"));
    QVERIFY(!window->currentRow()); // Space did not press play
}

void TestMainWindow::keyboardShortcuts()
{
    auto window = makeWindow();
    window->activateWindow();
    // Qt shortcuts depend on the window being active, so on a platform without activation the test
    // is skipped rather than reported as a failure.
    if (!QTest::qWaitForWindowActive(window.get()))
        QSKIP("the platform does not activate windows");
    window->addPaths({ media("tone2s.mp3"), media("tone2s.ogg"), media("tone2s.flac") }, false);
    QTreeWidget *tree = window->playlist();
    tree->setFocus();
    tree->topLevelItem(1)->setSelected(true);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(window->allPaths(), (QStringList { media("tone2s.mp3"), media("tone2s.flac") }));

    // Space outside a text field presses play: the first row starts.
    QTest::keyClick(tree, Qt::Key_Space);
    // With no current row, play starts at the top of what is left after the deletion.
    QCOMPARE(rowId(window->currentRow()), media("tone2s.mp3"));
    // Escape outside full screen changes nothing.
    QTest::keyClick(tree, Qt::Key_Escape);
    QVERIFY(!window->isFullScreen());
}

void TestMainWindow::playsThreeTracksInOrder()
{
    auto window = makeWindow();
    const QStringList tracks { media("advance1.mp3"), media("advance2.mp3"),
        media("advance3.mp3") };
    QTreeWidget *tree = window->playlist();
    NowPlayingCard *np = window->nowPlayingCard();

    // Watch the current row and the texts shown for it on every turn of the event loop.
    QStringList order;
    QStringList shownTitles;
    bool lastOnePlayed = false;
    QTimer watch;
    watch.setInterval(5);
    // The lambda refers to the local variables above. The timer is declared after them and so is
    // destroyed before them, which means that it cannot fire on variables that are gone.
    connect(&watch, &QTimer::timeout, this, [&] {
        const QString id = rowId(window->currentRow());
        // An id is added only when it differs from the last one, so many ticks during one track
        // give one entry, while a return to an earlier track would still show up.
        if (!id.isEmpty() && (order.isEmpty() || order.last() != id))
            order.append(id);
        const QString title = np->titleLabel->text();
        // The placeholder title shown before anything plays does not begin with "Track" and is
        // left out.
        if (title.startsWith("Track") && (shownTitles.isEmpty() || shownTitles.last() != title))
            shownTitles.append(title);
        if (id == tracks.at(2) && np->statusLabel->text() == QLatin1String("Playing")) {
            lastOnePlayed = true;
        }
    });
    // Watching starts before the tracks are added, so the very first change of row is seen as
    // well.
    watch.start();

    window->addPaths(tracks, true);
    // The last track must have played, not merely become current after the second one ended.
    QTRY_VERIFY_WITH_TIMEOUT(
        lastOnePlayed && np->statusLabel->text() == QLatin1String("Finished"), kPlaybackTimeoutMs);
    watch.stop();
    // Equality with the given list rules out skipped tracks, repeated tracks and a wrong order in
    // one check.
    QCOMPARE(order, tracks);
    QCOMPARE(shownTitles, (QStringList { "Track 1", "Track 2", "Track 3" }));
    QCOMPARE(np->artistLabel->text(), QStringLiteral("Advance Artist"));
    QCOMPARE(np->albumLabel->text(), QStringLiteral("Advance Album"));
    QCOMPARE(tree->currentItem(), window->currentRow());
    QVERIFY(np->artwork->cacheKey().startsWith(tracks.at(2) + "|"));
    // The engine's tags reached the rows.
    QCOMPARE(titles(tree), (QStringList { "Track 1", "Track 2", "Track 3" }));
    QCOMPARE(tree->topLevelItem(0)->text(PlaylistRows::Duration), QStringLiteral("0:01"));
    QVERIFY(window->playlistCard()->infoLabel->text().startsWith(
        "Source: " + tracks.at(2) + "\n\nState: "));

    // Repeat Off: after the last track nothing else starts.
    QTest::qWait(1500);
    // These tracks show a length of 0:01, so a wait of 1.5 seconds gives a wrongly started track
    // time to appear as the current row or in the status.
    QCOMPARE(rowId(window->currentRow()), tracks.at(2));
    QCOMPARE(np->statusLabel->text(), QStringLiteral("Finished"));
}

void TestMainWindow::knownPlainLyricsGetTimed_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("mp3 with USLT") << QStringLiteral("transcribe4.mp3");
    QTest::newRow("flac with LYRICS comment") << QStringLiteral("transcribe4.flac");
}

// A track whose tags carry untimed lyrics starts playing: the window's transcription pipeline
// times them in the background (the lyrics are known, so nothing is looked up online) and the
// card ends with synced lines and a status line that names where they came from.
void TestMainWindow::knownPlainLyricsGetTimed()
{
    QFETCH(QString, fixture);
    // A copy, because the transcript is written beside the track.
    const QString track = m_dir->filePath(fixture);
    // Qt's copy() does not overwrite an existing file; the fresh directory guarantees that there
    // is none.
    QVERIFY(QFile::copy(media(fixture), track));

    auto window = makeWindow();
    LyricsCard *card = window->lyricsCard();
    auto *status = card->findChild<QLabel *>(QStringLiteral("lyricsStatusLabel"));
    QVERIFY(status);
    window->addPaths({ track }, true);

    // Right after the start the plain text is on show and being timed.
    QTRY_VERIFY_WITH_TIMEOUT(card->isTranscribing(), kPlaybackTimeoutMs);
    QCOMPARE(card->currentLyrics().synced, false);

    // Timing the lyrics may take far longer than starting playback, so this wait gets two minutes
    // instead of the usual limit.
    QTRY_VERIFY_WITH_TIMEOUT(!card->isTranscribing(), 120000);
    const LyricsData shown = card->currentLyrics();
    QVERIFY2(shown.synced, qPrintable(status->text()));
    // Any of three sources is accepted, so the test does not depend on which of these ways of
    // timing was used. The status line must then name the one that was.
    const QStringList alignedSources { QString::fromLatin1(kSourceWhisperSynced),
        QString::fromLatin1(kSourceLocalSttSynced), QString::fromLatin1(kSourceAudioSynced) };
    QVERIFY2(alignedSources.contains(shown.source), qPrintable(shown.source));
    QCOMPARE(shown.lines.size(), 4);
    QCOMPARE(shown.lines.first().text, QStringLiteral("The raven sat upon the chamber door"));
    QCOMPARE(status->text(), shown.source + QStringLiteral(" \u00B7 4 synced lines"));
    // The times must rise strictly; two lines with the same time fail too. The loop starts at 1
    // because each line is compared with the one before it.
    for (int i = 1; i < shown.lines.size(); ++i)
        QVERIFY(shown.lines.at(i).timeMs > shown.lines.at(i - 1).timeMs);

    // The transcript went beside the track, marked as the player's own.
    QFile lrc(m_dir->filePath(QFileInfo(fixture).completeBaseName() + QStringLiteral(".lrc")));
    // The transcript takes the base name of the track, so both fixtures lead to transcribe4.lrc.
    // Looking at the first 512 bytes is enough, since the mark has to stand near the top.
    QVERIFY(lrc.open(QIODevice::ReadOnly));
    QVERIFY(lrc.read(512).contains("[by:Noctyr Player"));
}

void TestMainWindow::nextAfterRemovingPlayingRowStartsAtFirst()
{
    auto window = makeWindow();
    window->addPaths({ media("tone2s.mp3"), media("tone2s.ogg"), media("tone2s.flac") }, false);
    QTreeWidget *tree = window->playlist();
    window->playItem(tree->topLevelItem(1));
    QTRY_COMPARE_WITH_TIMEOUT(window->nowPlayingCard()->statusLabel->text(),
        QStringLiteral("Playing"), kPlaybackTimeoutMs);
    window->removeRow(tree->topLevelItem(1));
    // The row is forgotten at once, while the status label follows later, which is why the next
    // check waits.
    QVERIFY(!window->currentRow());
    QTRY_VERIFY_WITH_TIMEOUT(
        window->nowPlayingCard()->statusLabel->text() != QLatin1String("Playing"),
        kPlaybackTimeoutMs);
    window->nowPlayingCard()->nextButton->click();
    // Next does not continue from the place of the removed row. That would have given tone2s.flac,
    // which moved up to index 1; without a current row it starts at the top.
    QCOMPARE(rowId(window->currentRow()), media("tone2s.mp3"));
}

void TestMainWindow::resumeAfterRestart_data()
{
    // savedMs is what the session holds, and shown and slider are what appears before playing.
    // savedAgainMs is written back by the next save, and afterPlay is the time text once the real
    // length is known. The slider counts 10000 for the whole length, so 90 s of 3:00 gives 5000.
    QTest::addColumn<double>("savedMs");
    QTest::addColumn<QString>("cachedLength");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("savedAgainMs");
    QTest::addColumn<QString>("afterPlay");
    // The cached length is what the row shows until the track plays (the file holds 2 s).
    QTest::newRow("inside the track") << 90000.0 << "3:00"
                                      << "1:30  /  3:00" << 5000 << 90000.0 << "0:01  /  0:02";
    QTest::newRow("past the end: a second before it")
        << 90000.0 << "0:02"
        << "0:01  /  0:02" << 5000 << 1000.0 << "0:01  /  0:02";
    // The position is limited to one second before the cached end: 40 s gives 39000 ms, and 39/40
    // of 10000 is 9750.
    QTest::newRow("absurdly far") << 1e12 << "0:40"
                                  << "0:39  /  0:40" << 9750 << 39000.0 << "0:01  /  0:02";
    // 1e300 does not fit any integer type, and converting such a double to an integer is undefined
    // in C++, so the limit has to be applied while the value is still a double.
    QTest::newRow("past any number of milliseconds")
        << 1e300 << "0:40"
        << "0:39  /  0:40" << 9750 << 39000.0 << "0:01  /  0:02";
    QTest::newRow("negative") << -5000.0 << "0:02"
                              << "0:00  /  0:02" << 0 << 0.0 << "0:00  /  0:02";
}

void TestMainWindow::resumeAfterRestart()
{
    QFETCH(double, savedMs);
    QFETCH(QString, cachedLength);
    QFETCH(QString, shown);
    QFETCH(int, slider);
    QFETCH(double, savedAgainMs);
    QFETCH(QString, afterPlay);
    const QString track = media("tone2s.mp3");
    {
        // The current track is the second in the list, so a window that simply took the first row
        // would fail. The enclosing block closes the file, and thereby flushes it, before the
        // window reads it.
        QJsonObject session { { "playlist", QJsonArray { media("tone2s.ogg"), track } },
            { "current", track }, { "positionMs", savedMs },
            { "metadata",
                QJsonObject { { track,
                    QJsonArray { "Tone Title", "Tone Artist", "Tone Album", cachedLength } } } } };
        QFile f(m_session);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(session).toJson());
    }
    auto window = makeWindow();
    NowPlayingCard *np = window->nowPlayingCard();
    QCOMPARE(rowId(window->currentRow()), track);
    QCOMPARE(np->titleLabel->text(), QStringLiteral("Tone Title"));
    QTRY_COMPARE_WITH_TIMEOUT(np->statusLabel->text(),
        QStringLiteral("Ready to resume · Press Play"), kPlaybackTimeoutMs);
    QCOMPARE(np->timeLabel->text(), shown);
    QCOMPARE(np->seekSlider->value(), slider);
    QTRY_VERIFY(np->artwork->cacheKey().startsWith(track + "|")); // its cover, without playing
    QTest::qWait(300);
    QCOMPARE(np->statusLabel->text(),
        QStringLiteral("Ready to resume · Press Play")); // never plays by itself
    QVERIFY(window->saveSession());
    // What is saved is the limited position, not the number originally in the file: 1e12 with a
    // cached length of 0:40 comes back as 39000. A position inside the cached length is kept as it
    // was.
    QCOMPARE(QJsonDocument::fromJson(readFile(m_session)).object().value("positionMs").toDouble(),
        savedAgainMs);

    // Play resumes at the saved place, at most one second before the end of this 2 s track.
    np->playButton->click();
    // The actual file lasts 2 s, so even the position 1:30 that was valid for the cached length
    // ends up at 0:01. The text moves on with playback, so the wait catches it while it is shown.
    QTRY_VERIFY_WITH_TIMEOUT(np->timeLabel->text().startsWith(afterPlay), kPlaybackTimeoutMs);
}

void TestMainWindow::stopThenPlayStartsFromBeginning()
{
    auto window = makeWindow();
    NowPlayingCard *np = window->nowPlayingCard();
    window->addPaths({ media("tone2s.wav") }, true);
    QTRY_COMPARE_WITH_TIMEOUT(
        np->statusLabel->text(), QStringLiteral("Playing"), kPlaybackTimeoutMs);
    np->stopButton->click();
    // The label has to leave "Playing" before play is clicked again. Otherwise the next wait could
    // be satisfied by the old text, before the track had restarted.
    QTRY_VERIFY_WITH_TIMEOUT(
        np->statusLabel->text() != QLatin1String("Playing"), kPlaybackTimeoutMs);
    // Stopping keeps the current row, unlike removing it, so play has a track to start again.
    QVERIFY(window->currentRow());
    np->playButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        np->statusLabel->text(), QStringLiteral("Playing"), kPlaybackTimeoutMs);
    QVERIFY(np->timeLabel->text().startsWith("0:00"));
}

void TestMainWindow::seekSliderJumpsAndHoldsBriefly()
{
    auto window = makeWindow();
    NowPlayingCard *np = window->nowPlayingCard();
    IMediaBackend *backend = window->backend();
    MediaStatus last;
    connect(backend, &IMediaBackend::changed, window.get(),
        [&last](const MediaStatus &s) { last = s; });
    window->addPaths({ media("tone1k-fullscale.wav") }, true); // 8 s
    // The length must be waited for as well, because the expected jump is calculated from it.
    QTRY_VERIFY_WITH_TIMEOUT(last.playing && last.lengthMs > 7000, kPlaybackTimeoutMs);
    // Copied now, because last is overwritten by each new status, including the ones this test
    // sends itself.
    const qint64 length = last.lengthMs;

    // A click at a quarter of the slider presses and releases it there: the engine jumps to
    // a quarter of the length.
    QSlider *seek = np->seekSlider;
    // The value is set before the press and release, so the handler of the release finds the
    // target already in place. setSliderDown() emits sliderPressed and sliderReleased just as the
    // mouse would.
    seek->setValue(2500);
    seek->setSliderDown(true);
    seek->setSliderDown(false);
    // A status that still tells the old place does not pull the handle back at once...
    MediaStatus stale = last;
    stale.positionMs = 0;
    // This also reaches the lambda above and sets last to position 0. The wait below can therefore
    // be satisfied only by a new status from the engine. With a length of 8000 ms it needs a
    // position within 500 ms of 2000.
    Q_EMIT backend->changed(stale);
    QCOMPARE(seek->value(), 2500);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(last.positionMs - length / 4) < 500, kPlaybackTimeoutMs);
    // ...but once the 280 ms have passed, the handle follows the statuses again.
    QTest::qWait(350);
    Q_EMIT backend->changed(stale);
    // No event loop runs between the signal and this check, so no real status can move the handle
    // in between.
    QCOMPARE(seek->value(), 0);
}

void TestMainWindow::badInput_data()
{
    QTest::addColumn<QString>("kind");
    // The expected message boxes, each as title and text; an empty list means that none may
    // appear. %1 stands for the file path, which is not known yet because the temporary directory
    // is created only after the data function has run.
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("deleted file") << "deleted"
                                  << QStringList {
                                         "File unavailable: This file has moved or is unavailable. "
                                         "Add it again from its current location.\n\n%1"
                                     };
    QTest::newRow("unsupported URL scheme")
        << "ftp" << QStringList { "URL: Enter a valid HTTP or HTTPS URL." };
    QTest::newRow("URL without scheme")
        << "noscheme" << QStringList { "URL: Enter a valid HTTP or HTTPS URL." };
    QTest::newRow("session keys of the wrong types") << "types" << QStringList {};
}

void TestMainWindow::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, boxes);
    // Created before the window, so it is in place when the first message box opens.
    DialogCatcher catcher;
    const QString doomed = m_dir->filePath("doomed.mp3");
    QVERIFY(QFile::copy(media("tone2s.mp3"), doomed));

    // The session has to be written before makeWindow(), because the window loads it while
    // starting.
    if (kind == "types") {
        QFile f(m_session);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"volume": "loud", "shuffle": 3, "repeat": "x", "current": 7, "positionMs": "soon",
                    "playlist": ["/m/a.mp3", 5, null, {"x": 1}, "/m/b.mp3"], "favorites": "all",
                    "metadata": [1, 2], "eq": {"a": 1}, "accent": "not a colour",
                    "geometry": 12, "layoutSizes": "wide", "cardLayouts": [], "myKey": "kept"})");
    }
    auto window = makeWindow();
    if (kind == "types") {
        // Only the two strings survive from the playlist; the number, the null and the object are
        // dropped without losing the entries after them.
        QCOMPARE(window->allPaths(), (QStringList { "/m/a.mp3", "/m/b.mp3" }));
        // The values with wrong types fall back to the same defaults that windowProperties expects
        // of an empty session.
        QCOMPARE(window->nowPlayingCard()->volumeSlider->value(), 70);
        QCOMPARE(window->accent(), QStringLiteral("#ef3048"));
        QCOMPARE(window->repeatMode(), RepeatMode::Off);
        QVERIFY(!window->currentRow());
        QVERIFY(window->saveSession());
        QFile f(m_session);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(f.readAll()).object();
        // A key the player does not know must survive loading and saving, while the unusable
        // volume is replaced by the value in use.
        QCOMPARE(saved.value("myKey").toString(), QStringLiteral("kept"));
        QCOMPARE(saved.value("volume").toInt(), 70);
    } else if (kind == "deleted") {
        window->addPaths({ media("tone2s.ogg"), doomed }, false);
        // The file is removed only after its row exists, so the problem is met when playing and
        // not when adding.
        QVERIFY(QFile::remove(doomed));
        window->playItem(window->playlist()->topLevelItem(1));
        QVERIFY(!window->currentRow()); // current row unchanged
        QCOMPARE(window->allPaths().size(), 2); // the row stays
        window->playItem(window->playlist()->topLevelItem(0)); // the others still play
        QTRY_COMPARE_WITH_TIMEOUT(window->nowPlayingCard()->statusLabel->text(),
            QStringLiteral("Playing"), kPlaybackTimeoutMs);
    } else if (kind == "ftp") {
        window->openMediaUrl("ftp://example.org/song.mp3");
        // A refused address must not leave a row behind; the message box is checked at the end for
        // all kinds together.
        QVERIFY(window->allPaths().isEmpty());
    } else if (kind == "noscheme") {
        window->openMediaUrl("example.org/song.mp3");
        QVERIFY(window->allPaths().isEmpty());
    }
    // The box names the file.
    for (QString &box : boxes)
        box.replace(QLatin1String("%1"), doomed);
    QTRY_COMPARE(catcher.summaries(), boxes);
}

void TestMainWindow::unreadableFolderStillCompletes()
{
    const QString root = m_dir->filePath("locked");
    touch(root + "/open.mp3");
    touch(root + "/closed/hidden.mp3");
    // Without any permissions an ordinary user cannot list the folder, so the scan meets an error
    // halfway through a tree that is otherwise readable.
    QFile::setPermissions(root + "/closed", QFileDevice::Permissions());
    auto window = makeWindow();
    LabelHistory status(window->nowPlayingCard()->statusLabel);
    window->addFolder(m_dir->filePath("does-not-exist"), true);
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 10000);
    // A folder that does not exist still ends with the completion message and no pending work, so
    // the status cannot stay at scanning.
    QVERIFY(status.texts().contains(QStringLiteral("Folder scan complete")));
    QVERIFY(window->allPaths().isEmpty());
    window->addFolder(root, true);
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 10000);
    // Root reads any folder; everyone else finds only the readable file.
    QVERIFY(window->allPaths().contains(root + "/open.mp3"));
    // The permissions are given back so that cleanup() can delete the directory; a folder that
    // cannot be entered could not be emptied.
    QFile::setPermissions(
        root + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Supplies main() with a QApplication and runs the private slots of the class. The .moc file is
// included below because a class with Q_OBJECT that is defined in a .cpp file needs its generated
// code in the same translation unit.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
