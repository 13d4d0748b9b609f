/*
 * Signs in to the OpenSubtitles web API, searches it, and downloads a file in two exchanges: one
 * for a link, one for the text behind it. A public call checks its input and gives sendRequest() a
 * handler. onReplyFinished() then turns the HTTP status into a message or passes the body to that
 * handler, which may send the next request. m_busy lets one exchange run at a time. The API key,
 * token and API host carry over between exchanges, and signing in can change the last two. The
 * free functions hold the parsing and checks that need no client.
 */
#include "services/OpenSubtitlesClient.h"

#include "base/SaveFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <utility>

namespace {

const QString kContacting = QStringLiteral("Contacting OpenSubtitles\u2026");
const QString kMissingSignIn = QStringLiteral("Enter your API key, username and password.");
const QString kMissingSearch = QStringLiteral("Enter an API key and search title first.");
const QString kSignInFirst = QStringLiteral("Sign in before downloading.");
const QString kSelectFirst = QStringLiteral("Select a subtitle file first.");
const QString kAuthFailed
    = QStringLiteral("Authentication failed or expired. Check your key and sign in again.");
const QString kLimitReached
    = QStringLiteral("Service access or download limit reached. Check your account or try later.");
// %1 is the HTTP status. It reads 0 when no answer came or the time limit ended the exchange.
const QString kRequestFailed = QStringLiteral("Request failed (HTTP %1). Check the connection, "
                                              "API key and service availability; retry manually.");
const QString kNoToken = QStringLiteral("Sign-in response did not contain a token.");
const QString kSignedIn = QStringLiteral("Signed in. Choose a title and language, then Search.");
const QString kFilesFound
    = QStringLiteral("%1 files found (first result page). Choose the release matching your video.");
const QString kNoResults = QStringLiteral("No results. Try a shorter title or another language.");
const QString kBadLink
    = QStringLiteral("The service returned an unexpected download address. Download cancelled.");
const QString kNotSubtitle
    = QStringLiteral("The download was not a supported text subtitle. Nothing was saved.");
const QString kSaveFailed = QStringLiteral("Could not save subtitles. Choose a writable location.");

constexpr const char *kUserAgent = "NoctyrPlayer v" NOCTYR_VERSION;
// Stands in for a port the URL leaves out, so "name" and "name:443" compare as equal.
constexpr int kHttpsPort = 443;
// Counted in UTF-16 units, before the language code and ".srt" are added.
constexpr qsizetype kMaxSuggestedNameLength = 100;

// The token goes back in an "Authorization" header. Only a bearer token of visible ASCII is
// taken; anything else (a line break in particular) could add headers of the server's choosing
// to the next requests.
bool isUsableToken(const QByteArray &token)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7e.
    for (const char c : token)
        if (c < 0x21 || c > 0x7e)
            return false;
    // An empty token passes the loop untested, so it is refused here.
    return !token.isEmpty();
}

// Host and port of "name" or "name:port" as a URL holds them.
QUrl hostUrl(const QString &host)
{
    // StrictMode makes a malformed host an invalid URL instead of a repaired one; the host checks
    // below test for that.
    return QUrl(QStringLiteral("https://") + host, QUrl::StrictMode);
}

// Every character but the unreserved ones percent-encoded. QUrlQuery leaves "+" as it is, and
// web services read it as a space: "Love + Death" was searched as "Love   Death".
QByteArray percentEncodedQuery(const QList<std::pair<QString, QString>> &items)
{
    QByteArray query;
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // "Love + Death" becomes "Love%20%2B%20Death". Keys and values are encoded separately, so
        // an "&" or "=" inside a title cannot split the query.
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

} // namespace

const QList<SubtitleLanguage> &subtitleLanguages()
{
    static const QList<SubtitleLanguage> languages {
        { QStringLiteral("Hrvatski"), QStringLiteral("hr") },
        { QStringLiteral("English"), QStringLiteral("en") },
        { QStringLiteral("Srpski"), QStringLiteral("sr") },
        { QStringLiteral("Bosanski"), QStringLiteral("bs") },
        { QStringLiteral("Slovenski"), QStringLiteral("sl") },
        { QStringLiteral("Deutsch"), QStringLiteral("de") },
    };
    return languages;
}

// Returns one row per file, not per entry: an entry with two files gives two rows with the same
// language and download count. A body that is not JSON, or lacks "data", reads as empty objects
// and arrays and gives an empty list.
QList<OpenSubtitlesFile> parseSubtitleSearch(const QByteArray &body)
{
    QList<OpenSubtitlesFile> rows;
    const QJsonArray data
        = QJsonDocument::fromJson(body).object().value(QLatin1String("data")).toArray();
    for (const QJsonValue &entry : data) {
        const QJsonObject attributes
            = entry.toObject().value(QLatin1String("attributes")).toObject();
        const QJsonArray files = attributes.value(QLatin1String("files")).toArray();
        if (files.isEmpty())
            continue;
        const QString release = attributes.value(QLatin1String("release")).toString();
        const QString language = attributes.value(QLatin1String("language")).toString();
        const qint64 downloads = attributes.value(QLatin1String("download_count")).toInteger();
        for (const QJsonValue &fileValue : files) {
            const QJsonObject file = fileValue.toObject();
            // toInteger() gives 0 for a missing or non-numeric id, so such files drop out together
            // with ids that are not positive.
            const qint64 id = file.value(QLatin1String("file_id")).toInteger();
            if (id <= 0)
                continue;
            // The release name steps in when the file name is missing or null; an empty string
            // counts as a name and is kept.
            const QJsonValue name = file.value(QLatin1String("file_name"));
            rows.append({ id, name.isString() ? name.toString() : release, language, downloads });
        }
    }
    return rows;
}

// sendRequest() asks this before it attaches the API key and token. QUrl stores hosts in lower
// case, so letter case does not matter. An empty expected host matches nothing, not even a URL
// without a host.
bool isSameHost(const QUrl &url, const QString &host)
{
    const QUrl expected = hostUrl(host);
    return expected.isValid() && !expected.host().isEmpty() && url.host() == expected.host()
        && url.port(kHttpsPort) == expected.port(kHttpsPort);
}

bool isAcceptedDownloadLink(const QUrl &link, const QString &domain)
{
    const QUrl expected = hostUrl(domain);
    if (!link.isValid() || link.scheme() != QLatin1String("https") || !link.userInfo().isEmpty()
        || !expected.isValid() || expected.host().isEmpty())
        return false;
    const QString host = link.host();
    const QString name = expected.host();
    // The dot before the name keeps look-alikes out: for the domain "abc.test", "dl.abc.test"
    // passes and "xabc.test" does not.
    const bool onDomain = host == name || host.endsWith(u'.' + name);
    return onDomain && link.port(kHttpsPort) == expected.port(kHttpsPort);
}

// Tells subtitles by the arrow between cue times. An HTML page can hold the same "-->" at the end
// of a comment, hence the search for "<html"; a NUL byte rules out binary data and also UTF-16
// text.
bool isSubtitleText(QByteArrayView body)
{
    if (!body.contains("-->") || body.contains('\0'))
        return false;
    static constexpr char kTag[] = "<html";
    constexpr qsizetype kTagLength = sizeof(kTag) - 1;
    // The bound keeps body[at + i] inside the data. Formatting tags such as "<i>" fail the
    // comparison and the search moves on to the next "<".
    for (qsizetype at = body.indexOf('<'); at >= 0 && at + kTagLength <= body.size();
         at = body.indexOf('<', at + 1)) {
        qsizetype i = 1;
        // Setting bit 0x20 lowers an ASCII letter ('H' 0x48 becomes 'h' 0x68), so "<HTML" is found
        // too. The "<" itself was matched by indexOf(), so i starts at 1.
        while (i < kTagLength && (body[at + i] | 0x20) == kTag[i])
            ++i;
        if (i == kTagLength)
            return false;
    }
    return true;
}

// "Who? 1/2" with "en" gives "Who_ 1_2.en.srt".
QString suggestedSubtitleName(const QString &query, const QString &languageCode)
{
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    QString name = query.trimmed();
    for (QChar &c : name)
        if (unsafe.contains(c))
            c = u'_';
    if (name.size() > kMaxSuggestedNameLength) {
        // Never half of a character outside the Basic Multilingual Plane.
        const bool splitsPair = name.at(kMaxSuggestedNameLength - 1).isHighSurrogate();
        // With a high surrogate at index 99, its other half sits at index 100 and would be cut
        // off, so the name ends after 99 units instead of 100.
        name.truncate(kMaxSuggestedNameLength - (splitsPair ? 1 : 0));
    }
    if (name.isEmpty())
        name = QStringLiteral("subtitles");
    return name + u'.' + languageCode + QStringLiteral(".srt");
}

QString suggestedSubtitlePath(
    const QString &query, const QString &languageCode, const QString &folder)
{
    const QString base = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : folder;
    return base + u'/' + suggestedSubtitleName(query, languageCode);
}

// The client becomes the parent of a manager passed in, so the manager is destroyed with it and
// must not be owned elsewhere. m_apiHost is copied from m_service because the parameter has been
// moved from by then.
OpenSubtitlesClient::OpenSubtitlesClient(QObject *parent, QNetworkAccessManager *network,
    OpenSubtitlesService service, int exchangeLimitMs)
    : QObject(parent)
    , m_network(network ? network : new QNetworkAccessManager(this))
    , m_service(std::move(service))
    , m_apiHost(m_service.apiHost)
{
    m_network->setParent(this);
    m_exchangeTimer.setSingleShot(true);
    // sendRequest() reads this interval back as the transfer timeout as well.
    m_exchangeTimer.setInterval(exchangeLimitMs);
    connect(&m_exchangeTimer, &QTimer::timeout, this, &OpenSubtitlesClient::onExchangeTimeout);
}

OpenSubtitlesClient::~OpenSubtitlesClient()
{
    // An answer that comes while the client goes reports to nobody.
    if (m_reply) {
        // abort() emits finished() before it returns, so the connection has to go first or
        // onReplyFinished() would run during destruction.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void OpenSubtitlesClient::signIn(
    const QString &apiKey, const QString &username, const QString &password)
{
    if (m_busy)
        return;
    m_apiKey = apiKey.trimmed();
    const QString user = username.trimmed();
    // The password is tested and sent untrimmed, since spaces may belong to it.
    if (m_apiKey.isEmpty() || user.isEmpty() || password.isEmpty()) {
        setStatus(kMissingSignIn);
        return;
    }
    // The old token goes before the request, so a failed sign-in leaves the client signed out
    // instead of on the previous account.
    signOut();
    const QJsonObject body { { QStringLiteral("username"), user },
        { QStringLiteral("password"), password } };
    sendRequest(apiUrl(m_service.apiHost, QStringLiteral("/api/v1/login")), "POST", body, false,
        [this](const QByteArray &answer) { onSignedIn(answer); });
}

// Works without signing in: the token is sent if there is one, but only the key and a title are
// required.
void OpenSubtitlesClient::search(
    const QString &apiKey, const QString &query, const QString &languageCode)
{
    if (m_busy)
        return;
    m_apiKey = apiKey.trimmed();
    const QString title = query.trimmed();
    if (title.isEmpty() || m_apiKey.isEmpty()) {
        setStatus(kMissingSearch);
        return;
    }
    QUrl url = apiUrl(m_apiHost, QStringLiteral("/api/v1/subtitles"));
    url.setQuery(QString::fromLatin1(percentEncodedQuery({
                     { QStringLiteral("query"), title },
                     { QStringLiteral("languages"), languageCode },
                     { QStringLiteral("order_by"), QStringLiteral("download_count") },
                     { QStringLiteral("order_direction"), QStringLiteral("desc") },
                 })),
        QUrl::StrictMode);
    // Clears the old rows before asking, so they do not remain on show if the request fails.
    Q_EMIT resultsChanged({});
    sendRequest(
        url, "GET", {}, true, [this](const QByteArray &answer) { onSearchResults(answer); });
}

void OpenSubtitlesClient::downloadSelected(const QString &apiKey, qint64 fileId,
    const QString &query, const QString &languageCode, const SaveChooser &choose)
{
    if (m_busy)
        return;
    if (m_token.isEmpty()) {
        setStatus(kSignInFirst);
        return;
    }
    if (fileId <= 0) {
        setStatus(kSelectFirst);
        return;
    }
    // Without a chooser the path is empty, which ends the download silently, just as cancelling
    // does.
    const QString path = choose ? choose(suggestedSubtitlePath(query, languageCode)) : QString();
    // The chooser turns the event loop; the state may have moved on meanwhile.
    if (path.isEmpty() || m_busy || m_token.isEmpty())
        return;
    m_apiKey = apiKey.trimmed();
    const QJsonObject body { { QStringLiteral("file_id"), fileId },
        { QStringLiteral("sub_format"), QStringLiteral("srt") } };
    // The path is copied into the handler and handed on to the next one, since the file arrives
    // only in the second exchange.
    sendRequest(apiUrl(m_apiHost, QStringLiteral("/api/v1/download")), "POST", body, true,
        [this, path](const QByteArray &answer) { onDownloadLink(path, answer); });
}

// Sends nothing to the server. The host returns to the default because the other one was assigned
// by the sign-in being dropped.
void OpenSubtitlesClient::signOut()
{
    m_token.clear();
    m_apiHost = m_service.apiHost;
}

QUrl OpenSubtitlesClient::apiUrl(const QString &host, const QString &path) const
{
    QUrl url = hostUrl(host);
    url.setPath(path);
    return url;
}

// Starts one exchange and returns at once; onSuccess runs later, and only for a complete answer
// with status 200. A verb other than "POST" is sent as GET and its body is ignored.
void OpenSubtitlesClient::sendRequest(const QUrl &url, const QByteArray &verb,
    const QJsonObject &body, bool withToken, SuccessHandler onSuccess)
{
    if (m_busy)
        return;
    setBusy(true);
    setStatus(kContacting);

    const int limitMs = m_exchangeTimer.interval();
    QNetworkRequest request(url);
    request.setSslConfiguration(m_service.tls);
    // The transfer timeout ends a transfer that stalls; m_exchangeTimer limits the whole exchange,
    // so an answer that trickles in cannot go on indefinitely.
    request.setTransferTimeout(limitMs);
    // A redirect ends the exchange with its own status.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Answers carry the token; none is kept in a cache or a cookie jar, whatever the manager has.
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    // The download link may lead to another host, which then gets neither the key nor the token.
    if (isSameHost(url, m_service.apiHost) || isSameHost(url, m_service.vipApiHost)) {
        request.setRawHeader("Api-Key", m_apiKey.toUtf8());
        request.setRawHeader("Accept", "application/json");
        if (withToken && !m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
    }

    QNetworkReply *reply = nullptr;
    if (verb == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    } else {
        reply = m_network->get(request);
    }
    m_reply = reply;
    m_onSuccess = std::move(onSuccess);
    m_timedOut = false;
    // Progress is reported at most every 100 ms, so a burst that ends past the cap may never be
    // reported; what waits to be read is looked at with every piece that arrives.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // total is -1 while the size is unknown; then only the received count can exceed the cap.
        if (received > kMaxOpenSubtitlesAnswerBytes || total > kMaxOpenSubtitlesAnswerBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > kMaxOpenSubtitlesAnswerBytes)
            reply->abort();
    });
    // finished() also follows abort(), so the size cap, the time limit and a normal end all clean
    // up in onReplyFinished().
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    m_exchangeTimer.start();
}

void OpenSubtitlesClient::onExchangeTimeout()
{
    if (!m_reply)
        return;
    // Set before abort(), which runs onReplyFinished() inside the call; that is where the flag is
    // read and m_reply cleared.
    m_timedOut = true;
    m_reply->abort();
}

// Puts the client back to idle before it looks at the answer, because the handler may send the
// next request, as onDownloadLink() does.
void OpenSubtitlesClient::onReplyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    m_exchangeTimer.stop();
    // Taken out of the member first: a handler that calls sendRequest() assigns m_onSuccess while
    // it is still running itself.
    const SuccessHandler onSuccess = std::exchange(m_onSuccess, {});
    const bool timedOut = std::exchange(m_timedOut, false);
    // The reply is still emitting its signal, so it is deleted later and stays readable below.
    reply->deleteLater();

    // Must come before onSuccess(), or sendRequest() would see m_busy and drop the second step of
    // a download. Listeners therefore see busy go false and then true between the two steps.
    setBusy(false);
    // A timeout counts as 0 even if a status line had already arrived, so a partial answer is not
    // taken for success.
    const int status
        = timedOut ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and has nothing more to read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (status == 401) {
        // Without the token, downloadSelected() asks for a new sign-in instead of repeating the
        // refused request.
        m_token.clear();
        setStatus(kAuthFailed);
    } else if (status == 403 || status == 406 || status == 429) {
        setStatus(kLimitReached);
    } else if (status != 200) {
        // Redirects are not followed, so a 302 ends up here and is shown as such.
        setStatus(kRequestFailed.arg(status));
    } else if (reply->error() != QNetworkReply::NoError
        || body.size() > kMaxOpenSubtitlesAnswerBytes) {
        // The status was 200, but the body broke off, was aborted at the cap or is too large.
        setStatus(kRequestFailed.arg(200));
    } else if (onSuccess) {
        onSuccess(body);
    }
}

void OpenSubtitlesClient::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void OpenSubtitlesClient::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void OpenSubtitlesClient::onSignedIn(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QByteArray token = answer.value(QLatin1String("token")).toString().toUtf8();
    // An unusable token counts as none, so the status below reports a missing token.
    m_token = isUsableToken(token) ? token : QByteArray();
    const QString baseUrl = answer.value(QLatin1String("base_url")).toString();
    // Later requests send the key and token to this host, so the server may only choose between
    // the two configured ones; any other value leaves the host as it was.
    if (baseUrl == m_service.vipApiHost || baseUrl == m_service.apiHost)
        m_apiHost = baseUrl;
    // Emitted without a usable token too: it says that the sign-in was answered, not that it
    // worked.
    Q_EMIT signInAnswered();
    setStatus(m_token.isEmpty() ? kNoToken : kSignedIn);
}

void OpenSubtitlesClient::onSearchResults(const QByteArray &body)
{
    const QList<OpenSubtitlesFile> rows = parseSubtitleSearch(body);
    Q_EMIT resultsChanged(rows);
    setStatus(rows.isEmpty() ? kNoResults : kFilesFound.arg(rows.size()));
}

void OpenSubtitlesClient::onDownloadLink(const QString &path, const QByteArray &body)
{
    const QUrl link(QJsonDocument::fromJson(body).object().value(QLatin1String("link")).toString(),
        QUrl::StrictMode);
    // A missing link or a body that is not JSON gives an empty URL, which is invalid and refused
    // here as well.
    if (!isAcceptedDownloadLink(link, m_service.downloadDomain)) {
        setStatus(kBadLink);
        return;
    }
    sendRequest(link, "GET", {}, false,
        [this, path](const QByteArray &answer) { saveDownloadedSubtitle(path, answer); });
}

void OpenSubtitlesClient::saveDownloadedSubtitle(const QString &path, const QByteArray &body)
{
    // Checked before anything is written, so a refused answer leaves a file already at the path
    // untouched.
    if (!isSubtitleText(body)) {
        setStatus(kNotSubtitle);
        return;
    }
    if (!saveFileWhole(path, body)) {
        setStatus(kSaveFailed);
        return;
    }
    // Success is reported by this signal alone, without a call to setStatus().
    Q_EMIT subtitleSaved(path);
}
