// Link text from outside (the command line, a drop, an M3U list, the session) through the link
// rules: the embed address that the web player puts into its page must only ever be YouTube's
// embed path with a checked ID and the four known query items, whatever the link held.
#include "FuzzInput.h"
#include "library/ServiceLinks.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkEmbed(const QUrl &link, const QUrl &embed)
{
    static const QRegularExpression path(
        QStringLiteral("^/embed/([A-Za-z0-9_-]{11}|videoseries)$"));
    static const QRegularExpression list(QStringLiteral("^[A-Za-z0-9_-]{10,100}$"));
    static const QRegularExpression start(QStringLiteral("^[1-9][0-9]*$"));
    check(embed.isValid() && embed.scheme() == QLatin1String("https")
        && embed.host() == QLatin1String("www.youtube.com") && embed.port() == -1
        && embed.userInfo().isEmpty() && embed.fragment().isNull());
    check(path.match(embed.path()).hasMatch());
    const auto items = QUrlQuery(embed).queryItems(QUrl::FullyEncoded);
    check(items.size() >= 2 && items.size() <= 4);
    check(items[0] == std::make_pair(QStringLiteral("playsinline"), QStringLiteral("1")));
    check(items[1] == std::make_pair(QStringLiteral("autoplay"), QStringLiteral("1")));
    for (qsizetype i = 2; i < items.size(); ++i) {
        if (items[i].first == QLatin1String("list") && i == 2) {
            check(list.match(items[i].second).hasMatch());
        } else {
            check(items[i].first == QLatin1String("start"));
            check(start.match(items[i].second).hasMatch());
            check(items[i].second.toInt() == youtubeStartSeconds(link));
        }
    }
    // What goes into the page is what the parser read back.
    check(QUrl::fromEncoded(embed.toEncoded(), QUrl::StrictMode) == embed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzInput::view(data, size));
    for (const QUrl &link :
        { QUrl(text), QUrl(text, QUrl::StrictMode), QUrl::fromUserInput(text) }) {
        const QString service = serviceForUrl(link);
        if (!service.isEmpty())
            check(
                link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"));
        const QUrl embed = youtubeEmbedUrl(link);
        if (!embed.isEmpty())
            checkEmbed(link, embed);
        const QString label = serviceEntryLabel(link);
        check(label.isEmpty() == service.isEmpty());
        const ServiceRowTexts row = serviceRowTexts(text);
        check(row.title.isEmpty() == serviceForUrl(QUrl(text)).isEmpty());
    }
    return 0;
}
