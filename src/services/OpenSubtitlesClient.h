#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The OpenSubtitles REST service (API version 1) as the subtitle dialog's "Find online" tab
// uses it: sign in, search by title and language, download one file as SRT and save it. The
// user brings the API key and the account; the player has none of its own. Key, password and
// token live only in this object and in the tab's fields: they are never logged, shown, put in
// an error text or written anywhere, and go with the object. The client writes no debug output
// of its requests, headers, bodies or addresses.

// Where the service lives and whom the client trusts. Hosts are "name" or "name:port" (a port
// other than 443 makes another host, so that local servers can stand in for the three).
struct OpenSubtitlesService
{
    QString apiHost = QStringLiteral("api.opensubtitles.com");
    QString vipApiHost = QStringLiteral("vip-api.opensubtitles.com");
    // Download links must lie on this domain or one of its subdomains.
    QString downloadDomain = QStringLiteral("opensubtitles.com");
    // The service's getting-started page, opened by "Account / API help".
    QUrl helpPage = QUrl(QStringLiteral(
        "https://opensubtitles.stoplight.io/docs/opensubtitles-api/e3750fd63a100-getting-started"));
    // The system's trust by default.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
};

// The limit on a whole exchange, from sending a request to its last byte. Qt's transfer time-out
// starts again with every byte that arrives, so a server that drips a byte now and then would
// hold the tab busy for ever; this one does not move.
inline constexpr int kOpenSubtitlesExchangeLimitMs = 20000;
// No answer of the service is allowed to grow past 8 MiB (the largest subtitle the engine loads).
inline constexpr qint64 kMaxOpenSubtitlesAnswerBytes = 8 * 1024 * 1024;

// A language the tab offers, in the order of its list; the first is selected initially.
struct SubtitleLanguage
{
    QString text; // "Hrvatski"
    QString code; // "hr", sent as "languages" and used in the suggested file name
};
const QList<SubtitleLanguage> &subtitleLanguages();

// One downloadable file of a search answer: a row of the results list.
struct OpenSubtitlesFile
{
    qint64 fileId = 0; // always above 0
    QString fileName; // "file_name", or the release name when that is not text
    QString language;
    qint64 downloadCount = 0;
};

// The rows of a search answer in the service's order (most downloaded first): every file of
// every entry's "attributes", skipping files whose "file_id" is missing, 0 or below. An
// unparsable body has no rows.
QList<OpenSubtitlesFile> parseSubtitleSearch(const QByteArray &body);

// Whether `url` is on `host` ("name" or "name:port", port 443 when left out). Names are compared
// as URLs hold them: lower case.
bool isSameHost(const QUrl &url, const QString &host);

// Whether a download link from the service may be fetched: an absolute https URL without user
// information whose host is `domain` or a subdomain of it (a host that merely contains the name
// is not), on the domain's port.
bool isAcceptedDownloadLink(const QUrl &link, const QString &domain);

// Whether a downloaded body is subtitle text: it holds a cue arrow "-->", no "<html" in any
// letter case (an error page may carry the arrow in a comment) and no zero byte.
bool isSubtitleText(QByteArrayView body);

// The file name offered for a download: the query trimmed, each of \ / : * ? " < > | replaced by
// "_", cut to 100 characters ("subtitles" when empty), then "." + the language code + ".srt".
// "Alien: Covenant?" in "hr" is "Alien_ Covenant_.hr.srt".
QString suggestedSubtitleName(const QString &query, const QString &languageCode);

// The suggested name in `folder` (the user's documents folder by default).
QString suggestedSubtitlePath(
    const QString &query, const QString &languageCode, const QString &folder = {});

// The client behind the tab. Owned by its user (the subtitle dialog), GUI thread only. One
// request is in flight at a time: while busy, every call is ignored and sends nothing. Every
// request carries the "User-Agent" "NoctyrPlayer v" + the version; "Api-Key", "Accept" and the
// bearer token go only to the two API hosts (compared with their ports). Redirects
// are not followed, an answer is cut off as soon as it grows past 8 MiB, no request is retried,
// and no cookie or cache is used. Each call reports through statusChanged; the tab shows that text
// as it is.
//
// The tab's user edits of the API key, username or password call signOut(); changes the program
// makes to those fields (clearing the password after a sign-in) do not.
class OpenSubtitlesClient : public QObject
{
    Q_OBJECT

public:
    // Hands out the file the download is saved to; `suggestedPath` is suggestedSubtitlePath in
    // the documents folder. An empty result cancels the download. The tab shows a save-file
    // chooser ("Save downloaded subtitles", filter "SubRip subtitles (*.srt)"); tests answer
    // directly.
    using SaveChooser = std::function<QString(const QString &suggestedPath)>;

    // `network` is used for every request and becomes the client's child; without one the
    // client makes its own. `exchangeLimitMs` (above 0) ends any exchange that takes longer,
    // reported as a failure with status 0.
    explicit OpenSubtitlesClient(QObject *parent = nullptr,
        QNetworkAccessManager *network = nullptr, OpenSubtitlesService service = {},
        int exchangeLimitMs = kOpenSubtitlesExchangeLimitMs);
    ~OpenSubtitlesClient() override;

    // Signs in with the key and username (both trimmed) and the password as typed; the password
    // is not kept. Signed out until the answer arrives. The answer's token goes back in a header,
    // so only one of visible ASCII characters is taken; any other counts as none.
    void signIn(const QString &apiKey, const QString &username, const QString &password);

    // Searches the first page of results for `query` (trimmed) in the language `languageCode`.
    // Signing in is not needed. The results list empties when the request goes out.
    void search(const QString &apiKey, const QString &query, const QString &languageCode);

    // Downloads the file `fileId` (0 when no row is selected) as SRT: asks `choose` for the
    // target, asks the service for the file's link, fetches it and saves it. Needs a sign-in.
    // `query` and `languageCode` (the language selected in the list, not the row's) make the
    // suggested name. subtitleSaved reports the saved file.
    void downloadSelected(const QString &apiKey, qint64 fileId, const QString &query,
        const QString &languageCode, const SaveChooser &choose);

    // Forgets the sign-in: the token goes and searches return to the standard API host.
    void signOut();

    bool isBusy() const { return m_busy; }
    bool isSignedIn() const { return !m_token.isEmpty(); }
    // The host searches and downloads go to: the standard API host, or the VIP host when the
    // sign-in answer named it.
    QString apiHost() const { return m_apiHost; }
    QString statusText() const { return m_status; }
    QUrl helpPage() const { return m_service.helpPage; }

Q_SIGNALS:
    void statusChanged(const QString &text);
    // While busy, the tab disables its three buttons, four text fields and two lists.
    void busyChanged(bool busy);
    // Empty when a search goes out; the rows when its answer arrives.
    void resultsChanged(const QList<OpenSubtitlesFile> &rows);
    // A sign-in answer came (with or without a token); the tab clears its password field.
    void signInAnswered();
    // A download was saved to `path`; the dialog attaches it, and the attach message replaces
    // the status text.
    void subtitleSaved(const QString &path);

private:
    using SuccessHandler = std::function<void(const QByteArray &body)>;

    void sendRequest(const QUrl &url, const QByteArray &verb, const QJsonObject &body,
        bool withToken, SuccessHandler onSuccess);
    void onReplyFinished(QNetworkReply *reply);
    void onExchangeTimeout();
    void setBusy(bool busy);
    void setStatus(const QString &text);
    QUrl apiUrl(const QString &host, const QString &path) const;

    void onSignedIn(const QByteArray &body);
    void onSearchResults(const QByteArray &body);
    void onDownloadLink(const QString &path, const QByteArray &body);
    void saveDownloadedSubtitle(const QString &path, const QByteArray &body);

    QNetworkAccessManager *m_network = nullptr;
    OpenSubtitlesService m_service;
    QString m_apiKey; // trimmed, as the last call handed it
    QByteArray m_token; // empty = signed out
    QString m_apiHost;
    QString m_status;
    bool m_busy = false;

    QPointer<QNetworkReply> m_reply;
    SuccessHandler m_onSuccess;
    QTimer m_exchangeTimer;
    bool m_timedOut = false;
};
