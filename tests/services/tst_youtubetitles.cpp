// The YouTube title lookup against a real HTTPS server on 127.0.0.1: what it asks, what it
// takes from an answer, and that nothing unexpected (errors, redirects, floods, silence) keeps
// the next link from going.
#include "HttpsServer.h"

#include "services/YouTubeTitleLookup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QtTest>
#include <QUrlQuery>

Q_DECLARE_METATYPE(HttpsAnswer)

namespace {

// Time-outs small enough that the hang cases take well under a second each.
constexpr int kTransferTimeoutMs = 300;
constexpr int kAbortAfterMs = 900;
constexpr int kWaitMs = 5000;

const QString kGoodId = QStringLiteral("goodVideo01");
const QString kBadId = QStringLiteral("badVideo001");

QString linkOf(const QString &id)
{
    return QStringLiteral("https://youtu.be/") + id;
}

QString queryValue(const HttpsRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QString();
}

QString videoIdOf(const HttpsRequest &request)
{
    return QUrlQuery(QUrl(queryValue(request, QStringLiteral("url"))))
        .queryItemValue(QStringLiteral("v"));
}

QByteArray titleJson(const QString &title)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("title"), title },
                             { QStringLiteral("type"), QStringLiteral("video") } })
        .toJson(QJsonDocument::Compact);
}

HttpsAnswer titleAnswer(const QString &title)
{
    return HttpsAnswer::json(titleJson(title));
}

// A server, a lookup pointed at it, and what the lookup said: titles by link, and the links
// whose request ended, in order. With holdAnswers the server keeps each request until the test
// answers it, and notes how many were still waiting as each came.
struct Rig
{
    explicit Rig(HttpsServer::Handler handler = {}, int transferTimeoutMs = kTitleTransferTimeoutMs,
        int abortAfterMs = kTitleAbortAfterMs)
        : server(std::move(handler))
        , lookup(&network, nullptr, serviceOf(server, transferTimeoutMs, abortAfterMs))
    {
        QObject::connect(&lookup, &YouTubeTitleLookup::titleFound,
            [this](const QString &link, const QString &title) { titles.insert(link, title); });
        QObject::connect(&lookup, &YouTubeTitleLookup::lookupFinished,
            [this](const QString &link) { finished.append(link); });
    }

    static YouTubeTitleService serviceOf(
        const HttpsServer &server, int transferTimeoutMs, int abortAfterMs)
    {
        YouTubeTitleService service;
        service.base = server.url(QString());
        service.tls = HttpsServer::clientTls();
        service.transferTimeoutMs = transferTimeoutMs;
        service.abortAfterMs = abortAfterMs;
        return service;
    }

    void holdAnswers()
    {
        server.setHandler([this](const HttpsRequest &) {
            waitingAtArrival.append(server.heldCount());
            return HttpsAnswer::of(HttpsAnswer::Kind::Held);
        });
    }

    void start(const QStringList &links)
    {
        lookup.enqueue(links);
        lookup.fetchNextYouTubeTitle();
    }

    bool idle() const { return !lookup.titleRequestActive() && lookup.titleQueue().isEmpty(); }

    HttpsServer server;
    QNetworkAccessManager network;
    YouTubeTitleLookup lookup;
    QHash<QString, QString> titles;
    QStringList finished;
    QList<qsizetype> waitingAtArrival;
};

} // namespace

class TestYouTubeTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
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
    void untrustedServerIsNotAsked();
    void abandonedLookupStaysQuiet();
};

void TestYouTubeTitles::initTestCase()
{
    QVERIFY2(HttpsServer().isListening(), "no test server (openssl missing?)");
}

void TestYouTubeTitles::requestAndTitle()
{
    Rig rig([](const HttpsRequest &) { return titleAnswer(QStringLiteral("Night Mass")); });
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=%1&t=30").arg(kGoodId);
    QCOMPARE(rig.lookup.enqueue({ link }), 1);
    rig.lookup.fetchNextYouTubeTitle();
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);

    QCOMPARE(rig.titles.value(link), QStringLiteral("Night Mass"));
    QCOMPARE(rig.server.requests.size(), 1);
    const HttpsRequest &request = rig.server.requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path(), QByteArray("/oembed"));
    const QList<std::pair<QString, QString>> items = request.queryItems();
    QCOMPARE(items.size(), 2);
    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=") + kGoodId;
    QCOMPARE(items[0], std::make_pair(QStringLiteral("url"), watch));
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
    QCOMPARE(real.sslConfiguration(), QSslConfiguration::defaultConfiguration());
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
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    QCOMPARE(rig.lookup.enqueue({ link }, stored), 0);
    QVERIFY(rig.lookup.titleRequestActive());
    QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("Vespers"))));
    QTRY_VERIFY_WITH_TIMEOUT(rig.idle(), kWaitMs);

    QCOMPARE(rig.titles, (QHash<QString, QString> { { link, QStringLiteral("Vespers") } }));
    QCOMPARE(rig.server.requests.size(), 1);
    // Done, it may be asked again (a row added later, after a failed lookup).
    QCOMPARE(rig.lookup.enqueue({ link }), 1);
}

void TestYouTubeTitles::linksWithoutVideoAreNeverAsked()
{
    Rig rig([](const HttpsRequest &r) {
        return titleAnswer(QStringLiteral("Title of ") + videoIdOf(r));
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
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    rows.remove(removed);
    QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("First"))));
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("Last"))));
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
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    rows.clear();
    QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("Compline"))));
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

    Rig rig([body](const HttpsRequest &) { return HttpsAnswer::json(body); });
    const QString link = linkOf(kGoodId);
    rig.start({ link });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);
    QCOMPARE(rig.titles.value(link), title);
    QCOMPARE(rig.titles.contains(link), !title.isEmpty());
}

void TestYouTubeTitles::failuresLeaveTheRowAndTheNextGoes_data()
{
    QTest::addColumn<HttpsAnswer>("answer");
    const QByteArray good = titleJson(QStringLiteral("Would be taken"));
    QTest::newRow("404") << HttpsAnswer::json(good, 404);
    QTest::newRow("500") << HttpsAnswer::json(good, 500);
    // To this same server, where a title would wait: a followed redirect would be seen.
    HttpsAnswer redirect = HttpsAnswer::json("", 302);
    redirect.headers.append({ QByteArray("Location"), QByteArray("/elsewhere?format=json") });
    QTest::newRow("redirect") << redirect;
    HttpsAnswer html = HttpsAnswer::json("<html>Service down</html>");
    html.contentType = "text/html";
    QTest::newRow("not json") << html;
    // A valid answer but for its size: 65,537 bytes.
    QByteArray big = titleJson(QStringLiteral("Too big"));
    big.insert(1, QByteArray(65537 - big.size(), ' '));
    QTest::newRow("over 65536 bytes") << HttpsAnswer::json(big);
    HttpsAnswer flood = HttpsAnswer::of(HttpsAnswer::Kind::Flood, R"({"title":"Flood","x":")");
    flood.floodBytes = 200LL * 1000 * 1000;
    QTest::newRow("flood of 200 MB") << flood;
    QTest::newRow("never answers") << HttpsAnswer::of(HttpsAnswer::Kind::Silent);
    HttpsAnswer drip = HttpsAnswer::of(HttpsAnswer::Kind::Drip, QByteArray(100000, ' '));
    drip.dripIntervalMs = 100;
    QTest::newRow("trickles for ever") << drip;
    QTest::newRow("cut off without an answer") << HttpsAnswer::of(HttpsAnswer::Kind::Drop);
    QTest::newRow("garbage status line")
        << HttpsAnswer::of(HttpsAnswer::Kind::Raw, "SPEAK FRIEND\r\n\r\n{\"title\":\"x\"}");
}

// The first link meets the failure; the second is answered properly and still gets its title,
// within the injected limits: the wait is far shorter than the production ones.
void TestYouTubeTitles::failuresLeaveTheRowAndTheNextGoes()
{
    QFETCH(HttpsAnswer, answer);
    Rig rig(
        [answer](const HttpsRequest &r) {
            if (r.path() != "/oembed")
                return titleAnswer(QStringLiteral("Followed a redirect"));
            return videoIdOf(r) == kBadId ? answer : titleAnswer(QStringLiteral("Second"));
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
    const QList<HttpsRequest> &requests = rig.server.requests;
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
    HttpsAnswer flood = HttpsAnswer::of(HttpsAnswer::Kind::Flood, R"({"title":"Flood","x":")");
    flood.floodBytes = 1LL << 30;
    Rig rig([flood](const HttpsRequest &) { return flood; });
    const QString link = linkOf(kGoodId);
    rig.start({ link });
    QTRY_VERIFY_WITH_TIMEOUT(rig.finished.contains(link), kWaitMs);
    QVERIFY(rig.titles.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.openConnections(), 0, kWaitMs);
    QVERIFY2(rig.server.floodSent() < 32LL * 1024 * 1024,
        qPrintable(QString::number(rig.server.floodSent())));
}

// A server whose certificate the lookup's TLS configuration does not trust gets no request,
// and the lookup goes on.
void TestYouTubeTitles::untrustedServerIsNotAsked()
{
    HttpsServer server([](const HttpsRequest &) { return titleAnswer(QStringLiteral("Stolen")); });
    QNetworkAccessManager network;
    YouTubeTitleService service = Rig::serviceOf(server, kTransferTimeoutMs, kAbortAfterMs);
    service.tls = QSslConfiguration::defaultConfiguration();
    YouTubeTitleLookup lookup(&network, nullptr, service);
    QStringList finished;
    QStringList found;
    connect(&lookup, &YouTubeTitleLookup::lookupFinished, this,
        [&finished](const QString &link) { finished.append(link); });
    connect(&lookup, &YouTubeTitleLookup::titleFound, this,
        [&found](const QString &link) { found.append(link); });
    lookup.enqueue({ linkOf(kBadId), linkOf(kGoodId) });
    lookup.fetchNextYouTubeTitle();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWaitMs);
    QVERIFY(found.isEmpty());
    QVERIFY(server.requests.isEmpty());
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
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
        rig.lookup.clear();
        QVERIFY(rig.idle());
        rig.server.answerHeld(titleAnswer(QStringLiteral("Too late")));
        // A lookup after the cleared one ends; the cleared one has said nothing by then.
        rig.start({ later });
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
        QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("Later"))));
        QTRY_COMPARE_WITH_TIMEOUT(rig.finished, QStringList { later }, kWaitMs);
        QCOMPARE(rig.titles.keys(), QStringList { later });
        QCOMPARE(rig.server.requests.size(), 2);
    }

    Rig rig;
    rig.holdAnswers();
    const YouTubeTitleService service
        = Rig::serviceOf(rig.server, kTitleTransferTimeoutMs, kTitleAbortAfterMs);
    {
        auto *lookup = new YouTubeTitleLookup(&rig.network, nullptr, service);
        QPointer<YouTubeTitleLookup> guard(lookup);
        connect(lookup, &YouTubeTitleLookup::titleFound, lookup, [lookup] { delete lookup; });
        lookup->enqueue({ first, second });
        lookup->fetchNextYouTubeTitle();
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
        QVERIFY(rig.server.answerHeld(titleAnswer(QStringLiteral("Last words"))));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
        QCOMPARE(rig.server.requests.size(), 1);
    }
    {
        auto *lookup = new YouTubeTitleLookup(&rig.network, nullptr, service);
        lookup->enqueue({ first });
        lookup->fetchNextYouTubeTitle();
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
        delete lookup;
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.openConnections(), 0, kWaitMs);
    }
}

QTEST_MAIN(TestYouTubeTitles)
#include "tst_youtubetitles.moc"
