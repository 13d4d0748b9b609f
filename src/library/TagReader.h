#pragma once

#include "library/TrackMetadata.h"

#include <QFuture>
#include <QList>
#include <QString>

// Upper bound of private libVLC instances that read one batch side by side. A libVLC instance
// parses one file at a time, so a large batch is shared out among several instances; each pool
// thread that is free when the batch starts takes one, up to this many.
inline constexpr int kDefaultTagReaders = 8;

// Reads title, artist, album and duration of local files with libVLC's own parser (local
// only, no network lookups). Blocking: call it on a pool thread. Returns one record per path
// that could be parsed, in input order; directories, missing files, URLs and files that fail
// or time out give no record and do not stop the batch. Match results by path, never by index.
// maxReaders 1 reads the whole batch with one instance on the calling thread.
QList<TrackMetadata> readTrackMetadata(
    const QList<QString> &paths, int maxReaders = kDefaultTagReaders);

// Starts reading paths on the global thread pool and returns at once. The future reports its
// records in slices while the batch runs (each result is a list in input order, the slices in
// no particular order); together they hold exactly what readTrackMetadata would return.
// Typical use, on the GUI thread:
//   auto *watcher = new QFutureWatcher<QList<TrackMetadata>>(window);
//   connect(watcher, &QFutureWatcherBase::resultReadyAt, window,
//           [=](int i) { applyTags(watcher->resultAt(i)); });
//   connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
//   watcher->setFuture(startTrackMetadataBatch(paths));
// Cancelling the future stops the readers after the file each is parsing.
QFuture<QList<TrackMetadata>> startTrackMetadataBatch(
    const QList<QString> &paths, int maxReaders = kDefaultTagReaders);
