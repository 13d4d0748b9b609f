#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

// What an http(s) link in the playlist is. A YouTube link never goes to the playback engine:
// it plays in the embedded web player through the embed URL built here. A Spotify or Apple
// Music link stays a row of its own that only offers to open the link in the browser. Every
// other http(s) link is an ordinary media stream. All of it is pure and may run on any thread.

// "YouTube", "Spotify", "Apple Music", or empty: for an http or https link whose lower-cased
// host is one of the services' domains or a subdomain of one. A host that merely begins with a
// service's domain ("youtube.com.example.net") or ends with its letters ("notyoutube.com") is
// no service; neither is any other scheme, a local file or an invalid URL.
QString serviceForUrl(const QUrl &url);

// The embed-player address of a YouTube link ("https://www.youtube.com/embed/<id>" or
// ".../embed/videoseries" for a playlist alone), with the query items "playsinline" = "1",
// "autoplay" = "1", then "list" and "start" where the link has them, in that order. The video
// ID comes from a short link's first path part, from an "embed", "shorts" or "live" path of
// exactly two parts, else from the "v" item; it must be 11 characters of [A-Za-z0-9_-], a
// playlist ID 10 to 100 of them, and a value that fails is dropped. Empty when neither ID
// survives, when the scheme is not http(s), or when the host is none of YouTube's main domain
// (and its subdomains), the short-link domain itself or the no-cookie domain (and its
// subdomains): a subdomain of the short-link domain is a YouTube link without an embed URL.
QUrl youtubeEmbedUrl(const QUrl &link);

// The start offset a YouTube link asks for, in seconds; 0 for none. A numeric "start" item
// wins; when there is none (or it is not a number), the "t" item with every "s" removed ("90s"
// and "90" are 90, "1m30s" is none). Zero or less is none, and a "start" of 0 does not fall
// back to "t".
int youtubeStartSeconds(const QUrl &link);

// The last path part of an embed URL: the video ID, "videoseries" for a playlist alone, empty
// for an empty URL.
QString youtubeEmbedId(const QUrl &embedUrl);

// The canonical watch address of a video: "https://www.youtube.com/watch?v=<videoId>".
QUrl youtubeWatchUrl(const QString &videoId);

// The title a service row shows until it knows better: "YouTube playlist" for a YouTube link
// with any non-empty "list" item, "YouTube · <video ID>", or "YouTube video" when the link has
// no usable ID; "<service> · External link" for the other services; empty for a link that is
// no service's.
QString serviceEntryLabel(const QUrl &link);

// The icon colour of service rows, and the texts a row made for a service link shows. For
// `serviceForUrl(link)` empty every field is empty.
inline constexpr const char *kServiceIconColour = "#d9d6d5";
struct ServiceRowTexts
{
    QString title;
    QString artist;
    QString album;
    QString duration;
    QString iconName; // a name the icon service knows: "youtube" or "link"
    QColor iconColour;
    QString toolTip; // plain text; see plainTextToolTip before a view shows it
};

// The row for `link` (the text the row is stored under) when it is added or restored.
// `storedTitle` is the title the session keeps for the link (its `youtubeTitles` entry), empty
// when there is none; without one the row shows serviceEntryLabel. A YouTube row played or
// restored then shows playedYouTubeRow's artist, album and duration.
ServiceRowTexts serviceRowTexts(const QString &link, const QString &storedTitle = QString());

// The artist, album and duration a YouTube row shows once played or restored: "YouTube", "—",
// "—". Only those three fields are set.
ServiceRowTexts playedYouTubeRow();

// The tool tip of a YouTube row once its title is known: the title, a line break, the link.
QString titledYouTubeToolTip(const QString &title, const QString &link);

// `text` as a tool tip that shows exactly these characters. Qt renders a tool tip as rich text
// when its first line looks like markup, and a title from the network ("<b>Live</b>", "<img
// src=...>") would otherwise be drawn as markup; this one is escaped markup that keeps line
// breaks and spacing as plain text does.
QString plainTextToolTip(const QString &text);

// What playing a service row says.
struct ServiceLinkPrompt
{
    QString title; // "Spotify link"
    QString text; // "This link plays through Spotify. Open it in your browser?"
    QString openButton; // "Open Spotify"
};
ServiceLinkPrompt serviceLinkPrompt(const QString &service);

// The warning when the browser cannot be started for a service link (titled with the service
// name), and the one for a YouTube link without a usable ID (titled "YouTube").
QString browserFailedText();
QString youtubeLinkUnusableText();

// The now-playing status and time texts while a YouTube row plays in the video window.
QString youtubePlayingStatusText();
QString youtubePlayingTimeText();
