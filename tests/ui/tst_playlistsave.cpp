// A save writes the playlist and its tag cache as text made straight from the rows: it must be
// byte for byte what QJsonDocument writes for the same values, whatever the rows hold, and the
// window's session object must end up holding exactly those values.
#include "app/AppIdentity.h"
#include "PlainTagCache.h"
#include "session/SessionStore.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/MainWindow.h"
#include "ui/PlaylistRows.h"

#include <QtTest>

#include <QTreeWidget>

#include <memory>

using namespace PlaylistRows;

namespace {

struct RowTexts
{
    QString path;
    QString title;
    QString artist;
    bool favourite = false;
};

QByteArray memberValueText(const QString &key, const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonObject { { key, value } }).toJson();
    const qsizetype start = text.indexOf(": ") + 2;
    return text.mid(start, text.size() - start - 3);
}

// The members built the plain way: an array of identities and an object filled row by row.
QJsonArray plainPlaylist(const QTreeWidget *tree)
{
    return QJsonArray::fromStringList(allPaths(tree));
}

QList<RowTexts> manyRows(int count)
{
    QList<RowTexts> rows;
    for (int i = 0; i < count; ++i) {
        // Not in sorted order, sharing long prefixes, as folder scans deliver them.
        rows.append(
            { QStringLiteral("/music/Artist %1/%2 - Track.mp3").arg((i * 7919) % 997).arg(i),
                i % 5 ? QStringLiteral("Song %1").arg(i) : QString(),
                i % 7 ? QString() : QStringLiteral("Band \"%1\"").arg(i), i % 11 == 0 });
    }
    return rows;
}

} // namespace

class TestPlaylistSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textsAreWhatQJsonDocumentWrites_data();
    void textsAreWhatQJsonDocumentWrites();
    void windowSaveIsOneDocument();
};

void TestPlaylistSave::initTestCase()
{
    applyAppIdentity();
}

void TestPlaylistSave::textsAreWhatQJsonDocumentWrites_data()
{
    QTest::addColumn<QList<RowTexts>>("rows");
    QTest::newRow("no rows") << QList<RowTexts>();
    QTest::newRow("one row") << QList<RowTexts> { { "/m/a.mp3", {}, {}, false } };
    // Texts QJsonDocument escapes or checks, other scripts, and keys whose UTF-16 order differs
    // from their code point order (a surrogate pair sorts before U+FFFD).
    QTest::newRow("escapes and other scripts") << QList<RowTexts> {
        { "/m/\"quoted\"\\back.mp3", "Tab\tand\nnew line", "Ctrl \x01", true },
        { QString::fromUtf8("/m/🎵 notes.flac"), QString::fromUtf8("𐐀 Deseret"), "Beyoncé", false },
        { QString::fromUtf8("/m/\xEF\xBF\xBD replacement.ogg"), "Ὀδύσσεια", "東京", false },
        { QStringLiteral("/m/lone ") + QChar(0xD83C) + ".mp3", QString(QChar(0xDFB5)), "—", false },
        { "https://radio.example/live.mp3", "Live", {}, true }
    };
    QTest::newRow("identity on two rows") << QList<RowTexts> { { "/m/b.mp3", "First", {}, false },
        { "/m/a.mp3", {}, {}, true }, { "/m/b.mp3", "The later row", {}, true } };
    QTest::newRow("several slices") << manyRows(5000);
}

void TestPlaylistSave::textsAreWhatQJsonDocumentWrites()
{
    QFETCH(QList<RowTexts>, rows);
    QTreeWidget tree;
    tree.setColumnCount(5);
    QStringList favourites;
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *row = makeRow(rows.at(i).path, i + 1);
        if (!rows.at(i).title.isEmpty())
            row->setText(Title, rows.at(i).title);
        if (!rows.at(i).artist.isEmpty())
            row->setText(Artist, rows.at(i).artist);
        setFavourite(row, rows.at(i).favourite);
        if (rows.at(i).favourite)
            favourites.append(rows.at(i).path);
        tree.addTopLevelItem(row);
    }
    const SavedRows saved = savedRows(&tree);
    QCOMPARE(saved.ids, allPaths(&tree));
    QCOMPARE(saved.favourites, favourites);
    QCOMPARE(saved.playlistText, memberValueText("playlist", plainPlaylist(&tree)));
    QCOMPARE(saved.tagCacheText, memberValueText("metadata", plainCache(&tree)));
    QCOMPARE(tagCache(&tree, {}), plainCache(&tree));
}

void TestPlaylistSave::windowSaveIsOneDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    // A key this version does not know, and a cache entry for a row no longer present.
    QVERIFY(writeFile(path,
        R"({"futureFeature": {"level": 3}, "metadata": {"/gone.mp3": ["Gone", "—", "—", "1:00"]}})"));
    MainWindow window(quietEngineArgs(), path);
    window.show();
    QStringList paths;
    for (const RowTexts &row : manyRows(3000))
        paths.append(row.path);
    // Keys whose UTF-16 order differs from their code point order.
    paths.append(QString::fromUtf8("/m/\xEF\xBF\xBD replacement.ogg"));
    paths.append(QString::fromUtf8("/m/🎵 \"notes\".flac"));
    window.addPaths(paths, false);
    QTRY_COMPARE_WITH_TIMEOUT(window.pendingBackgroundWork(), 0, 20000);
    window.applyTags({ { paths.constLast(), QString::fromUtf8("Ünïcode\ttitle 𐐀"), "Someone",
        "Record", 61000 } });
    setFavourite(window.playlist()->topLevelItem(1), true);

    for (int round = 0; round < 3; ++round) {
        QVERIFY(window.saveSession());
        const QJsonObject &session = window.session();
        QCOMPARE(readFile(path), QJsonDocument(session).toJson());
        QCOMPARE(session.value("playlist").toArray(), plainPlaylist(window.playlist()));
        QCOMPARE(session.value("metadata").toObject(), plainCache(window.playlist()));
        QCOMPARE(session.value("favorites").toArray(), QJsonArray { paths.at(1) });
        QCOMPARE(session.value("futureFeature").toObject().value("level").toInt(), 3);
        // The second save runs over the file the first one wrote, after one more change; the
        // third writes the same texts again.
        if (round == 0)
            window.removeRow(window.playlist()->topLevelItem(0));
    }
}

QTEST_MAIN(TestPlaylistSave)
#include "tst_playlistsave.moc"
