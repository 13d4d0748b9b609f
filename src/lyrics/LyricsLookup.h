#pragma once

#include "lyrics/LyricsData.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QObject;

// The public LRCLIB service; tests hand in a server of their own on 127.0.0.1.
inline constexpr const char *kLrclibBaseUrl = "https://lrclib.net";
inline constexpr int kLrclibTransferTimeoutMs = 4000;
// A search answer is a JSON list of a few dozen songs, rarely past a few hundred KiB; anything
// far larger is not an answer we can use and is cut off instead of being held in memory.
inline constexpr qint64 kMaxLrclibReplyBytes = 4 * 1024 * 1024;

// Track numbers, underscores and "(Official Video)"-style decorations removed.
QString cleanTitle(const QString &text);

// The search text for a track: "artist title" (both cleaned), the file name standing in for a
// missing title, placeholder artists ("—", "Local audio") left out.
QString lrclibQuery(const QString &path, const QString &title, const QString &artist);

// What a search answer offers: the synced lyrics closest to the track's duration (the first on
// equal distances, or the first of all without a duration) and the first plain lyrics.
struct LrclibChoice
{
    QString synced;
    QString plain;
};
LrclibChoice chooseLrclibResult(const QByteArray &body, qint64 durationMs);

namespace Lyrics {

using StatusCallback = std::function<void(const QString &)>;
using DoneCallback = std::function<void(const LyricsData &)>;

// Finds synced lyrics for a track online (skipped when `knownText` holds lyrics), else runs
// transcribeTrack on the thread pool, aligning the known or found plain lyrics. Returns at
// once; both callbacks run on `context`'s thread. `onDone` is called exactly once unless
// `context` is destroyed first or the job is superseded: a newer call with the same context
// cancels the older job (its recogniser and engine runs are killed and it calls back no more),
// as does destroying `context`. `searchBase` is the service's address (scheme and host).
void autoTranscribeAsync(QObject *context, QNetworkAccessManager *networkManager,
    const QString &path, const QString &title, const QString &artist, qint64 durationMs,
    const QString &knownText, StatusCallback onStatus, DoneCallback onDone,
    const QUrl &searchBase = QUrl(QString::fromLatin1(kLrclibBaseUrl)));

// Cancels the running job started with `context`, if any; it calls back no more. For a view
// that moves to another track and no longer wants the old transcription.
void cancelAutoTranscript(QObject *context);

} // namespace Lyrics
