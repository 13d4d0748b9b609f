// The online synced-lyrics search against a real HTTP server on 127.0.0.1, and the hand-over
// to the local transcription.
#include "TestMedia.h"
#include "TranscribeHarness.h"

#include "lyrics/LyricsLookup.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <QUrlQuery>

namespace {

// A small HTTP/1.1 server that answers every request the same way and records the requests.
class SearchServer : public QObject
{
public:
    // Silent takes the request and never replies, and Huge sends a 50 MB body. The others reply at
    // once with a short one.
    enum class Mode { Json, NotFound, Silent, NotJson, Huge };

    // The body is sent in Json mode only.
    explicit SearchServer(Mode mode, QByteArray body = {})
        : m_mode(mode)
        , m_body(std::move(body))
    {
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // base() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Counted on connecting, before a byte is read, so a test can tell "no connection"
                // from "no complete request".
                ++connections;
                // Sockets stay alive as long as this object, so a pointer used as a key in
                // m_buffers is not reused for a later connection.
                socket->setParent(this);
                QObject::connect(
                    socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

    int connections = 0;
    QList<QByteArray> requests;

private:
    // Collects bytes until the blank line that ends the headers, since a request can arrive in
    // several pieces. A GET has no body, so the request is complete then.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        // Set before replying, so bytes that come later on the same socket neither record a second
        // request nor send a second reply.
        socket->setProperty("answered", true);
        requests.append(buffer);
        switch (m_mode) {
        // The connection stays open without a reply, so the client has to give up by its own time
        // limit.
        case Mode::Silent:
            return;
        case Mode::Json:
            answer(socket, "200 OK", "application/json", m_body);
            return;
        case Mode::NotJson:
            answer(socket, "200 OK", "text/html", "<html><body>Service down</body></html>");
            return;
        case Mode::NotFound:
            answer(socket, "404 Not Found", "application/json", "{\"message\":\"not found\"}");
            return;
        case Mode::Huge:
            startHuge(socket);
            return;
        }
    }

    // The socket is not closed here; Content-Length tells the client where the body ends.
    static void answer(
        QTcpSocket *socket, const char *status, const char *type, const QByteArray &body)
    {
        socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body);
    }

    // 50 MB of a JSON array, fed as the client takes it.
    void startHuge(QTcpSocket *socket)
    {
        constexpr qint64 kTotal = 50 * 1000 * 1000;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(kTotal) + "\r\nConnection: close\r\n\r\n[");
        // Starts at 1 because the opening bracket, sent along with the headers, is already part of
        // the body. The count is shared so that it lives on between calls of feed.
        auto sent = std::make_shared<qint64>(1);
        auto feed = [socket, sent] {
            static const QByteArray block(1 << 20, ' ');
            // Stops queueing once 2 MiB wait in the socket, so a client that reads slowly or hangs
            // up does not leave the whole body in memory.
            while (socket->bytesToWrite() < (2 << 20) && *sent < kTotal) {
                // The last block is cut to fit the announced length: after 47 full blocks and the
                // bracket, 716927 bytes remain.
                const qint64 n = std::min<qint64>(block.size(), kTotal - *sent);
                socket->write(block.left(n));
                *sent += n;
            }
        };
        // Each time the socket has passed some data on, the queue is filled up again. The socket
        // is also the context, so the connection ends with it.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
    }

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Both lists grow with every callback, so a test can check the order of the statuses and that no
// second result came.
struct Outcome
{
    QStringList statuses;
    QList<LyricsData> results;
};

// Splitting at the line feed leaves a carriage return on each line, which trimming removes. Names
// are compared without case, as HTTP asks, and only the first colon divides, so values may hold
// colons. A missing header gives an empty array.
QByteArray headerOf(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The status texts are compared whole, so a change of wording in the lookup has to be made here
// too. They also show which step ran: search, transcription or alignment.
const QString kSearching = QStringLiteral("Searching synced transcript & analyzing audio\u2026");
const QString kTranscribing
    = QStringLiteral("Transcribing vocals from audio with Whisper AI\u2026");
const QString kAligning = QStringLiteral("Aligning lyrics to vocals with Whisper AI\u2026");

} // namespace

// The first tests check the pure helpers for titles, queries and the choice of a result. The
// others run the whole lookup through start(). Server and client share the test's thread, so
// nothing moves until QTRY or qWait runs the event loop.
class TestLrclib : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanTitles_data();
    void cleanTitles();
    void queries_data();
    void queries();
    void choice_data();
    void choice();
    void closestSyncedResultWins();
    void plainOnlyGoesToAlignment();
    void failuresFallThrough_data();
    void failuresFallThrough();
    void knownLyricsMakeNoRequest();
    void noNetworkManager();
    void contextGoneNoCallback();

private:
    // The callbacks hold outcome by reference, so it must outlive the lookup or the context. The
    // base address sends the search to the test server.
    void start(QObject *context, QNetworkAccessManager *nam, const QUrl &base, const QString &path,
        const QString &title, const QString &artist, qint64 durationMs, const QString &known,
        Outcome &outcome)
    {
        Lyrics::autoTranscribeAsync(
            context, nam, path, title, artist, durationMs, known,
            [&outcome](const QString &s) { outcome.statuses << s; },
            [&outcome](const LyricsData &d) { outcome.results << d; }, base);
    }
};

void TestLrclib::cleanTitles_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Three steps show here: the leading number with its dash goes, the underscore becomes a
    // space, and both bracketed decorations are removed.
    QTest::newRow("number, underscore, decorations") << "03 - Night_Mass (Official Video) [HD]"
                                                     << "Night Mass";
    QTest::newRow("live in brackets, number with dot") << "01. Dies Irae (Live)"
                                                       << "Dies Irae";
    QTest::newRow("remaster, case-insensitive") << "Requiem (REMASTERED 2011)"
                                                << "Requiem";
    // Only brackets with known decorations go, since others can be part of the title.
    QTest::newRow("other brackets stay") << "Song (feat. Someone)"
                                         << "Song (feat. Someone)";
    // A leading number is dropped only with a separator after it, or this title would become
    // empty.
    QTest::newRow("number without separator stays") << "1999"
                                                    << "1999";
}

void TestLrclib::cleanTitles()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(cleanTitle(in), out);
}

void TestLrclib::queries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("query");
    QTest::newRow("placeholder artist") << "/m/a.mp3"
                                        << "01. Dies Irae (Live)"
                                        << "\u2014"
                                        << "Dies Irae";
    // The file name without folder and suffix stands in for the title and is cleaned the same way;
    // the artist goes in front.
    QTest::newRow("file name for a missing title") << "/m/07 - Requiem_Aeternam.flac"
                                                   << ""
                                                   << "Umbravox"
                                                   << "Umbravox Requiem Aeternam";
    QTest::newRow("local audio placeholder") << "/m/x.mp3"
                                             << "Vigil"
                                             << "Local audio"
                                             << "Vigil";
}

void TestLrclib::queries()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, query);
    QCOMPARE(lrclibQuery(path, title, artist), query);
}

void TestLrclib::choice_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QString>("synced");
    QTest::addColumn<QString>("plain");
    // Against a track of 242.0 s the results are 1.0, 1.5 and 2.8 s off, so the first one wins.
    // The plain text comes from the second: the two are chosen independently.
    const QByteArray three = R"([{"duration":241.0,"syncedLyrics":"[00:01.00]a"},
        {"duration":243.5,"syncedLyrics":"[00:01.00]b","plainLyrics":"b"},
        {"duration":239.2,"syncedLyrics":"[00:01.00]c"}])";
    QTest::newRow("closest duration") << three << qint64(242000) << "[00:01.00]a"
                                      << "b";
    // With a duration of 0 there is nothing to compare, so the first synced result stays, even
    // though another follows.
    QTest::newRow("no track duration: first") << R"([{"duration":300,"syncedLyrics":"[00:01.00]x"},
        {"duration":242,"syncedLyrics":"[00:01.00]y"}])"_qba
                                              << qint64(0) << "[00:01.00]x"
                                              << "";
    // Both are 1 s off. Only a strictly smaller difference replaces the earlier result.
    QTest::newRow("equal distance: earlier stays")
        << R"([{"duration":241,"syncedLyrics":"[00:01.00]x"},{"duration":243,"syncedLyrics":"[00:01.00]y"}])"_qba
        << qint64(242000) << "[00:01.00]x"
        << "";
    // There is no limit on the difference: 30 s against 600 s is still accepted. The synced text
    // is trimmed.
    QTest::newRow("far off is still taken")
        << R"([{"duration":30,"syncedLyrics":" [00:01.00]x "}])"_qba << qint64(600000)
        << "[00:01.00]x"
        << "";
    // A null synced text is skipped, and so is a plain text of spaces only; the first plain text
    // with content is kept, not the last.
    QTest::newRow("null synced, plain kept")
        << R"([{"duration":242,"syncedLyrics":null,"plainLyrics":"  "},{"plainLyrics":"first\nplain"},{"plainLyrics":"second"}])"_qba
        << qint64(242000) << ""
        << "first\nplain";
    // A duration that is not a number counts as 0 s off and beats the first result, which is 8 s
    // off.
    QTest::newRow("missing duration counts as zero difference")
        << R"([{"duration":250,"syncedLyrics":"[00:01.00]x"},{"duration":"n/a","syncedLyrics":"[00:01.00]y"}])"_qba
        << qint64(242000) << "[00:01.00]y"
        << "";
    // A single object at the top level is not searched, even if it holds synced lyrics.
    QTest::newRow("not an array") << R"({"syncedLyrics":"[00:01.00]x"})"_qba << qint64(0) << ""
                                  << "";
    QTest::newRow("not JSON") << "<html>"_qba << qint64(0) << ""
                              << "";
}

void TestLrclib::choice()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, durationMs);
    QFETCH(QString, synced);
    QFETCH(QString, plain);
    const LrclibChoice c = chooseLrclibResult(body, durationMs);
    QCOMPARE(c.synced, synced);
    QCOMPARE(c.plain, plain);
}

void TestLrclib::closestSyncedResultWins()
{
    SearchServer server(SearchServer::Mode::Json,
        R"([{"duration":243.5,"syncedLyrics":"[00:02.00]Wrong one"},
                            {"duration":241.0,"syncedLyrics":"[00:01.00]Night falls\n[00:04.50]On the mass"},
                            {"duration":239.2,"syncedLyrics":"[00:03.00]Also wrong"}])");
    QNetworkAccessManager nam;
    QObject context;
    Outcome outcome;
    // The title is empty, so the query has to come from the file name. The best match is second in
    // the reply, so taking the first result would fail.
    start(&context, &nam, server.base(), QStringLiteral("/m/03 - Night_Mass.mp3"), QString(),
        QStringLiteral("Umbravox"), 242000, QString(), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.results.size(), 1, 10000);
    const LyricsData &r = outcome.results[0];
    QCOMPARE(r.source, QStringLiteral("Auto-Transcript (Synced LRC)"));
    QVERIFY(r.synced);
    QCOMPARE(r.lines.size(), 2);
    QCOMPARE(r.lines[1].timeMs, 4500);
    QCOMPARE(r.lines[1].text, QStringLiteral("On the mass"));
    // Only the search status is there: a synced hit ends the lookup without any transcription.
    QCOMPARE(outcome.statuses, QStringList { kSearching });

    QCOMPARE(server.requests.size(), 1);
    const QByteArray request = server.requests[0];
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    QVERIFY(requestLine.startsWith("GET /api/search?"));
    // The second word of the request line is the path with its query, which QUrl reads without a
    // host.
    const QUrl url(QString::fromLatin1(requestLine.split(' ')[1]));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
        QStringLiteral("Umbravox Night Mass"));
    // The query is the sole parameter. The duration is not sent and only serves to choose among
    // the results.
    QCOMPARE(QUrlQuery(url).queryItems().size(), 1);
    // The version is part of the expected text, so it has to follow the User-Agent that the lookup
    // sends.
    QVERIFY(headerOf(request, "User-Agent").startsWith("NoctyrPlayer/1.1.6 ("));
    QVERIFY(headerOf(request, "User-Agent").endsWith(")"));
    QCOMPARE(headerOf(request, "Accept"), QByteArray("application/json"));
    // Leaves time for a second callback, which the check after it would catch.
    QTest::qWait(200);
    QCOMPARE(outcome.results.size(), 1);
}

void TestLrclib::plainOnlyGoesToAlignment()
{
    QStringList lines;
    for (const TimedText &t : fixtureLineTimes())
        lines << t.text;
    QByteArray plain = lines.join(u'\n').toUtf8();
    // A JSON string must not hold raw line ends, so they are written as escapes. Quotes or
    // backslashes in the fixture's lines would need escaping too.
    SearchServer server(SearchServer::Mode::Json,
        R"([{"duration":21,"syncedLyrics":null,"plainLyrics":")" + plain.replace("\n", "\\n")
            + R"("}])");
    QNetworkAccessManager nam;
    QObject context;
    Outcome outcome;
    start(&context, &nam, server.base(), fixturePath("transcribe4.wav"),
        QStringLiteral("Four Lines"), QStringLiteral("Fixture"), 21000, QString(), outcome);
    // The real alignment runs here, hence the long limit.
    QTRY_COMPARE_WITH_TIMEOUT(outcome.results.size(), 1, 120000);
    // Only the first two statuses are fixed; the alignment may report more after them.
    QCOMPARE(outcome.statuses.mid(0, 2), (QStringList { kSearching, kAligning }));
    const LyricsData &r = outcome.results[0];
    QVERIFY(r.synced);
    // Only the start and end of the source are checked, so the part between them may vary with the
    // way the lines were timed.
    QVERIFY(r.source.startsWith(QStringLiteral("Auto-Transcript (")));
    QVERIFY(r.source.endsWith(QStringLiteral("Synced Lyrics)")));
    QCOMPARE(r.lines.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(r.lines[i].text, lines[i]);
    // The text is the LRC form with title and artist headers, not the plain lyrics that came from
    // the server.
    QVERIFY(r.text.startsWith(QStringLiteral("[ti:Four Lines]\n[ar:Fixture]\n")));
}

void TestLrclib::failuresFallThrough_data()
{
    // The mode travels as an int and is cast back in the test, so the enum needs no registration
    // as a meta type.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minMs");
    QTest::newRow("404") << int(SearchServer::Mode::NotFound) << 0;
    // A server that stays silent must be given nearly 4 s before the lookup moves on.
    QTest::newRow("server never answers") << int(SearchServer::Mode::Silent) << 3900;
    QTest::newRow("not JSON") << int(SearchServer::Mode::NotJson) << 0;
    // The body is far larger than a search reply. The time limit in the test checks that it does
    // not hold up the lookup.
    QTest::newRow("50 MB body") << int(SearchServer::Mode::Huge) << 0;
}

void TestLrclib::failuresFallThrough()
{
    QFETCH(int, mode);
    QFETCH(int, minMs);
    SearchServer server { SearchServer::Mode(mode) };
    QNetworkAccessManager nam;
    QObject context;
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    start(&context, &nam, server.base(), fixturePath("ambient10s.wav"), QStringLiteral("Quiet"),
        QString(), 10000, QString(), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.results.size(), 1, 60000);
    QVERIFY(clock.elapsed() >= minMs);
    // The 20 s on top of the minimum cover the local transcription as well as the search.
    QVERIFY2(clock.elapsed() < minMs + 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(outcome.statuses, (QStringList { kSearching, kTranscribing }));
    // One request in all: a failed search is not tried again.
    QCOMPARE(server.requests.size(), 1);
    const LyricsData &r = outcome.results[0];
    // Every failure ends in the same result, a single line from the local transcription of the
    // ambient recording.
    QCOMPARE(r.source, QStringLiteral("Auto-Transcript (Acoustic Phrase Map)"));
    QCOMPARE(r.lines.size(), 1);
}

// With lyrics at hand the lookup goes straight to the alignment. The server is running, so a
// search would show up in its count of connections.
void TestLrclib::knownLyricsMakeNoRequest()
{
    SearchServer server(SearchServer::Mode::Json, "[]");
    QNetworkAccessManager nam;
    QObject context;
    Outcome outcome;
    start(&context, &nam, server.base(), fixturePath("ambient10s.wav"), QStringLiteral("Quiet"),
        QString(), 10000, QStringLiteral("first line\nsecond line"), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.results.size(), 1, 60000);
    // value(0) gives an empty string when there is no status, so the test fails with a message
    // instead of an assertion.
    QCOMPARE(outcome.statuses.value(0), kAligning);
    QCOMPARE(server.connections, 0);
    QCOMPARE(outcome.results[0].lines.size(), 2);
    QCOMPARE(outcome.results[0].source, QStringLiteral("Auto-Transcript (Audio-Synced Lyrics)"));
}

void TestLrclib::noNetworkManager()
{
    QObject context;
    Outcome outcome;
    // Without a network manager the address must not matter. The search is skipped with its
    // status, and transcription comes first.
    start(&context, nullptr, QUrl(QStringLiteral("http://127.0.0.1:9")),
        fixturePath("ambient10s.wav"), QStringLiteral("Quiet"), QString(), 10000, QString(),
        outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.results.size(), 1, 60000);
    QCOMPARE(outcome.statuses, QStringList { kTranscribing });
}

void TestLrclib::contextGoneNoCallback()
{
    SearchServer server(SearchServer::Mode::Silent);
    QNetworkAccessManager nam;
    Outcome outcome;
    // Created on the heap so that it can be deleted while the search is still running.
    auto *context = new QObject;
    start(context, &nam, server.base(), fixturePath("ambient10s.wav"), QStringLiteral("Quiet"),
        QString(), 10000, QString(), outcome);
    // Deleting the context before the request has arrived would test a search that had barely
    // begun.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
    delete context;
    // Longer than the silent server is given in failuresFallThrough, so a time limit that ignored
    // the deleted context would have led on to the next step by now.
    QTest::qWait(5000);
    QCOMPARE(outcome.results.size(), 0);
    // The one status was reported before the deletion; a transcription status here would mean that
    // the lookup went on without its context.
    QCOMPARE(outcome.statuses, QStringList { kSearching });
}

QTEST_GUILESS_MAIN(TestLrclib)
#include "tst_lrclib.moc"
