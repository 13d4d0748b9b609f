#include "library/TagReader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>
#include <QWaitCondition>

#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// libVLC gives up on a parse after this long and reports a time-out.
constexpr int kParseTimeoutMs = 2000;
// We wait a little longer than libVLC's own time-out so that its verdict normally arrives first.
constexpr int kParseWaitMs = 2500;
// Creating an instance costs about as much as parsing a few dozen small files, so a batch gets
// one more reader only for every this many paths.
constexpr qsizetype kPathsPerReader = 24;
// Records are handed on in slices of this size, so rows fill in while the batch runs without
// a signal per file.
constexpr qsizetype kSliceSize = 40;

using IndexedRecord = std::pair<qsizetype, TrackMetadata>;

struct ParseWait
{
    QMutex mutex;
    QWaitCondition changed;
    bool parsed = false;
};

// Runs on a libVLC thread; touches nothing but the wait record.
void onParsedChanged(const libvlc_event_t *, void *opaque)
{
    auto *wait = static_cast<ParseWait *>(opaque);
    QMutexLocker lock(&wait->mutex);
    wait->parsed = true;
    wait->changed.wakeAll();
}

QString metaText(libvlc_media_t *media, libvlc_meta_t which)
{
    char *raw = libvlc_media_get_meta(media, which);
    if (!raw)
        return {};
    QString text = QString::fromUtf8(raw);
    libvlc_free(raw);
    return text;
}

// libVLC reports the file name (with its suffix) as the title of a file without a title tag;
// that, like an empty tag, shows as the name without its suffix.
QString chooseTitle(const QString &tagTitle, const QString &path)
{
    const QFileInfo info(path);
    if (!tagTitle.isEmpty() && tagTitle != info.fileName())
        return tagTitle;
    return info.completeBaseName();
}

std::optional<TrackMetadata> readOne(libvlc_instance_t *vlc, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    libvlc_media_t *media
        = libvlc_media_new_path(vlc, QDir::toNativeSeparators(path).toUtf8().constData());
    if (!media)
        return std::nullopt;

    ParseWait wait;
    libvlc_event_manager_t *events = libvlc_media_event_manager(media);
    const bool attached = events
        && libvlc_event_attach(events, libvlc_MediaParsedChanged, onParsedChanged, &wait) == 0;

    std::optional<TrackMetadata> record;
    if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, kParseTimeoutMs) == 0) {
        {
            QMutexLocker lock(&wait.mutex);
            const QDeadlineTimer deadline(kParseWaitMs);
            while (!wait.parsed && libvlc_media_get_parsed_status(media) == 0) {
                if (!wait.changed.wait(&wait.mutex, deadline))
                    break;
            }
        }
        if (libvlc_media_get_parsed_status(media) == libvlc_media_parsed_status_done) {
            record = TrackMetadata { path, chooseTitle(metaText(media, libvlc_meta_Title), path),
                metaText(media, libvlc_meta_Artist), metaText(media, libvlc_meta_Album),
                libvlc_media_get_duration(media) };
        }
    }
    // Detaching takes the event manager's lock, so no handler still runs on `wait` after it.
    if (attached)
        libvlc_event_detach(events, libvlc_MediaParsedChanged, onParsedChanged, &wait);
    libvlc_media_parse_stop(media);
    libvlc_media_release(media);
    return record;
}

// One batch shared by its readers. Readers take the next unread path until none is left, so a
// slow file holds up only its own reader.
struct Batch
{
    QList<QString> paths;
    std::atomic<qsizetype> next { 0 };
    // Receives each slice of records; called from several reader threads at once.
    std::function<void(QList<IndexedRecord> &&)> deliver;
    std::function<bool()> canceled;

    QMutex mutex;
    QWaitCondition idle;
    int helpers = 0; // helper readers currently running
    bool closed = false; // set once the starting thread is done; late helpers then do nothing
};

void readerLoop(Batch &batch)
{
    libvlc_instance_t *vlc = nullptr;
    QList<IndexedRecord> slice;
    for (;;) {
        if (batch.canceled && batch.canceled())
            break;
        const qsizetype index = batch.next.fetch_add(1);
        if (index >= batch.paths.size())
            break;
        if (!vlc) {
            // Parsing opens no audio or video output, so no output arguments are needed; the
            // two flags keep libVLC silent on stderr and off the network.
            const char *const args[] = { "--quiet", "--no-metadata-network-access" };
            vlc = libvlc_new(2, args);
            if (!vlc)
                break;
        }
        if (std::optional<TrackMetadata> record = readOne(vlc, batch.paths.at(index)))
            slice.append({ index, std::move(*record) });
        if (slice.size() >= kSliceSize) {
            batch.deliver(std::move(slice));
            slice.clear();
        }
    }
    if (!slice.isEmpty())
        batch.deliver(std::move(slice));
    if (vlc)
        libvlc_release(vlc);
}

// Reads the whole batch on the calling thread, helped by up to maxReaders - 1 pool threads
// that are free right now. Helpers are only started with tryStart, never queued, so a busy
// pool cannot leave this thread waiting for help that never comes.
void runBatch(const std::shared_ptr<Batch> &batch, int maxReaders)
{
    const qsizetype count = batch->paths.size();
    const qsizetype wanted
        = std::clamp<qsizetype>((count + kPathsPerReader - 1) / kPathsPerReader, 1, maxReaders);
    for (qsizetype i = 1; i < wanted; ++i) {
        const bool started = QThreadPool::globalInstance()->tryStart([batch] {
            {
                QMutexLocker lock(&batch->mutex);
                if (batch->closed)
                    return;
                ++batch->helpers;
            }
            readerLoop(*batch);
            QMutexLocker lock(&batch->mutex);
            if (--batch->helpers == 0)
                batch->idle.wakeAll();
        });
        if (!started)
            break;
    }
    readerLoop(*batch);
    QMutexLocker lock(&batch->mutex);
    batch->closed = true;
    while (batch->helpers > 0)
        batch->idle.wait(&batch->mutex);
}

QList<TrackMetadata> withoutIndex(QList<IndexedRecord> &&records)
{
    std::sort(records.begin(), records.end(),
        [](const IndexedRecord &a, const IndexedRecord &b) { return a.first < b.first; });
    QList<TrackMetadata> plain;
    plain.reserve(records.size());
    for (IndexedRecord &record : records)
        plain.append(std::move(record.second));
    return plain;
}

} // namespace

QList<TrackMetadata> readTrackMetadata(const QList<QString> &paths, int maxReaders)
{
    auto batch = std::make_shared<Batch>();
    batch->paths = paths;
    QMutex collected;
    QList<IndexedRecord> records;
    records.reserve(paths.size());
    batch->deliver = [&](QList<IndexedRecord> &&slice) {
        QMutexLocker lock(&collected);
        records.append(std::move(slice));
    };
    runBatch(batch, maxReaders);
    return withoutIndex(std::move(records));
}

QFuture<QList<TrackMetadata>> startTrackMetadataBatch(const QList<QString> &paths, int maxReaders)
{
    return QtConcurrent::run([paths, maxReaders](QPromise<QList<TrackMetadata>> &promise) {
        auto batch = std::make_shared<Batch>();
        batch->paths = paths;
        // QPromise locks internally, so readers on several threads may add slices at once.
        batch->deliver = [&promise](QList<IndexedRecord> &&slice) {
            promise.addResult(withoutIndex(std::move(slice)));
        };
        batch->canceled = [&promise] { return promise.isCanceled(); };
        runBatch(batch, maxReaders);
    });
}
