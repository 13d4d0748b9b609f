#include "services/YouTubeTitleLookup.h"

#include "library/ServiceLinks.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

namespace {

constexpr const char *kUserAgent = "NoctyrPlayer/" NOCTYR_VERSION;

// Ends a reply at once, without telling anyone: its finished signal no longer reaches the
// lookup, and the reply goes with the next turn of the event loop.
void abandon(QNetworkReply *reply, QObject *listener)
{
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, listener, nullptr);
    reply->abort();
    reply->deleteLater();
}

} // namespace

YouTubeTitleLookup::YouTubeTitleLookup(
    QNetworkAccessManager *network, QObject *parent, YouTubeTitleService service)
    : QObject(parent)
    , m_titleNetwork(network)
    , m_service(std::move(service))
{ }

YouTubeTitleLookup::~YouTubeTitleLookup()
{
    abandon(m_reply, this);
}

void YouTubeTitleLookup::setLinkWanted(LinkWanted wanted)
{
    m_linkWanted = std::move(wanted);
}

bool YouTubeTitleLookup::wanted(const QString &link) const
{
    return !m_linkWanted || m_linkWanted(link);
}

int YouTubeTitleLookup::enqueue(const QStringList &links, const QJsonObject &storedTitles)
{
    // A set, not a search of the queue per link: a restored playlist may hold thousands.
    QSet<QString> waiting(m_titleQueue.cbegin(), m_titleQueue.cend());
    if (m_titleRequestActive)
        waiting.insert(m_replyLink);
    int added = 0;
    for (const QString &link : links) {
        if (waiting.contains(link) || storedTitles.contains(link)
            || serviceForUrl(QUrl(link)) != QLatin1String("YouTube"))
            continue;
        waiting.insert(link);
        m_titleQueue.append(link);
        ++added;
    }
    return added;
}

void YouTubeTitleLookup::clear()
{
    m_titleQueue.clear();
    abandon(m_reply, this);
    m_reply = nullptr;
    m_replyLink.clear();
    m_answer.clear();
    m_titleRequestActive = false;
}

void YouTubeTitleLookup::scheduleNext()
{
    QTimer::singleShot(0, this, &YouTubeTitleLookup::fetchNextYouTubeTitle);
}

QNetworkRequest YouTubeTitleLookup::titleRequest(const QString &videoId) const
{
    QUrl url = m_service.base;
    url.setPath(QStringLiteral("/oembed"));
    // The watch address as one fully escaped value, so that its "?" and "=" stay inside it.
    const QByteArray watch
        = QUrl::toPercentEncoding(youtubeWatchUrl(videoId).toString(QUrl::FullyEncoded));
    url.setQuery(
        QStringLiteral("url=") + QString::fromLatin1(watch) + QStringLiteral("&format=json"),
        QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setTransferTimeout(m_service.transferTimeoutMs);
    request.setSslConfiguration(m_service.tls);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void YouTubeTitleLookup::fetchNextYouTubeTitle()
{
    if (m_titleRequestActive || m_titleQueue.isEmpty())
        return;
    const QString link = m_titleQueue.takeFirst();
    const QString id = youtubeEmbedId(youtubeEmbedUrl(QUrl(link)));
    if (id.isEmpty() || id == QLatin1String("videoseries") || !wanted(link)) {
        scheduleNext();
        return;
    }
    if (!m_titleNetwork)
        m_titleNetwork = new QNetworkAccessManager(this);

    m_titleRequestActive = true;
    m_replyLink = link;
    m_answer.clear();
    QNetworkReply *reply = m_titleNetwork->get(titleRequest(id));
    // Qt holds no more than this much unread; onReadyRead takes it and stops past the cap.
    reply->setReadBufferSize(kMaxTitleReplyBytes + 1);
    m_reply = reply;
    connect(reply, &QIODevice::readyRead, this, &YouTubeTitleLookup::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &YouTubeTitleLookup::onFinished);
    QTimer::singleShot(m_service.abortAfterMs, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
}

void YouTubeTitleLookup::onReadyRead()
{
    if (sender() != m_reply)
        return;
    m_answer += m_reply->readAll();
    if (m_answer.size() > kMaxTitleReplyBytes)
        m_reply->abort();
}

void YouTubeTitleLookup::onFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    // A reply ended by its time-out is closed and has nothing left to read.
    if (reply->isOpen() && m_answer.size() <= kMaxTitleReplyBytes)
        m_answer += reply->read(kMaxTitleReplyBytes + 1 - m_answer.size());
    const bool usable = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
        && m_answer.size() <= kMaxTitleReplyBytes;
    const QString title = usable ? titleFromAnswer(m_answer) : QString();
    const QString link = m_replyLink;

    reply->deleteLater();
    m_reply = nullptr;
    m_replyLink.clear();
    m_answer.clear();
    m_titleRequestActive = false;

    // A receiver may clear or even delete the lookup.
    const QPointer<YouTubeTitleLookup> self(this);
    if (!title.isEmpty() && wanted(link))
        Q_EMIT titleFound(link, title);
    if (!self)
        return;
    Q_EMIT lookupFinished(link);
    if (self)
        scheduleNext();
}

QString YouTubeTitleLookup::titleFromAnswer(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return QString();
    QString title = document.object().value(QLatin1String("title")).toString().simplified();
    if (title.size() > kMaxTitleLength) {
        const bool splitsPair = title.at(kMaxTitleLength - 1).isHighSurrogate();
        title.truncate(splitsPair ? kMaxTitleLength - 1 : kMaxTitleLength);
        // A cut just after a word would end the title in the space before the next one.
        while (title.endsWith(u' '))
            title.chop(1);
    }
    return title;
}
