// M3U/M3U8 list files: what is read from them and what is left out, what is written and that
// it reads back as the same rows, that text which is no list is refused, that a failed save
// leaves the old file as it was, and the whole flow through the main window's menu.
#include "app/AppIdentity.h"
#include "DialogCatcher.h"
#include "FileServer.h"
#include "library/PlaylistFile.h"
#include "library/widgets/PlaylistFileActions.h"
#include "playback/IMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"
#include "ui/PlaylistCard.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using Entry = PlaylistFileContents::Entry;
using Reason = PlaylistFileContents::SkipReason;
using Failure = PlaylistFileContents::Failure;

// Makes the enum known to QMetaType, through which QTest stores column values such as
// QList<Reason>. The macro has to stand at global scope, hence its place before the anonymous
// namespace.
Q_DECLARE_METATYPE(Reason)

char *toString(const PlaylistFileContents::Entry &entry)
{
    // QCOMPARE prints this text for entries that differ and releases it with delete[], so it has
    // to be a fresh heap string, which QTest::toString() returns. The function is found through
    // its argument's namespace and must stay outside the anonymous one. Both fields are shown
    // because both can cause the mismatch.
    return QTest::toString(entry.location + QStringLiteral(" | ") + entry.title);
}

namespace {

// For tests that only care about locations: each entry gets an empty title.
QList<Entry> entriesOf(const QStringList &locations)
{
    QList<Entry> entries;
    for (const QString &location : locations)
        entries.append({ location, {} });
    return entries;
}

// "@@" stands for `above`, "@" for `folder`, at the start of each text.
QStringList expand(QStringList texts, const QString &folder, const QString &above)
{
    texts.replaceInStrings(QRegularExpression(QStringLiteral("^@@")), above);
    texts.replaceInStrings(QRegularExpression(QStringLiteral("^@")), folder);
    return texts;
}

// Reduces the skipped entries to their reasons, in order and with repeats kept, so that a
// comparison checks how many were skipped as well as why.
QList<Reason> reasonsOf(const PlaylistFileContents &contents)
{
    QList<Reason> reasons;
    for (const PlaylistFileContents::Skipped &skip : contents.skipped)
        reasons.append(skip.reason);
    return reasons;
}

QStringList rowTitles(const QTreeWidget *tree)
{
    return columnTexts(tree, PlaylistRows::Title);
}

// Answers the next file dialog with `path`, as a user who types the name and presses Enter.
void answerFileDialog(const QString &path)
{
    // The dialog runs its own event loop inside the call that opens it, so the answer has to be
    // scheduled before that call. The timer looks every 10 ms until a modal QFileDialog is active
    // and ignores any other modal window.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Deletion waits for the event loop, so the lambda and its captured path stay valid for
        // the lines below. Stopping at once keeps one call to one answered dialog, even if
        // accepting starts another event loop.
        timer->deleteLater();
        timer->stop();
        dialog->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
}

} // namespace

// The tests share one temporary folder and keep apart by using their own file names or subfolders
// in it. Those that list a folder's content or keep a session file make a folder of their own.
class TestPlaylistFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reads_data();
    void reads();
    void titles_data();
    void titles();
    void encodings_data();
    void encodings();
    void refusals_data();
    void refusals();
    void selfNamingEntriesSkipped();
    void notes_data();
    void notes();
    void crlfEqualsLf();
    void sizeLimit_data();
    void sizeLimit();
    void unreadable();
    void roundTrip_data();
    void roundTrip();
    void writtenBytes();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void actions();
    void throughTheWindow();

private:
    QTemporaryDir m_dir;
};

void TestPlaylistFile::initTestCase()
{
    // QTest runs this once before the other slots, and a failure here stops them all, so none of
    // them has to check the shared folder again.
    applyAppIdentity();
    QVERIFY(m_dir.isValid());
}

void TestPlaylistFile::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    // "@" stands for the list's folder, "@@" for the folder above it
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<Reason>>("skipped");

    const QList<Reason> none;
    // The names are deliberately out of alphabetical order: the list's order has to survive, not a
    // sorted one.
    QTest::newRow("absolute paths in order")
        << QByteArray("/music/b.mp3\n/music/a.mp3\n")
        << QStringList { "/music/b.mp3", "/music/a.mp3" } << none;
    QTest::newRow("comments and extended information skipped")
        << QByteArray("#EXTM3U\n#EXTINF:123,Artist - Title\n/m/one.mp3\n# a comment\n"
                      "#EXTALB:Album\n/m/two.flac\n")
        << QStringList { "/m/one.mp3", "/m/two.flac" } << none;
    QTest::newRow("relative entries resolved against the list's folder")
        << QByteArray("music/song.mp3\n./here.ogg\n../up.flac\n")
        << QStringList { "@/music/song.mp3", "@/here.ogg", "@@/up.flac" } << none;
    QTest::newRow("backslash separators, relative")
        << QByteArray("music\\sub\\song.mp3\n..\\up.flac\n.\\here.ogg\n")
        << QStringList { "@/music/sub/song.mp3", "@@/up.flac", "@/here.ogg" } << none;
    QTest::newRow("backslash separators, absolute")
        << QByteArray("\\m\\a.mp3\n") << QStringList { "/m/a.mp3" } << none;
    QTest::newRow("blank lines and surrounding white space")
        << QByteArray("\n   \n\t/m/a.mp3  \n\n") << QStringList { "/m/a.mp3" } << none;
    QTest::newRow("carriage returns alone end lines")
        << QByteArray("#EXTM3U\r/m/a.mp3\r/m/b.mp3\r") << QStringList { "/m/a.mp3", "/m/b.mp3" }
        << none;
    // Links are compared letter for letter. The upper-case scheme and host must come back
    // unchanged, although a scheme is recognised in any letter case.
    QTest::newRow("http and https kept as written")
        << QByteArray("http://example.invalid/a.mp3\nhttps://example.invalid/live?x=1&y=2\n"
                      "HTTPS://Example.invalid/Up.mp3\n")
        << QStringList { "http://example.invalid/a.mp3", "https://example.invalid/live?x=1&y=2",
               "HTTPS://Example.invalid/Up.mp3" }
        << none;
    // Escapes are decoded exactly once: %2523 becomes %23 in the file name and does not go on to
    // become "#". An empty host, "localhost" and the single-slash form all mean this machine, and
    // "./x/.." is resolved away.
    QTest::newRow("file URIs become local paths")
        << QByteArray("file:///m/a%20b.mp3\nfile:///m/caf%C3%A9%20%2523.mp3\n"
                      "file://localhost/m/c.mp3\nFILE:///m/d.mp3\nfile:/m/e.mp3\n"
                      "file:///m/./x/../f.mp3\n")
        << QStringList { "/m/a b.mp3", QString::fromUtf8("/m/café %23.mp3"), "/m/c.mp3", "/m/d.mp3",
               "/m/e.mp3", "/m/f.mp3" }
        << none;
    // A general URL parser would take "#" as the start of a fragment and "?" as the start of a
    // query, cutting the name short. Lists often hold such hand-made URIs, so the whole rest has
    // to count as the path.
    QTest::newRow("file URI with an unescaped # and ?")
        << QByteArray("file:///m/Best of #1?.mp3\n") << QStringList { "/m/Best of #1?.mp3" }
        << none;
    // "Live:" looks like a scheme at first glance, but the entry must still be resolved as a file
    // name in the list's folder.
    QTest::newRow("a colon is no scheme")
        << QByteArray("Live: Dusk.mp3\n/m/Req: 2.mp3\n")
        << QStringList { "@/Live: Dusk.mp3", "/m/Req: 2.mp3" } << none;
    // Six forms are refused: a drive with either kind of slash, a drive without any slash, a
    // network share, and file URIs that name a drive or another host. Only the last line is kept.
    QTest::newRow("Windows drives and network shares skipped")
        << QByteArray("C:\\Music\\a.mp3\nd:/music/b.mp3\nE:c.mp3\n\\\\server\\share\\d.mp3\n"
                      "file:///C:/Music/e.mp3\nfile://server/share/f.mp3\n/m/kept.mp3\n")
        << QStringList { "/m/kept.mp3" } << QList<Reason>(6, Reason::WindowsPath);
    QTest::newRow("other schemes skipped")
        << QByteArray("rtsp://example.invalid/s\nsmb://host/share/a.mp3\n/m/b.mp3\n")
        << QStringList { "/m/b.mp3" } << QList<Reason>(2, Reason::UnsupportedLink);
    // One stray line among two paths is left out and reported, and the rest is still a list. In
    // refusals_data() four such lines around one path turn the whole text down.
    QTest::newRow("a line that is no path among entries")
        << QByteArray("/m/a.mp3\n/m/b.mp3\nThis is not a path at all\n")
        << QStringList { "/m/a.mp3", "/m/b.mp3" } << QList<Reason> { Reason::NotALocation };
    // Nothing in this name marks it as a path. It counts only because reads() creates a file with
    // that name next to the list; a name that did not exist would be a stray line.
    QTest::newRow("names without a suffix or folder are kept when they exist")
        << QByteArray("existing name\n") << QStringList { "@/existing name" } << none;
    QTest::newRow("non-Latin names in UTF-8")
        << QString::fromUtf8("/музыка/песня.mp3\n曲/歌.flac\n").toUtf8()
        << QStringList { QString::fromUtf8("/музыка/песня.mp3"), QString::fromUtf8("@/曲/歌.flac") }
        << none;
    QTest::newRow("byte-order mark before #EXTM3U")
        << QByteArray("\xef\xbb\xbf#EXTM3U\n/m/a.mp3\n") << QStringList { "/m/a.mp3" } << none;
    // A list without entries is still a list: reads() expects no failure for this row and the
    // next, unlike the texts in refusals_data().
    QTest::newRow("only comments") << QByteArray("#EXTM3U\n#EXTINF:1,x\n") << QStringList() << none;
    QTest::newRow("empty file") << QByteArray() << QStringList() << none;
}

void TestPlaylistFile::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(QList<Reason>, skipped);
    const QString folder = m_dir.filePath(QStringLiteral("lists"));
    QVERIFY(QDir().mkpath(folder));
    // Needed by the row about names without a suffix, so it has to exist before the list is read.
    QVERIFY(writeFile(folder + QStringLiteral("/existing name"), "x"));
    const QString path = folder + QStringLiteral("/mix.m3u");
    QVERIFY(writeFile(path, text));
    // The rows cannot name the temporary folder themselves, so the marks are filled in here, once
    // the folder is known.
    expected = expand(expected, folder, m_dir.path());

    const PlaylistFileContents contents = readPlaylistFile(path);
    QCOMPARE(contents.failure, Failure::None);
    QCOMPARE(contents.locations(), expected);
    QCOMPARE(reasonsOf(contents), skipped);
    // Parsing the same bytes directly must give the same entries as reading the file. The path is
    // passed as well because relative entries are resolved against its folder.
    QCOMPARE(parsePlaylistText(text, path).entries, contents.entries);
}

void TestPlaylistFile::titles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("duration and title")
        << QByteArray("#EXTINF:123,Artist - Title\n/m/a.mp3\n") << QStringList { "Artist - Title" };
    // Commas inside quoted attributes do not end the attributes. The title starts after the first
    // comma outside quotes, here the one before "Night Radio".
    QTest::newRow("attributes holding commas") << QByteArray(
        "#EXTINF:-1 tvg-name=\"News, late\" group-title=\"A,B\",Night Radio\nhttp://h.invalid/s\n")
                                               << QStringList { "Night Radio" };
    // Only the first comma separates; the later ones belong to the title.
    QTest::newRow("title holding commas") << QByteArray("#EXTINF:5,Bach, J. S. - Air\n/m/a.mp3\n")
                                          << QStringList { "Bach, J. S. - Air" };
    QTest::newRow("no comma, no title")
        << QByteArray("#EXTINF:5\n/m/a.mp3\n") << QStringList { "" };
    // A title is used up by the entry that follows it, so the second entry gets none.
    QTest::newRow("only the next entry")
        << QByteArray("#EXTINF:1,First\n/m/a.mp3\n/m/b.mp3\n") << QStringList { "First", "" };
    QTest::newRow("the later of two wins")
        << QByteArray("#EXTINF:1,Old\n#EXTINF:1,New\n/m/a.mp3\n") << QStringList { "New" };
    // The skipped entry has to use up its title too, or "Windows" would end up on /m/b.mp3.
    QTest::newRow("not carried past a skipped entry")
        << QByteArray("#EXTINF:1,Windows\nC:\\a.mp3\n/m/b.mp3\n") << QStringList { "" };
    QTest::newRow("other lines between title and entry")
        << QByteArray("#EXTINF:1,Kept\n#EXTGRP:group\n\n/m/a.mp3\n") << QStringList { "Kept" };
    QTest::newRow("any letter case, white space trimmed, CRLF")
        << QByteArray("#extinf:7,  Spaced Out  \r\n/m/a.mp3\r\n") << QStringList { "Spaced Out" };
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the "Be" of "Bell" would be read as part of it.
    QTest::newRow("control characters become spaces") << QByteArray("#EXTINF:1,Tab\x01"
                                                                    "Bell\n/m/a.mp3\n")
                                                      << QStringList { "Tab Bell" };
}

void TestPlaylistFile::titles()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, titles);
    // The list need not exist on disk: the bytes are handed over, and the path supplies only the
    // folder and the suffix.
    const PlaylistFileContents contents = parsePlaylistText(text, QStringLiteral("/l/mix.m3u8"));
    QCOMPARE(contents.titles(), titles);
}

void TestPlaylistFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("expected");

    // One byte per accented letter: E9, C0 and F6, none of which is valid UTF-8 in its place. The
    // literal is split after \xf6 because "de" would otherwise be taken as more hex digits.
    const QByteArray latin1("#EXTM3U\n/m/Caf\xe9 \xc0 la m\xf6"
                            "de.mp3\n");
    const QString cafe = QString::fromUtf8("/m/Café À la möde.mp3");
    QTest::newRow("Latin-1 .m3u") << latin1 << "mix.m3u" << cafe;
    // The suffix .m3u8 promises UTF-8, so there is no fallback to Latin-1. Each of the three bad
    // bytes becomes one U+FFFD, and the entry is kept with its damaged name.
    QTest::newRow("Latin-1 bytes in .m3u8 stay UTF-8")
        << latin1 << "mix.m3u8" << QString::fromUtf8("/m/Caf\uFFFD \uFFFD la m\uFFFDde.mp3");
    QTest::newRow("Latin-1 bytes in .M3U8 stay UTF-8")
        << latin1 << "MIX.M3U8" << QString::fromUtf8("/m/Caf\uFFFD \uFFFD la m\uFFFDde.mp3");
    QTest::newRow("UTF-8 .m3u") << cafe.toUtf8() << "mix.m3u" << cafe;
    QTest::newRow("UTF-8 .m3u with a byte-order mark")
        << "\xef\xbb\xbf" + cafe.toUtf8() << "mix.m3u" << cafe;
    QTest::newRow("UTF-8 with a list of another name") << cafe.toUtf8() << "mix.txt" << cafe;
    // The mark FF FE announces little-endian text, so the loop writes the low byte of each code
    // unit first.
    QByteArray utf16le("\xff\xfe");
    for (const QChar c : QString(QStringLiteral("#EXTM3U\r\n") + cafe))
        utf16le += char(c.unicode() & 0xff), utf16le += char(c.unicode() >> 8);
    QTest::newRow("UTF-16 with a byte-order mark") << utf16le << "mix.m3u" << cafe;
    // Here the high byte comes first and there is no mark. The text therefore starts with 00 23,
    // and that zero before the "#" is what gives the encoding away.
    QByteArray utf16be;
    for (const QChar c : QString(QStringLiteral("#EXTM3U\n") + cafe))
        utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xff);
    QTest::newRow("UTF-16 without a mark, told by its #") << utf16be << "mix.m3u8" << cafe;
}

void TestPlaylistFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listName);
    QFETCH(QString, expected);
    // The row's own file name is used because the suffix takes part in choosing the encoding.
    const QString path = m_dir.filePath(listName);
    QVERIFY(writeFile(path, bytes));
    const PlaylistFileContents contents = readPlaylistFile(path);
    QCOMPARE(contents.failure, Failure::None);
    QCOMPARE(contents.locations(), QStringList { expected });
}

void TestPlaylistFile::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The length is given explicitly, since a QByteArray made from a plain literal would end at
    // the NUL: 8 bytes of header, 9 of path, the NUL and a line break make 19. The good line
    // before it does not save the file.
    QTest::newRow("NUL byte after a good line") << QByteArray("#EXTM3U\n/m/a.mp3\n\0\n", 19);
    // The digit 3 is written as \x33 because "\03" would be read as a single octal escape. Without
    // a mark or a leading "#", these zero bytes count as NULs in the text.
    QTest::newRow("UTF-16 without a mark, not starting with #")
        << QByteArray("/\0m\0/\0a\0.\0m\0p\0\x33\0", 16);
    // Here the encoding is known, but the decoded text itself holds a NUL character between "m"
    // and the line break.
    QTest::newRow("UTF-16 with a mark holding NUL") << QByteArray("\xff\xfe/\0m\0\0\0\n\0", 10);
    QTest::newRow("a picture renamed")
        << QByteArray("\x89PNG\r\n\x1a\n\x01\x02\x03IHDR\x7f\x10\x05\n\x9c\xff\xfe\x04zz\n");
    // Without any path among them, 5000 stray lines must give one refusal and not 5000 skipped
    // entries.
    QByteArray prose;
    for (int i = 0; i < 5000; ++i)
        prose += "Line " + QByteArray::number(i) + " of a log where something happened\n";
    QTest::newRow("thousands of lines of prose") << prose;
    QTest::newRow("prose with a few paths")
        << QByteArray("Dear diary,\ntoday I listened to\n/m/a.mp3\nand it was good\n"
                      "very good\n");
    QTest::newRow("one line of prose") << QByteArray("hello");
    QTest::newRow("control characters") << QByteArray("\x01\x02\x03\n\x04\x05/m.mp3\n");
}

void TestPlaylistFile::refusals()
{
    QFETCH(QByteArray, bytes);
    // Both suffixes are tried because they decode differently: the Latin-1 fallback of .m3u can
    // turn any byte into a character and must not make junk acceptable.
    for (const QString &name : { QStringLiteral("junk.m3u"), QStringLiteral("junk.m3u8") }) {
        const QString path = m_dir.filePath(name);
        QVERIFY(writeFile(path, bytes));
        const PlaylistFileContents contents = readPlaylistFile(path);
        QCOMPARE(contents.failure, Failure::NotAPlaylist);
        // A refusal is complete: neither the good lines nor the stray ones come back, so a caller
        // cannot add half of a wrong file by accident.
        QVERIFY(contents.entries.isEmpty());
        QVERIFY(contents.skipped.isEmpty());
        QCOMPARE(contents.note(), QStringLiteral("Not a playlist"));
    }
}

void TestPlaylistFile::selfNamingEntriesSkipped()
{
    const QString folder = m_dir.filePath(QStringLiteral("self"));
    QVERIFY(QDir().mkpath(folder));
    const QString list = folder + QStringLiteral("/mix.m3u");
    // The link is made before its target exists, which a symbolic link allows. It resolves once
    // the list is written below.
    QVERIFY(QFile::link(list, folder + QStringLiteral("/link.m3u")));
    // The list names itself in five ways: by name, through a folder that does not exist, by
    // absolute path, as a percent-encoded file URI and through the symbolic link. The encoding
    // leaves "/" alone so that the URI keeps its path. The last two lines are ordinary entries,
    // one of them another list.
    const QByteArray text = "#EXTM3U\n#EXTINF:1,Me\nmix.m3u\n./sub/../mix.m3u\n" + list.toUtf8()
        + "\nfile://" + QUrl::toPercentEncoding(list, "/") + "\nlink.m3u\nother.m3u\na.mp3\n";
    QVERIFY(writeFile(list, text));
    const PlaylistFileContents contents = readPlaylistFile(list);
    QCOMPARE(contents.locations(),
        (QStringList { folder + QStringLiteral("/other.m3u"), folder + QStringLiteral("/a.mp3") }));
    // "Me" belonged to the first skipped entry and must not move on to other.m3u.
    QCOMPARE(contents.titles(), (QStringList { "", "" }));
    QCOMPARE(reasonsOf(contents), QList<Reason>(5, Reason::ListItself));
    // This note carries no number, although five entries were skipped.
    QCOMPARE(contents.note(), QStringLiteral("Skipped the list itself"));
}

void TestPlaylistFile::notes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("note");

    // With nothing left out, the note is empty, which tells the caller to show none.
    QTest::newRow("nothing skipped") << QByteArray("/m/a.mp3\n") << QString();
    QTest::newRow("one Windows path")
        << QByteArray("/m/a.mp3\nC:\\Music\\b.mp3\n") << QStringLiteral("Skipped 1 Windows path");
    QTest::newRow("Windows paths") << QByteArray("/m/a.mp3\nC:\\b.mp3\n\\\\nas\\c.mp3\n")
                                   << QStringLiteral("Skipped 2 Windows paths");
    QTest::newRow("one unsupported link") << QByteArray("/m/a.mp3\nrtsp://cam.invalid/1\n")
                                          << QStringLiteral("Skipped 1 unsupported link");
    QTest::newRow("unsupported links")
        << QByteArray("/m/a.mp3\n/m/b.mp3\nrtsp://cam.invalid/1\nmms://s.invalid/a\n")
        << QStringLiteral("Skipped 2 unsupported links");
    QTest::newRow("one stray line")
        << QByteArray("/m/a.mp3\nnot a path\n") << QStringLiteral("Skipped 1 stray line");
    QTest::newRow("stray lines") << QByteArray("/m/a.mp3\n/m/b.mp3\nnot a path\nnor this\n")
                                 << QStringLiteral("Skipped 2 stray lines");
    // notes() passes /l/mix.m3u as the list's path, so the relative and the absolute line both
    // name it. No such file has to exist for that.
    QTest::newRow("the list itself, twice") << QByteArray("/m/a.mp3\nmix.m3u\n/l/mix.m3u\n")
                                            << QStringLiteral("Skipped the list itself");
    // Two Windows paths, one link and one stray line make four. As soon as the reasons differ, the
    // note gives only the total.
    QTest::newRow("several reasons")
        << QByteArray("/m/a.mp3\n/m/b.mp3\n/m/c.mp3\n/m/d.mp3\nC:/x.mp3\nD:/y.mp3\n"
                      "mms://s.invalid/a\nsome words\n")
        << QStringLiteral("Skipped 4 entries");
}

void TestPlaylistFile::notes()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, note);
    QCOMPARE(parsePlaylistText(text, QStringLiteral("/l/mix.m3u")).note(), note);
}

void TestPlaylistFile::crlfEqualsLf()
{
    const QByteArray lf("#EXTM3U\n#EXTINF:10,Title\nmusic/song.mp3\n/abs/x.mp3\n"
                        "https://example.invalid/s.mp3\n");
    // The copy is converted from text without any carriage return, so no line can end up with two
    // of them.
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    // Both lists lie in the same folder, so their relative entries resolve to the same path and
    // can be compared directly.
    const QString lfPath = m_dir.filePath(QStringLiteral("lf.m3u"));
    const QString crlfPath = m_dir.filePath(QStringLiteral("crlf.m3u8"));
    QVERIFY(writeFile(lfPath, lf));
    QVERIFY(writeFile(crlfPath, crlf));
    const PlaylistFileContents contents = readPlaylistFile(lfPath);
    QCOMPARE(contents.entries.size(), 3);
    QCOMPARE(readPlaylistFile(crlfPath).entries, contents.entries);
    // Equality of the two lists would also hold if both were wrong in the same way, so the first
    // entry is checked against a known path and title.
    QCOMPARE(contents.entries.first(),
        (Entry { m_dir.filePath(QStringLiteral("music/song.mp3")), QStringLiteral("Title") }));
}

void TestPlaylistFile::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // The limit itself is still allowed; a file is refused from 2,097,153 bytes on.
    QTest::newRow("exactly 2 MiB") << kMaxPlaylistFileBytes << true;
    QTest::newRow("one byte over 2 MiB") << kMaxPlaylistFileBytes + 1 << false;
    QTest::newRow("3 MiB") << qint64(3 * 1024 * 1024) << false;
}

void TestPlaylistFile::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    // The first line takes 13 bytes, and one long comment line fills the rest up to the final line
    // break. At the limit that is 2,097,152 - 13 - 1 = 2,097,138 "#" characters. Being a comment,
    // the filler adds no entry and no stray line.
    QByteArray text("/m/first.mp3\n");
    text += QByteArray(size - text.size() - 1, '#');
    text += '\n';
    QCOMPARE(text.size(), size);
    const QString path = m_dir.filePath(QStringLiteral("big.m3u"));
    QVERIFY(writeFile(path, text));
    const PlaylistFileContents contents = readPlaylistFile(path);
    // A file over the limit gives nothing at all, not even the first line, which lies well within
    // it.
    QCOMPARE(contents.locations(), accepted ? QStringList { "/m/first.mp3" } : QStringList());
    QCOMPARE(contents.failure, accepted ? Failure::None : Failure::TooLarge);
    // Too large a file leaves note() empty, so a caller has to look at `failure` to notice it;
    // only the refusals above put their reason into the note.
    QCOMPARE(contents.note(), QString());
}

void TestPlaylistFile::unreadable()
{
    // A named pipe nobody writes to would block the reader for ever; a device never ends.
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.m3u"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = m_dir.filePath(QStringLiteral("zero.m3u"));
    // The device is reached through a link with a normal list name, so a check of the name, or of
    // the link and not its target, would miss it.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString &path :
        { m_dir.filePath(QStringLiteral("missing.m3u")), m_dir.path(), fifo, device }) {
        const PlaylistFileContents contents = readPlaylistFile(path);
        QCOMPARE(contents.failure, Failure::Unreadable);
        QVERIFY(contents.entries.isEmpty());
        QCOMPARE(contents.note(), QString());
    }
}

// Each kind of row, written between two plain neighbours and read back: what comes back, and
// what the writer and the reader left out.
void TestPlaylistFile::roundTrip_data()
{
    // The columns follow an entry through both stages. One that cannot be written is reported by
    // the writer and so is never seen by the reader; one that is written but not accepted is
    // reported by the reader.
    QTest::addColumn<QString>("location"); // "@" stands for the list's folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("readBack"); // empty when the entry does not come back
    QTest::addColumn<QString>("titleBack");
    QTest::addColumn<bool>("skippedOnWrite");
    QTest::addColumn<QList<Reason>>("skippedOnRead");

    const QList<Reason> none;
    QTest::newRow("absolute local path") << "@/music/a.mp3"
                                         << ""
                                         << "@/music/a.mp3"
                                         << "" << false << none;
    QTest::newRow("spaces and non-ASCII")
        << QString::fromUtf8("@/Ünïcødé dir/トラック one.flac") << ""
        << QString::fromUtf8("@/Ünïcødé dir/トラック one.flac") << "" << false << none;
    // The URI comes back as the plain decoded path: the file it names is kept, not the way it was
    // spelled.
    QTest::newRow("file URI with %-escapes")
        << "file://@/music/a%20b%C3%A9.mp3"
        << "" << QString::fromUtf8("@/music/a bé.mp3") << "" << false << none;
    QTest::newRow("http URL") << "http://example.invalid/a.mp3?x=1&y=2"
                              << ""
                              << "http://example.invalid/a.mp3?x=1&y=2"
                              << "" << false << none;
    QTest::newRow("https URL") << "https://example.invalid/b.ogg"
                               << ""
                               << "https://example.invalid/b.ogg"
                               << "" << false << none;
    QTest::newRow("stream with #EXTINF title") << "https://radio.invalid/live"
                                               << "Night Radio, Live"
                                               << "https://radio.invalid/live"
                                               << "Night Radio, Live" << false << none;
    // A break in a title can be replaced by a space because the title is only shown. In the next
    // rows the break is part of the location, where a replacement would name something else, so
    // the entry is dropped.
    QTest::newRow("title with a line break") << "https://radio.invalid/two"
                                             << "Two\nLines"
                                             << "https://radio.invalid/two"
                                             << "Two Lines" << false << none;
    QTest::newRow("path with a line break") << "@/music/a\nb.mp3"
                                            << ""
                                            << ""
                                            << "" << true << none;
    QTest::newRow("path with a carriage return") << "@/music/a\rb.mp3"
                                                 << ""
                                                 << ""
                                                 << "" << true << none;
    QTest::newRow("link with a line break") << "https://example.invalid/a\n.mp3"
                                            << ""
                                            << ""
                                            << "" << true << none;
    // As a bare line the backslash would be read as a folder separator, giving AC/DC.mp3.
    // writtenBytes() shows how it survives: such a path is written as a file URI with %5C.
    QTest::newRow("path with a backslash") << "@/music/AC\\DC.mp3"
                                           << ""
                                           << "@/music/AC\\DC.mp3"
                                           << "" << false << none;
    // Surrounding white space is trimmed when a list is read, so the writer has to protect a space
    // that belongs to the name.
    QTest::newRow("path ending in a space") << "@/music/a.mp3 "
                                            << ""
                                            << "@/music/a.mp3 "
                                            << "" << false << none;
    QTest::newRow("path with a tab and a control character") << "@/music/a\tb\x01.mp3"
                                                             << ""
                                                             << "@/music/a\tb\x01.mp3"
                                                             << "" << false << none;
    // The path begins with its folder, so the "#" does not start the line and cannot turn it into
    // a comment. The "%" must not be taken for an escape either.
    QTest::newRow("path with # % ?") << "@/#1 100% ?.mp3"
                                     << ""
                                     << "@/#1 100% ?.mp3"
                                     << "" << false << none;
    // The writer does not refuse a relative location; the reader resolves it against the folder of
    // the saved list.
    QTest::newRow("relative entry") << "music/rel.mp3"
                                    << ""
                                    << "@/music/rel.mp3"
                                    << "" << false << none;
    QTest::newRow("relative entry with backslashes") << "music\\sub\\rel.mp3"
                                                     << ""
                                                     << "@/music/sub/rel.mp3"
                                                     << "" << false << none;
    // The writer lets this through, as skippedOnWrite is false; only the reader rejects it.
    QTest::newRow("drive-letter path") << "C:\\Music\\a.mp3"
                                       << ""
                                       << ""
                                       << "" << false << QList<Reason> { Reason::WindowsPath };
}

void TestPlaylistFile::roundTrip()
{
    QFETCH(QString, location);
    QFETCH(QString, title);
    QFETCH(QString, readBack);
    QFETCH(QString, titleBack);
    QFETCH(bool, skippedOnWrite);
    QFETCH(QList<Reason>, skippedOnRead);
    // The space in the folder's name makes every row pass through a path that needs escaping in a
    // URI.
    const QString folder = m_dir.filePath(QStringLiteral("round trip"));
    QVERIFY(QDir().mkpath(folder));
    const QString list = folder + QStringLiteral("/saved.m3u8");
    const QString encodedFolder = QString::fromUtf8(QUrl::toPercentEncoding(folder, "/"));
    location = expand({ location }, folder, {})
                   .first()
                   .replace(QStringLiteral("file://@"), QStringLiteral("file://") + encodedFolder);
    const Entry before { folder + QStringLiteral("/before.mp3"), {} };
    const Entry after { QStringLiteral("https://example.invalid/after.mp3"), {} };

    QStringList skipped;
    QVERIFY(writePlaylistFile(list, { before, { location, title }, after }, &skipped));
    // The writer reports the location exactly as it was given, line break included, so a caller
    // can tell which row was left out.
    QCOMPARE(skipped, skippedOnWrite ? QStringList { location } : QStringList());
    const PlaylistFileContents contents = readPlaylistFile(list);
    QCOMPARE(contents.failure, Failure::None);
    // The two neighbours are expected in every row. A location that spilled over its line, or a
    // title that moved on, would change one of them.
    QList<Entry> expected { before, after };
    if (!readBack.isEmpty())
        expected.insert(1, { expand({ readBack }, folder, {}).first(), titleBack });
    QCOMPARE(contents.entries, expected);
    QCOMPARE(reasonsOf(contents), skippedOnRead);
}

// The bytes of a save: a plain list of lines as other players read them, titles only where
// given, and a save replaces the whole file.
void TestPlaylistFile::writtenBytes()
{
    const QString path = m_dir.filePath(QStringLiteral("saved.m3u8"));
    // The fourth entry needs the file URI form because of its backslash, and the last has a title
    // of spaces only, which counts as no title and gets no #EXTINF line. The -1 in the expected
    // text stands for an unknown duration.
    const QList<Entry> entries {
        { QStringLiteral("/m/b side.mp3"), {} },
        { QStringLiteral("https://example.invalid/stream?id=7"), QStringLiteral("Station") },
        { QString::fromUtf8("/m/Ünïcødé/トラック.flac"), {} },
        { QStringLiteral("/m/AC\\DC.mp3"), {} },
        { QStringLiteral("http://example.invalid/a.ogg"), QStringLiteral("  ") },
    };
    QVERIFY(writePlaylistFile(path, entries));
    QCOMPARE(readFile(path),
        QString::fromUtf8("#EXTM3U\n/m/b side.mp3\n#EXTINF:-1,Station\n"
                          "https://example.invalid/stream?id=7\n/m/Ünïcødé/トラック.flac\n"
                          "file:///m/AC%5CDC.mp3\nhttp://example.invalid/a.ogg\n")
            .toUtf8());

    // Saving one entry over five shows that nothing of the longer file is left after the new end.
    QVERIFY(writePlaylistFile(path, entries.mid(0, 1)));
    QCOMPARE(readFile(path), QByteArray("#EXTM3U\n/m/b side.mp3\n"));
    // An empty playlist is a valid save and leaves just the header line, which reads back as a
    // list without entries.
    QVERIFY(writePlaylistFile(path, {}));
    QCOMPARE(readFile(path), QByteArray("#EXTM3U\n"));
}

void TestPlaylistFile::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("write fails part-way (file size limit)") << "limit";
    // Smaller than the save file's write buffer: the failure shows only at the commit.
    QTest::newRow("small list, disk full") << "limit-small";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder does not exist") << "nofolder";
}

void TestPlaylistFile::failedSaveLeavesTheOldFile()
{
    QFETCH(QString, how);
    // A folder of its own, because the last check lists every file in it and the shared folder is
    // full of other tests' files.
    QTemporaryDir dir;
    const QByteArray old("#EXTM3U\n/old/one.mp3\n/old/two.mp3\n");
    QString path = dir.filePath(QStringLiteral("list.m3u8"));
    if (how == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (how == QLatin1String("nofolder"))
        path = dir.filePath(QStringLiteral("absent/list.m3u8"));
    else
        QVERIFY(writeFile(path, old));

    const bool limited = how.startsWith(QLatin1String("limit"));
    const bool small = how == QLatin1String("limit-small");
    QStringList locations;
    // Each entry takes 41 to 45 bytes with its line break. Fifty of them make about 2 KB, over the
    // limit of 1024 bytes; 20000 make close to 900 KB, far beyond 64 KiB, so the writing fails
    // long before the end.
    for (int i = 0; i < (small ? 50 : 20000); ++i)
        locations << QStringLiteral("/new/entry-%1-with-a-long-enough-name.mp3").arg(i);
    const QList<Entry> entries = entriesOf(locations);

    bool saved = true;
    if (limited) {
        // A disk that fills up mid-write.
        const FileSizeLimit limit(small ? 1024 : 64 * 1024);
        // The limit object lives only in this block, so it is gone before the old file is read
        // back and the folder is listed.
        saved = writePlaylistFile(path, entries);
    } else {
        saved = writePlaylistFile(path, entries);
    }
    QVERIFY(!saved);
    if (limited)
        QCOMPARE(readFile(path), old);
    else if (how == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else
        QVERIFY(!QFileInfo::exists(path));
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        limited ? QStringList { "list.m3u8" } : QStringList());
}

// The menu entries' flow without their file dialogs: entries and titles handed on, empty and
// refused lists not, the notes after a load and a save, and the warning box on a failed save.
void TestPlaylistFile::actions()
{
    QStringList received;
    QStringList receivedTitles;
    QStringList notes;
    int calls = 0;
    // The callback also leaves a mark in `notes`, so the list records the order of the two
    // callbacks and not only the texts.
    const auto addPaths = [&](const QStringList &locations, const QStringList &titles) {
        received = locations;
        receivedTitles = titles;
        notes.append(QStringLiteral("(added)"));
        ++calls;
    };
    const auto showNote = [&](const QString &note) { notes.append(note); };
    const QString list = m_dir.filePath(QStringLiteral("actions.m3u"));
    QVERIFY(writeFile(list, "#EXTM3U\n/m/a.mp3\n#EXTINF:3,Bee\n/m/b.mp3\nC:\\c.mp3\n"));
    QVERIFY(PlaylistFileActions::loadPlaylistInto(list, addPaths, showNote));
    QCOMPARE(received, (QStringList { "/m/a.mp3", "/m/b.mp3" }));
    QCOMPARE(receivedTitles, (QStringList { "", "Bee" }));
    // The note comes after the entries are added, so adding them cannot replace it on a shared
    // status line.
    QCOMPARE(notes, (QStringList { "(added)", "Skipped 1 Windows path" }));

    notes.clear();
    // A list without entries returns false but shows no note, so the only note after both loads is
    // the one for the second file.
    QVERIFY(writeFile(list, "#EXTM3U\n"));
    QVERIFY(!PlaylistFileActions::loadPlaylistInto(list, addPaths, showNote));
    QVERIFY(writeFile(list, QByteArray("/m/a.mp3\n\0", 10)));
    QVERIFY(!PlaylistFileActions::loadPlaylistInto(list, addPaths, showNote));
    // Still the one call from the first load: neither the empty nor the refused list reached the
    // playlist.
    QCOMPARE(calls, 1);
    QCOMPARE(notes, QStringList { "Not a playlist" });

    notes.clear();
    const QString saved = m_dir.filePath(QStringLiteral("actions-saved.m3u8"));
    // Two of the four locations hold a line break. The one with \r\n counts as one entry, so the
    // note says 2.
    const QList<Entry> entries
        = entriesOf({ "/m/a.mp3", "/m/line\nbreak.mp3", "/m/b.mp3", "/m/c\r\nd.mp3" });
    QVERIFY(PlaylistFileActions::savePlaylistTo(nullptr, saved, entries, showNote));
    QCOMPARE(readPlaylistFile(saved).locations(), (QStringList { "/m/a.mp3", "/m/b.mp3" }));
    QCOMPARE(notes, QStringList { "Saved without 2 entries: line breaks" });
    notes.clear();
    QVERIFY(PlaylistFileActions::savePlaylistTo(nullptr, saved, entries.mid(0, 2), showNote));
    QCOMPARE(notes, QStringList { "Saved without 1 entry: line break" });
    notes.clear();
    QVERIFY(PlaylistFileActions::savePlaylistTo(nullptr, saved, entries.mid(0, 1), showNote));
    QCOMPARE(notes, QStringList());

    // Set up before the failing save, since its warning box is modal and would otherwise wait for
    // a user.
    DialogCatcher boxes;
    // The target is an existing folder, so the save cannot succeed. The failure is told by the box
    // alone; the check below makes sure that no "Saved without" note follows it.
    QVERIFY(!PlaylistFileActions::savePlaylistTo(nullptr, m_dir.path(), entries, showNote));
    QCOMPARE(boxes.summaries(), QStringList { "Playlist: Could not save playlist." });
    QCOMPARE(notes, QStringList());
}

// The user's way: "Open list" in the playlist menu, a list with titles, a stream, a missing
// file and entries that cannot be used; then "Save list" and the saved list opened in a fresh
// window.
void TestPlaylistFile::throughTheWindow()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("lists"));
    QVERIFY(QDir().mkpath(folder));
    const QString tagged = fixturePath(QStringLiteral("tags/utf8.mp3"));
    const QString untagged = fixturePath(QStringLiteral("tags/untagged.mp3"));
    QVERIFY(QFile::exists(tagged));
    const QString list = folder + QStringLiteral("/mix.m3u");
    // The stream is a file without tags: libVLC names it by its file name while it plays.
    FileServer server(untagged);
    // The server listens on the local machine only, so the stream row does not depend on a
    // network. It lives until the end of the test because the window plays from it.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString stream = server.url().toString();
    // Six entries: two local files, the stream, a missing file given relative to the list, a
    // Windows path and the list itself. The first five have titles, so the test can follow which
    // titles last and which are replaced.
    QVERIFY(writeFile(list,
        "#EXTM3U\n#EXTINF:1,Listed Title\n" + tagged.toUtf8() + "\n#EXTINF:1,Plain Name\n"
            + untagged.toUtf8() + "\n#EXTINF:-1,Night Radio\n" + stream.toUtf8()
            + "\n"
              "#EXTINF:5,Gone But Named\nmissing/gone.mp3\n#EXTINF:5,Drive\nC:\\Music\\old.mp3\n"
              "mix.m3u\n"));

    auto window = std::make_unique<MainWindow>(quietEngineArgs(), dir.filePath("session.json"));
    window->show();
    QTreeWidget *tree = window->playlist();
    QLabel *status = window->nowPlayingCard()->statusLabel;
    // A path with a line break, already in the playlist, cannot go into the saved list.
    const QString lineBreak = folder + QStringLiteral("/two\nlines.mp3");
    // This row is there before the list is opened, so opening has to append and not replace. It
    // also shifts the rows: the stream is at index 3 below.
    window->addPaths({ lineBreak }, false);

    // Has to be armed before the action is triggered, because trigger() returns only after the
    // file dialog has closed.
    answerFileDialog(list);
    window->playlistCard()->openListAction->trigger();
    // Checked before the background work is waited for, so the local rows still show the titles
    // from the list. Once their tags have been read, those titles are gone.
    QCOMPARE(rowTitles(tree),
        (QStringList {
            "two\nlines", "Listed Title", "Plain Name", "Night Radio", "Gone But Named" }));
    // A drive path and the list itself are different reasons, so the note gives only the total of
    // 2.
    QCOMPARE(status->text(), QStringLiteral("Skipped 2 entries"));
    // The tags replace a local file's listed title; the stream and the missing file keep theirs.
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 20000);
    QCOMPARE(rowTitles(tree),
        (QStringList { "two\nlines", QString::fromUtf8("Nächte — 夜の歌"), "untagged",
            "Night Radio", "Gone But Named" }));

    // Playing the stream: the engine's stand-in title (the file name) does not replace the
    // list's.
    bool named = false;
    // Records that the engine has reported the file name as the title at some point. Later status
    // changes cannot clear it.
    connect(window->backend(), &IMediaBackend::changed, this,
        [&](const MediaStatus &playing) { named = named || playing.title == "untagged.mp3"; });
    window->playItem(tree->topLevelItem(3));
    // Without this wait the next two checks could pass simply because the engine had not yet sent
    // its own title.
    QTRY_VERIFY_WITH_TIMEOUT(named, 20000);
    QCOMPARE(tree->topLevelItem(3)->text(PlaylistRows::Title), QStringLiteral("Night Radio"));
    QCOMPARE(window->nowPlayingCard()->titleLabel->text(), QStringLiteral("Night Radio"));
    window->backend()->stop();

    const QString saved = dir.filePath(QStringLiteral("saved.m3u8"));
    answerFileDialog(saved);
    window->playlistCard()->saveListAction->trigger();
    QCOMPARE(status->text(), QStringLiteral("Saved without 1 entry: line break"));
    const PlaylistFileContents back = readPlaylistFile(saved);
    // Only the stream is saved with a title; the local rows get theirs from tags or file names
    // again. The missing file is now an absolute path, since the saved list lies in another folder
    // and "missing/gone.mp3" would point elsewhere from there.
    QCOMPARE(back.entries,
        (QList<Entry> { { tagged, {} }, { untagged, {} }, { stream, QStringLiteral("Night Radio") },
            { folder + QStringLiteral("/missing/gone.mp3"), {} } }));
    window->close(); // closing saves the session
    // The first window is destroyed before a second one opens the same session file.
    window.reset();

    // The session brings the stream's title back; the local rows' come from the tag cache (the
    // missing file has none).
    window = std::make_unique<MainWindow>(quietEngineArgs(), dir.filePath("session.json"));
    // The row with the line break is back, because the session, unlike a list file, can hold it.
    // "Gone But Named" has become "gone", the file's name without its suffix.
    QCOMPARE(rowTitles(window->playlist()),
        (QStringList { "two\nlines", QString::fromUtf8("Nächte — 夜の歌"), "untagged",
            "Night Radio", "gone" }));
    window.reset();

    // A new session file gives an empty playlist, so every row below comes from the saved list.
    QTemporaryDir fresh;
    window = std::make_unique<MainWindow>(quietEngineArgs(), fresh.filePath("session.json"));
    window->show();
    answerFileDialog(saved);
    window->playlistCard()->openListAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window->pendingBackgroundWork(), 0, 20000);
    // Four rows are left: the one with the line break never entered the saved list, and the
    // missing file shows its name because its title was not saved.
    QCOMPARE(rowTitles(window->playlist()),
        (QStringList { QString::fromUtf8("Nächte — 夜の歌"), "untagged", "Night Radio", "gone" }));
}

// QTEST_MAIN supplies the QApplication that the windows, dialogs and timers above need; the tests
// run in the order in which their slots are declared.
QTEST_MAIN(TestPlaylistFile)
#include "tst_playlistfile.moc"
