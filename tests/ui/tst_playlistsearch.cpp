// The playlist search runs over an index of the rows' folded texts that is made again only
// when rows changed: after any change to the rows, across several of its slices, it must hide
// exactly the rows a plain case-insensitive search of title, artist, album and identity hides.
#include "ui/PlaylistRows.h"

#include <QtTest>

#include <QTreeWidget>

using namespace PlaylistRows;

namespace {

constexpr int kRows = 5000; // several slices of the index

bool plainMatch(const QTreeWidgetItem *row, const QString &text)
{
    return text.isEmpty() || row->text(Title).contains(text, Qt::CaseInsensitive)
        || row->text(Artist).contains(text, Qt::CaseInsensitive)
        || row->text(Album).contains(text, Qt::CaseInsensitive)
        || identity(row).contains(text, Qt::CaseInsensitive);
}

void verifyShown(const QTreeWidget &tree, const QString &text)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree.topLevelItem(i);
        QVERIFY2(row->isHidden() != plainMatch(row, text),
            qPrintable(QStringLiteral("row %1 (%2) for \"%3\"").arg(i).arg(identity(row), text)));
    }
}

void fill(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < kRows; ++i) {
        QTreeWidgetItem *row
            = makeRow(QStringLiteral("/music/Artist %1/Track %2.mp3").arg(i % 97).arg(i), i + 1);
        row->setText(Artist, QStringLiteral("Band %1").arg(i % 13));
        rows.append(row);
    }
    // A title ending in "x" beside an artist starting with "y": no field holds "x", then "y".
    rows[7]->setText(Title, QStringLiteral("Ends with x"));
    rows[7]->setText(Artist, QStringLiteral("y starts"));
    rows[8]->setText(Title, QStringLiteral("Holds a") + QChar(0xFFFF) + QStringLiteral("b"));
    tree->addTopLevelItems(rows);
}

} // namespace

class TestPlaylistSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsChangedRows_data();
    void followsChangedRows();
};

void TestPlaylistSearch::followsChangedRows_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
        { "none", "retag", "remove", "move", "replace in place", "plain row", "append", "clear" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestPlaylistSearch::followsChangedRows()
{
    QFETCH(QString, change);
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree);
    filter(&tree, QStringLiteral("track 4"));
    verifyShown(tree, QStringLiteral("track 4"));

    const int middle = kRows / 2 + 3;
    if (change == "retag") {
        applyTags(&tree,
            { { identity(tree.topLevelItem(middle)), "Requiem", "Choir", "Mass", 0 },
                { identity(tree.topLevelItem(kRows - 1)), "Requiem too", {}, {}, 0 } });
    } else if (change == "remove") {
        delete tree.takeTopLevelItem(middle);
    } else if (change == "move") {
        tree.insertTopLevelItem(10, tree.takeTopLevelItem(kRows - 2));
    } else if (change == "replace in place") {
        // A new row where an old one was; it may well get the old one's address.
        delete tree.takeTopLevelItem(middle);
        tree.insertTopLevelItem(middle, makeRow(QStringLiteral("/new/Requiem.mp3"), middle + 1));
    } else if (change == "plain row") {
        QTreeWidgetItem *copy = tree.topLevelItem(middle)->clone();
        copy->setText(Title, QStringLiteral("Requiem copy"));
        tree.insertTopLevelItem(middle, copy);
    } else if (change == "append") {
        tree.addTopLevelItem(makeRow(QStringLiteral("/late/Requiem.mp3"), kRows + 1));
    } else if (change == "clear") {
        tree.clear();
    }

    // Two texts hold the index's field separator: one that would run from row 7's title into
    // its artist, one found inside row 8's title.
    const QString separator(QChar(0xFFFF));
    const QStringList texts { QStringLiteral("REQUIEM"), QStringLiteral("band 1"),
        QStringLiteral("artist 9"), "x" + separator + "y", "a" + separator + "B",
        QStringLiteral("zz"), QString() };
    for (const QString &text : texts) {
        filter(&tree, text);
        verifyShown(tree, text);
    }
}

QTEST_MAIN(TestPlaylistSearch)
#include "tst_playlistsearch.moc"
