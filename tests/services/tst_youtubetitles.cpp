// The YouTube title lookup against a real HTTP server on 127.0.0.1: what it asks, what it
// takes from an answer, and that nothing unexpected (errors, redirects, floods, silence) keeps
// the next link from going.
#include "ScriptedHttpServer.h"

#include "services/YouTubeTitleLookup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QtTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Time-outs small enough that the hang cases take well under a second each.
constexpr int kTransferTimeoutMs = 300;
constexpr int kAbortAfterMs = 900;
constexpr int kWaitMs = 5000;

QString linkOf(const QString &id)
{
    return QStringLiteral("https://youtu.be/") + id;
}

const QString kGoodId = QStringLiteral("goodVideo01");
const QString kBadId = QStringLiteral("badVideo001");

QString videoIdOf(const ScriptedHttpServer::Request &request)
{
    const QUrl watch(
        QUrlQuery(request.url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
    return QUrlQuery(watch).queryItemValue(QStringLiteral("v"));
}

QByteArray titleJson(const QString &title)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("title"), title },
                             { QStringLiteral("type"), QStringLiteral("video") } })
        .toJson(QJsonDocument::Compact);
}

void answerTitle(QTcpSocket *socket, const QString &title)
{
    ScriptedHttpServer::answer(socket, "200 OK", "application/json", titleJson(title));
}

using Answer = ScriptedHttpServer::Responder;

// A server, a lookup pointed at it, and what the lookup said: titles by link, and the links
// whose request ended, in order. With holdAnswers the server keeps each request's connection
// in `held` until the test answers it.
struct Rig
{
    explicit Rig(Answer answer = {}, int transferTimeoutMs = kTitleTransferTimeoutMs,
        int abortAfterMs = kTitleAbortAfterMs)
        : server(std::move(answer))
        , lookup(&network, nullptr, server.base(), transferTimeoutMs, abortAfterMs)
    {
        QObject::connect(&lookup, &YouTubeTitleLookup::titleFound,
            [this](const QString &link, const QString &title) { titles.insert(link, title); });
        QObject::connect(&lookup, &YouTubeTitleLookup::lookupFinished,
            [this](const QString &link) { finished.append(link); });
    }

    void holdAnswers()
    {
        server.setResponder([this](QTcpSocket *socket, const ScriptedHttpServer::Request &) {
            waitingAtArrival.append(held.size());
            held.append(socket);
        });
    }

    void start(const QStringList &links)
    {
        lookup.enqueue(links);
        lookup.fetchNextYouTubeTitle();
    }

    bool idle() const { return !lookup.titleRequestActive() && lookup.titleQueue().isEmpty(); }

    ScriptedHttpServer server;
    QNetworkAccessManager network;
    YouTubeTitleLookup lookup;
    QHash<QString, QString> titles;
    QStringList finished;
    QList<QPointer<QTcpSocket>> held;
    // How many held requests were still unanswered as each request came.
    QList<qsizetype> waitingAtArrival;
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestYouTubeTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestAndTitle();
    void oneRequestPerLink();
    void linksWithoutVideoAreNeverAsked();
    void removedWhileQueuedSendsNothing();
    void removedInFlightCachesNothing();
    void answerTexts_data();
    void answerTexts();
    void failuresLeaveTheRowAndTheNextGoes_data();
    void failuresLeaveTheRowAndTheNextGoes();
    void floodIsCutOffWhileArriving();
    void abandonedLookupStaysQuiet();
};

void TestYouTubeTitles::requestAndTitle()
{
    Rig rig([](QTcpSocket *socket, const ScriptedHttpServer::Request &) {
        answerTitle(socket, QStringLiteral("Night Mass"));
    });
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=%1&t=30").arg(kGoodId);
    QCOMPARE(rig.lookup.enqueue({ link }), 1);
    rig.lookup.fetchNextYouTubeTitle();
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);

    QCOMPARE(rig.titles.value(link), QStringLiteral("Night Mass"));
    QCOMPARE(rig.server.requests.size(), 1);
    const ScriptedHttpServer::Request &request = rig.server.requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.url.path(), QStringLiteral("/oembed"));
    const QList<std::pair<QString, QString>> items
        = QUrlQuery(request.url).queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].first, QStringLiteral("url"));
    QCOMPARE(items[0].second, QStringLiteral("https://www.youtube.com/watch?v=") + kGoodId);
    QCOMPARE(items[1], std::make_pair(QStringLiteral("format"), QStringLiteral("json")));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("User-Agent"), QByteArray("NoctyrPlayer/" NOCTYR_VERSION));
    QVERIFY(rig.idle());

    // The production service and limits are the defaults.
    const YouTubeTitleLookup plain(nullptr);
    const QNetworkRequest real = plain.titleRequest(kGoodId);
    QCOMPARE(
        real.url().toString(QUrl::RemoveQuery), QStringLiteral("https://www.youtube.com/oembed"));
    QCOMPARE(real.transferTimeout(), 10000);
    QCOMPARE(real.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
        int(QNetworkRequest::ManualRedirectPolicy));
}

// Two rows holding one link, a link queued again while in flight, and a link whose title the
// session already keeps: one request in all.
void TestYouTubeTitles::oneRequestPerLink()
{
    Rig rig;
    rig.holdAnswers();
    const QString link = linkOf(kGoodId);
    const QString cached = linkOf(QStringLiteral("cachedVid01"));
    const QJsonObject stored { { cached, QStringLiteral("Known already") } };

    QCOMPARE(rig.lookup.enqueue({ link, link, cached }, stored), 1);
    rig.lookup.fetchNextYouTubeTitle();
    QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
    QCOMPARE(rig.lookup.enqueue({ link }, stored), 0);
    QVERIFY(rig.lookup.titleRequestActive());
    answerTitle(rig.held.first(), QStringLiteral("Vespers"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.idle(), kWaitMs);

    QCOMPARE(rig.titles, (QHash<QString, QString> { { link, QStringLiteral("Vespers") } }));
    QCOMPARE(rig.server.requests.size(), 1);
    // Done, it may be asked again (a row added later, after a failed lookup).
    QCOMPARE(rig.lookup.enqueue({ link }), 1);
}

void TestYouTubeTitles::linksWithoutVideoAreNeverAsked()
{
    Rig rig([](QTcpSocket *socket, const ScriptedHttpServer::Request &r) {
        answerTitle(socket, QStringLiteral("Title of ") + videoIdOf(r));
    });
    const QString playlist
        = QStringLiteral("https://www.youtube.com/playlist?list=PLx0sYbCqOb8TBPRdmBHs5Iftvv9TP");
    const QString noId = QStringLiteral("https://www.youtube.com/watch?v=tooShort");
    const QString shortSubdomain = QStringLiteral("https://www.youtu.be/") + kBadId;
    const QString good = linkOf(kGoodId);
    // Not YouTube at all: never queued.
    QCOMPARE(
        rig.lookup.enqueue({ QStringLiteral("https://open.spotify.com/track/4uLU6hMCjMI7"),
            QStringLiteral("https://radio.example/live.mp3"), QStringLiteral("/music/a.mp3") }),
        0);
    rig.start({ playlist, noId, shortSubdomain, good });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(good), kWaitMs);

    QCOMPARE(rig.server.requests.size(), 1);
    QCOMPARE(videoIdOf(rig.server.requests.first()), kGoodId);
    QCOMPARE(rig.titles.keys(), QStringList { good });
    QCOMPARE(rig.finished, QStringList { good });
}

void TestYouTubeTitles::removedWhileQueuedSendsNothing()
{
    Rig rig;
    rig.holdAnswers();
    const QString first = linkOf(kGoodId), removed = linkOf(kBadId);
    const QString last = linkOf(QStringLiteral("lastVideo01"));
    QSet<QString> rows { first, removed, last };
    rig.lookup.setLinkWanted([&rows](const QString &link) { return rows.contains(link); });

    rig.start({ first, removed, last });
    QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
    rows.remove(removed);
    answerTitle(rig.held.takeFirst(), QStringLiteral("First"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
    answerTitle(rig.held.takeFirst(), QStringLiteral("Last"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.idle(), kWaitMs);

    QCOMPARE(rig.server.requests.size(), 2);
    QCOMPARE(videoIdOf(rig.server.requests[1]), QStringLiteral("lastVideo01"));
    QCOMPARE(rig.finished, (QStringList { first, last }));
    QCOMPARE(rig.titles.size(), 2);
    // One request at a time: none came while another waited for its answer.
    QCOMPARE(rig.waitingAtArrival, (QList<qsizetype> { 0, 0 }));
}

void TestYouTubeTitles::removedInFlightCachesNothing()
{
    Rig rig;
    rig.holdAnswers();
    const QString link = linkOf(kGoodId);
    QSet<QString> rows { link };
    rig.lookup.setLinkWanted([&rows](const QString &l) { return rows.contains(l); });

    rig.start({ link });
    QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
    rows.clear();
    answerTitle(rig.held.first(), QStringLiteral("Compline"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.finished, QStringList { link }, kWaitMs);
    QVERIFY(rig.titles.isEmpty());
    QVERIFY(rig.idle());
}

void TestYouTubeTitles::answerTexts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    const QString longTitle = QString(700, u'x');
    const QString pairAtCut
        = QString(499, u'y') + QStringLiteral("\U0001D11E") + QStringLiteral("z");
    QTest::newRow("plain") << titleJson(QStringLiteral("Night Mass")) << "Night Mass";
    QTest::newRow("tabs, breaks and runs of spaces")
        << titleJson(QStringLiteral("  Dies\tIrae\n\n(Live   at\r\nSt. Mary)  "))
        << "Dies Irae (Live at St. Mary)";
    QTest::newRow("700 characters") << titleJson(longTitle) << QString(500, u'x');
    QTest::newRow("cut never splits a pair") << titleJson(pairAtCut) << QString(499, u'y');
    QTest::newRow("cut leaves no space at the end")
        << titleJson(QString(500, u'w').replace(499, 1, QStringLiteral("\t\t")) + "tail")
        << QString(499, u'w');
    QTest::newRow("markup stays text")
        << titleJson(QStringLiteral("<b>Live</b> &amp; <img src=x onerror=alert(1)>"))
        << "<b>Live</b> &amp; <img src=x onerror=alert(1)>";
    QTest::newRow("non-Latin") << titleJson(QStringLiteral("Реквием \u00b7 レクイエム"))
                               << "Реквием \u00b7 レクイエム";
    QTest::newRow("only white space") << titleJson(QStringLiteral(" \t\n ")) << "";
    QTest::newRow("no title field") << QByteArray(R"({"author_name":"Someone"})") << "";
    QTest::newRow("title not a string") << QByteArray(R"({"title":42})") << "";
    QTest::newRow("array") << QByteArray(R"([{"title":"Inside"}])") << "";
    QTest::newRow("not json") << QByteArray("<html><body>Not found</body></html>") << "";
    QTest::newRow("truncated json") << QByteArray(R"({"title":"Cut off)") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

// Every answer text through the real path too: the server sends the body as the answer.
void TestYouTubeTitles::answerTexts()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QCOMPARE(YouTubeTitleLookup::titleFromAnswer(body), title);

    Rig rig([body](QTcpSocket *socket, const ScriptedHttpServer::Request &) {
        ScriptedHttpServer::answer(socket, "200 OK", "application/json", body);
    });
    const QString link = linkOf(kGoodId);
    rig.start({ link });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);
    QCOMPARE(rig.titles.value(link), title);
    QCOMPARE(rig.titles.contains(link), !title.isEmpty());
}

void TestYouTubeTitles::failuresLeaveTheRowAndTheNextGoes_data()
{
    QTest::addColumn<Answer>("answer");
    const QByteArray good = titleJson(QStringLiteral("Would be taken"));
    QTest::newRow("404") << Answer([good](QTcpSocket *s, const ScriptedHttpServer::Request &) {
        ScriptedHttpServer::answer(s, "404 Not Found", "application/json", good);
    });
    QTest::newRow("500") << Answer([good](QTcpSocket *s, const ScriptedHttpServer::Request &) {
        ScriptedHttpServer::answer(s, "500 Internal Server Error", "application/json", good);
    });
    QTest::newRow("redirect") << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &r) {
        // To this same server, where a title would wait: a followed redirect would be seen.
        QUrl target = r.url;
        target.setPath(QStringLiteral("/elsewhere"));
        ScriptedHttpServer::answer(
            s, "302 Found", "text/plain", "", "Location: " + target.toEncoded() + "\r\n");
    });
    QTest::newRow("not json") << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) {
        ScriptedHttpServer::answer(s, "200 OK", "text/html", "<html>Service down</html>");
    });
    QTest::newRow("over 65536 bytes")
        << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) {
               // A valid answer but for its size: 65,537 bytes.
               QByteArray body = titleJson(QStringLiteral("Too big"));
               body.insert(1, QByteArray(65537 - body.size(), ' '));
               ScriptedHttpServer::answer(s, "200 OK", "application/json", body);
           });
    QTest::newRow("flood of 200 MB")
        << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) {
               ScriptedHttpServer::stream(
                   s, "application/json", "{\"title\":\"Flood\",\"x\":\"", 200LL * 1000 * 1000);
           });
    QTest::newRow("never answers")
        << Answer([](QTcpSocket *, const ScriptedHttpServer::Request &) {});
    QTest::newRow("trickles forever")
        << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) {
               ScriptedHttpServer::trickle(s, 100);
           });
    QTest::newRow("closes without answer")
        << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) { s->abort(); });
    QTest::newRow("garbage status line")
        << Answer([](QTcpSocket *s, const ScriptedHttpServer::Request &) {
               s->write("SPEAK FRIEND\r\n\r\n{\"title\":\"x\"}");
               s->disconnectFromHost();
           });
}

// The first link meets the failure; the second is answered properly and still gets its title,
// within the injected limits: the wait is far shorter than the production ones.
void TestYouTubeTitles::failuresLeaveTheRowAndTheNextGoes()
{
    QFETCH(Answer, answer);
    Rig rig(
        [answer](QTcpSocket *socket, const ScriptedHttpServer::Request &r) {
            if (r.url.path() != QLatin1String("/oembed"))
                answerTitle(socket, QStringLiteral("Followed a redirect"));
            else if (videoIdOf(r) == kBadId)
                answer(socket, r);
            else
                answerTitle(socket, QStringLiteral("Second"));
        },
        kTransferTimeoutMs, kAbortAfterMs);
    const QString bad = linkOf(kBadId), good = linkOf(kGoodId);
    rig.start({ bad, good });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(good), kWaitMs);

    QCOMPARE(rig.finished, (QStringList { bad, good }));
    QCOMPARE(rig.titles, (QHash<QString, QString> { { good, QStringLiteral("Second") } }));
    // Qt sends an idempotent GET again when the connection dies before any answer, so the
    // first link may be asked more than once, but always before the second, and once
    // answered, never again.
    const QList<ScriptedHttpServer::Request> &requests = rig.server.requests;
    QVERIFY(requests.size() >= 2);
    QCOMPARE(videoIdOf(requests.last()), kGoodId);
    for (qsizetype i = 0; i + 1 < requests.size(); ++i)
        QCOMPARE(videoIdOf(requests[i]), kBadId);
    QVERIFY(rig.idle());
}

// The cap holds while the answer arrives, not once it is complete: a server that would send
// a gigabyte gets to send little more than what the sockets hold.
void TestYouTubeTitles::floodIsCutOffWhileArriving()
{
    std::shared_ptr<const qint64> sent;
    Rig rig([&sent](QTcpSocket *socket, const ScriptedHttpServer::Request &) {
        sent = ScriptedHttpServer::stream(
            socket, "application/json", "{\"title\":\"Flood\",\"x\":\"", 1LL << 30);
    });
    const QString link = linkOf(kGoodId);
    rig.start({ link });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);
    QVERIFY(rig.titles.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.openConnections(), 0, kWaitMs);
    QVERIFY(sent);
    QVERIFY2(*sent < 32LL * 1024 * 1024, qPrintable(QString::number(*sent)));
}

// Cleared while a request is out, deleted by the receiver of its own signal, or deleted with a
// request out: no more signals, no crash, no connection left open.
void TestYouTubeTitles::abandonedLookupStaysQuiet()
{
    const QString first = linkOf(kGoodId), second = linkOf(kBadId);
    const QString later = linkOf(QStringLiteral("laterVideo1"));
    {
        Rig rig;
        rig.holdAnswers();
        rig.start({ first, second });
        QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
        rig.lookup.clear();
        QVERIFY(rig.idle());
        answerTitle(rig.held.takeFirst(), QStringLiteral("Too late"));
        // A lookup after the cleared one ends; the cleared one has said nothing by then.
        rig.start({ later });
        QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
        answerTitle(rig.held.takeFirst(), QStringLiteral("Later"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.finished, QStringList { later }, kWaitMs);
        QCOMPARE(rig.titles.keys(), QStringList { later });
        QCOMPARE(rig.server.requests.size(), 2);
    }

    Rig rig;
    rig.holdAnswers();
    {
        auto *lookup = new YouTubeTitleLookup(&rig.network, nullptr, rig.server.base());
        QPointer<YouTubeTitleLookup> guard(lookup);
        connect(lookup, &YouTubeTitleLookup::titleFound, lookup, [lookup] { delete lookup; });
        lookup->enqueue({ first, second });
        lookup->fetchNextYouTubeTitle();
        QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
        answerTitle(rig.held.takeFirst(), QStringLiteral("Last words"));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
        QCOMPARE(rig.server.requests.size(), 1);
    }
    {
        auto *lookup = new YouTubeTitleLookup(&rig.network, nullptr, rig.server.base());
        lookup->enqueue({ first });
        lookup->fetchNextYouTubeTitle();
        QTRY_COMPARE_WITH_TIMEOUT(rig.held.size(), 1, kWaitMs);
        delete lookup;
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.openConnections(), 0, kWaitMs);
    }
}

QTEST_MAIN(TestYouTubeTitles)
#include "tst_youtubetitles.moc"
