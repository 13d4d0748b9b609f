/*
 * Recognises links to a few media services by host and builds the addresses and texts that go with
 * them. serviceForUrl gives the service name, and serviceEntryLabel and serviceRowTexts branch on
 * it to tell YouTube from services opened in the browser. For YouTube, youtubeEmbedUrl checks the
 * IDs and rebuilds the address from scratch, and youtubeEmbedId reads the video ID back from that
 * result. The functions keep no state between calls apart from constant tables and patterns built
 * on first use.
 */
#include "library/ServiceLinks.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <array>

namespace {

// Also the value that serviceForUrl's result is compared with, so the table's YouTube rows must
// carry this same name.
const QString kYouTube = QStringLiteral("YouTube");
const QString kDash = QStringLiteral("\u2014");

// The public addresses of the services.
const QString kYouTubeDomain = QStringLiteral("youtube.com");
const QString kYouTubeShortDomain = QStringLiteral("youtu.be");
const QString kYouTubeNoCookieDomain = QStringLiteral("youtube-nocookie.com");
const QString kYouTubeWebHost = QStringLiteral("www.youtube.com");

struct Service
{
    QString domain;
    QString name;
};

// Searched in order; the first match wins.
const std::array<Service, 5> &serviceTable()
{
    // Rows are matched with onDomain, so "music.apple.com" leaves other apple.com hosts unmatched.
    static const std::array<Service, 5> table { {
        { kYouTubeDomain, kYouTube },
        { kYouTubeShortDomain, kYouTube },
        { kYouTubeNoCookieDomain, kYouTube },
        { QStringLiteral("spotify.com"), QStringLiteral("Spotify") },
        { QStringLiteral("music.apple.com"), QStringLiteral("Apple Music") },
    } };
    return table;
}

const QRegularExpression &videoIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern;
}

const QRegularExpression &playlistIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{10,100}$"));
    return pattern;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// onDomain compares case-sensitively against lower-case domains, so hosts go through here first.
QString lowerHost(const QUrl &url)
{
    return url.host(QUrl::FullyDecoded).toLower();
}

// The host is the domain or one of its subdomains.
bool onDomain(const QString &host, const QString &domain)
{
    // The added dot ties the match to a whole host label: "m.youtube.com" ends with ".youtube.com"
    // and matches.
    return host == domain || host.endsWith(u'.' + domain);
}

// A missing item and an empty one both come back empty, so callers cannot tell them apart.
QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

QString serviceForUrl(const QUrl &url)
{
    if (!url.isValid() || !isWebScheme(url))
        return QString();
    const QString host = lowerHost(url);
    for (const Service &service : serviceTable()) {
        if (onDomain(host, service.domain))
            return service.name;
    }
    return QString();
}

// "start=abc&t=90s" fails the first conversion, then "90s" becomes "90" and gives 90. A number too
// large for int also counts as a failed conversion.
int youtubeStartSeconds(const QUrl &link)
{
    const QUrlQuery query(link);
    bool ok = false;
    int seconds = query.queryItemValue(QStringLiteral("start"), QUrl::FullyDecoded).toInt(&ok, 10);
    if (!ok) {
        QString t = query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded);
        t.remove(u's');
        seconds = t.toInt(&ok, 10);
    }
    // ok belongs to whichever conversion ran last; with neither item usable it is false and the
    // result is 0.
    return ok && seconds > 0 ? seconds : 0;
}

QUrl youtubeEmbedUrl(const QUrl &link)
{
    if (!isWebScheme(link))
        return QUrl();
    const QString host = lowerHost(link);
    // Exact comparison, because only on this host is the first path part itself the video ID.
    const bool shortLink = host == kYouTubeShortDomain;
    if (!shortLink && !onDomain(host, kYouTubeDomain) && !onDomain(host, kYouTubeNoCookieDomain))
        return QUrl();

    QString video = queryValue(link, QStringLiteral("v"));
    QString list = queryValue(link, QStringLiteral("list"));
    // Skipping empty parts lets "/embed/<id>/" count as two parts despite its trailing slash.
    const QStringList parts = link.path().split(u'/', Qt::SkipEmptyParts);
    // A path ID replaces the "v" value before validation, so a malformed one is dropped without
    // falling back to "v". A short link with no path keeps "v".
    if (shortLink && !parts.isEmpty()) {
        video = parts.first();
    } else if (parts.size() == 2
        && (parts[0] == QLatin1String("embed") || parts[0] == QLatin1String("shorts")
            || parts[0] == QLatin1String("live"))) {
        video = parts[1];
    }
    // The allowed characters include no slash, so youtubeEmbedId can later take the ID whole from
    // the end of the path.
    if (!videoIdPattern().match(video).hasMatch())
        video.clear();
    if (!playlistIdPattern().match(list).hasMatch())
        list.clear();
    if (video.isEmpty() && list.isEmpty())
        return QUrl();

    QUrl embed;
    embed.setScheme(QStringLiteral("https"));
    embed.setHost(kYouTubeWebHost);
    // "videoseries" is reached only with a valid list, since the case of both IDs being empty has
    // already returned.
    embed.setPath(
        QStringLiteral("/embed/") + (video.isEmpty() ? QStringLiteral("videoseries") : video));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("playsinline"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("autoplay"), QStringLiteral("1"));
    if (!list.isEmpty())
        query.addQueryItem(QStringLiteral("list"), list);
    if (const int start = youtubeStartSeconds(link); start > 0)
        query.addQueryItem(QStringLiteral("start"), QString::number(start));
    // The URL takes the query's present contents, so every item has to be added before this.
    embed.setQuery(query);
    return embed;
}

// With no slash in the path lastIndexOf gives -1, so mid starts at 0 and an empty URL yields an
// empty ID.
QString youtubeEmbedId(const QUrl &embedUrl)
{
    const QString path = embedUrl.path();
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QUrl youtubeWatchUrl(const QString &videoId)
{
    QUrl watch;
    watch.setScheme(QStringLiteral("https"));
    watch.setHost(kYouTubeWebHost);
    watch.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), videoId);
    watch.setQuery(query);
    return watch;
}

QString serviceEntryLabel(const QUrl &link)
{
    const QString service = serviceForUrl(link);
    if (service.isEmpty())
        return QString();
    if (service != kYouTube)
        return service + QStringLiteral(" \u00b7 External link");
    if (!queryValue(link, QStringLiteral("list")).isEmpty())
        return QStringLiteral("YouTube playlist");
    // Links with a "list" item have returned above, so the embed path here holds a video ID or the
    // URL is empty; "videoseries" cannot turn up as an ID.
    const QString id = youtubeEmbedId(youtubeEmbedUrl(link));
    return id.isEmpty() ? QStringLiteral("YouTube video") : QStringLiteral("YouTube \u00b7 ") + id;
}

ServiceRowTexts serviceRowTexts(const QString &link, const QString &storedTitle)
{
    const QUrl url(link);
    const QString service = serviceForUrl(url);
    ServiceRowTexts row;
    if (service.isEmpty())
        return row;
    const bool youtube = service == kYouTube;
    row.title = storedTitle.isEmpty() ? serviceEntryLabel(url) : storedTitle;
    row.artist = service;
    row.album = youtube ? QStringLiteral("YouTube player") : QStringLiteral("Opens in browser");
    row.duration = kDash;
    row.iconName = youtube ? QStringLiteral("youtube") : QStringLiteral("link");
    row.iconColour = QColor(QString::fromLatin1(kServiceIconColour));
    // Appends the link text as passed in, not the parsed QUrl, so the tool tip shows what the row
    // is stored under.
    row.toolTip = (youtube ? QStringLiteral("Double-click to play inside Noctyr Player.\n")
                           : QStringLiteral(
                               "External service link. Double-click to open in your browser.\n"))
        + link;
    return row;
}

ServiceRowTexts playedYouTubeRow()
{
    // Compared with serviceRowTexts, the album changes from "YouTube player" to a dash, while
    // artist and duration keep the same values.
    ServiceRowTexts row;
    row.artist = kYouTube;
    row.album = kDash;
    row.duration = kDash;
    return row;
}

QString titledYouTubeToolTip(const QString &title, const QString &link)
{
    return title + u'\n' + link;
}

QString plainTextToolTip(const QString &text)
{
    // Escaping comes before wrapping, so the paragraph is the only live markup: "<b>" is shown as
    // typed. The wrapper makes Qt read the text as rich text, without which the escapes themselves
    // would show, and "pre" keeps the line break from titledYouTubeToolTip.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

ServiceLinkPrompt serviceLinkPrompt(const QString &service)
{
    // Filled by position, so the order must follow the struct's fields: title, text, openButton.
    return { service + QStringLiteral(" link"),
        QStringLiteral("This link plays through ") + service
            + QStringLiteral(". Open it in your browser?"),
        QStringLiteral("Open ") + service };
}

QString browserFailedText()
{
    return QStringLiteral(
        "Could not open your browser. The original link remains in the playlist.");
}

QString youtubeLinkUnusableText()
{
    return QStringLiteral("Enter a YouTube video or playlist link.");
}

QString youtubePlayingStatusText()
{
    return QStringLiteral("YouTube \u00b7 Controls in video window");
}

QString youtubePlayingTimeText()
{
    // The dashes stand where elapsed and total time would be.
    return QStringLiteral("\u2014  /  \u2014");
}
