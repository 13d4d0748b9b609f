// M3U/M3U8 list files: what is read from them, what is written, and that a failed save
// leaves the old file as it was.
#include "library/PlaylistFile.h"
#include "library/widgets/PlaylistFileActions.h"
#include "TestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace { } // namespace

class TestPlaylistFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void crlfEqualsLf();
    void sizeLimit_data();
    void sizeLimit();
    void unreadable();
    void saveAndReload();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void actions();

private:
    QTemporaryDir m_dir;
};

void TestPlaylistFile::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    // "@" stands for the list's folder, "@@" for the folder above it
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("absolute paths in order") << QByteArray("/music/b.mp3\n/music/a.mp3\n")
                                             << QStringList { "/music/b.mp3", "/music/a.mp3" };
    QTest::newRow("comments and extended information skipped") << QByteArray(
        "#EXTM3U\n#EXTINF:123,Artist - Title\n/m/one.mp3\n# a comment\n"
        "#EXTALB:Album\n/m/two.flac\n") << QStringList { "/m/one.mp3", "/m/two.flac" };
    QTest::newRow("relative entries resolved against the list's folder")
        << QByteArray("music/song.mp3\n./here.ogg\n../up.flac\n")
        << QStringList { "@/music/song.mp3", "@/here.ogg", "@@/up.flac" };
    QTest::newRow("blank lines and surrounding white space")
        << QByteArray("\n   \n\t/m/a.mp3  \n\n") << QStringList { "/m/a.mp3" };
    QTest::newRow("http and https kept as written")
        << QByteArray("http://example.invalid/a.mp3\nhttps://example.invalid/live?x=1&y=2\n")
        << QStringList { "http://example.invalid/a.mp3", "https://example.invalid/live?x=1&y=2" };
    QTest::newRow("other schemes skipped") << QByteArray(
        "file:///m/a.mp3\nrtsp://example.invalid/s\nsmb://host/share/a.mp3\n/m/b.mp3\n")
                                           << QStringList { "/m/b.mp3" };
    QTest::newRow("non-Latin names in UTF-8")
        << QString::fromUtf8("/музыка/песня.mp3\n曲/歌.flac\n").toUtf8()
        << QStringList { QString::fromUtf8("/музыка/песня.mp3"),
               QString::fromUtf8("@/曲/歌.flac") };
    QTest::newRow("byte-order mark before #EXTM3U")
        << QByteArray("\xef\xbb\xbf#EXTM3U\n/m/a.mp3\n") << QStringList { "/m/a.mp3" };
    QTest::newRow("only comments") << QByteArray("#EXTM3U\n#EXTINF:1,x\n") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestPlaylistFile::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    const QString folder = m_dir.filePath(QStringLiteral("lists"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/mix.m3u");
    QVERIFY(writeFile(path, text));
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^@@")), m_dir.path());
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^@")), folder);
    QCOMPARE(readPlaylistFile(path), expected);
    QCOMPARE(parsePlaylistText(text, folder), expected);
}

void TestPlaylistFile::crlfEqualsLf()
{
    const QByteArray lf("#EXTM3U\n#EXTINF:10,Title\nmusic/song.mp3\n/abs/x.mp3\n"
                        "https://example.invalid/s.mp3\n");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const QString lfPath = m_dir.filePath(QStringLiteral("lf.m3u"));
    const QString crlfPath = m_dir.filePath(QStringLiteral("crlf.m3u8"));
    QVERIFY(writeFile(lfPath, lf));
    QVERIFY(writeFile(crlfPath, crlf));
    const QStringList entries = readPlaylistFile(lfPath);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(readPlaylistFile(crlfPath), entries);
    QCOMPARE(entries.first(), m_dir.filePath(QStringLiteral("music/song.mp3")));
}

void TestPlaylistFile::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exactly 2 MiB") << kMaxPlaylistFileBytes << true;
    QTest::newRow("one byte over 2 MiB") << kMaxPlaylistFileBytes + 1 << false;
    QTest::newRow("3 MiB") << qint64(3 * 1024 * 1024) << false;
}

void TestPlaylistFile::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    QByteArray text("/m/first.mp3\n");
    text += QByteArray(size - text.size() - 1, '#');
    text += '\n';
    QCOMPARE(text.size(), size);
    const QString path = m_dir.filePath(QStringLiteral("big.m3u"));
    QVERIFY(writeFile(path, text));
    QCOMPARE(readPlaylistFile(path), accepted ? QStringList { "/m/first.mp3" } : QStringList());
}

void TestPlaylistFile::unreadable()
{
    QVERIFY(readPlaylistFile(m_dir.filePath(QStringLiteral("missing.m3u"))).isEmpty());
    QVERIFY(readPlaylistFile(m_dir.path()).isEmpty()); // a folder
}

void TestPlaylistFile::saveAndReload()
{
    const QStringList entries = {
        m_dir.filePath(QStringLiteral("b side.mp3")),
        QStringLiteral("https://example.invalid/stream?id=7"),
        m_dir.filePath(QString::fromUtf8("Ünïcødé/トラック.flac")),
        m_dir.filePath(QStringLiteral("a.mp3")),
        QStringLiteral("http://example.invalid/a.ogg"),
    };
    const QString path = m_dir.filePath(QStringLiteral("saved.m3u8"));
    QVERIFY(writePlaylistFile(path, entries));
    QCOMPARE(readPlaylistFile(path), entries);
    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.startsWith("#EXTM3U\n"));
    QVERIFY(!bytes.contains('\r'));
    QCOMPARE(bytes.count('\n'), entries.size() + 1);
    QCOMPARE(bytes, ("#EXTM3U\n" + entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    // Saving again replaces the whole file.
    QVERIFY(writePlaylistFile(path, entries.mid(0, 1)));
    QCOMPARE(readPlaylistFile(path), entries.mid(0, 1));
    QVERIFY(writePlaylistFile(path, {}));
    QCOMPARE(readFile(path), QByteArray("#EXTM3U\n"));
}

void TestPlaylistFile::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("write fails part-way (file size limit)") << "limit";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder does not exist") << "nofolder";
}

void TestPlaylistFile::failedSaveLeavesTheOldFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QByteArray old("#EXTM3U\n/old/one.mp3\n/old/two.mp3\n");
    QString path = dir.filePath(QStringLiteral("list.m3u8"));
    if (how == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (how == QLatin1String("nofolder"))
        path = dir.filePath(QStringLiteral("absent/list.m3u8"));
    else
        QVERIFY(writeFile(path, old));

    QStringList entries;
    for (int i = 0; i < 20000; ++i)
        entries << QStringLiteral("/new/entry-%1-with-a-long-enough-name.mp3").arg(i);

    bool saved = true;
    if (how == QLatin1String("limit")) {
        // A disk that fills up mid-write, made with the file size limit (which binds root
        // too). The limit's signal is ignored so the write reports the error instead.
        rlimit previous {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = writePlaylistFile(path, entries);
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        saved = writePlaylistFile(path, entries);
    }
    QVERIFY(!saved);
    if (how == QLatin1String("limit"))
        QCOMPARE(readFile(path), old);
    else if (how == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else
        QVERIFY(!QFileInfo::exists(path));
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        how == QLatin1String("limit") ? QStringList { "list.m3u8" } : QStringList());
}

// The menu entries' flow without its file dialogs: entries handed on, empty lists not, and
// the warning box on a failed save.
void TestPlaylistFile::actions()
{
    QStringList received;
    int calls = 0;
    const auto addPaths = [&](const QStringList &entries) {
        received = entries;
        ++calls;
    };
    const QString list = m_dir.filePath(QStringLiteral("actions.m3u"));
    QVERIFY(writeFile(list, "#EXTM3U\n/m/a.mp3\n/m/b.mp3\n"));
    QVERIFY(PlaylistFileActions::loadPlaylistInto(list, addPaths));
    QCOMPARE(received, (QStringList { "/m/a.mp3", "/m/b.mp3" }));
    QVERIFY(writeFile(list, "#EXTM3U\n"));
    QVERIFY(!PlaylistFileActions::loadPlaylistInto(list, addPaths));
    QCOMPARE(calls, 1);

    const QString saved = m_dir.filePath(QStringLiteral("actions-saved.m3u8"));
    QVERIFY(PlaylistFileActions::savePlaylistTo(nullptr, saved, received));
    QCOMPARE(readPlaylistFile(saved), received);

    QString title;
    QString text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QVERIFY(!PlaylistFileActions::savePlaylistTo(nullptr, m_dir.path(), received));
    QCOMPARE(title, QStringLiteral("Playlist"));
    QCOMPARE(text, QStringLiteral("Could not save playlist."));
}

QTEST_MAIN(TestPlaylistFile)
#include "tst_playlistfile.moc"
