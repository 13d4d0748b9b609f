// The tag cache a save writes: every row's identity with its title, artist, album and duration
// texts, whatever happened to the rows since the cache was loaded or last made. Each case is
// checked against the cache built the plain way, row by row.
#include "PlainTagCache.h"
#include "ui/PlaylistRows.h"

#include <QtTest>

#include <QJsonArray>
#include <QTreeWidget>

using namespace PlaylistRows;

namespace {

QString pathOf(int i)
{
    // Not in sorted order, as folder scans and drops deliver them.
    return QStringLiteral("/music/Artist %1/%2 - Track.mp3").arg((i * 7919) % 997).arg(i);
}

// `count` rows; every third one restored from `saved`, the way the session restores rows.
void fill(QTreeWidget *tree, int count, const QJsonObject &saved = {})
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = makeRow(pathOf(i), i + 1);
        if (i % 3 == 0)
            applyCachedMetadata(row, saved);
        rows.append(row);
    }
    tree->addTopLevelItems(rows);
}

QJsonObject savedCache(int count)
{
    QJsonObject saved;
    for (int i = 0; i < count; ++i) {
        saved.insert(
            pathOf(i), QJsonArray { QStringLiteral("Song %1").arg(i), "Band", "Record", "3:07" });
    }
    return saved;
}

} // namespace

class TestPlaylistTagCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheRows_data();
    void followsTheRows();
    void oldCacheFormsAreRewritten();
};

void TestPlaylistTagCache::followsTheRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("change");
    // 20,000 rows take the sliced and parallel paths, 50 the plain ones.
    for (int rows : { 50, 20000 }) {
        for (const char *change :
            { "none", "retag", "remove", "move", "new identity", "same identity twice", "clear" })
            QTest::addRow("%d rows, %s", rows, change) << rows << QString::fromLatin1(change);
    }
}

void TestPlaylistTagCache::followsTheRows()
{
    QFETCH(int, rows);
    QFETCH(QString, change);
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree, rows, savedCache(rows));
    const QJsonObject first = tagCache(&tree, savedCache(rows));
    QCOMPARE(first, plainCache(&tree));
    QCOMPARE(first.size(), rows);

    QTreeWidgetItem *row = tree.topLevelItem(rows / 2);
    if (change == "retag") {
        applyTags(&tree, { { identity(row), "New title", "New artist", QString(), 61000 } });
        QCOMPARE(row->text(Duration), QStringLiteral("1:01"));
    } else if (change == "remove") {
        delete tree.takeTopLevelItem(3);
    } else if (change == "move") {
        tree.insertTopLevelItem(0, tree.takeTopLevelItem(rows - 1));
    } else if (change == "new identity") {
        row->setData(Number, kIdentityRole, QStringLiteral("/elsewhere/renamed.mp3"));
    } else if (change == "same identity twice") {
        QTreeWidgetItem *twin = makeRow(identity(row), rows + 1);
        twin->setText(Title, QStringLiteral("The later row"));
        tree.addTopLevelItem(twin);
    } else if (change == "clear") {
        tree.clear();
    }
    const QJsonObject second = tagCache(&tree, first);
    QCOMPARE(second, plainCache(&tree));
    if (change == "same identity twice")
        QCOMPARE(second.value(identity(row)).toArray().at(0).toString(),
            QStringLiteral("The later row"));
    // And once more from what the last save wrote.
    QCOMPARE(tagCache(&tree, second), second);
}

void TestPlaylistTagCache::oldCacheFormsAreRewritten()
{
    // An old file's cache with a fifth element or a missing duration is written anew in the
    // four-text form, and stale keys of rows no longer present are dropped.
    QJsonObject saved = savedCache(10);
    saved.insert(pathOf(0), QJsonArray { "Song 0", "Band", "Record", "3:07", "extra" });
    saved.insert(pathOf(3), QJsonArray { "Song 3", "Band", "Record", "—" });
    saved.insert(QStringLiteral("/gone.mp3"), QJsonArray { "Gone", "—", "—", "1:00" });
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree, 10, saved);
    const QJsonObject cache = tagCache(&tree, saved);
    QCOMPARE(cache, plainCache(&tree));
    QCOMPARE(cache.value(pathOf(0)).toArray(), (QJsonArray { "Song 0", "Band", "Record", "3:07" }));
    QCOMPARE(cache.value(pathOf(3)).toArray(), (QJsonArray { "3 - Track", "—", "—", "—" }));
    QVERIFY(!cache.contains(QStringLiteral("/gone.mp3")));
    QCOMPARE(tagCache(&tree, cache), cache);
}

QTEST_MAIN(TestPlaylistTagCache)
#include "tst_playlisttagcache.moc"
