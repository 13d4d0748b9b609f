// Reading and writing the session file: corrupt files, newer schemas and failed saves never
// cost the user the data already on disk.
#include "app/AppIdentity.h"
#include "session/SessionStore.h"
#include "TestHelpers.h"

#include <QtTest>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QJsonObject sample()
{
    return QJsonObject { { "schema", 1 }, { "volume", 40 },
        { "playlist", QJsonArray { "/music/a.mp3", "https://example.org/b.mp3" } },
        { "futureKey", QJsonObject { { "nested", true } } } };
}

// A large session: `rows` identities in "playlist" and a tag cache entry for each.
QJsonObject largeSession(int rows, const QString &title = QStringLiteral("Song"))
{
    QJsonArray playlist;
    QJsonObject metadata;
    for (int i = 0; i < rows; ++i) {
        const QString path = QString("/music/Ärtist \"%1\"/track\t%2.mp3").arg(i / 50).arg(i);
        playlist.append(path);
        metadata.insert(path, QJsonArray { QString("%1 %2").arg(title).arg(i), "—", "—", "3:07" });
    }
    QJsonObject session = sample();
    session.insert("playlist", playlist);
    session.insert("metadata", metadata);
    return session;
}

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pathFollowsIdentity();
    void missingFileIsEmpty();
    void roundTripKeepsEveryKey();
    void unreadableContent_data();
    void unreadableContent();
    void readableShapes_data();
    void readableShapes();
    void secondCorruptFileKeepsFirstBackup();
    void backupsKeepFirstAndNewest();
    void corruptFileThatCannotBeSetAside();
    void newerSchemaIsNeverReplaced_data();
    void newerSchemaIsNeverReplaced();
    void createsMissingFolders();
    void folderThatCannotBeCreated();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void sameTextAsOneDocument_data();
    void sameTextAsOneDocument();
    void changedMembersAreWrittenAgain();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestSessionStore::initTestCase()
{
    applyAppIdentity();
    QVERIFY(m_dir.isValid());
}

void TestSessionStore::init()
{
    m_path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "/"
        + QString::fromLatin1(QTest::currentDataTag()) + "/session.json");
    QDir().mkpath(QFileInfo(m_path).absolutePath());
}

void TestSessionStore::pathFollowsIdentity()
{
    // On Linux Qt puts the application data under $XDG_DATA_HOME/<organisation>/<application>.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        QSKIP("XDG_DATA_HOME is not set (CTest sets it)");
    QCOMPARE(sessionPath(), dataHome + "/Ardentide/Umbravox Media Player/session.json");
}

void TestSessionStore::missingFileIsEmpty()
{
    QVERIFY(loadSession(m_path).isEmpty());
    QVERIFY(!QFile::exists(m_path + ".corrupt-backup"));
}

void TestSessionStore::roundTripKeepsEveryKey()
{
    QVERIFY(writeSession(sample(), m_path));
    QCOMPARE(loadSession(m_path), sample());
    // Indented, so a person can read and fix it.
    QVERIFY(readFile(m_path).contains("\n    \"volume\": 40"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files),
        QStringList { "session.json" });
}

void TestSessionStore::unreadableContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated object") << QByteArray("{\"volume\": 40, \"playlist\": [\"/a.mp");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{", 4);
    QTest::newRow("empty file") << QByteArray();
    // Valid JSON that would start the player empty and then be overwritten at exit.
    QTest::newRow("array at top level") << QByteArray(R"(["/m/a.mp3", "/m/b.mp3"])");
    QTest::newRow("playlist as text") << QByteArray(R"({"volume": 40, "playlist": "/m/a.mp3"})");
    QTest::newRow("playlist of objects")
        << QByteArray(R"({"playlist": [{"path": "/m/a.mp3"}, {"path": "/m/b.mp3"}]})");
    QTest::newRow("playlist as object")
        << QByteArray(R"({"playlist": {"first": "/m/a.mp3", "second": "/m/b.mp3"}})");
    QTest::newRow("schema as text, playlist as text")
        << QByteArray(R"({"schema": "2", "playlist": "/m/a.mp3"})");
}

void TestSessionStore::unreadableContent()
{
    QFETCH(QByteArray, content);
    writeBytes(m_path, content);
    QString setAside;
    QVERIFY(loadSession(m_path, &setAside).isEmpty());
    QCOMPARE(setAside, m_path + ".corrupt-backup");
    QCOMPARE(readFile(m_path + ".corrupt-backup"), content);
    QCOMPARE(readFile(m_path), content); // loading never changes the file itself

    // The next save writes a fresh file; the backup stays the only copy made.
    QVERIFY(writeSession(sample(), m_path));
    QCOMPARE(loadSession(m_path), sample());
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files),
        (QStringList { "session.json", "session.json.corrupt-backup" }));
}

void TestSessionStore::readableShapes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("writable");
    // Settings of the wrong type fall back to their defaults; nothing the user made is lost.
    QTest::newRow("settings of the wrong type")
        << QByteArray(R"({"volume": "loud", "eq": "flat", "repeat": {}, "current": 3,
                         "accent": 17, "playlist": ["/m/a.mp3"]})")
        << true;
    // Favourites and the tag cache only add to rows: of the wrong type they take defaults.
    QTest::newRow("favourites and tags of the wrong type")
        << QByteArray(R"({"playlist": ["/m/a.mp3"], "favorites": "all", "metadata": [1, 2]})")
        << true;
    // The entries that are text are the playlist; the others were never playable.
    QTest::newRow("playlist with entries that are no text")
        << QByteArray(R"({"playlist": ["/m/a.mp3", 7, null, {"x": 1}, "/m/b.mp3"]})") << true;
    QTest::newRow("null playlist")
        << QByteArray(R"({"playlist": null, "favorites": [], "metadata": null})") << true;
    QTest::newRow("empty playlist") << QByteArray(R"({"playlist": []})") << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    // A newer version may store its lists otherwise; its file is read as far as understood
    // and never replaced.
    QTest::newRow("newer schema, other playlist shape")
        << QByteArray(R"({"schema": 2, "playlist": {"items": ["/m/a.mp3"]}})") << false;
}

void TestSessionStore::readableShapes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, writable);
    writeBytes(m_path, content);
    QString setAside = "unset";
    QCOMPARE(loadSession(m_path, &setAside), QJsonDocument::fromJson(content).object());
    QCOMPARE(setAside, QString());
    QVERIFY(!QFile::exists(m_path + ".corrupt-backup"));
    QCOMPARE(writeSession(sample(), m_path), writable);
    QCOMPARE(readFile(m_path) == content, !writable);
}

void TestSessionStore::secondCorruptFileKeepsFirstBackup()
{
    writeBytes(m_path, "{\"first\": ");
    QVERIFY(loadSession(m_path).isEmpty());
    writeBytes(m_path, "{\"second\": ");
    QString setAside;
    QVERIFY(loadSession(m_path, &setAside).isEmpty());
    QCOMPARE(readFile(m_path + ".corrupt-backup"), QByteArray("{\"first\": "));
    QCOMPARE(setAside, m_path + ".corrupt-backup.2");
    QCOMPARE(readFile(setAside), QByteArray("{\"second\": "));
}

void TestSessionStore::backupsKeepFirstAndNewest()
{
    const auto broken = [](int n) { return QString("{\"broken\": %1").arg(n).toUtf8(); };
    for (int n = 1; n <= 7; ++n) {
        writeBytes(m_path, broken(n));
        QString setAside;
        QVERIFY(loadSession(m_path, &setAside).isEmpty());
        QVERIFY(!setAside.isEmpty());
        // Met again (a start that never saved, a save's look at the file), it is not copied
        // once more.
        QString again;
        QVERIFY(loadSession(m_path, &again).isEmpty());
        QCOMPARE(again, setAside);
    }
    // The first one ever, then the newest four in order; the 2nd and 3rd were dropped.
    QCOMPARE(readFile(m_path + ".corrupt-backup"), broken(1));
    for (int slot = 2; slot <= kCorruptBackups; ++slot)
        QCOMPARE(readFile(m_path + ".corrupt-backup." + QString::number(slot)), broken(slot + 2));
    QCOMPARE(
        QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files).size(), 1 + kCorruptBackups);
}

void TestSessionStore::corruptFileThatCannotBeSetAside()
{
    // The copy cannot be written (the disk is full), so the broken file is the only one
    // there is: a save must not replace it.
    const QByteArray broken = "{\"playlist\": \"" + QByteArray(8192, 'x');
    writeBytes(m_path, broken);
    {
        const FileSizeLimit limit(4096);
        QString setAside = "unset";
        QVERIFY(loadSession(m_path, &setAside).isEmpty());
        QCOMPARE(setAside, QString());
        QVERIFY(!writeSession(sample(), m_path));
    }
    QCOMPARE(readFile(m_path), broken);
    QVERIFY(!QFile::exists(m_path + ".corrupt-backup"));
    // With room again, the file is set aside and replaced.
    QVERIFY(writeSession(sample(), m_path));
    QCOMPARE(readFile(m_path + ".corrupt-backup"), broken);
}

void TestSessionStore::newerSchemaIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("writable");
    QTest::newRow("schema 2") << QByteArray("{\"schema\": 2, \"volume\": 10}") << false;
    QTest::newRow("schema 2.0") << QByteArray("{\"schema\": 2.0}") << false;
    QTest::newRow("schema 1") << QByteArray("{\"schema\": 1}") << true;
    QTest::newRow("schema missing") << QByteArray("{\"volume\": 10}") << true;
    QTest::newRow("schema as text counts as missing") << QByteArray("{\"schema\": \"2\"}") << true;
}

void TestSessionStore::newerSchemaIsNeverReplaced()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, writable);
    writeBytes(m_path, content);
    // Still readable, so a newer version's settings are used as far as they are understood.
    QVERIFY(!loadSession(m_path).isEmpty());
    QCOMPARE(writeSession(sample(), m_path), writable);
    if (!writable)
        QCOMPARE(readFile(m_path), content);
    else
        QCOMPARE(loadSession(m_path), sample());
}

void TestSessionStore::createsMissingFolders()
{
    const QString deep = QFileInfo(m_path).absolutePath() + "/one/two/session.json";
    QVERIFY(writeSession(sample(), deep));
    QCOMPARE(loadSession(deep), sample());
}

void TestSessionStore::folderThatCannotBeCreated()
{
    // A plain file where the folder should be.
    const QString blocker = QFileInfo(m_path).absolutePath() + "/blocker";
    writeBytes(blocker, "not a folder");
    QVERIFY(!writeSession(sample(), blocker + "/session.json"));
    QCOMPARE(readFile(blocker), QByteArray("not a folder"));
}

void TestSessionStore::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("large session") << 2000;
    // Small enough to sit in a file's write buffer until the commit.
    QTest::newRow("small session") << 20;
}

void TestSessionStore::failedWriteKeepsOldFile()
{
    QFETCH(int, rows);
    QJsonObject old = sample();
    old.insert("volume", 11);
    QVERIFY(writeSession(old, m_path));
    const QByteArray before = readFile(m_path);

    QJsonObject big = sample();
    QJsonArray many;
    for (int i = 0; i < rows; ++i)
        many.append(QString("/music/track-%1.mp3").arg(i));
    big.insert("playlist", many);
    {
        const FileSizeLimit limit(rlim_t(before.size() + 64));
        QVERIFY(!writeSession(big, m_path));
    }
    QCOMPARE(readFile(m_path), before);
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files),
        QStringList { "session.json" });
    QCOMPARE(loadSession(m_path), old);
}

void TestSessionStore::sameTextAsOneDocument_data()
{
    QTest::addColumn<QJsonObject>("session");
    QTest::newRow("empty") << QJsonObject();
    QTest::newRow("one member") << QJsonObject { { "schema", 1 } };
    QTest::newRow("small") << sample();
    QTest::newRow("empty containers")
        << QJsonObject { { "a", QJsonArray() }, { "b", QJsonObject() },
               { "c", QJsonArray { QJsonArray(), QJsonObject() } }, { "d", QJsonValue() } };
    QTest::newRow("keys to escape") << QJsonObject { { "quote\"d", "x" }, { "tab\tnew\nline", 1.5 },
        { "ünï ✓", false }, { "", "empty key" } };
    QTest::newRow("just below a split") << largeSession(4096);
    QTest::newRow("split in slices") << largeSession(4097);
    QTest::newRow("large") << largeSession(30011);
    QJsonObject nested = largeSession(5000);
    QJsonArray deep;
    for (int i = 0; i < 5000; ++i)
        deep.append(QJsonObject { { "n", i }, { "list", QJsonArray { i, QString::number(i) } } });
    nested.insert("cardLayouts", deep);
    QTest::newRow("large nested") << nested;
}

void TestSessionStore::sameTextAsOneDocument()
{
    QFETCH(QJsonObject, session);
    const QByteArray expected = QJsonDocument(session).toJson(QJsonDocument::Indented);
    QCOMPARE(sessionJson(session), expected);
    // Written twice to a file, the second time from the texts kept for it.
    QVERIFY(writeSession(session, m_path));
    QCOMPARE(readFile(m_path), expected);
    QVERIFY(writeSession(session, m_path));
    QCOMPARE(readFile(m_path), expected);
    QCOMPARE(loadSession(m_path), session);
}

void TestSessionStore::changedMembersAreWrittenAgain()
{
    // A kept text is only reused while its member is unchanged: a new tag, a removed row and
    // a member replaced by an equal copy each end up in the file as they are.
    QJsonObject session = largeSession(20000);
    QVERIFY(writeSession(session, m_path));

    QJsonObject metadata = session.value("metadata").toObject();
    const QString path = metadata.constBegin().key();
    metadata.insert(path, QJsonArray { "Retagged", "Someone", "Record", "4:00" });
    session.insert("metadata", metadata);
    QVERIFY(writeSession(session, m_path));
    QCOMPARE(readFile(m_path), QJsonDocument(session).toJson());

    QJsonArray playlist = session.value("playlist").toArray();
    playlist.removeAt(7);
    session.insert("playlist", playlist);
    QVERIFY(writeSession(session, m_path));
    QCOMPARE(readFile(m_path), QJsonDocument(session).toJson());

    const QJsonObject copy = QJsonDocument::fromJson(readFile(m_path)).object();
    QVERIFY(writeSession(copy, m_path));
    QCOMPARE(readFile(m_path), QJsonDocument(session).toJson());
    QCOMPARE(loadSession(m_path), session);

    // Another file gets its own texts.
    const QString other = m_dir.filePath("changedMembersAreWrittenAgain/other.json");
    const QJsonObject fresh = largeSession(20000, "Other");
    QVERIFY(writeSession(fresh, other));
    QCOMPARE(readFile(other), QJsonDocument(fresh).toJson());
    QVERIFY(writeSession(session, m_path));
    QCOMPARE(readFile(m_path), QJsonDocument(session).toJson());
}

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
