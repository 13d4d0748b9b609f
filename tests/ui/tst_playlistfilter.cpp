// The playlist search keeps folded copies of the searched texts so that a keystroke on a large
// playlist stays quick; what it shows must stay exactly what a case-insensitive search of the
// title, artist, album and identity shows, in every script, and follow texts written later.
#include "ui/PlaylistRows.h"

#include <QtTest>

#include <QTreeWidget>

using namespace PlaylistRows;

namespace {

struct Texts
{
    QString path;
    QString title;
    QString artist;
    QString album;
};

// Texts whose case folding is not plain ASCII: German, Greek final sigma, Turkish dotted and
// dotless i, Cyrillic, a ligature, full-width letters, and Deseret (outside the basic plane).
const QList<Texts> kRows = {
    { "/m/Straße/Groß.mp3", "Große Fuge", "Beethoven Quartett", "Späte Quartette" },
    { "/m/greek/ode.flac", "ΟΔΥΣΣΕΙΑΣ", "Ομηρος", "Άσμα ς" },
    { "/m/tr/İstanbul.ogg", "Istanbul", "ılık rüzgar", "İZMİR" },
    { "/m/ru/Ночь.mp3", "НОЧЬ", "Хор", "Вечерня" },
    { "/m/lig/ﬁne.mp3", "ﬁne", "Ǆemal", "ǅ" },
    { "/m/wide/ＡＢＣ.mp3", "ＡＢＣ", "ｘｙｚ", "Full" },
    { "/m/deseret/song.mp3", "𐐀𐐁", "𐐨𐐩", "Mixed Aa" },
    { "http://radio.example/Live.MP3", "Live", "—", "—" },
};

bool expectedMatch(const Texts &row, const QString &text)
{
    return text.isEmpty() || row.title.contains(text, Qt::CaseInsensitive)
        || row.artist.contains(text, Qt::CaseInsensitive)
        || row.album.contains(text, Qt::CaseInsensitive)
        || row.path.contains(text, Qt::CaseInsensitive);
}

void fill(QTreeWidget *tree)
{
    for (int i = 0; i < kRows.size(); ++i) {
        QTreeWidgetItem *row = makeRow(kRows.at(i).path, i + 1);
        row->setText(Title, kRows.at(i).title);
        row->setText(Artist, kRows.at(i).artist);
        row->setText(Album, kRows.at(i).album);
        tree->addTopLevelItem(row);
    }
}

} // namespace

class TestPlaylistFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsCaseInsensitiveSearch_data();
    void sameAsCaseInsensitiveSearch();
    void textsWrittenLaterAreSearched();
    void rowsMadeElsewhereAreSearched();
};

void TestPlaylistFilter::sameAsCaseInsensitiveSearch_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : { "", "a", "ß", "STRASSE", "straße", "STRAßE", "groß", "späte", "SPÄTE",
             "σσ", "ΣΣ", "ς", "Σ", "οδυσ", "istanbul", "İstanbul", "i̇", "ı", "ILIK", "izmir",
             "ночь", "хОр", "ﬁ", "fi", "ǆ", "Ǆ", "ǅ", "abc", "ａｂｃ", "ＸＹＺ", "𐐨", "𐐀", "𐐁𐐀",
             "aa", "live", ".mp3", "—", " ", "zz" })
        QTest::newRow(text[0] ? text : "(empty)") << QString::fromUtf8(text);
}

void TestPlaylistFilter::sameAsCaseInsensitiveSearch()
{
    QFETCH(QString, text);
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree);
    // From a state with every row hidden as well as from one with every row shown.
    for (const QString &before : { QStringLiteral("no such text"), QString() }) {
        filter(&tree, before);
        filter(&tree, text);
        for (int i = 0; i < kRows.size(); ++i) {
            QVERIFY2(tree.topLevelItem(i)->isHidden() != expectedMatch(kRows.at(i), text),
                qPrintable(kRows.at(i).path));
        }
    }
}

void TestPlaylistFilter::textsWrittenLaterAreSearched()
{
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree);
    QTreeWidgetItem *row = tree.topLevelItem(0);
    filter(&tree, QStringLiteral("requiem"));
    QVERIFY(row->isHidden());

    // Tags arrive after the search was typed; the next keystroke sees them.
    applyTags(&tree, { { kRows.at(0).path, QStringLiteral("Requiem"), QString(), QString(), 0 } });
    filter(&tree, QStringLiteral("REQUIEM"));
    QVERIFY(!row->isHidden());
    // The old title is no longer found; the identity is replaced like any other text.
    filter(&tree, QStringLiteral("fuge"));
    QVERIFY(row->isHidden());
    row->setData(Number, kIdentityRole, QStringLiteral("/elsewhere/Fuge.mp3"));
    filter(&tree, QStringLiteral("fuge"));
    QVERIFY(!row->isHidden());

    // A row added while a search is shown is judged by the next keystroke, and a row that
    // was hidden shows again when the search is cleared.
    QTreeWidgetItem *added = makeRow(QStringLiteral("/m/new/Other.mp3"), 99);
    tree.addTopLevelItem(added);
    QVERIFY(!added->isHidden());
    filter(&tree, QStringLiteral("fugE"));
    QVERIFY(added->isHidden());
    QVERIFY(tree.topLevelItem(1)->isHidden());
    filter(&tree, QString());
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        QVERIFY(!tree.topLevelItem(i)->isHidden());
}

void TestPlaylistFilter::rowsMadeElsewhereAreSearched()
{
    QTreeWidget tree;
    tree.setColumnCount(5);
    fill(&tree);
    // A plain item, as Qt's own copying of items would make, is searched like the others.
    QTreeWidgetItem *copy = tree.topLevelItem(1)->clone();
    tree.addTopLevelItem(copy);
    QCOMPARE(identity(copy), kRows.at(1).path);
    filter(&tree, QStringLiteral("ὀδυσ"));
    QCOMPARE(copy->isHidden(), tree.topLevelItem(1)->isHidden());
    filter(&tree, QStringLiteral("ΟΔΥΣ"));
    QVERIFY(!copy->isHidden());
    filter(&tree, QStringLiteral("хор"));
    QVERIFY(copy->isHidden());
}

QTEST_MAIN(TestPlaylistFilter)
#include "tst_playlistfilter.moc"
