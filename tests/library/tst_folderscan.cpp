/*
 * Builds small folder trees in temporary directories, scans them for media and compares what comes
 * back with the expected relative paths. Most tests call the scan directly, while one runs it
 * through a future on a background thread. The helpers build and relativeSorted frame these
 * checks: one turns a list of names into files and folders, the other strips the temporary root
 * and sorts, so neither the random root nor the scan order matters. The test for unusable folders
 * also changes the process-wide working directory for a moment.
 */
#include "library/FolderScan.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QtTest>

class FolderScanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsMediaFiles_data();
    void findsMediaFiles();
    void givesNothingWithoutAFolder_data();
    void givesNothingWithoutAFolder();
    void doesNotFollowFolderLinks();
    void runsOnThePool();
};

namespace {

// Creates each entry below root; names ending in "/" are folders.
void build(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        // Parent folders are made on demand, so "x/y/c.ogg" needs no "x/" or "x/y/" entry before
        // it.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
}

// Turns "/tmp/t/x/b.wav" under root "/tmp/t" into "x/b.wav". A path that isn't below root replaces
// the whole result with one message, so the comparison fails and shows the offending path.
QStringList relativeSorted(const QString &root, const QStringList &paths)
{
    QStringList relative;
    for (const QString &path : paths) {
        if (!path.startsWith(root + QLatin1Char('/')))
            return { QStringLiteral("outside the folder: ") + path };
        // The extra 1 drops the slash after root.
        relative.append(path.mid(root.size() + 1));
    }
    relative.sort();
    return relative;
}

} // namespace

void FolderScanTest::findsMediaFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("media at every depth") << QStringList { "a.mp3", "x/b.wav", "x/y/c.ogg",
        "x/y/z/d.aac" } << QStringList { "a.mp3", "x/b.wav", "x/y/c.ogg", "x/y/z/d.aac" };
    const QStringList nine { "1.mp3", "2.wav", "3.ogg", "4.m4a", "5.flac", "6.mp4", "7.avi",
        "8.mkv", "9.aac" };
    QTest::newRow("all nine suffixes") << nine << nine;
    QTest::newRow("suffixes in any letter case") << QStringList { "A.MP3", "b.Flac", "sub/c.mKv" }
                                                 << QStringList { "A.MP3", "b.Flac", "sub/c.mKv" };
    // "song.mp3.part" ends in another suffix and "mp3" has no dot at all, so neither counts as
    // media.
    QTest::newRow("other files skipped") << QStringList { "notes.txt", "cover.jpg", "song.mp3.part",
        "mp3", "list.m3u8", "keep.ogg" } << QStringList { "keep.ogg" };
    QTest::newRow("a folder named like a song is walked, not listed") << QStringList { "fake.mp3/",
        "fake.mp3/inner.txt", "fake.mp3/real.wav" } << QStringList { "fake.mp3/real.wav" };
    QTest::newRow("empty folders") << QStringList { "a/", "a/b/", "c/" } << QStringList {};
}

void FolderScanTest::findsMediaFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    build(dir.path(), entries);
    // The scanned paths are sorted before comparing, so the expected ones must be too.
    expected.sort();
    QCOMPARE(relativeSorted(dir.path(), scanMediaFolder(dir.path())), expected);
}

void FolderScanTest::givesNothingWithoutAFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty path (not the working directory)") << QString();
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/noctyr/music");
    QTest::newRow("a file, not a folder") << QStringLiteral(NOCTYR_FIXTURE_DIR "/tone2s.mp3");
}

void FolderScanTest::givesNothingWithoutAFolder()
{
    QFETCH(QString, folder);
    // The working directory holds media of its own, so a scan of "" would find something.
    QTemporaryDir cwd;
    build(cwd.path(), { "here.mp3" });
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    const QStringList found = scanMediaFolder(folder);
    // The old directory is restored before the comparison, because a failing QCOMPARE returns at
    // once and would leave later tests in a folder that is about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(found, QStringList());
}

void FolderScanTest::doesNotFollowFolderLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    build(dir.path(), { "music/a.mp3" });
    // A link back to its own parent would make a following walk endless.
    QVERIFY(QFile::link(
        dir.filePath(QStringLiteral("music")), dir.filePath(QStringLiteral("music/loop"))));
    // Following the link even once would add "music/loop/a.mp3" to the result.
    QCOMPARE(
        relativeSorted(dir.path(), scanMediaFolder(dir.path())), QStringList({ "music/a.mp3" }));
}

void FolderScanTest::runsOnThePool()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    build(dir.path(), { "a.mp3", "b/c.flac" });
    QFutureWatcher<QStringList> watcher;
    watcher.setFuture(startFolderScan(dir.path()));
    // The watcher learns of the finished scan through events, and this macro keeps the event loop
    // running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), 30000);
    QCOMPARE(relativeSorted(dir.path(), watcher.result()), QStringList({ "a.mp3", "b/c.flac" }));
}

// A core application without a GUI is enough here, and it supplies the event loop that the future
// watcher needs.
QTEST_GUILESS_MAIN(FolderScanTest)
#include "tst_folderscan.moc"
