// Answers of the subtitle service: a search answer's rows, the download link's check and the
// test that a downloaded body is subtitle text.
#include "FuzzInput.h"
#include "services/OpenSubtitlesClient.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = FuzzInput::bytes(data, size);
    for (const OpenSubtitlesFile &row : parseSubtitleSearch(body))
        if (row.fileId <= 0)
            __builtin_trap();
    const QUrl link(QJsonDocument::fromJson(body).object().value(QLatin1String("link")).toString(),
        QUrl::StrictMode);
    (void)isAcceptedDownloadLink(link, QStringLiteral("opensubtitles.com"));
    (void)isAcceptedDownloadLink(
        QUrl(QString::fromUtf8(body), QUrl::StrictMode), QStringLiteral("opensubtitles.com"));
    (void)isSubtitleText(body);
    return 0;
}
