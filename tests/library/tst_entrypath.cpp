// Entries from the command line and from drops become the identities the session stores.
#include "library/EntryPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class EntryPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
};

void EntryPathTest::entries_data()
{
    // "@" stands for the base folder, "^" for the folder above it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a bare file name") << "song.mp3"
                                      << "@/song.mp3";
    QTest::newRow("a relative path with dots") << "./albums/../song.mp3"
                                               << "@/song.mp3";
    QTest::newRow("a parent folder") << "../song.mp3"
                                     << "^/song.mp3";
    QTest::newRow("an absolute path is only cleaned") << "/music//a/./b.mp3"
                                                      << "/music/a/b.mp3";
    QTest::newRow("a file URL with escapes") << "file:///music/Dark%20Hymn.mp3"
                                             << "/music/Dark Hymn.mp3";
    QTest::newRow("a relative file URL") << "file:song.mp3"
                                         << "@/song.mp3";
    // The space and the ".." would both change if this entry were cleaned like a path, so the row
    // shows that nothing touches it.
    QTest::newRow("an http URL stays as typed") << "http://example.org/a b/../x.mp3?q=1"
                                                << "http://example.org/a b/../x.mp3?q=1";
    // The upper-case scheme shows that schemes are matched in any letter case and that the case is
    // kept.
    QTest::newRow("an https URL stays as typed") << "HTTPS://example.org/live"
                                                 << "HTTPS://example.org/live";
    QTest::newRow("another scheme stays as typed") << "rtsp://example.org/cam"
                                                   << "rtsp://example.org/cam";
    QTest::newRow("a file whose name looks like a scheme") << "take:2.mp3"
                                                           << "@/take:2.mp3";
    QTest::newRow("an empty entry") << ""
                                    << "";
}

// Each row is resolved against a fresh temporary folder. Its path differs on every run, so
// expected values carry placeholders that are filled in here.
void EntryPathTest::entries()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The base sits one level down, so "../song.mp3" resolves to a path still inside the temporary
    // folder.
    const QString base = dir.path() + QStringLiteral("/in");
    QVERIFY(QDir().mkpath(base));
    // This file exists on disk for the row "take:2.mp3", whose text alone could be read as a
    // scheme "take" and a rest.
    QFile named(base + QStringLiteral("/take:2.mp3"));
    QVERIFY(named.open(QIODevice::WriteOnly));
    // With base "/tmp/t/in", "@/song.mp3" becomes "/tmp/t/in/song.mp3" and "^/song.mp3" becomes
    // "/tmp/t/song.mp3".
    expected.replace(QLatin1Char('@'), base);
    expected.replace(QLatin1Char('^'), dir.path());
    QCOMPARE(playlistEntryFor(entry, base), expected);
    // The same entry twice must give two results: the list version keeps duplicates and order.
    QCOMPARE(playlistEntriesFor({ entry, entry }, base), QStringList({ expected, expected }));
}

QTEST_APPLESS_MAIN(EntryPathTest)
#include "tst_entrypath.moc"
