// What an http(s) link in the playlist is: its service, its embed-player address, its label and
// the texts of its row.
#include "library/ServiceLinks.h"

#include <QTextDocument>
#include <QtTest>

namespace {

// Eleven characters, the only length the embed cases accept; the cases with 10 and 12 are built by
// shortening or extending this id.
const QString kId = QStringLiteral("dQw4w9WgXcQ");
const QString kList = QStringLiteral("PLx0sYbCqOb8TBPRdmBHs5Iftvv9TPboYG");

// An empty QUrl turns into an empty string, so "" in the embed column means that the link has no
// player address.
QString embedText(const QString &link)
{
    return youtubeEmbedUrl(QUrl(link)).toString(QUrl::FullyEncoded);
}

// The query is appended as it stands and must start with "&". Addresses are compared as text, so
// the order of parameters is part of what is checked: list comes before start.
QString embedOf(const QString &idOrSeries, const QString &query = QString())
{
    return QStringLiteral("https://www.youtube.com/embed/") + idOrSeries
        + QStringLiteral("?playsinline=1&autoplay=1") + query;
}

} // namespace

// Table-driven checks of the link functions: the service of a URL, its embed address, its label,
// the texts of a whole row and the tool tip's escaping. Each _data slot fills the table for the
// slot of the same name. An empty expected string means that the function has nothing to offer for
// that link.
class TestServiceLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void services_data();
    void services();
    void embedUrls_data();
    void embedUrls();
    void labels_data();
    void labels();
    void rowTexts_data();
    void rowTexts();
    void markupInToolTipsShowsAsText_data();
    void markupInToolTipsShowsAsText();
};

void TestServiceLinks::services_data()
{
    // Both columns are QString; Qt Test stores a streamed string literal as a QString, and + binds
    // tighter than <<, so a link with kId added is one value.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("service");
    QTest::newRow("youtube main domain") << "https://youtube.com/watch?v=" + kId << "YouTube";
    QTest::newRow("youtube www") << "https://www.youtube.com/watch?v=" + kId << "YouTube";
    QTest::newRow("youtube music subdomain") << "https://music.youtube.com/"
                                             << "YouTube";
    QTest::newRow("short link") << "https://youtu.be/" + kId << "YouTube";
    QTest::newRow("short link subdomain") << "https://www.youtu.be/" + kId << "YouTube";
    QTest::newRow("no-cookie domain")
        << "https://www.youtube-nocookie.com/embed/" + kId << "YouTube";
    QTest::newRow("plain http") << "http://youtube.com/watch?v=" + kId << "YouTube";
    QTest::newRow("spotify") << "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"
                             << "Spotify";
    QTest::newRow("spotify bare") << "https://spotify.com/"
                                  << "Spotify";
    QTest::newRow("apple music") << "https://music.apple.com/us/album/x/123"
                                 << "Apple Music";
    QTest::newRow("apple music subdomain") << "https://beta.music.apple.com/"
                                           << "Apple Music";
    // QUrl lower-cases the scheme and host while parsing, so the case in which a link was typed
    // must not matter.
    QTest::newRow("upper-case host") << "https://WWW.YouTube.COM/watch?v=" + kId << "YouTube";
    QTest::newRow("upper-case short host") << "HTTPS://YOUTU.BE/" + kId << "YouTube";
    QTest::newRow("upper-case spotify") << "https://OPEN.SPOTIFY.COM/x"
                                        << "Spotify";

    // Only the music host counts for this service; a path that mentions music does not.
    QTest::newRow("apple but not music") << "https://www.apple.com/music/"
                                         << "";
    // The domain has to be the end of the host, not its beginning. The next case shows the other
    // half of the rule: a longer name that merely ends in the same letters needs a dot before the
    // domain.
    QTest::newRow("look-alike suffix") << "https://youtube.com.evil.example/watch?v=" + kId << "";
    QTest::newRow("look-alike prefix") << "https://notyoutube.com/watch?v=" + kId << "";
    QTest::newRow("look-alike short") << "https://notyoutu.be/" + kId << "";
    QTest::newRow("look-alike apple") << "https://fakemusic.apple.com/"
                                      << "";
    QTest::newRow("other top-level domain") << "https://youtube.co/"
                                            << "";
    // Text before the @ is user info, and the host is what follows it.
    QTest::newRow("user info names the service") << "https://youtube.com@evil.example/"
                                                 << "";
    // The host alone would match; only http and https links are taken as service links.
    QTest::newRow("ftp scheme") << "ftp://youtube.com/watch?v=" + kId << "";
    QTest::newRow("stream scheme") << "rtsp://www.youtube.com/x"
                                   << "";
    // Here the service's name is a folder in the path, and the host is empty.
    QTest::newRow("file url") << "file:///home/me/youtube.com/a.mp3"
                              << "";
    QTest::newRow("local path") << "/home/me/www.youtube.com.mp3"
                                << "";
    // Without a scheme QUrl reads the whole text as a path, so there is no host to match.
    QTest::newRow("no scheme") << "www.youtube.com/watch?v=" + kId << "";
    QTest::newRow("plain stream") << "https://radio.example/live.mp3"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestServiceLinks::services()
{
    QFETCH(QString, link);
    QFETCH(QString, service);
    QCOMPARE(serviceForUrl(QUrl(link)), service);
}

void TestServiceLinks::embedUrls_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("embed");
    // The link's t parameter becomes start in the player address.
    QTest::newRow("short link with t=30")
        << "https://youtu.be/" + kId + "?t=30" << embedOf(kId, "&start=30");
    QTest::newRow("watch with v") << "https://www.youtube.com/watch?v=" + kId << embedOf(kId);
    QTest::newRow("v with list") << "https://www.youtube.com/watch?v=" + kId + "&list=" + kList
                                 << embedOf(kId, "&list=" + kList);
    // The link has t, list, v in that order, yet the result is id, list, start: the output order
    // is fixed and does not follow the link.
    QTest::newRow("list and start keep their order")
        << "https://www.youtube.com/watch?t=5&list=" + kList + "&v=" + kId
        << embedOf(kId, "&list=" + kList + "&start=5");
    // With no video id, the word videoseries takes its place in the path and the list says what to
    // play.
    QTest::newRow("list only") << "https://www.youtube.com/playlist?list=" + kList
                               << embedOf("videoseries", "&list=" + kList);
    // Ten characters is the lower limit for a list id; the next case has nine and yields nothing.
    QTest::newRow("shortest list") << "https://www.youtube.com/playlist?list=PL34567890"
                                   << embedOf("videoseries", "&list=PL34567890");
    QTest::newRow("list of 9 characters") << "https://www.youtube.com/playlist?list=PL3456789"
                                          << "";
    QTest::newRow("v of 10 characters") << "https://www.youtube.com/watch?v=dQw4w9WgXc"
                                        << "";
    QTest::newRow("v of 12 characters") << "https://www.youtube.com/watch?v=dQw4w9WgXcQQ"
                                        << "";
    // Still eleven characters long, so it is the dot that rules it out and not the length.
    QTest::newRow("v with a dot") << "https://www.youtube.com/watch?v=dQw4w9.gXcQ"
                                  << "";
    // %3D is decoded to "=" before the check, which leaves eleven characters with one that is not
    // allowed.
    QTest::newRow("v with an equals sign") << "https://www.youtube.com/watch?v=dQw4w9%3DgXcQ"
                                           << "";
    // After decoding, the value is the id followed by "&autoplay=0". It is refused as a whole, not
    // cut down to its first eleven characters, so no extra parameter slips into the player
    // address.
    QTest::newRow("v carrying more query")
        << "https://www.youtube.com/watch?v=" + kId + "%26autoplay%3D0"
        << "";
    // The two parameters are checked separately: a bad v is dropped and the good list is played
    // alone.
    QTest::newRow("bad v, good list") << "https://www.youtube.com/watch?v=short&list=" + kList
                                      << embedOf("videoseries", "&list=" + kList);
    QTest::newRow("bad v, short list") << "https://www.youtube.com/watch?v=short&list=PL1"
                                       << "";
    // The reverse of the bad v case: the list decodes to text with angle brackets and is dropped,
    // while the video still plays.
    QTest::newRow("list with markup")
        << "https://www.youtube.com/watch?v=" + kId + "&list=PL%3Cscript%3Ealert(1)"
        << embedOf(kId);
    QTest::newRow("shorts path") << "https://www.youtube.com/shorts/" + kId << embedOf(kId);
    // An id in the path wins over v. The same holds for the embed and short-link cases below.
    QTest::newRow("live path") << "https://www.youtube.com/live/" + kId + "?v=aaaaaaaaaaa"
                               << embedOf(kId);
    // The result uses the www host even though the link came from the no-cookie domain.
    QTest::newRow("embed path, v ignored")
        << "https://www.youtube-nocookie.com/embed/" + kId + "?v=aaaaaaaaaaa" << embedOf(kId);
    // The path id counts only when the path has exactly two parts. With a third part it is passed
    // over and v is used; the embed case after it has no v and so gives nothing.
    QTest::newRow("three-part shorts path, v kept") << "https://www.youtube.com/shorts/" + kId
            + "/extra?v=aaaaaaaaaaa" << embedOf("aaaaaaaaaaa");
    QTest::newRow("three-part embed path") << "https://www.youtube.com/embed/" + kId + "/extra"
                                           << "";
    QTest::newRow("path parts are case-sensitive") << "https://www.youtube.com/Shorts/" + kId << "";
    QTest::newRow("short link path wins over v")
        << "https://youtu.be/" + kId + "?v=aaaaaaaaaaa" << embedOf(kId);
    QTest::newRow("short link with a bad id") << "https://youtu.be/notanid"
                                              << "";
    // A subdomain of the short domain is still recognised as YouTube in services_data, but it
    // gives no player address, so the two answers can differ for one link.
    QTest::newRow("short link subdomain") << "https://www.youtu.be/" + kId << "";
    // A single trailing "s" is accepted, so 90s and 90 both give start=90.
    QTest::newRow("t=90s") << "https://youtu.be/" + kId + "?t=90s" << embedOf(kId, "&start=90");
    QTest::newRow("t=90") << "https://youtu.be/" + kId + "?t=90" << embedOf(kId, "&start=90");
    // Mixed minutes and seconds are not understood. The start time is left out and the video plays
    // from the beginning, as it does for zero and negative values.
    QTest::newRow("t=1m30s") << "https://youtu.be/" + kId + "?t=1m30s" << embedOf(kId);
    QTest::newRow("t=0") << "https://youtu.be/" + kId + "?t=0" << embedOf(kId);
    QTest::newRow("t negative") << "https://youtu.be/" + kId + "?t=-20" << embedOf(kId);
    QTest::newRow("start over t") << "https://www.youtube.com/watch?v=" + kId + "&t=90&start=45"
                                  << embedOf(kId, "&start=45");
    // Zero is a valid number, so start is taken and t=90 is not looked at; a start of zero then
    // adds no parameter. A start that is not a number, as in the next case, does fall back to t.
    QTest::newRow("start=0 does not fall back")
        << "https://www.youtube.com/watch?v=" + kId + "&start=0&t=90" << embedOf(kId);
    QTest::newRow("start not a number falls back") << "https://www.youtube.com/watch?v=" + kId
            + "&start=soon&t=20" << embedOf(kId, "&start=20");
    QTest::newRow("upper-case host") << "https://WWW.YOUTUBE.COM/watch?v=" + kId << embedOf(kId);
    QTest::newRow("music subdomain") << "https://music.youtube.com/watch?v=" + kId << embedOf(kId);
    QTest::newRow("plain http link") << "http://youtube.com/watch?v=" + kId << embedOf(kId);
    QTest::newRow("ftp scheme") << "ftp://www.youtube.com/watch?v=" + kId << "";
    QTest::newRow("look-alike host") << "https://youtube.com.evil.example/watch?v=" + kId << "";
    QTest::newRow("spotify") << "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"
                             << "";
    QTest::newRow("no id at all") << "https://www.youtube.com/"
                                  << "";
}

void TestServiceLinks::embedUrls()
{
    QFETCH(QString, link);
    QFETCH(QString, embed);
    QCOMPARE(embedText(link), embed);
}

void TestServiceLinks::labels_data()
{
    // The label is built from the link alone, without a stored title. The start time in the first
    // case leaves no trace in it.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("label");
    QTest::newRow("video") << "https://youtu.be/" + kId + "?t=30"
                           << "YouTube \u00b7 " + kId;
    QTest::newRow("shorts") << "https://www.youtube.com/shorts/" + kId << "YouTube \u00b7 " + kId;
    // A list parameter decides the label even beside a good video id, although the embed address
    // for the same link names the video.
    QTest::newRow("v with list") << "https://www.youtube.com/watch?v=" + kId + "&list=" + kList
                                 << "YouTube playlist";
    // Its presence is enough for the label: "x" is far too short to reach the embed address, yet
    // the link is still called a playlist.
    QTest::newRow("invalid list still a playlist")
        << "https://www.youtube.com/watch?v=" + kId + "&list=x"
        << "YouTube playlist";
    QTest::newRow("no usable id") << "https://www.youtube.com/watch?v=dQw4w9WgXc"
                                  << "YouTube video";
    // The id is readable in the link, but this host gives no player address, and the label falls
    // back to the general text in the same way.
    QTest::newRow("short link subdomain") << "https://www.youtu.be/" + kId << "YouTube video";
    QTest::newRow("spotify") << "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"
                             << "Spotify \u00b7 External link";
    QTest::newRow("apple music") << "https://music.apple.com/us/album/x/123"
                                 << "Apple Music \u00b7 External link";
    QTest::newRow("no service") << "https://radio.example/live.mp3"
                                << "";
}

void TestServiceLinks::labels()
{
    QFETCH(QString, link);
    QFETCH(QString, label);
    QCOMPARE(serviceEntryLabel(QUrl(link)), label);
}

void TestServiceLinks::rowTexts_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("storedTitle");
    // The six texts are matched by position with the list built in rowTexts, so a new field has to
    // be added in both places and in each case.
    QTest::addColumn<QStringList>("texts"); // title, artist, album, duration, icon, tool tip
    const QString video = "https://youtu.be/" + kId;
    const QString spotify = QStringLiteral("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC");
    const QString apple = QStringLiteral("https://music.apple.com/us/album/x/123");
    // Without a stored title the label from serviceEntryLabel fills the title.
    QTest::newRow("youtube, no stored title")
        << video << ""
        << QStringList { "YouTube \u00b7 " + kId, "YouTube", "YouTube player", "\u2014", "youtube",
               "Double-click to play inside Noctyr Player.\n" + video };
    // Only the first text changes against the case before; a stored title leaves artist, album,
    // duration, icon and tool tip as they were.
    QTest::newRow("youtube, stored title")
        << video << "Night Mass (Live)"
        << QStringList { "Night Mass (Live)", "YouTube", "YouTube player", "\u2014", "youtube",
               "Double-click to play inside Noctyr Player.\n" + video };
    // Services without a player inside the program get the link icon and texts that announce the
    // browser.
    QTest::newRow("spotify") << spotify << ""
                             << QStringList { "Spotify \u00b7 External link", "Spotify",
                                    "Opens in browser", "\u2014", "link",
                                    "External service link. Double-click to open in your "
                                    "browser.\n"
                                        + spotify };
    QTest::newRow("apple music") << apple << ""
                                 << QStringList { "Apple Music \u00b7 External link", "Apple Music",
                                        "Opens in browser", "\u2014", "link",
                                        "External service link. Double-click to open in your "
                                        "browser.\n"
                                            + apple };
    // A stored title is given, yet all six texts stay empty: for a link of no known service this
    // function supplies nothing, not even the title it was handed.
    QTest::newRow("no service") << "https://radio.example/live.mp3"
                                << "Kept out" << QStringList { "", "", "", "", "", "" };
}

void TestServiceLinks::rowTexts()
{
    QFETCH(QString, link);
    QFETCH(QString, storedTitle);
    QFETCH(QStringList, texts);
    const ServiceRowTexts row = serviceRowTexts(link, storedTitle);
    QCOMPARE(
        (QStringList { row.title, row.artist, row.album, row.duration, row.iconName, row.toolTip }),
        texts);
    // The icon colour must be valid exactly when texts are expected. An empty title marks the case
    // without a service, which must leave the colour unset.
    QCOMPARE(row.iconColour.isValid(), !texts.first().isEmpty());
    if (row.iconColour.isValid())
        QCOMPARE(row.iconColour, QColor(0xd9, 0xd6, 0xd5));
}

void TestServiceLinks::markupInToolTipsShowsAsText_data()
{
    QTest::addColumn<QString>("text");
    const QString link = "https://youtu.be/" + kId;
    // The column holds the tool tip before escaping, with the title's markup still in it. It
    // doubles as the expected result, since the reader should see precisely these characters.
    QTest::newRow("bold title") << titledYouTubeToolTip(QStringLiteral("<b>Live</b> & loud"), link);
    // Parsed as HTML, this title would put an image element into the document, which the last
    // check of the test looks for.
    QTest::newRow("image and script") << titledYouTubeToolTip(
        QStringLiteral("<img src=\"file:///etc/passwd\"><script>x()</script>"), link);
    // The five characters of "&amp;" must be shown as typed. This fails if only angle brackets are
    // escaped and the ampersand is left alone.
    QTest::newRow("entity") << titledYouTubeToolTip(QStringLiteral("Tom &amp; Jerry"), link);
    // HTML folds a run of spaces into one, so the double space survives only if the escaping takes
    // care of it.
    QTest::newRow("spacing") << titledYouTubeToolTip(QStringLiteral("a  <i>b</i>"), link);
    // Here the markup sits in the link's query, not in a title. The text also has a line break
    // before the link, which has to come back as a line break.
    QTest::newRow("plain help text")
        << serviceRowTexts("https://www.youtube.com/watch?v=" + kId + "&x=<b>").toolTip;
}

void TestServiceLinks::markupInToolTipsShowsAsText()
{
    QFETCH(QString, text);
    QTextDocument shown;
    // QTextDocument stands in for the rich-text display: what it shows after parsing the escaped
    // tool tip must equal the original text, character for character.
    shown.setHtml(plainTextToolTip(text));
    QCOMPARE(shown.toPlainText(), text);
    // toHtml writes a shown "<" as an entity, so a literal <img can come only from a real image in
    // the document.
    QVERIFY(shown.toHtml().indexOf(QLatin1String("<img")) < 0);
}

// QTextDocument works with fonts and needs a GUI application object, so this test cannot use the
// main without an application that the play-order test has.
QTEST_MAIN(TestServiceLinks)
#include "tst_servicelinks.moc"
