// The OpenSubtitles client against three real HTTPS servers on 127.0.0.1 standing for the
// standard API host, the VIP API host and the file host, each with a certificate made for the
// run and trusted by the client's TLS configuration alone.
#include "HttpsServer.h"
#include "TestHelpers.h"

#include "services/OpenSubtitlesClient.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

// Drives the subtitle client through sign-in, search and download over real TLS and judges it from
// outside: by its status texts, its signals, the files it leaves and the requests the servers
// recorded. Service ties the servers, their prepared answers and the client together. A test sets
// an answer, makes one client call, runs the event loop until the client is no longer busy, then
// checks. Answers are read when a request arrives, so they have to be set before the call that
// needs them. Downloads need a sign-in first, and that login counts in the later request totals.
Q_DECLARE_METATYPE(HttpsAnswer)

namespace {

// What the user types: the key with stray spaces around it, a password whose spaces count.
const QString kKey = QStringLiteral("  k3y-Secret-4242 ");
// The outer spaces of kKey must be gone by the time the key reaches a header; the servers' raw
// requests are searched for this form.
const QByteArray kTrimmedKey = "k3y-Secret-4242";
// Trimmed before sending, unlike the password: the login body checked in headers() has it without
// its spaces.
const QString kUser = QStringLiteral(" reader ");
const QString kPassword = QStringLiteral(" pa55 w0rd ");
// Handed out by the default login answer, then looked for behind "Bearer " on API requests and for
// its absence everywhere else.
const QByteArray kToken = "eyJhbGciOi.tok3n-Secret.77";
// Joined by the compiler from two adjacent literals, so NOCTYR_VERSION has to be defined as a
// quoted string.
const QByteArray kUserAgent = "NoctyrPlayer v" NOCTYR_VERSION;

// Every exchange here ends within this unless a row waits for the limit on purpose.
constexpr int kLimitMs = 1500;
// Ten times the client's own limit, so an exchange that runs into that limit still finishes well
// inside the wait and a test fails only when the client truly hangs.
constexpr int kWaitMs = 15000;

// The number is the HTTP status of the answer; an exchange cut off by the time limit is expected
// to show 0.
const QString kRequestFailed = QStringLiteral("Request failed (HTTP %1). Check the connection, "
                                              "API key and service availability; retry manually.");

// CRLF line ends, two-byte UTF-8 letters written as escapes, and no byte order mark. saving()
// compares the stored file with these bytes, so any re-encoding or line-end conversion would show.
const QByteArray kSrt = "1\r\n00:00:01,000 --> 00:00:02,500\r\n\xc5\xa0to je \xc4\x8dudno?\r\n\r\n"
                        "2\r\n00:00:03,000 --> 00:00:04,000\r\n<i>Bok</i>\r\n";

// Compact output has no spaces or line breaks, and QJsonObject keeps its keys sorted, so the same
// object gives the same bytes each time.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One release of a search answer. Language and download count sit on the release and apply to each
// of its files, which is why the files come as a list of their own.
QJsonObject entry(const QString &release, const QString &language, const QJsonValue &downloads,
    const QJsonArray &files)
{
    QJsonObject attributes { { QStringLiteral("release"), release },
        { QStringLiteral("language"), language }, { QStringLiteral("files"), files } };
    // Undefined leaves the key out altogether, which is not the same as sending null; the
    // "No.Count" release uses it and is expected to show 0.
    if (!downloads.isUndefined())
        attributes.insert(QStringLiteral("download_count"), downloads);
    return QJsonObject { { QStringLiteral("attributes"), attributes } };
}

// Both parameters are QJsonValue rather than a number and a string so that a test can send the
// wrong type, a null or, with Undefined, no key at all.
QJsonObject file(const QJsonValue &id, const QJsonValue &name)
{
    QJsonObject object;
    if (!id.isUndefined())
        object.insert(QStringLiteral("file_id"), id);
    if (!name.isUndefined())
        object.insert(QStringLiteral("file_name"), name);
    return object;
}

// total_count is the number of releases, not of files: a release with two files counts once here
// but makes two result rows.
QByteArray searchAnswer(const QJsonArray &data)
{
    return json(
        { { QStringLiteral("total_count"), data.size() }, { QStringLiteral("data"), data } });
}

// The three servers, the answers they give and a client that knows them as the service.
class Service
{
public:
    // The client is made last because addresses() reads the hosts of the servers, which have to
    // exist by then. A test passes its own limit only if kLimitMs does not suit it.
    explicit Service(int limitMs = kLimitMs)
    {
        // Captures this and returns a copy of the member as it stands when the request comes in,
        // so a test may replace login, search or link at any point before the call. The Service
        // must stay where it is while the servers run.
        const auto route = [this](const HttpsRequest &request) {
            if (request.path() == "/api/v1/login")
                return login;
            if (request.path() == "/api/v1/subtitles")
                return search;
            if (request.path() == "/api/v1/download")
                return link;
            // A wrong path gets a quick 404 instead of silence, so the client reports a failure at
            // once and the test need not wait for the limit.
            return HttpsAnswer::json("{\"message\":\"not here\"}", 404);
        };
        // Both API hosts answer alike; which one the client chose shows only in their separate
        // request lists.
        api.setHandler(route);
        vip.setHandler(route);
        files.setHandler([this](const HttpsRequest &) { return download; });
        // Holds for the default file only: a test that assigns a new answer to download replaces
        // this type along with the body.
        download.contentType = "application/x-subrip";
        client = std::make_unique<OpenSubtitlesClient>(nullptr, nullptr, addresses(), limitMs);
        // Keeps the status texts in order, including those that are soon overwritten. The client
        // is also the context object, so the connection ends with it.
        QObject::connect(client.get(), &OpenSubtitlesClient::statusChanged, client.get(),
            [this](const QString &text) { statuses.append(text); });
    }

    // The servers share one address, so their hosts are told apart by port. The TLS configuration
    // goes in here too, since the certificate is trusted by nothing else.
    OpenSubtitlesService addresses() const
    {
        OpenSubtitlesService service;
        service.apiHost = api.host();
        service.vipApiHost = vip.host();
        service.downloadDomain = files.host();
        service.tls = HttpsServer::clientTls();
        return service;
    }

    bool listening() const { return api.isListening() && vip.isListening() && files.isListening(); }
    QString status() const { return client->statusText(); }
    // Runs the event loop while waiting, which the client needs to make progress. Returns true at
    // once if nothing is in flight, so it also suits calls refused before sending; false means the
    // time ran out.
    bool idle(int ms = kWaitMs)
    {
        return QTest::qWaitFor([this] { return !client->isBusy(); }, ms);
    }
    // Leaves one request on the standard host. Tests that count requests afterwards include it,
    // for instance 3 for a sign-in, a search and a download link.
    bool signIn()
    {
        client->signIn(kKey, kUser, kPassword);
        return idle() && client->isSignedIn();
    }
    // Downloads file 42 into `target`; the chooser's suggestion lands in `suggested`.
    void downloadTo(const QString &target, QString *suggested = nullptr)
    {
        // The title holds a colon and a question mark so that the suggested name has something to
        // replace. The chooser runs inside this call, so `suggested` is filled when downloadTo
        // returns, while the transfer itself goes on in the event loop.
        client->downloadSelected(kKey, 42, QStringLiteral("Alien: Covenant?"), QStringLiteral("hr"),
            [target, suggested](const QString &offered) {
                // Null when the test has no interest in the suggestion.
                if (suggested)
                    *suggested = offered;
                return target;
            });
    }
    // A download stops at the sign-in check, with nothing sent.
    bool downloadAsksToSignIn()
    {
        // Status and busy state are read right after the call with no wait between, so the refusal
        // has to happen inside downloadSelected itself. The folder may vanish on return because
        // nothing is going to be written.
        QTemporaryDir target;
        downloadTo(target.filePath(QStringLiteral("a.srt")));
        return status() == QLatin1String("Sign in before downloading.") && !client->isBusy();
    }
    // Covers the file host as well, so a request sent to the wrong server cannot slip past a
    // count.
    int requestCount() const
    {
        return api.requests.size() + vip.requests.size() + files.requests.size();
    }

    // Declared before the client and therefore destroyed after it, so the servers outlive the
    // client's connections.
    HttpsServer api, vip, files;
    // Has no base_url, so the client stays on the standard host unless a test supplies its own
    // login answer.
    HttpsAnswer login
        = HttpsAnswer::json(json({ { QStringLiteral("token"), QString::fromLatin1(kToken) } }));
    HttpsAnswer search
        = HttpsAnswer::json(searchAnswer({ entry(QStringLiteral("Alien.Covenant.2017"),
            QStringLiteral("hr"), 812, { file(7, QStringLiteral("Alien.Covenant.2017.srt")) }) }));
    // Empty until linkTo() is called; a test that wants the download to reach the file host has to
    // do that first.
    HttpsAnswer link;
    HttpsAnswer download = HttpsAnswer::json(kSrt);
    // Held by pointer so that busyIgnoresEveryCall can destroy the client mid-request while the
    // servers live on.
    std::unique_ptr<OpenSubtitlesClient> client;
    QStringList statuses;

    // The address goes into the answer unchecked, so refused and empty ones can be sent just as
    // well as good ones.
    void linkTo(const QString &address)
    {
        link = HttpsAnswer::json(json({ { QStringLiteral("link"), address } }));
    }
};

// Walks subfolders and includes hidden files, so a temporary file left behind by a save is found
// too. The paths are full ones, and their order is up to the file system, so whole-list
// comparisons are made with one file at most.
QStringList filesIn(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next());
    return names;
}

// Everything Qt and the client print, from every logging category.
QMutex logMutex;
// Touched only with logMutex held. Kept as bytes so that keys and tokens can be searched for
// directly.
QByteArray logged;

// Qt may call a message handler from whichever thread prints, hence the lock around the append.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const QMutexLocker lock(&logMutex);
    // The category may be null. The "category: message" form is what the canary check in
    // nothingSecretEscapes looks for.
    logged += QByteArray(context.category ? context.category : "") + ": " + message.toUtf8() + '\n';
}

} // namespace

// QtTest runs the slots in the order declared here, and each row builds a fresh Service, so no
// sign-in or answer carries over. What does last is m_home and the environment pointing at it.
// nothingSecretEscapes comes last, so its search of the home also covers what the earlier tests
// left there.
class TestOpenSubtitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headers();
    void signInNeedsEveryField_data();
    void signInNeedsEveryField();
    void signInAnswer_data();
    void signInAnswer();
    void editingCredentialsSignsOut();
    void searchResults();
    void searchNeedsKeyAndTitle_data();
    void searchNeedsKeyAndTitle();
    void emptySearch();
    void failures_data();
    void failures();
    void busyIgnoresEveryCall();
    void downloadNeedsSignInAndRow();
    void downloadLinkRule_data();
    void downloadLinkRule();
    void downloadLinkRefused();
    void subtitleText_data();
    void subtitleText();
    void suggestedName_data();
    void suggestedName();
    void saving_data();
    void saving();
    void unwritableTarget_data();
    void unwritableTarget();
    void failedSaveKeepsOldFile();
    void nothingSecretEscapes();

private:
    // Lives as long as the test object and is deleted with it, along with whatever was written
    // inside.
    QTemporaryDir m_home;
};

void TestOpenSubtitles::initTestCase()
{
    // A home of this run's own, so that nothing the client might write can hide among older files.
    QVERIFY(m_home.isValid());
    // Each variable gets a folder named after itself, so HOME becomes HOME inside the temporary
    // folder and the default Documents folder lies below that. This has to come before the first
    // path is asked for.
    for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" })
        qputenv(name, m_home.filePath(QString::fromLatin1(name)).toUtf8());
    // The suggested path points into Documents and one test saves there; saving into a folder that
    // does not exist fails.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    // A trial start: QtTest runs no further tests when initTestCase fails, so a missing openssl
    // gives this one message instead of a failure in each test.
    Service service;
    QVERIFY2(service.listening(), "the test servers need openssl to make their certificate");
}

// One full pass of sign-in, search and download, looking at exactly what reached each server.
void TestOpenSubtitles::headers()
{
    Service service;
    service.linkTo(service.files.url(QStringLiteral("/download/42/Alien.srt")).toString());
    QVERIFY(service.signIn());
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
    QVERIFY(service.idle());
    QTemporaryDir target;
    // Made before the download starts; the answer can only be handled once wait() runs the event
    // loop, so the signal cannot be missed.
    QSignalSpy saved(service.client.get(), &OpenSubtitlesClient::subtitleSaved);
    service.downloadTo(target.filePath(QStringLiteral("a.srt")));
    QVERIFY(saved.wait(kWaitMs));

    // Login, search and link request, in that order; the indexes below rely on it. Only the file
    // itself comes from the file host.
    QCOMPARE(service.api.requests.size(), 3);
    QVERIFY(service.vip.requests.isEmpty());
    QCOMPARE(service.files.requests.size(), 1);
    const HttpsRequest &login = service.api.requests[0];
    const HttpsRequest &search = service.api.requests[1];
    const HttpsRequest &link = service.api.requests[2];
    const HttpsRequest &fetch = service.files.requests[0];

    QCOMPARE(login.method, QByteArray("POST"));
    QCOMPARE(login.header("content-type"), QByteArray("application/json"));
    // The exact bytes: the password keeps its outer and inner spaces, the username has lost its
    // own.
    QCOMPARE(login.body, QByteArray(R"({"password":" pa55 w0rd ","username":"reader"})"));
    // There is no token to send yet at this point.
    QVERIFY(!login.hasHeader("authorization"));
    QCOMPARE(search.method, QByteArray("GET"));
    QCOMPARE(link.method, QByteArray("POST"));
    QCOMPARE(link.body, QByteArray(R"({"file_id":42,"sub_format":"srt"})"));
    for (const HttpsRequest &request : { login, search, link }) {
        // Checked in the raw bytes so that the spelling of the name counts too, and the line break
        // right after the key proves that no space was left on it.
        QVERIFY(request.raw.contains(QByteArray("\r\nApi-Key: " + kTrimmedKey + "\r\n")));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.header("user-agent"), kUserAgent);
    }
    // A search works without a sign-in but carries the token once there is one.
    QCOMPARE(search.header("authorization"), "Bearer " + kToken);
    QCOMPARE(link.header("authorization"), "Bearer " + kToken);

    QCOMPARE(fetch.path(), QByteArray("/download/42/Alien.srt"));
    QCOMPARE(fetch.header("user-agent"), kUserAgent);
    // The file host is a different party from the API and gets neither key nor token. The raw
    // request is searched as well, so they cannot turn up in the path or under another header
    // name.
    QVERIFY(!fetch.hasHeader("api-key"));
    QVERIFY(!fetch.hasHeader("authorization"));
    QVERIFY(!fetch.raw.contains(kTrimmedKey));
    QVERIFY(!fetch.raw.contains(kToken));
    QVERIFY(!fetch.raw.contains("application/json"));
}

// Key and username are judged after trimming, so spaces alone count as empty; the last row shows
// that the password is not.
void TestOpenSubtitles::signInNeedsEveryField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("no key") << QString() << kUser << kPassword << false;
    QTest::newRow("key of spaces") << QStringLiteral("   ") << kUser << kPassword << false;
    QTest::newRow("no username") << kKey << QString() << kPassword << false;
    QTest::newRow("username of spaces") << kKey << QStringLiteral(" \t") << kPassword << false;
    QTest::newRow("no password") << kKey << kUser << QString() << false;
    // The password is taken as typed, spaces and all.
    QTest::newRow("password of spaces") << kKey << kUser << QStringLiteral("  ") << true;
}

void TestOpenSubtitles::signInNeedsEveryField()
{
    QFETCH(QString, key);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    Service service;
    service.client->signIn(key, user, password);
    QVERIFY(service.idle());
    // A refused call is never busy, so idle() returned at once; a sent one has been answered with
    // the default token by now.
    QCOMPARE(service.requestCount(), sent ? 1 : 0);
    if (!sent)
        QCOMPARE(service.status(), QStringLiteral("Enter your API key, username and password."));
}

void TestOpenSubtitles::signInAnswer_data()
{
    // An empty answer makes signInAnswer build one from the token and baseUrl; any other is sent
    // as it stands, apart from the host placeholders.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("baseUrl"); // "%vip" and "%api" stand for the servers' hosts
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("searchedOn");
    // A null baseUrl leaves the key out of the answer, while "" further down sends it with an
    // empty value.
    QTest::newRow("token only") << QByteArray() << QString() << true << "api";
    QTest::newRow("base_url names the VIP host") << QByteArray() << "%vip" << true << "vip";
    QTest::newRow("base_url names the standard host") << QByteArray() << "%api" << true << "api";
    // The value has to be the bare host. With a scheme, a path or an unknown host the sign-in
    // still succeeds, but the client stays on the standard host.
    QTest::newRow("base_url a full URL of the VIP host")
        << QByteArray() << "https://%vip" << true << "api";
    QTest::newRow("base_url the VIP host with a path")
        << QByteArray() << "%vip/api/v1" << true << "api";
    QTest::newRow("base_url another host") << QByteArray() << "127.0.0.1:1" << true << "api";
    QTest::newRow("base_url empty") << QByteArray() << "" << true << "api";
    // Sign-in fails here, yet the search goes to the VIP host: base_url is taken from the answer
    // whether or not a token came with it.
    QTest::newRow("no token") << QByteArray(R"({"status":200,"base_url":"%vip"})") << QString()
                              << false << "vip";
    QTest::newRow("token not text")
        << QByteArray(R"({"token":12345})") << QString() << false << "api";
    // The doubled backslashes leave JSON escapes in the body, so the parsed token contains a real
    // line break. Put into a header it would start a second one, so it has to count as no token.
    QTest::newRow("token with a line break")
        << QByteArray("{\"token\":\"abc\\r\\nX-Injected: 1\"}") << QString() << false << "api";
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>") << QString() << false
                              << "api";
}

void TestOpenSubtitles::signInAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, baseUrl);
    QFETCH(bool, signedIn);
    QFETCH(QString, searchedOn);
    Service service;
    // Takes its text by value because replace() changes the string in place.
    const auto hosts = [&service](QString text) {
        return text.replace(QLatin1String("%vip"), service.vip.host())
            .replace(QLatin1String("%api"), service.api.host());
    };
    if (answer.isEmpty()) {
        QJsonObject object { { QStringLiteral("token"), QString::fromLatin1(kToken) } };
        // isNull, not isEmpty: the "base_url empty" row has to send the key with an empty value.
        if (!baseUrl.isNull())
            object.insert(QStringLiteral("base_url"), hosts(baseUrl));
        answer = json(object);
    }
    // The ready-made answers need their placeholders replaced too; in a built one they are already
    // gone and this changes nothing.
    service.login = HttpsAnswer::json(hosts(QString::fromUtf8(answer)).toUtf8());
    QSignalSpy answered(service.client.get(), &OpenSubtitlesClient::signInAnswered);
    service.client->signIn(kKey, kUser, kPassword);
    QVERIFY(service.idle());
    // Sent once per answered attempt, failed ones included.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(service.client->isSignedIn(), signedIn);
    QCOMPARE(service.status(),
        signedIn ? QStringLiteral("Signed in. Choose a title and language, then Search.")
                 : QStringLiteral("Sign-in response did not contain a token."));

    // A search needs no sign-in, so it shows in every row which host is in use and whether a token
    // is sent.
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("en"));
    QVERIFY(service.idle());
    const HttpsServer &expected = searchedOn == QLatin1String("vip") ? service.vip : service.api;
    QCOMPARE(service.client->apiHost(), expected.host());
    // The last request, because the standard host has already received the login. Had the search
    // gone elsewhere, the login's path would be found here.
    QCOMPARE(expected.requests.last().path(), QByteArray("/api/v1/subtitles"));
    QCOMPARE(expected.requests.last().header("authorization"),
        signedIn ? "Bearer " + kToken : QByteArray());
    QCOMPARE(expected.requests.last().header("api-key"), kTrimmedKey);
    // Proof that the line break in the token row did not reach the wire as a header of its own.
    QVERIFY(!expected.requests.last().raw.contains("X-Injected"));
}

void TestOpenSubtitles::editingCredentialsSignsOut()
{
    Service service;
    // Starts on the VIP host so that signing out has both a token and a host to undo.
    service.login
        = HttpsAnswer::json(json({ { QStringLiteral("token"), QString::fromLatin1(kToken) },
            { QStringLiteral("base_url"), service.vip.host() } }));
    QVERIFY(service.signIn());
    QCOMPARE(service.client->apiHost(), service.vip.host());

    // The tab calls this on a user's edit of the key, the username or the (already cleared)
    // password.
    service.client->signOut();
    QVERIFY(!service.client->isSignedIn());
    // Signing out also drops the host the login named, unlike a 401, which keeps it.
    QCOMPARE(service.client->apiHost(), service.api.host());
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("en"));
    QVERIFY(service.idle());
    // The login and this search.
    QCOMPARE(service.api.requests.size(), 2);
    QVERIFY(!service.api.requests.last().hasHeader("authorization"));
    QVERIFY(service.vip.requests.isEmpty());

    QVERIFY(service.downloadAsksToSignIn());
}

void TestOpenSubtitles::searchResults()
{
    Service service;
    // Two files of one release give two rows. Ids that are zero, negative, absent or text drop the
    // file; a null or numeric name falls back to the release name; a missing count becomes 0; an
    // entry without attributes is passed over.
    service.search = HttpsAnswer::json(searchAnswer({
        entry(QStringLiteral("Alien.Covenant.2017.1080p"), QStringLiteral("hr"), 9120,
            { file(301, QStringLiteral("Alien.Covenant.2017.1080p.srt")),
                file(302, QStringLiteral("Alien.Covenant.2017.CD2.srt")) }),
        entry(QStringLiteral("Skipped.Files"), QStringLiteral("hr"), 800,
            { file(0, QStringLiteral("zero.srt")), file(-5, QStringLiteral("negative.srt")),
                file(QJsonValue::Undefined, QStringLiteral("no id.srt")),
                file(QStringLiteral("77"), QStringLiteral("id as text.srt")) }),
        entry(QStringLiteral("Alien.Covenant.WEB"), QStringLiteral("hr"), 450,
            { file(303, QJsonValue::Null), file(304, 12) }),
        entry(QStringLiteral("No.Count"), QStringLiteral("en"), QJsonValue::Undefined,
            { file(305, QStringLiteral("no count.srt")) }),
        QJsonObject { { QStringLiteral("id"), QStringLiteral("no attributes") } },
    }));
    QSignalSpy results(service.client.get(), &OpenSubtitlesClient::resultsChanged);
    // A title with characters that mean something in a query string.
    const QString title = QStringLiteral(" Love + Death & Robots #1 100% \u010cudo ");
    service.client->search(kKey, title, QStringLiteral("hr"));
    // Checked before the event loop runs, so old rows are gone while the new answer is still on
    // its way.
    QCOMPARE(results.size(), 1); // emptied as the request goes out
    QVERIFY(results.first().first().value<QList<OpenSubtitlesFile>>().isEmpty());
    QVERIFY(service.idle());

    // The title is trimmed and otherwise unchanged. If &, # or + had been sent unescaped, the
    // decoded query would be split, cut short or hold spaces instead. The order of the items is
    // compared too.
    const QList<std::pair<QString, QString>> expectedItems {
        { QStringLiteral("query"), title.trimmed() },
        { QStringLiteral("languages"), QStringLiteral("hr") },
        { QStringLiteral("order_by"), QStringLiteral("download_count") },
        { QStringLiteral("order_direction"), QStringLiteral("desc") },
    };
    QCOMPARE(service.api.requests.last().queryItems(), expectedItems);

    QCOMPARE(results.size(), 2);
    const auto rows = results.last().first().value<QList<OpenSubtitlesFile>>();
    QStringList shown;
    for (const OpenSubtitlesFile &row : rows)
        shown.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(row.fileId)
                         .arg(row.fileName, row.language)
                         .arg(row.downloadCount));
    // 301 and 302 share the language and count of their release, and the rows keep the order of
    // the answer.
    const QStringList expected {
        QStringLiteral("301|Alien.Covenant.2017.1080p.srt|hr|9120"),
        QStringLiteral("302|Alien.Covenant.2017.CD2.srt|hr|9120"),
        QStringLiteral("303|Alien.Covenant.WEB|hr|450"),
        QStringLiteral("304|Alien.Covenant.WEB|hr|450"),
        QStringLiteral("305|no count.srt|en|0"),
    };
    QCOMPARE(shown, expected);
    // Counts the rows kept, not the files in the answer, which also held the four skipped ones.
    QCOMPARE(service.status(),
        QStringLiteral(
            "5 files found (first result page). Choose the release matching your video."));
}

void TestOpenSubtitles::searchNeedsKeyAndTitle_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("no key") << QString() << QStringLiteral("Alien");
    QTest::newRow("key of spaces") << QStringLiteral("  ") << QStringLiteral("Alien");
    QTest::newRow("no title") << kKey << QString();
    QTest::newRow("title of spaces") << kKey << QStringLiteral("   ");
}

void TestOpenSubtitles::searchNeedsKeyAndTitle()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    Service service;
    service.client->search(key, title, QStringLiteral("hr"));
    QCOMPARE(service.status(), QStringLiteral("Enter an API key and search title first."));
    QVERIFY(!service.client->isBusy());
    // idle() would return at once here, so a fixed wait gives a stray request time to arrive.
    QTest::qWait(50);
    QCOMPARE(service.requestCount(), 0);
}

// The answer does hold a release, but its only file has id 0. With no usable row left, the user
// gets the same message as for an empty answer.
void TestOpenSubtitles::emptySearch()
{
    Service service;
    service.search = HttpsAnswer::json(searchAnswer({
        entry(QStringLiteral("Only.Bad.Ids"), QStringLiteral("de"), 3,
            { file(0, QStringLiteral("x.srt")) }),
    }));
    service.client->search(kKey, QStringLiteral("Nothing like it"), QStringLiteral("de"));
    QVERIFY(service.idle());
    QCOMPARE(
        service.status(), QStringLiteral("No results. Try a shorter title or another language."));
}

void TestOpenSubtitles::failures_data()
{
    QTest::addColumn<HttpsAnswer>("answer");
    QTest::addColumn<QString>("status");
    // Marks the rows that end only because the client's time limit runs out; their duration is
    // checked as well.
    QTest::addColumn<bool>("atTheLimit");

    const QString limit = QStringLiteral(
        "Service access or download limit reached. Check your account or try later.");
    QTest::newRow("401") << HttpsAnswer::json("{}", 401)
                         << QStringLiteral("Authentication failed or expired. Check your key "
                                           "and sign in again.")
                         << false;
    QTest::newRow("403") << HttpsAnswer::json("{}", 403) << limit << false;
    QTest::newRow("406") << HttpsAnswer::json("{}", 406) << limit << false;
    QTest::newRow("429") << HttpsAnswer::json("{}", 429) << limit << false;
    QTest::newRow("500") << HttpsAnswer::json("{}", 500) << kRequestFailed.arg(500) << false;
    QTest::newRow("404") << HttpsAnswer::json("{}", 404) << kRequestFailed.arg(404) << false;

    // The file host's port is not known until the test builds its Service, so failures() replaces
    // %files.
    HttpsAnswer redirect = HttpsAnswer::json("{}", 302);
    redirect.headers.append(
        std::pair<QByteArray, QByteArray>("Location", "https://%files/api/v1/subtitles"));
    QTest::newRow("302 not followed") << redirect << kRequestFailed.arg(302) << false;

    // No status line ever arrives, hence the 0 in the expected text.
    HttpsAnswer silent;
    silent.kind = HttpsAnswer::Kind::Silent;
    QTest::newRow("never answers") << silent << kRequestFailed.arg(0) << true;

    // A byte well within Qt's transfer time-out each time, so that only the limit on the whole
    // exchange ends it.
    HttpsAnswer drip = HttpsAnswer::json(QByteArray(1000, ' '));
    // A byte each 300 ms, so 1000 of them would take five minutes; the limit of 1500 ms falls
    // after about five.
    drip.kind = HttpsAnswer::Kind::Drip;
    drip.dripIntervalMs = kLimitMs / 5;
    QTest::newRow("drips a byte at a time") << drip << kRequestFailed.arg(0) << true;

    // One byte over the cap. The message names HTTP 200 because the server answered normally and
    // only the size was refused. The counterpart is the "exactly 8 MiB" row of saving_data, which
    // is accepted.
    const QByteArray huge(kMaxOpenSubtitlesAnswerBytes + 1, ' ');
    QTest::newRow("over 8 MiB with a length")
        << HttpsAnswer::json(huge) << kRequestFailed.arg(200) << false;
    // Left open after the body, so that only the cap while it arrives ends the exchange early.
    HttpsAnswer unannounced = HttpsAnswer::json(huge);
    unannounced.kind = HttpsAnswer::Kind::WithoutLength;
    unannounced.keepOpen = true;
    QTest::newRow("over 8 MiB without a length") << unannounced << kRequestFailed.arg(200) << false;
}

void TestOpenSubtitles::failures()
{
    QFETCH(HttpsAnswer, answer);
    QFETCH(QString, status);
    QFETCH(bool, atTheLimit);
    Service service;
    // Signed in on the VIP host, so that a 401 shows the token going and the host staying.
    service.login
        = HttpsAnswer::json(json({ { QStringLiteral("token"), QString::fromLatin1(kToken) },
            { QStringLiteral("base_url"), service.vip.host() } }));
    QVERIFY(service.signIn());
    // Changes the row's own copy, and has to do so before that copy is assigned to service.search.
    for (auto &[name, value] : answer.headers)
        value.replace("%files", service.files.host().toLatin1());
    service.search = answer;

    QSignalSpy results(service.client.get(), &OpenSubtitlesClient::resultsChanged);
    QElapsedTimer clock;
    clock.start();
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
    QVERIFY(service.idle());
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(service.status(), status);
    // The emptying at the start stands, and a failure brings no second list, so old rows do not
    // come back.
    QCOMPARE(results.size(), 1); // only the emptying
    // Nothing retried, and the redirect not followed.
    QCOMPARE(service.vip.requests.size(), 1);
    // One login on the standard host and one search on the VIP host; a retry would raise a count,
    // a followed redirect would reach the file host.
    QCOMPARE(service.api.requests.size(), 1);
    QVERIFY(service.files.requests.isEmpty());
    if (atTheLimit) {
        // The 100 ms below the limit allow for coarse timers; the upper bound of 4500 ms leaves
        // room for a slow machine yet stays far under the five minutes of the dripping answer.
        QVERIFY2(elapsed >= kLimitMs - 100, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < kLimitMs + 3000, qPrintable(QString::number(elapsed)));
    }

    // True for the 401 row alone: that status drops the token, while each other failure leaves the
    // user signed in.
    const bool unauthorised = answer.status == 401 && answer.kind == HttpsAnswer::Kind::Whole;
    QCOMPARE(service.client->isSignedIn(), !unauthorised);
    QCOMPARE(service.client->apiHost(), service.vip.host());
    if (unauthorised)
        QVERIFY(service.downloadAsksToSignIn());
}

// A search that gets no answer keeps the client busy until the limit, and the other calls are made
// in that window.
void TestOpenSubtitles::busyIgnoresEveryCall()
{
    Service service;
    QVERIFY(service.signIn());
    service.search.kind = HttpsAnswer::Kind::Silent;
    // Made after the sign-in, so it records only the search's own start and end.
    QSignalSpy busy(service.client.get(), &OpenSubtitlesClient::busyChanged);
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
    QVERIFY(service.client->isBusy());
    QCOMPARE(service.status(), QStringLiteral("Contacting OpenSubtitles\u2026"));
    // Waits until the server has the search, the second request after the login; from here on a
    // higher count can only come from the calls below.
    QVERIFY(QTest::qWaitFor([&service] { return service.api.requests.size() == 2; }, kWaitMs));

    // Made after the first search emptied the list, so a signal here would come from an ignored
    // call.
    QSignalSpy results(service.client.get(), &OpenSubtitlesClient::resultsChanged);
    bool asked = false;
    service.client->search(kKey, QStringLiteral("Aliens"), QStringLiteral("en"));
    service.client->signIn(kKey, kUser, kPassword);
    service.client->downloadSelected(
        kKey, 7, QStringLiteral("Alien"), QStringLiteral("hr"), [&asked](const QString &) {
            asked = true;
            return QString();
        });
    // Long enough for a stray request to arrive, well short of the 1500 ms at which the search
    // gives up and the client is free again.
    QTest::qWait(200);
    QCOMPARE(service.requestCount(), 2);
    QVERIFY(results.isEmpty());
    QVERIFY(!asked);
    QVERIFY(service.client->isSignedIn()); // the ignored sign-in did not sign out
    // One for the sign-in and one for the search; the ignored calls did not even set the text
    // anew.
    QCOMPARE(service.statuses.count(QStringLiteral("Contacting OpenSubtitles\u2026")), 2);
    QCOMPARE(service.status(), QStringLiteral("Contacting OpenSubtitles\u2026"));

    QVERIFY(service.idle());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy[0].first().toBool(), true);
    QCOMPARE(busy[1].first().toBool(), false);

    // Going away with a request in flight reports nothing and leaves nothing running.
    service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
    QVERIFY(QTest::qWaitFor([&service] { return service.api.requests.size() == 3; }, kWaitMs));
    // The client is null from here on, so no helper of Service that uses it may be called. The
    // wait afterwards lets anything still queued for it run.
    service.client.reset();
    QTest::qWait(100);
}

// The checks come in a fixed order: signed in, then a valid row, then the chooser. Each step here
// gets one further than the last.
void TestOpenSubtitles::downloadNeedsSignInAndRow()
{
    Service service;
    bool asked = false;
    const auto chooser = [&asked](const QString &) {
        asked = true;
        return QString();
    };
    // The row is valid, so only the missing sign-in can stop it.
    service.client->downloadSelected(
        kKey, 7, QStringLiteral("Alien"), QStringLiteral("hr"), chooser);
    QCOMPARE(service.status(), QStringLiteral("Sign in before downloading."));
    QVERIFY(service.signIn());
    service.client->downloadSelected(
        kKey, 0, QStringLiteral("Alien"), QStringLiteral("hr"), chooser);
    // File id 0 stands for no selection, in line with searches dropping files with that id.
    QCOMPARE(service.status(), QStringLiteral("Select a subtitle file first."));
    QVERIFY(!asked);
    // Cancelling the chooser ends it there.
    service.client->downloadSelected(
        kKey, 7, QStringLiteral("Alien"), QStringLiteral("hr"), chooser);
    // An empty path from the chooser means cancelled.
    QVERIFY(asked);
    QVERIFY(!service.client->isBusy());
    QTest::qWait(50);
    // Just the login: no link is requested until a path has been chosen.
    QCOMPARE(service.requestCount(), 1);
}

void TestOpenSubtitles::downloadLinkRule_data()
{
    QTest::addColumn<QString>("link");
    // May include a port, as the local servers need; without one, only the default HTTPS port is
    // accepted.
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("accepted");
    const QString domain = QStringLiteral("opensubtitles.com");
    QTest::newRow("the domain") << "https://opensubtitles.com/download/1/x.srt" << domain << true;
    QTest::newRow("a subdomain") << "https://www.opensubtitles.com/download/A1B2/subfile/x.srt"
                                 << domain << true;
    QTest::newRow("a deeper subdomain")
        << "https://dl.eu.opensubtitles.com/x.srt" << domain << true;
    // QUrl lower-cases host names, so the comparison does not depend on how the service spells
    // them.
    QTest::newRow("upper-case host") << "https://DL.OpenSubtitles.COM/x.srt" << domain << true;
    QTest::newRow("the default port written out")
        << "https://dl.opensubtitles.com:443/x" << domain << true;
    // Containing the domain is not enough: the host has to be the domain or end in a dot followed
    // by it, which also rules out the next row.
    QTest::newRow("look-alike containing the domain")
        << "https://opensubtitles.com.example.net/x.srt" << domain << false;
    QTest::newRow("look-alike ending in the name")
        << "https://evilopensubtitles.com/x.srt" << domain << false;
    QTest::newRow("plain http") << "http://dl.opensubtitles.com/x.srt" << domain << false;
    QTest::newRow("another scheme") << "ftp://dl.opensubtitles.com/x.srt" << domain << false;
    QTest::newRow("a user name") << "https://user@dl.opensubtitles.com/x.srt" << domain << false;
    QTest::newRow("user and password")
        << "https://u:p@dl.opensubtitles.com/x.srt" << domain << false;
    // What stands before the @ is a user name; the real host is the one after it.
    QTest::newRow("the domain as user name")
        << "https://opensubtitles.com@example.net/x.srt" << domain << false;
    QTest::newRow("another port") << "https://dl.opensubtitles.com:8443/x.srt" << domain << false;
    QTest::newRow("relative") << "/download/1/x.srt" << domain << false;
    QTest::newRow("no scheme") << "dl.opensubtitles.com/x.srt" << domain << false;
    QTest::newRow("empty") << "" << domain << false;
    QTest::newRow("an address") << "https://127.0.0.1/x.srt" << domain << false;
    // With a port in the domain, the link has to match host and port together.
    QTest::newRow("the local file host")
        << "https://127.0.0.1:8443/x.srt" << QStringLiteral("127.0.0.1:8443") << true;
    QTest::newRow("the local host on another port")
        << "https://127.0.0.1:8444/x.srt" << QStringLiteral("127.0.0.1:8443") << false;
}

void TestOpenSubtitles::downloadLinkRule()
{
    QFETCH(QString, link);
    QFETCH(QString, domain);
    QFETCH(bool, accepted);
    // Strict mode makes a malformed link an invalid URL instead of having QUrl repair it into
    // something acceptable.
    QCOMPARE(isAcceptedDownloadLink(QUrl(link, QUrl::StrictMode), domain), accepted);
}

void TestOpenSubtitles::downloadLinkRefused()
{
    Service service;
    QVERIFY(service.signIn());
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("a.srt"));
    // The first two name the right host and port, so only the scheme or the user name can be the
    // reason for refusing them. The last is an answer whose link is empty.
    for (const QString &link : { service.files.url(QStringLiteral("/x.srt"))
                                     .toString()
                                     .replace(QLatin1String("https:"), QLatin1String("http:")),
             QStringLiteral("https://user@%1/x.srt").arg(service.files.host()), QString() }) {
        service.linkTo(link);
        // One sign-in serves all three rounds; a refused link does not end it.
        service.downloadTo(path);
        QVERIFY(service.idle());
        QCOMPARE(service.status(),
            QStringLiteral(
                "The service returned an unexpected download address. Download cancelled."));
    }
    // The link is judged before anything is sent to it, and the target is not created in advance.
    QVERIFY(service.files.requests.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// A body passes if it has a cue arrow, no zero byte and no html tag in either case. Other markup
// such as italics is allowed.
void TestOpenSubtitles::subtitleText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("SRT") << kSrt << true;
    QTest::newRow("WebVTT") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n") << true;
    QTest::newRow("italics") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n<i>x</i>\n") << true;
    // An HTML comment ends in the same arrow as a cue, so the arrow alone would let this page
    // through.
    QTest::newRow("HTML error page with an arrow in a comment")
        << QByteArray("<!DOCTYPE html>\n<html><!-- cache --><body>Quota</body></html>") << false;
    QTest::newRow("upper-case HTML") << QByteArray("<HTML><!-- x --></HTML>") << false;
    // The tag is looked for in the whole body, not just at its start.
    QTest::newRow("mixed-case HTML at the end") << QByteArray("00:01 --> 00:02\n<HtMl") << false;
    // The explicit length is needed because the conversion from a literal stops at the first zero
    // byte: 32 bytes up to the second line break, then A, zero, B and another break make 36.
    QTest::newRow("a zero byte") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\0B\n", 36)
                                 << false;
    // Each ASCII character is followed by a zero byte, which is what gets it refused. The literal
    // is in two pieces because "\xfe1" would be read as one escape; two marker bytes and five
    // pairs make 12.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe"
                                          "1\0\n\0-\0-\0>\0",
        12) << false;
    QTest::newRow("no cue arrow") << QByteArray("{\"message\":\"quota\"}") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestOpenSubtitles::subtitleText()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    QCOMPARE(isSubtitleText(body), accepted);
}

void TestOpenSubtitles::suggestedName_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Takes its code from the list while the expected name spells out "hr", so this row also fixes
    // which language comes first.
    QTest::newRow("the first language")
        << QStringLiteral("Alien: Covenant?") << subtitleLanguages().first().code
        << QStringLiteral("Alien_ Covenant_.hr.srt");
    // Nine characters, each replaced by one underscore; the spaces at the ends are trimmed first.
    QTest::newRow("every unsafe character")
        << QStringLiteral(" a\\b/c:d*e?f\"g<h>i|j ") << QStringLiteral("de")
        << QStringLiteral("a_b_c_d_e_f_g_h_i_j.de.srt");
    // Without a title the name would begin with the dot and be a hidden file, so a fixed word
    // takes its place.
    QTest::newRow("empty") << QString() << QStringLiteral("en")
                           << QStringLiteral("subtitles.en.srt");
    QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("sl")
                            << QStringLiteral("subtitles.sl.srt");
    // The limit of 100 applies to the title alone; language code and ending are added after the
    // cut.
    QTest::newRow("long") << QString(150, u'x') << QStringLiteral("sr")
                          << QString(100, u'x') + QStringLiteral(".sr.srt");
    // Cut before a character that needs two UTF-16 units rather than through it.
    QTest::newRow("long with a wide character at the cut")
        << QString(99, u'x') + QStringLiteral("\U0001F47D tail") << QStringLiteral("bs")
        << QString(99, u'x') + QStringLiteral(".bs.srt");
}

void TestOpenSubtitles::suggestedName()
{
    QFETCH(QString, query);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(suggestedSubtitleName(query, code), name);
    // Documents lies in the run's temporary home, set up by initTestCase.
    QCOMPARE(suggestedSubtitlePath(query, code),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + name);
}

void TestOpenSubtitles::saving_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("saved");
    QTest::newRow("UTF-8 SRT without BOM") << kSrt << true;
    QTest::newRow("HTML error page")
        << QByteArray("<html><head><!-- a --></head><body>Limit</body></html>") << false;
    // 32 bytes up to the second line break, then the zero byte and a last break: 34, given
    // explicitly so that the literal is not cut at the zero.
    QTest::newRow("a zero byte") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n\0\n", 34)
                                 << false;
    // As large as an answer may be.
    QByteArray full = kSrt;
    // Filled up with line breaks to exactly the cap, the largest body that may still be saved.
    full.append(QByteArray(kMaxOpenSubtitlesAnswerBytes - full.size(), '\n'));
    QTest::newRow("exactly 8 MiB") << full << true;
}

void TestOpenSubtitles::saving()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    Service service;
    service.linkTo(service.files.url(QStringLiteral("/download/42/x.srt")).toString());
    service.download = HttpsAnswer::json(body);
    QVERIFY(service.signIn());
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("chosen.srt"));
    QString suggested;
    QSignalSpy savedSpy(service.client.get(), &OpenSubtitlesClient::subtitleSaved);
    service.downloadTo(path, &suggested);
    // Checked before waiting: the chooser has already run, ahead of the first request of the
    // download.
    QCOMPARE(suggested,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + QStringLiteral("/Alien_ Covenant_.hr.srt"));
    QVERIFY(service.idle());
    // Fetched in each row; whether it is a subtitle can be told only from the body.
    QCOMPARE(service.files.requests.size(), 1);
    if (saved) {
        QCOMPARE(savedSpy.size(), 1);
        QCOMPARE(savedSpy.first().first().toString(), path);
        // Compared byte for byte, so the file is stored just as it was served. QVERIFY prints no
        // contents on a mismatch, which matters at 8 MiB.
        QVERIFY(readFile(path) == body);
    } else {
        QVERIFY(savedSpy.isEmpty());
        QCOMPARE(service.status(),
            QStringLiteral("The download was not a supported text subtitle. Nothing was saved."));
    }
    // Nothing beside the chosen file, and nothing at all after a refusal, not even an empty or
    // temporary one.
    QCOMPARE(filesIn(target.path()), saved ? QStringList { path } : QStringList());
}

void TestOpenSubtitles::unwritableTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
    QTest::newRow("folder that is a file") << QStringLiteral("file");
    QTest::newRow("folder that does not exist") << QStringLiteral("missing");
}

void TestOpenSubtitles::unwritableTarget()
{
    QFETCH(QString, kind);
    QTemporaryDir target;
    const QString folder = target.filePath(QStringLiteral("folder"));
    if (kind == QLatin1String("read-only")) {
        // Root is not held back by permission bits, so the save would succeed.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkdir(folder));
        // Reading and entering are allowed but creating files is not. The "missing" row needs no
        // preparation, as its folder is simply not made.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(folder, "not a folder"));
    }
    Service service;
    service.linkTo(service.files.url(QStringLiteral("/x.srt")).toString());
    QVERIFY(service.signIn());
    QSignalSpy saved(service.client.get(), &OpenSubtitlesClient::subtitleSaved);
    service.downloadTo(folder + QStringLiteral("/chosen.srt"));
    QVERIFY(service.idle());
    // The download does take place; that the target cannot be written comes out only when saving.
    QCOMPARE(service.files.requests.size(), 1);
    QCOMPARE(
        service.status(), QStringLiteral("Could not save subtitles. Choose a writable location."));
    QVERIFY(saved.isEmpty());
    // Gives back write permission so that the temporary folder can be cleared out even if a file
    // was left inside. For the missing folder this fails without effect.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(filesIn(target.path()),
        kind == QLatin1String("file") ? QStringList { folder } : QStringList());
}

void TestOpenSubtitles::failedSaveKeepsOldFile()
{
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("Alien.hr.srt"));
    const QByteArray old = "1\n00:00:01,000 --> 00:00:02,000\nthe old file\n";
    QVERIFY(writeFile(path, old));
    Service service;
    service.linkTo(service.files.url(QStringLiteral("/x.srt")).toString());
    // A little over 64 KiB against a limit of 16 KiB, so the write fails after it has begun.
    service.download = HttpsAnswer::json(kSrt + QByteArray(64 * 1024, '\n'));
    QVERIFY(service.signIn());
    {
        // The disk fills half-way through the new file.
        const FileSizeLimit limit(16 * 1024);
        // The limit has to last until the client is idle, since the file is written when the
        // answer arrives and not in downloadTo. It is lifted before the checks below.
        service.downloadTo(path);
        QVERIFY(service.idle());
    }
    QCOMPARE(
        service.status(), QStringLiteral("Could not save subtitles. Choose a writable location."));
    // The new text must not touch the old file until it has been written completely; opening the
    // target directly would already have emptied it.
    QCOMPARE(readFile(path), old);
    QCOMPARE(filesIn(target.path()), QStringList { path });
}

// Signs in, searches, downloads and fails once with logging fully on, then looks for the key,
// password and token in the status texts, the log and each file under the home.
void TestOpenSubtitles::nothingSecretEscapes()
{
    // Set before the Service exists, so that its first connections are logged as well.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Qt's own debug categories are off unless the rule above took.
    const QLoggingCategory canary("qt.network.canary");
    qCDebug(canary) << "capturing";
    {
        // The Service is destroyed at the end of this block with the capture still on, so messages
        // from its teardown are searched too.
        Service service;
        service.linkTo(service.files.url(QStringLiteral("/download/42/x.srt")).toString());
        QVERIFY(service.signIn());
        service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
        QVERIFY(service.idle());
        QSignalSpy saved(service.client.get(), &OpenSubtitlesClient::subtitleSaved);
        // Saved inside the run's home, so the search of the files below has at least this one to
        // read.
        service.downloadTo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + QStringLiteral("/Alien.hr.srt"));
        QVERIFY(saved.wait(kWaitMs));
        // A failing request too: its error text names neither key nor token.
        service.search = HttpsAnswer::json("{}", 500);
        service.client->search(kKey, QStringLiteral("Alien"), QStringLiteral("hr"));
        QVERIFY(service.idle());
        for (const QString &status : std::as_const(service.statuses))
            QVERIFY(!status.contains(QString::fromLatin1(kTrimmedKey))
                && !status.contains(kPassword) && !status.contains(QString::fromLatin1(kToken)));
    }
    // Put back before the log is examined: the lock is held there, and a message sent to
    // captureMessage from the same thread would wait for it forever.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // The password is looked for both as typed and trimmed, since either form would give it away;
    // the trimmed key is part of the typed one and covers both.
    const QList<QByteArray> secrets { kTrimmedKey, kPassword.toUtf8(), kPassword.trimmed().toUtf8(),
        kToken };
    {
        const QMutexLocker lock(&logMutex);
        // Without this, an empty log would pass the search that follows.
        QVERIFY(logged.contains("qt.network.canary: capturing"));
        for (const QByteArray &secret : secrets)
            QVERIFY2(!logged.contains(secret), secret.constData());
    }
    const QStringList written = filesIn(m_home.path());
    QVERIFY(!written.isEmpty()); // the saved subtitle at least
    for (const QString &path : written) {
        const QByteArray bytes = readFile(path);
        for (const QByteArray &secret : secrets)
            QVERIFY2(!bytes.contains(secret), qPrintable(path));
    }
}

// The client and servers need an event loop but no windows, so the test also runs without a
// display.
QTEST_GUILESS_MAIN(TestOpenSubtitles)
#include "tst_opensubtitles.moc"
