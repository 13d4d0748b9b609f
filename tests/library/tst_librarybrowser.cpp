/*
 * Drives the folder sidebar and the library browser as a user would, with real mouse events on
 * real folders, and checks the signals they emit and the rows they show. A click in the sidebar
 * goes through a signal to the browser's root; a double click in the browser either descends into
 * a folder or asks for a file to be added and played; the scan button asks for a whole tree to be
 * added. The file models fill in the background, so the tests poll for rows before they click or
 * compare. HOME, the working directory and the global thread pool are process-wide, so tests that
 * change them put them back.
 */
#include "library/widgets/LibraryBrowser.h"
#include "library/widgets/LibraryFolderTree.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeView>
#include <QtTest>

namespace {

// The library as a user keeps it: media, a text file, an empty-named-like-media folder tree.
//   root/a.mp3  root/b.FLAC  root/notes.txt  root/sub/c.ogg  root/sub/deeper/d.m4a
struct Library
{
    // Owns everything on disk: the whole tree is removed when the Library goes out of scope, so it
    // is declared before the widgets that show it.
    QTemporaryDir dir;
    QString root;

    Library()
    {
        root = dir.filePath(QStringLiteral("Music"));
        // Creates "Music" and "sub" on the way to "deeper", so the copies below have their target
        // folders.
        QDir().mkpath(root + QStringLiteral("/sub/deeper"));
        const QString tone = QStringLiteral(NOCTYR_FIXTURE_DIR "/tone2s.mp3");
        QFile::copy(tone, root + QStringLiteral("/a.mp3"));
        QFile::copy(
            QStringLiteral(NOCTYR_FIXTURE_DIR "/tone2s.flac"), root + QStringLiteral("/b.FLAC"));
        QFile::copy(
            QStringLiteral(NOCTYR_FIXTURE_DIR "/tone2s.ogg"), root + QStringLiteral("/sub/c.ogg"));
        QFile::copy(QStringLiteral(NOCTYR_FIXTURE_DIR "/tone2s.m4a"),
            root + QStringLiteral("/sub/deeper/d.m4a"));
        QFile notes(root + QStringLiteral("/notes.txt"));
        if (notes.open(QIODevice::WriteOnly))
            notes.write("set list\n");
    }
    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }
};

// Reads only the rows the model has loaded so far. A folder still being listed gives a short or
// empty list, which is why callers repeat the call until it matches. Sorting makes the result
// independent of the view's order.
QStringList shownNames(const QFileSystemModel *model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->fileName(model->index(row, 0, parent)));
    names.sort();
    return names;
}

// Waits until the view draws the row of index under its own rectangle (the model lists and
// sorts a folder in the background, so rows move for a while), then returns that rectangle.
QRect rowRect(QTreeView *view, const QModelIndex &index)
{
    // 400 rounds of 25 ms give up after about 10 seconds.
    for (int i = 0; i < 400; ++i) {
        // Repeated in each round, since rows that arrive later can push the index out of sight
        // again.
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (!rect.isEmpty() && view->indexAt(rect.center()) == index)
            return rect;
        QTest::qWait(25);
    }
    // An empty rectangle means the row never settled; callers check for it before clicking, as its
    // centre would be no useful target.
    return {};
}

// What a mouse sends for a double click: press, release, double-click, release. (QTest's
// widget double click alone is only the third of these.)
void doubleClick(QTreeView *view, const QRect &rect)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Points HOME (and with it Qt's music location, there being no user-dirs.dirs in the test's
// configuration folder) somewhere else while it lives.
class HomeAt
{
public:
    // The old value is read in the initializer, before the body overwrites it.
    explicit HomeAt(const QString &home)
        : m_old(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
    }
    ~HomeAt() { qputenv("HOME", m_old); }
    // A copy would restore HOME a second time, possibly while another object still relies on its
    // own value.
    Q_DISABLE_COPY_MOVE(HomeAt)

private:
    QByteArray m_old;
};

} // namespace

class LibraryBrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sidebarStartsAtMusicOrHome_data();
    void sidebarStartsAtMusicOrHome();
    void sidebarClickShowsFolderInLibraryTab();
    void doubleClickOnFileAddsAndPlaysItOnce();
    void doubleClickOnSubfolderDescends();
    void scanButtonCannotBePressedTwice();
    void missingFolderChangesNothing();
    void storedRootIsShownWithoutBeingStoredAgain();
};

void LibraryBrowserTest::sidebarStartsAtMusicOrHome_data()
{
    QTest::addColumn<bool>("musicFolder");
    QTest::addColumn<QStringList>("shown");
    // With a Music folder the tree is rooted inside it, so its siblings "Documents" and "Videos"
    // must not appear.
    QTest::newRow("music folder exists") << true << QStringList { "Albums" };
    // Without it the tree once showed the file-system root alone.
    QTest::newRow("no music folder") << false << QStringList { "Documents", "Videos" };
}

void LibraryBrowserTest::sidebarStartsAtMusicOrHome()
{
    QFETCH(bool, musicFolder);
    QFETCH(QStringList, shown);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const char *folder : { "Documents", "Videos" })
        QVERIFY(QDir(home.path()).mkdir(QString::fromLatin1(folder)));
    if (musicFolder)
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Music/Albums")));
    // A plain file beside the folders: it is missing from the expected names, so the tree must
    // leave files out.
    QFile notes(home.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // Must come before startFolder() and the tree's constructor, which look up the start folder
    // from the environment.
    const HomeAt at(home.path());

    const QString start = musicFolder ? home.filePath(QStringLiteral("Music")) : home.path();
    QCOMPARE(LibraryFolderTree::startFolder(), start);
    LibraryFolderTree tree;
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QFileSystemModel *folders = tree.folderModel();
    // The root index and the rows below it are polled separately, because the folder can be set as
    // root before its contents are listed.
    QTRY_COMPARE_WITH_TIMEOUT(folders->filePath(tree.rootIndex()), start, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(folders, tree.rootIndex()), shown, 10000);
}

void LibraryBrowserTest::sidebarClickShowsFolderInLibraryTab()
{
    Library library;
    // The sidebar starts at HOME/Music, the library's root.
    const HomeAt at(library.dir.path());
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *sidebar = new LibraryFolderTree;
    // Starts one level above the library's root, so the click on "sub" is a real change of folder.
    // Both widgets get their parent, and with it their owner, when the layout takes them.
    auto *browser = new LibraryBrowser(library.dir.path());
    layout->addWidget(sidebar);
    layout->addWidget(browser);
    connect(sidebar, &LibraryFolderTree::folderClicked, browser, &LibraryBrowser::setLibraryRoot);
    // Both spies are attached before the click, since a spy records only what is emitted after it
    // was made.
    QSignalSpy tab(browser, &LibraryBrowser::libraryTabRequested);
    QSignalSpy stored(browser, &LibraryBrowser::libraryRootChanged);
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(sidebar->objectName(), QStringLiteral("sidebarLibrary"));
    QFileSystemModel *folders = sidebar->folderModel();
    QTRY_COMPARE_WITH_TIMEOUT(folders->filePath(sidebar->rootIndex()), library.root, 10000);
    // The sidebar itself lists folders only.
    QTRY_COMPARE_WITH_TIMEOUT(
        shownNames(folders, sidebar->rootIndex()), QStringList({ "sub" }), 10000);
    const QString sub = library.path(QStringLiteral("sub"));
    const QModelIndex folder = folders->index(sub);
    QVERIFY(folder.isValid());
    const QRect rect = rowRect(sidebar, folder);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, rect.center());

    // No waiting is needed: the click, the connected slot and its signals all run within the
    // mouseClick call. One click must ask for the tab once and report the new root once.
    QCOMPARE(tab.count(), 1);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.first().first().toString(), sub);
    QCOMPARE(browser->libraryRoot(), sub);
    // The browser has its own model, which lists files as well: "sub" shows "c.ogg" and "deeper"
    // here, but only "deeper" in the sidebar.
    QFileSystemModel *files = browser->libraryModel();
    QCOMPARE(browser->view()->rootIndex(), files->index(sub));
    QTRY_COMPARE_WITH_TIMEOUT(
        shownNames(files, browser->view()->rootIndex()), QStringList({ "c.ogg", "deeper" }), 10000);
    // Expanding makes the view ask for the folder's children, which the model loads only on
    // demand.
    sidebar->expand(folder);
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(folders, folder), QStringList({ "deeper" }), 10000);
}

void LibraryBrowserTest::doubleClickOnFileAddsAndPlaysItOnce()
{
    Library library;
    LibraryBrowser browser(library.root);
    QSignalSpy added(&browser, &LibraryBrowser::addPathsRequested);
    browser.resize(700, 500);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Indexes below are taken from the library's folder, so the view must have reached that root
    // first.
    QTRY_COMPARE_WITH_TIMEOUT(
        browser.view()->rootIndex(), browser.libraryModel()->index(library.root), 10000);

    QTRY_COMPARE_WITH_TIMEOUT(shownNames(browser.libraryModel(), browser.view()->rootIndex()),
        QStringList({ "a.mp3", "b.FLAC", "sub" }), 10000);
    const QModelIndex song = browser.libraryModel()->index(library.path(QStringLiteral("a.mp3")));
    const QRect rect = rowRect(browser.view(), song);
    QVERIFY(!rect.isEmpty());
    doubleClick(browser.view(), rect);
    // Leaves time for a second request to arrive. A double click contains a single click too, and
    // both together must add the file just once.
    QTest::qWait(100);

    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(0).toStringList(), QStringList({ library.path("a.mp3") }));
    QCOMPARE(added.first().at(1).toBool(), true); // played at once
    // Playing a file must not move the browser to another folder.
    QCOMPARE(browser.libraryRoot(), library.root);
}

void LibraryBrowserTest::doubleClickOnSubfolderDescends()
{
    Library library;
    LibraryBrowser browser(library.root);
    QSignalSpy stored(&browser, &LibraryBrowser::libraryRootChanged);
    QSignalSpy added(&browser, &LibraryBrowser::addPathsRequested);
    browser.resize(700, 500);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QFileSystemModel *files = browser.libraryModel();
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(files, browser.view()->rootIndex()),
        QStringList({ "a.mp3", "b.FLAC", "sub" }), 10000);

    const QString sub = library.path(QStringLiteral("sub"));
    const QRect rect = rowRect(browser.view(), files->index(sub));
    QVERIFY(!rect.isEmpty());
    doubleClick(browser.view(), rect);

    // The root changes during the double click itself; only the listing of the new folder has to
    // be waited for.
    QCOMPARE(browser.libraryRoot(), sub);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.first().first().toString(), sub);
    QCOMPARE(browser.view()->rootIndex(), files->index(sub));
    QTRY_COMPARE_WITH_TIMEOUT(
        shownNames(files, browser.view()->rootIndex()), QStringList({ "c.ogg", "deeper" }), 10000);
    // Opening a folder is navigation only and must not add its contents to the playlist.
    QCOMPARE(added.count(), 0);
}

void LibraryBrowserTest::scanButtonCannotBePressedTwice()
{
    Library library;
    // Hold the pool's only thread so the scan stays queued while the button is pressed again.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    // Declared before the guard, which is therefore destroyed first: it waits for the pool task
    // while the semaphores that task refers to still exist.
    QSemaphore release;
    QSemaphore holding;
    // Reports that it has the thread, then blocks until released. Any scan started meanwhile has
    // to queue behind it.
    pool->start([&] {
        holding.release();
        release.acquire();
    });
    // Whatever happens below, the pool is handed back.
    const auto restorePool = qScopeGuard([&] {
        // After a full run this is a second release that nobody waits for; after an early failure
        // it is the one that frees the blocked thread, without which waitForDone() would hang.
        release.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    });
    // Without this wait the scan could reach the single thread before the blocking task does.
    QVERIFY(holding.tryAcquire(1, 10000));

    // The window's own button factory is used for both buttons.
    int made = 0;
    // The factory receives the row's layout and adds the button itself, then hands it back to the
    // browser. The counter and the object name show that both buttons came from here.
    LibraryBrowser browser(library.root, [&made](const QString &text, QBoxLayout *row) {
        ++made;
        auto *button = new QPushButton(text);
        button->setObjectName(QStringLiteral("fromFactory"));
        row->addWidget(button);
        return button;
    });
    QCOMPARE(made, 2);
    QCOMPARE(browser.chooseFolderButton()->text(), QStringLiteral("Choose folder"));
    QSignalSpy added(&browser, &LibraryBrowser::addPathsRequested);
    // Not shown: Qt's raster painter shares out its work on the same (now held) pool.
    QPushButton *button = browser.addFolderButton();
    QCOMPARE(button->objectName(), QStringLiteral("fromFactory"));
    QCOMPARE(button->text(), QStringLiteral("Add folder to playlist"));

    // The first click starts the scan and must disable the button at once, before the event loop
    // runs again.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Scanning…"));
    QTest::mouseClick(button, Qt::LeftButton);
    // A disabled button ignores both the mouse and click(), so these two attempts stop at the
    // button. The direct call after them goes past it and tests that the browser itself refuses a
    // second scan.
    button->click();
    browser.addFolderToPlaylist();
    // Events get a turn while the pool is still held, so a result delivered too early would show
    // up in the count.
    QTest::qWait(50);
    QCOMPARE(added.count(), 0);

    // Frees the thread, so the queued scan can run and report through the event loop.
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 30000);
    QStringList scanned = added.first().at(0).toStringList();
    // The order in which the scan finds files is not part of the check.
    scanned.sort();
    // The request covers the whole tree, down to "sub/deeper", while "notes.txt" is left out.
    QCOMPARE(scanned,
        QStringList({ library.path("a.mp3"), library.path("b.FLAC"), library.path("sub/c.ogg"),
            library.path("sub/deeper/d.m4a") }));
    QCOMPARE(added.first().at(1).toBool(), false); // added, not played
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Add folder to playlist"));
    // A second scan queued by mistake would finish within this time and raise the count to 2.
    QTest::qWait(200);
    QCOMPARE(added.count(), 1);
}

void LibraryBrowserTest::missingFolderChangesNothing()
{
    Library library;
    LibraryBrowser browser(library.root);
    QSignalSpy stored(&browser, &LibraryBrowser::libraryRootChanged);
    QSignalSpy tab(&browser, &LibraryBrowser::libraryTabRequested);
    // Lets events left over from construction run first, so they don't mix with the calls below.
    QTest::qWait(0);
    // Three kinds of unusable root: a missing path, an existing file and an empty path. Each must
    // return false, keep the current root and emit neither signal.
    QVERIFY(!browser.setLibraryRoot(library.path(QStringLiteral("gone"))));
    QVERIFY(!browser.setLibraryRoot(library.path(QStringLiteral("a.mp3"))));
    QVERIFY(!browser.setLibraryRoot(QString()));
    QCOMPARE(browser.libraryRoot(), library.root);
    QCOMPARE(stored.count(), 0);
    QCOMPARE(tab.count(), 0);
}

void LibraryBrowserTest::storedRootIsShownWithoutBeingStoredAgain()
{
    Library library;
    LibraryBrowser fromSession(library.root);
    QSignalSpy stored(&fromSession, &LibraryBrowser::libraryRootChanged);
    QSignalSpy tab(&fromSession, &LibraryBrowser::libraryTabRequested);
    // The view can reach its root after the constructor has returned, so the spies stay attached
    // through this wait. A root handed in at start must neither be reported as a change nor bring
    // the tab forward.
    QTRY_COMPARE_WITH_TIMEOUT(
        fromSession.view()->rootIndex(), fromSession.libraryModel()->index(library.root), 10000);
    QCOMPARE(stored.count(), 0);
    QCOMPARE(tab.count(), 0);

    // An empty stored root falls back to the default folder.
    const LibraryBrowser fresh { QString() };
    QCOMPARE(fresh.libraryRoot(), LibraryBrowser::defaultLibraryRoot());
    QCOMPARE(fresh.view()->objectName(), QStringLiteral("libraryBrowser"));

    // A stored folder that is gone is still what "Add folder to playlist" scans: nothing, and
    // never the working directory.
    LibraryBrowser gone(library.path(QStringLiteral("gone")));
    QSignalSpy added(&gone, &LibraryBrowser::addPathsRequested);
    const QString previous = QDir::currentPath();
    // The working directory holds media, so a scan that fell back to it would return "a.mp3" and
    // more instead of an empty list.
    QVERIFY(QDir::setCurrent(library.root));
    gone.addFolderToPlaylist();
    // A scan that finds nothing still emits its request once, with an empty list, so there is a
    // signal to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 30000);
    QDir::setCurrent(previous);
    QCOMPARE(added.first().at(0).toStringList(), QStringList());
}

// These tests create widgets, so they need a full QApplication.
QTEST_MAIN(LibraryBrowserTest)
#include "tst_librarybrowser.moc"
