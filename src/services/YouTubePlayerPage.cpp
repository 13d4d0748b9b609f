/*
 * Builds a fixed base address and the HTML to load under it, with no shared state or call order
 * between the two.
 */
#include "services/YouTubePlayerPage.h"

#include <QString>

QUrl youtubePlayerPageUrl()
{
    return QUrl(QStringLiteral("https://noctyr-player.invalid/player"));
}

QByteArray youtubePlayerPage(const QUrl &embedUrl)
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing.
    const QString source = QString::fromLatin1(embedUrl.toEncoded(QUrl::FullyEncoded));
    // Keep to one arg() call: a second would take an escape in the address, such as %20, for a
    // place marker.
    return QStringLiteral(
        "<!doctype html><html><head><meta name='referrer' "
        "content='strict-origin-when-cross-origin'><style>html,body{margin:0;height:100%;"
        "overflow:hidden;background:#000}iframe{display:block;width:100%;height:100%;border:0}"
        "</style></head><body><iframe src=\"%1\" allow='autoplay; encrypted-media; "
        "picture-in-picture; fullscreen' allowfullscreen></iframe></body></html>")
        .arg(source.toHtmlEscaped())
        .toUtf8();
}
