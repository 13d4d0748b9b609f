// How long the tag reader takes to fill 2,000 playlist rows, next to a sequential ffprobe loop
// over the same files, and how long the GUI thread stalls meanwhile.
//   build/bench/bench_tags [FILE_COUNT]
#include "library/TagReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Generates tagged MP3s, then times three ways to read their tags: the batch reader with its
// default number of readers, the same reader with one, and one ffprobe process per file. Each
// reader run starts from rows that show dashes and spins an event loop on the GUI thread, where
// slices of results fill the tree while a fast ticker records how long that thread was busy. The
// runs share one tree and one list of paths, so they follow one another.
constexpr int kDefaultFileCount = 2000;
// ffmpeg writes this many tagged copies per process, so generating stays quick.
constexpr int kOutputsPerFfmpeg = 100;

// Encodes one short base file, then has ffmpeg copy its audio stream into the numbered files with
// new tags, so the sound is encoded just once. A count of 250 gives three processes with 100, 100
// and 50 outputs.
bool generateFiles(const QString &folder, int count, QStringList &paths)
{
    const QString base = folder + QStringLiteral("/base.mp3");
    const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
        { "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=3:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
            "-b:a", "128k", base });
    if (rc != 0)
        return false;
    QList<QProcess *> running;
    bool ok = true;
    // Waits for the oldest processes first until at most `keep` are left. A failed one clears
    // `ok`, but the rest are still waited for and deleted.
    auto reap = [&](qsizetype keep) {
        while (running.size() > keep) {
            QProcess *process = running.takeFirst();
            process->waitForFinished(-1);
            ok = ok && process->exitCode() == 0;
            delete process;
        }
    };
    for (int first = 0; first < count; first += kOutputsPerFfmpeg) {
        QStringList args { "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", base };
        for (int i = first; i < std::min(count, first + kOutputsPerFfmpeg); ++i) {
            const QString path
                = QStringLiteral("%1/song-%2.mp3").arg(folder).arg(i, 4, 10, QChar('0'));
            args << "-map"
                 << "0"
                 << "-c"
                 << "copy"
                 << "-id3v2_version"
                 << "3"
                 << "-metadata" << QStringLiteral("title=Song %1").arg(i) << "-metadata"
                 << QStringLiteral("artist=Artist %1").arg(i % 37) << "-metadata"
                 << QStringLiteral("album=Album %1").arg(i % 101) << path;
            paths << path;
        }
        auto *process = new QProcess;
        process->start(QStringLiteral("ffmpeg"), args);
        running.append(process);
        reap(QThread::idealThreadCount());
    }
    reap(0);
    return ok;
}

void fillRows(QTreeWidget &tree, const QStringList &paths)
{
    // Deletes the rows of an earlier run, so its tags cannot be counted in the next one.
    tree.clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(paths.size());
    const QString dash = QStringLiteral("—");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        auto *row = new QTreeWidgetItem({ QString::number(i + 1),
            QFileInfo(paths.at(i)).completeBaseName(), dash, dash, dash });
        // The full path is the key by which applyTags finds this row again.
        row->setData(0, Qt::UserRole, paths.at(i));
        rows.append(row);
    }
    tree.addTopLevelItems(rows);
}

// What the playlist does with each slice of results: match by path, write non-empty texts.
void applyTags(QTreeWidget &tree, const QList<TrackMetadata> &results)
{
    // Rebuilt for each slice, so the apply time includes a walk over all rows. If a path occurred
    // twice, the later row would get the tags.
    QHash<QString, QTreeWidgetItem *> rowOf;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree.topLevelItem(i);
        rowOf.insert(row->data(0, Qt::UserRole).toString(), row);
    }
    // For more than four records the tree holds back its repaints until the whole slice is
    // written.
    const bool many = results.size() > 4;
    if (many)
        tree.setUpdatesEnabled(false);
    for (const TrackMetadata &record : results) {
        QTreeWidgetItem *row = rowOf.value(record.path);
        if (!row)
            continue;
        if (!record.title.isEmpty())
            row->setText(1, record.title);
        if (!record.artist.isEmpty())
            row->setText(2, record.artist);
        if (!record.album.isEmpty())
            row->setText(3, record.album);
        if (record.durationMs > 0)
            row->setText(4, formatDuration(record.durationMs));
    }
    if (many)
        tree.setUpdatesEnabled(true);
}

struct RunFigures
{
    qint64 totalMs = 0;
    // -1 means that no slice has arrived yet, since 0 ms is a possible time.
    qint64 firstSliceMs = -1;
    qint64 longestStallMs = 0;
    qint64 longestApplyMs = 0;
    int slices = 0;
    int rowsTagged = 0;
};

RunFigures measureReader(QTreeWidget &tree, const QStringList &paths, int readers)
{
    fillRows(tree, paths);
    // Lets the tree deal with its new rows before the clocks start, so that work does not count as
    // a stall.
    QCoreApplication::processEvents();
    RunFigures figures;
    QEventLoop loop;
    QElapsedTimer clock;

    // A 1 ms timer on the GUI thread: the longest gap between two ticks is the longest time
    // the window could not have answered the user.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    QObject::connect(&ticker, &QTimer::timeout,
        [&] { figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.restart()); });

    auto *watcher = new QFutureWatcher<QList<TrackMetadata>>;
    QObject::connect(watcher, &QFutureWatcherBase::resultReadyAt, [&](int index) {
        if (figures.firstSliceMs < 0)
            figures.firstSliceMs = clock.elapsed();
        QElapsedTimer applying;
        applying.start();
        applyTags(tree, watcher->resultAt(index));
        figures.longestApplyMs = std::max(figures.longestApplyMs, applying.elapsed());
        ++figures.slices;
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, [&] {
        figures.totalMs = clock.elapsed();
        // Deferred, because this handler runs inside a signal of the watcher itself.
        watcher->deleteLater();
        loop.quit();
    });
    sinceTick.start();
    ticker.start();
    clock.start();
    // The handlers are connected and the clocks running before the future is set, so no early
    // slice is missed and the start of the batch is timed too.
    watcher->setFuture(startTrackMetadataBatch(paths, readers));
    loop.exec();
    ticker.stop();

    // Each generated file has an artist, so a row that still shows the dash in that column was not
    // tagged. The comparison adds 0 or 1.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        figures.rowsTagged += tree.topLevelItem(i)->text(2) != QStringLiteral("—");
    return figures;
}

qint64 measureFfprobe(const QStringList &paths)
{
    QElapsedTimer clock;
    clock.start();
    // One process at a time, waited for without a limit. Its output is read but not parsed, so the
    // figure holds no parsing cost.
    for (const QString &path : paths) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), { "-v", "quiet", "-show_format", path });
        probe.waitForFinished(-1);
        probe.readAllStandardOutput();
    }
    return clock.elapsed();
}

void printRun(const char *name, const RunFigures &f, int files)
{
    std::printf("%-34s %7lld ms  (%d/%d rows tagged, %d slices, first slice after %lld ms)\n", name,
        static_cast<long long>(f.totalMs), f.rowsTagged, files, f.slices,
        static_cast<long long>(f.firstSliceMs));
    std::printf("%-34s %7lld ms longest GUI stall, %lld ms longest slice apply\n", "",
        static_cast<long long>(f.longestStallMs), static_cast<long long>(f.longestApplyMs));
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which picks the platform. A platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so at least one file is made.
    const int count
        = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultFileCount;

    QTemporaryDir folder;
    QStringList paths;
    QElapsedTimer generating;
    generating.start();
    if (!folder.isValid() || !generateFiles(folder.path(), count, paths)) {
        std::fprintf(stderr, "could not generate the MP3s with ffmpeg\n");
        return 1;
    }
    std::printf("%d tagged MP3s generated in %lld ms (%d CPU threads)\n", count,
        static_cast<long long>(generating.elapsed()), QThread::idealThreadCount());

    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.resize(900, 600);
    tree.show();

    const RunFigures parallel = measureReader(tree, paths, kDefaultTagReaders);
    const RunFigures single = measureReader(tree, paths, 1);
    const qint64 ffprobeMs = measureFfprobe(paths);

    std::printf("\n");
    char name[64];
    std::snprintf(name, sizeof name, "tag reader, %d libVLC instances:", kDefaultTagReaders);
    printRun(name, parallel, count);
    printRun("tag reader, one libVLC instance:", single, count);
    std::printf(
        "%-34s %7lld ms\n", "sequential ffprobe -show_format:", static_cast<long long>(ffprobeMs));
    // The divisor is at least 1 ms. With 60,000 ms for ffprobe and 1,500 ms for the reader this
    // prints 40.0x.
    std::printf("\nspeed-up over the ffprobe loop: %.1fx (%d instances), %.1fx (one instance)\n",
        double(ffprobeMs) / std::max<qint64>(1, parallel.totalMs), kDefaultTagReaders,
        double(ffprobeMs) / std::max<qint64>(1, single.totalMs));
    return 0;
}
