// How long a user with a large collection waits: adding, filtering, saving and restoring big
// playlists, M3U lists as large as the reader takes, start-up with a large session, and the
// longest stall of the GUI thread while thousands of entries arrive. Prints figures; asserts
// nothing.
#include "app/AppIdentity.h"
#include "library/PlaylistFile.h"
#include "library/widgets/PlaylistFileActions.h"
#include "session/SessionStore.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// The dummy outputs let the engine run without a sound device or a video window, so neither adds
// to the figures.
const QStringList kEngineArgs = { QStringLiteral("--aout=adummy"), QStringLiteral("--vout=dummy"),
    QStringLiteral("--file-caching=0") };

// Every path is a function of its index alone, and the index is part of the name, so no two are
// equal and a shorter library is the start of a longer one. For 1234 it gives Artist 2, Album 102
// and "11 - Song number 1234.mp3". No such files are created on disk.
QStringList fakeLibrary(int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        paths.append(
            QStringLiteral("/home/listener/Music/Artist %1/Album %2/%3 - Song number %4.mp3")
                .arg(i / 500)
                .arg(i / 12)
                .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(i));
    }
    return paths;
}

// A session as a previous run would have left it: every row with cached tags.
QJsonObject sessionWith(const QStringList &paths)
{
    // Keyed by the path exactly as it stands in the playlist array, with title, artist, album and
    // length as the value. The artist and album numbers use the same divisions as fakeLibrary, so
    // tags and paths agree.
    QJsonObject metadata;
    for (int i = 0; i < paths.size(); ++i) {
        metadata.insert(paths.at(i),
            QJsonArray { QStringLiteral("Song number %1").arg(i),
                QStringLiteral("Artist %1").arg(i / 500), QStringLiteral("Album %1").arg(i / 12),
                QStringLiteral("3:07") });
    }
    return QJsonObject { { QStringLiteral("schema"), 1 },
        { QStringLiteral("playlist"), QJsonArray::fromStringList(paths) },
        { QStringLiteral("metadata"), metadata } };
}

// Milliseconds with their fraction; elapsed() would cut a filter pass of 0.8 ms down to 0.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Records the longest gap between turns of the event loop while it runs.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        // The timer shares the GUI thread, so it cannot fire while that thread is busy, and the
        // delay of the next tick is the stall. With ticks at 6 ms and then at 126 ms the gap is
        // 120 ms. Even an idle loop shows about 1 ms, the interval itself.
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = ms(m_clock);
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // Only a gap closed by a tick is in the result, so the loop has to turn again between the
    // measured work and this call.
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

// Keeps the event loop turning for at least this long. A handler is never cut short, so the call
// lasts longer when one is slow.
void settle(int forMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < forMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is constructed, which is when Qt picks its platform plugin. A
    // value from the caller wins, so the same figures can be taken on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The data and cache folders are moved into a temporary one, so a run neither reads nor
    // changes the user's own files. It is declared first and therefore removed last, after every
    // window below has gone.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    QApplication app(argc, argv);
    applyAppIdentity();

    const QStringList paths10k = fakeLibrary(10000);
    const QStringList paths50k = fakeLibrary(50000);

    for (int n : { 10000, 50000 }) {
        const QStringList &paths = n == 10000 ? paths10k : paths50k;
        // Each size gets a window and a session file of its own, so the 50,000 rows are not added
        // on top of the first 10,000, which are the same paths.
        MainWindow window(kEngineArgs, home.filePath(QStringLiteral("add-%1.json").arg(n)));
        window.show();
        // Lets the events that follow show() pass before the clock starts.
        settle(50);
        QElapsedTimer t;
        t.start();
        window.addPaths(paths, false);
        std::printf("addPaths %d new local paths: %.1f ms\n", n, ms(t));
        t.start();
        // The same list once more: every path is now a duplicate, so this times the check for
        // known paths and not the making of rows.
        window.addPaths(paths, false);
        std::printf("addPaths %d paths already present: %.1f ms\n", n, ms(t));
    }

    {
        const QString sessionFile = home.filePath(QStringLiteral("big.json"));
        MainWindow window(kEngineArgs, sessionFile);
        window.show();
        window.addPaths(paths50k, false);
        settle(50);

        double worst = 0;
        double total = 0;
        // Typed letter by letter, as a user would, then two artist numbers that both occur (the
        // library has 0 to 99), then "zz", which is in no path. The empty text comes last, so the
        // steps after the loops start with no filter text.
        const QStringList keystrokes = { "s", "so", "son", "song", "song ", "song n", "song nu",
            "song num", "artist 7", "artist 77", "zz", "" };
        for (const QString &text : keystrokes) {
            QElapsedTimer t;
            t.start();
            // Times the call alone; work the view puts off to the next turn of the event loop is
            // not in this figure, but in the second loop's.
            window.filterRows(text);
            const double took = ms(t);
            std::printf("  filter \"%s\": %.1f ms\n", qPrintable(text), took);
            worst = qMax(worst, took);
            total += took;
        }
        std::printf(
            "filterRows on 50000 rows: %.1f ms per keystroke on average, %.1f ms at worst\n",
            total / keystrokes.size(), worst);

        // What the user waits for: the call, then the view's deferred relayout of the rows
        // (it runs on the next turn of the event loop) and one paint of the playlist.
        worst = 0;
        total = 0;
        for (const QString &text : keystrokes) {
            QElapsedTimer t;
            t.start();
            window.filterRows(text);
            QCoreApplication::processEvents();
            // The picture is thrown away: grab() renders at once, which puts the paint inside the
            // measured time.
            window.playlist()->viewport()->grab();
            const double took = ms(t);
            std::printf(
                "  keystroke \"%s\" with relayout and paint: %.1f ms\n", qPrintable(text), took);
            worst = qMax(worst, took);
            total += took;
        }
        std::printf("filter keystroke with relayout and paint: %.1f ms on average, %.1f ms at "
                    "worst\n",
            total / keystrokes.size(), worst);

        // Every fifth path, from 0 to 49,995, so the results are spread over the whole playlist
        // and not bunched at its top.
        QList<TrackMetadata> tags;
        for (int i = 0; i < 10000; ++i)
            tags.append({ paths50k.at(i * 5), QStringLiteral("Tagged %1").arg(i),
                QStringLiteral("Someone"), QStringLiteral("Record"), 187000 });
        QElapsedTimer t;
        t.start();
        window.applyTags(tags);
        std::printf("applyTags of 10000 results into 50000 rows: %.1f ms\n", ms(t));
        t.start();
        // The first row is the worst case for renumbering, as every other row moves up by one. The
        // removal from the middle below moves about half as many.
        window.removeRow(window.playlist()->topLevelItem(0));
        std::printf("removeRow of the first of 50000 rows (renumbering): %.1f ms\n", ms(t));
        t.start();
        window.removeRow(window.playlist()->topLevelItem(25000));
        std::printf("removeRow of a middle row of 50000 (renumbering): %.1f ms\n", ms(t));

        t.start();
        const bool ok = window.saveSession();
        std::printf("saveSession with 50000 rows: %.1f ms, %lld KB%s\n", ms(t),
            QFileInfo(sessionFile).size() / 1024, ok ? "" : " (failed)");
        t.start();
        // Differs from the save above only in that the file is already there and has to be
        // replaced.
        window.saveSession();
        std::printf("saveSession again over the existing file: %.1f ms\n", ms(t));
        t.start();
        const QJsonObject loaded = loadSession(sessionFile);
        std::printf("loadSession with 50000 rows: %.1f ms (%lld rows)\n", ms(t),
            qlonglong(loaded.value(QStringLiteral("playlist")).toArray().size()));
    }

    {
        // M3U lists at the reader's 2 MiB limit: 25,000 fake-library rows fill it.
        const QStringList paths = paths50k.mid(0, 25000);
        QList<PlaylistFileContents::Entry> entries;
        // The entries carry a path and nothing else, so the list is written from bare locations.
        for (const QString &path : paths)
            entries.append({ path, {} });
        const QString list = home.filePath(QStringLiteral("big.m3u8"));
        QElapsedTimer t;
        t.start();
        writePlaylistFile(list, entries);
        std::printf("writePlaylistFile of 25000 rows: %.1f ms, %lld KB\n", ms(t),
            QFileInfo(list).size() / 1024);
        t.start();
        const qsizetype read = readPlaylistFile(list).entries.size();
        std::printf(
            "readPlaylistFile of that list: %.1f ms (%lld entries)\n", ms(t), qlonglong(read));

        MainWindow window(kEngineArgs, home.filePath(QStringLiteral("m3u.json")));
        window.show();
        settle(50);
        t.start();
        // Covers the whole way from the file to the rows: the list is read and parsed, then the
        // callback passes its locations and titles to addPaths. The row count printed next to the
        // time shows whether they all arrived.
        PlaylistFileActions::loadPlaylistInto(list,
            [&](const QStringList &locations, const QStringList &titles) {
                window.addPaths(locations, false, titles);
            },
            {});
        std::printf("loading that list into the window: %.1f ms (%d rows)\n", ms(t),
            window.playlist()->topLevelItemCount());

        // The worst texts a user can hand the reader: 2 MiB of short prose lines (each looked
        // up as a file name before it counts as no path), and one 2 MiB line.
        QByteArray prose;
        // A line is 16 bytes, so the text stops at most 16 bytes short of the limit and never
        // reaches it. What is measured is the parser at work, not a refusal for size.
        while (prose.size() < kMaxPlaylistFileBytes - 16)
            prose += "just some words\n";
        t.start();
        const PlaylistFileContents refused = parsePlaylistText(prose, list);
        // "taken" stands for every result other than NotAPlaylist.
        std::printf("parsePlaylistText of 2 MiB of prose: %.1f ms (%s)\n", ms(t),
            refused.failure == PlaylistFileContents::Failure::NotAPlaylist ? "refused" : "taken");
        // One byte under the limit: the slash and kMaxPlaylistFileBytes - 2 letters. The slash
        // makes the line look like an absolute path.
        const QByteArray oneLine = "/" + QByteArray(kMaxPlaylistFileBytes - 2, 'a');
        t.start();
        const qsizetype longEntries = parsePlaylistText(oneLine, list).entries.size();
        std::printf("parsePlaylistText of one 2 MiB line: %.1f ms (%lld entries)\n", ms(t),
            qlonglong(longEntries));
    }

    {
        // Start-up with a 10,000-row session: construct, show, and run until the window has
        // painted and the deferred start-up work (zero-delay timers) has run.
        const QString sessionFile = home.filePath(QStringLiteral("restore.json"));
        // Written before the clock starts, so only reading it back and building the rows count
        // towards start-up.
        writeSession(sessionWith(paths10k), sessionFile);
        QElapsedTimer t;
        t.start();
        auto window = std::make_unique<MainWindow>(kEngineArgs, sessionFile);
        // Taken before show(), and part of the total as well, since the clock runs on.
        const double constructed = ms(t);
        window->show();
        bool responsive = false;
        QTimer::singleShot(0, window.get(), [&] { responsive = true; });
        // Spins without waiting for events; the flag is set from the event loop, so the loop ends
        // once the window can answer to a timer.
        while (!responsive)
            QCoreApplication::processEvents();
        window->grab(); // forces the first full paint
        std::printf(
            "start-up with a 10000-row session: %.1f ms to a shown, painted, responsive window "
            "(constructor %.1f ms, %d rows)\n",
            ms(t), constructed, window->playlist()->topLevelItemCount());
    }

    {
        // 10,000 entries from the command line (one addPaths call from the event loop).
        MainWindow window(kEngineArgs, home.filePath(QStringLiteral("cli.json")));
        window.show();
        settle(100);
        StallMeter meter;
        meter.start();
        // Started from a timer after the meter, so that the call falls between two ticks as one
        // event of the loop. The settling before it keeps the window's own first layout out of the
        // result.
        QTimer::singleShot(5, &window, [&] { window.addPaths(paths10k, false); });
        settle(400);
        std::printf(
            "longest GUI stall while 10000 command-line entries arrive: %.1f ms\n", meter.stop());
    }

    {
        // 10,000 files dropped onto the window.
        MainWindow window(kEngineArgs, home.filePath(QStringLiteral("drop.json")));
        window.show();
        settle(100);
        QList<QUrl> urls;
        for (const QString &p : paths10k)
            urls.append(QUrl::fromLocalFile(p));
        // The events hold only a pointer to this object, so it has to live until the settle()
        // below has run the timer.
        QMimeData mime;
        mime.setUrls(urls);
        StallMeter meter;
        meter.start();
        QTimer::singleShot(5, &window, [&] {
            QDragEnterEvent enter(
                QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            // The enter event goes first, as in a real drag, because Qt passes a drop only to a
            // widget that has accepted the drag. sendEvent returns after the handling, so both
            // events fall into a single gap.
            QCoreApplication::sendEvent(&window, &enter);
            QDropEvent drop(
                QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &drop);
        });
        settle(400);
        std::printf("longest GUI stall while 10000 dropped files arrive: %.1f ms (%d rows)\n",
            meter.stop(), window.playlist()->topLevelItemCount());
    }
    return 0;
}
