/*
 * Finds lyrics for a track in the background, preferring the quickest source that gives times.
 * Text the caller already knows goes straight to transcription for timing; otherwise a search
 * request goes out, and synced lyrics in its reply end the job at once. Plain lyrics, an error or
 * no match lead on to transcription, which runs on a pool thread and reports back through a future
 * watcher. The running-jobs table holds one entry per context, so a new request cancels the
 * previous one, and handlers check for a dead job before they call back.
 */
#include "lyrics/LyricsLookup.h"

#include "lyrics/Transcriber.h"
#include "lyrics/TranscriptionControl.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <QUrlQuery>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The maker's address for the service's operators; set it to the project's home page.
constexpr const char *kUserAgent = "NoctyrPlayer/1.1.6 (https://noctyr-player.example)";

const QString kStatusSearching
    = QStringLiteral("Searching synced transcript & analyzing audio\u2026");
const QString kStatusTranscribing
    = QStringLiteral("Transcribing vocals from audio with Whisper AI\u2026");
const QString kStatusAligning = QStringLiteral("Aligning lyrics to vocals with Whisper AI\u2026");

// State of one request, shared by the lambdas of its reply and watcher, so it lives until the last
// of them is gone.
struct Job
{
    // Becomes null when the context is destroyed, which lets late handlers notice it without
    // touching a dangling pointer.
    QPointer<QObject> context;
    QString path, title, artist, knownText;
    qint64 durationMs = 0;
    Lyrics::StatusCallback onStatus;
    Lyrics::DoneCallback onDone;
    TranscriptionControl control;
    quint64 id = 0;
    QMetaObject::Connection contextGone;
};
using JobPtr = std::shared_ptr<Job>;

// Holds just enough to cancel a job and recognise it, so the table does not keep the job and its
// callbacks alive.
struct RunningJob
{
    quint64 id = 0;
    TranscriptionControl control;
};

// The job each context runs now. Touched only on the GUI thread, where every call, reply
// handler and callback of this file runs.
QHash<const QObject *, RunningJob> &runningJobs()
{
    static QHash<const QObject *, RunningJob> jobs;
    return jobs;
}

bool isDead(const JobPtr &job)
{
    return !job->context || job->control.isCancelled();
}

// Ends a live job with its result, which may be empty. A cancelled job, or one whose context is
// gone, ends silently without onDone.
void finishJob(const JobPtr &job, const LyricsData &result)
{
    QObject::disconnect(job->contextGone);
    if (isDead(job))
        return;
    auto &jobs = runningJobs();
    const auto it = jobs.constFind(job->context.data());
    // The entry goes before onDone runs, so a callback that starts a new request for the same
    // context does not lose its new entry. The id check leaves an entry of another job alone.
    if (it != jobs.constEnd() && it->id == job->id)
        jobs.erase(it);
    if (job->onDone)
        job->onDone(result);
}

void startTranscription(const JobPtr &job, const QString &foundText)
{
    if (isDead(job))
        return;
    // Blank search text falls back to the known text; if that is blank too, the job is a pure
    // transcription and the status says so.
    const QString text = foundText.trimmed().isEmpty() ? job->knownText : foundText;
    if (job->onStatus)
        job->onStatus(text.trimmed().isEmpty() ? kStatusTranscribing : kStatusAligning);

    // The context owns the watcher, so destroying the context also removes the watcher and its
    // connections. Signals are connected before setFuture so that an early finish is not missed.
    auto *watcher = new QFutureWatcher<LyricsData>(job->context.data());
    QObject::connect(watcher, &QFutureWatcherBase::progressTextChanged, job->context.data(),
        [job](const QString &message) {
            if (!isDead(job) && job->onStatus && !message.isEmpty())
                job->onStatus(message);
        });
    QObject::connect(watcher, &QFutureWatcherBase::finished, job->context.data(), [job, watcher] {
        // A future can finish without a result, for example after an exception; reading result()
        // then would be invalid, so empty lyrics stand in.
        const LyricsData result
            = watcher->future().resultCount() > 0 ? watcher->result() : LyricsData();
        watcher->deleteLater();
        finishJob(job, result);
    });
    // The worker gets copies of plain values instead of the job, whose context pointer and
    // callbacks belong to the GUI thread.
    const QString path = job->path, title = job->title, artist = job->artist;
    const TranscriptionControl control = job->control;
    watcher->setFuture(
        QtConcurrent::run([path, title, artist, text, control](QPromise<LyricsData> &promise) {
            TranscriptionControl reporting = control;
            int step = 0;
            // Qt accepts only rising progress values, so each message gets a new step number. The
            // sink refers to locals of this lambda and must not be called after transcribeTrack
            // returns.
            reporting.setStatusSink([&promise, &step](const QString &message) {
                promise.setProgressValueAndText(++step, message);
            });
            promise.addResult(transcribeTrack(path, title, artist, text, reporting));
        }));
}

void handleReply(const JobPtr &job, QNetworkReply *reply)
{
    if (isDead(job))
        return;
    // A timeout or an aborted download arrives here as an error too, and the job carries on
    // without search text.
    if (reply->error() != QNetworkReply::NoError) {
        startTranscription(job, QString());
        return;
    }
    const LrclibChoice choice = chooseLrclibResult(reply->readAll(), job->durationMs);
    if (!choice.synced.isEmpty()) {
        const LyricsData lyrics
            = parseLrc(choice.synced, QStringLiteral("Auto-Transcript (Synced LRC)"));
        if (!lyrics.isEmpty()) {
            finishJob(job, lyrics);
            return;
        }
    }
    startTranscription(job, choice.plain);
}

} // namespace

QString cleanTitle(const QString &text)
{
    static const QRegularExpression trackNumber(QStringLiteral(R"(^\s*\d{1,3}\s*[-._)]\s*)"));
    static const QRegularExpression roundDecoration(
        QStringLiteral(R"(\((?:official|lyric|audio|video|hd|hq|remaster|live)[^)]*\))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression squareDecoration(
        QStringLiteral(R"(\[(?:official|lyric|audio|video|hd|hq|remaster|live)[^\]]*\])"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = text;
    // Underscores go first so that the patterns see ordinary spaces: "03_-_Song_(Official_Video)"
    // becomes "03 - Song (Official Video)" and ends as "Song". Removing the track number first
    // would take only "03_" and leave the dash.
    t.replace(u'_', u' ');
    t.remove(trackNumber);
    t.remove(roundDecoration);
    t.remove(squareDecoration);
    return t.simplified();
}

// The file name stands in for a missing title, and a placeholder artist is left out, so "03. Song"
// by "Local audio" searches for "Song". The result may be empty, which the caller must handle.
QString lrclibQuery(const QString &path, const QString &title, const QString &artist)
{
    const QString baseTitle = title.isEmpty() ? QFileInfo(path).completeBaseName() : title;
    const QString cleanedTitle = cleanTitle(baseTitle);
    const bool placeholder
        = artist == QStringLiteral("\u2014") || artist == QLatin1String("Local audio");
    const QString artistPart = placeholder ? QString() : cleanTitle(artist);
    const QString query = artistPart.isEmpty() ? cleanedTitle : artistPart + u' ' + cleanedTitle;
    return query.trimmed();
}

// Takes the synced lyrics closest in length to the track, and separately the first plain lyrics
// whatever their length. A body that is not a JSON array gives an empty choice.
LrclibChoice chooseLrclibResult(const QByteArray &body, qint64 durationMs)
{
    LrclibChoice choice;
    const QJsonArray results = QJsonDocument::fromJson(body).array();
    qint64 bestDiff = std::numeric_limits<qint64>::max();
    for (const QJsonValue &value : results) {
        const QJsonObject item = value.toObject();
        const QString synced = item.value(QLatin1String("syncedLyrics")).toString().trimmed();
        const QString plain = item.value(QLatin1String("plainLyrics")).toString().trimmed();
        const QJsonValue seconds = item.value(QLatin1String("duration"));
        const qint64 itemMs = seconds.isDouble() ? std::llround(seconds.toDouble() * 1000.0) : 0;
        // An unknown length on either side counts as a perfect match, so with no track length the
        // first synced entry wins.
        const qint64 diff = (durationMs <= 0 || itemMs <= 0) ? 0 : std::llabs(itemMs - durationMs);
        // For a track of 200000 ms, entries of 215 s and 201 s differ by 15000 and 1000, so the
        // second replaces the first. On a tie the earlier entry stays.
        if (!synced.isEmpty() && diff < bestDiff) {
            choice.synced = synced;
            bestDiff = diff;
        }
        if (choice.plain.isEmpty() && !plain.isEmpty())
            choice.plain = plain;
    }
    return choice;
}

namespace Lyrics {

// Drops the context's job, if it has one, without calling onDone; a reply or result that arrives
// later finds the job dead.
void cancelAutoTranscript(QObject *context)
{
    auto &jobs = runningJobs();
    const auto it = jobs.find(context);
    if (it == jobs.end())
        return;
    it->control.cancel();
    jobs.erase(it);
}

void autoTranscribeAsync(QObject *context, QNetworkAccessManager *networkManager,
    const QString &path, const QString &title, const QString &artist, qint64 durationMs,
    const QString &knownText, StatusCallback onStatus, DoneCallback onDone, const QUrl &searchBase)
{
    if (!context)
        return;
    static quint64 nextId = 0;
    auto job = std::make_shared<Job>();
    job->context = context;
    job->path = path;
    job->title = title;
    job->artist = artist;
    job->knownText = knownText;
    job->durationMs = durationMs;
    job->onStatus = std::move(onStatus);
    job->onDone = std::move(onDone);
    job->control = TranscriptionControl::cancellable();
    job->id = ++nextId;

    // A newer request for the same view supersedes the older one; closing the view stops it.
    cancelAutoTranscript(context);
    // Must come after the cancel above, which would otherwise find and cancel this new job.
    runningJobs().insert(context, { job->id, job->control });
    const TranscriptionControl control = job->control;
    // Uses the raw pointer only as a key. Removing it matters because a later object could be
    // created at the same address.
    job->contextGone = QObject::connect(context, &QObject::destroyed, [control](QObject *gone) {
        control.cancel();
        runningJobs().remove(gone);
    });

    if (!knownText.trimmed().isEmpty()) {
        startTranscription(job, knownText);
        return;
    }
    const QString query = lrclibQuery(path, title, artist);
    if (!networkManager || query.isEmpty()) {
        startTranscription(job, QString());
        return;
    }
    if (job->onStatus)
        job->onStatus(kStatusSearching);

    QUrl url = searchBase;
    url.setPath(QStringLiteral("/api/search"));
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("q"), query);
    url.setQuery(items);
    QNetworkRequest request(url);
    request.setTransferTimeout(kLrclibTransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = networkManager->get(request);
    // The total can be unknown, so the bytes received are checked as well. Aborting still emits
    // finished, which moves the job on to transcription.
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
            if (received > kMaxLrclibReplyBytes || total > kMaxLrclibReplyBytes)
                reply->abort();
        });
    // With the context as receiver, Qt drops this connection when the context is destroyed.
    QObject::connect(
        reply, &QNetworkReply::finished, context, [job, reply] { handleReply(job, reply); });
    // Bound to the reply itself, so it is freed even when the context has gone and handleReply
    // does not run.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace Lyrics
