#pragma once

#include <QByteArray>
#include <QUrl>

// The page the embedded web player shows: YouTube's embed player in a full-size iframe, served
// under a made-up https address of the player's own (the ".invalid" top-level domain resolves
// nowhere, RFC 6761), so that the player's requests name that origin. Load it with
// QWebEnginePage::setHtml(youtubePlayerPage(embed), youtubePlayerPageUrl()): the base address
// becomes the page's origin, and the page's referrer policy
// ("strict-origin-when-cross-origin", in a meta element) makes the iframe's requests carry
// "Referer: https://noctyr-player.invalid/" and nothing of the path.
QUrl youtubePlayerPageUrl();

// The page for `embedUrl` (youtubeEmbedUrl's address, or a test server's), UTF-8: the embed
// address fully percent-encoded, then HTML-escaped ("&" as "&amp;"), as the iframe's source.
QByteArray youtubePlayerPage(const QUrl &embedUrl);
