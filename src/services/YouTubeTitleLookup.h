#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

inline constexpr int kTitleTransferTimeoutMs = 10000;
inline constexpr int kTitleAbortAfterMs = 15000;
// An oEmbed answer is well under a kilobyte; anything past 64 KiB is no answer we can use.
inline constexpr qint64 kMaxTitleReplyBytes = 65536;
inline constexpr int kMaxTitleLength = 500;

// Where the titles come from and how long a request may take; tests hand in a server of their
// own on 127.0.0.1 with the TLS configuration that trusts it, and small limits.
struct YouTubeTitleService
{
    // YouTube's public oEmbed service: scheme, host and port.
    QUrl base = QUrl(QStringLiteral("https://www.youtube.com"));
    // The system's trust by default.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Ends a request that receives nothing for this long.
    int transferTimeoutMs = kTitleTransferTimeoutMs;
    // Ends any request that has not finished this long after it was sent (a server that
    // trickles a byte now and then never meets the transfer time-out).
    int abortAfterMs = kTitleAbortAfterMs;
};

// Looks up the real titles of YouTube rows, one link at a time, so that a row's placeholder
// ("YouTube · dQw4w9WgXcQ") can become the video's title. A background nicety: it never blocks,
// reports no errors and gives up on anything unexpected (a network error, a time-out, a status
// other than 200, a redirect, which it does not follow, an answer past 64 KiB, a body that is
// no JSON object with a "title"); the next link then goes.
//
// The owner (the window) keeps the cache of found titles (the session's `youtubeTitles`) and
// the rows: it queues links with enqueue, calls fetchNextYouTubeTitle after each batch, puts
// each titleFound into its rows and cache, and answers through setLinkWanted whether a row
// still holds a link. A link no row holds any more is not asked for, and an answer that
// arrives after its last row went is dropped. Titles are plain text from the network: show
// them as text, never as markup.
//
// Lives on the GUI thread, where every call, reply and signal of it runs; at most one request
// is in flight, and between lookups it returns to the event loop.
class YouTubeTitleLookup : public QObject
{
    Q_OBJECT

public:
    // `network` makes the requests (it stays its owner's); when null the lookup makes its own
    // on first use.
    explicit YouTubeTitleLookup(QNetworkAccessManager *network, QObject *parent = nullptr,
        YouTubeTitleService service = {});
    ~YouTubeTitleLookup() override;

    // Asked with a link before its request is sent and again when its answer has come: false
    // when no playlist row holds the link any more. Without one every link is wanted.
    using LinkWanted = std::function<bool(const QString &link)>;
    void setLinkWanted(LinkWanted wanted);

    // Appends the YouTube links among `links` (row texts, oldest first) that have no key in
    // `storedTitles` (the session's `youtubeTitles`) and are neither queued nor in flight
    // already. Returns how many were queued. Sends nothing: call fetchNextYouTubeTitle.
    int enqueue(const QStringList &links, const QJsonObject &storedTitles = QJsonObject());

    // Starts the lookup of the oldest queued link unless one is in flight; links with no
    // usable video ID (a playlist alone, "videoseries") and links no longer wanted are dropped
    // without a request. Re-schedules itself on the event loop until the queue is empty.
    void fetchNextYouTubeTitle();

    // Empties the queue and abandons the request in flight; nothing more is signalled for them.
    void clear();

    QStringList titleQueue() const { return m_titleQueue; }
    bool titleRequestActive() const { return m_titleRequestActive; }

    // The request for one video: GET <base>/oembed?url=<watch address>&format=json with
    // "Accept: application/json", the player's "User-Agent", the transfer time-out, the
    // service's TLS configuration and no redirects followed.
    QNetworkRequest titleRequest(const QString &videoId) const;

    // The title in an oEmbed answer: its "title" with white space simplified and cut to 500
    // characters (never inside a surrogate pair, and without the space a cut may leave at the
    // end); empty for anything else.
    static QString titleFromAnswer(const QByteArray &body);

Q_SIGNALS:
    // A title for `link`, which a row still held when the answer came.
    void titleFound(const QString &link, const QString &title);
    // A request for `link` ended, with or without a title (after titleFound when there was one).
    void lookupFinished(const QString &link);

private:
    void scheduleNext();
    void onReadyRead();
    void onFinished();
    bool wanted(const QString &link) const;

    QPointer<QNetworkAccessManager> m_titleNetwork;
    YouTubeTitleService m_service;
    LinkWanted m_linkWanted;

    QStringList m_titleQueue;
    bool m_titleRequestActive = false;
    QPointer<QNetworkReply> m_reply;
    QString m_replyLink;
    QByteArray m_answer;
};
