// OpenSubtitles client figures, against an HTTPS server on 127.0.0.1 that runs on a thread of
// its own (so that its encryption does not count against the client's GUI thread):
//  - a search answer with 1,000 files: from the server's last byte to the results signal, and
//    parseSubtitleSearch alone on the same body;
//  - the longest GUI-thread stall while an 8 MiB answer arrives (a subtitle download and a search
//    answer, each at the size cap), and the longest including its handling: the subtitle check
//    and the save, or the parse of the rows.
#include "EventLoopGaps.h"
#include "HttpsServer.h"

#include "services/OpenSubtitlesClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// An odd count gives median() a true middle value: index 7 of the 15 sorted figures.
constexpr int kRuns = 15;
// Handed to the client as its own time limit and used again by idle() in main, so a request that
// hangs ends the wait instead of the whole run.
constexpr int kWaitMs = 30000;

// The steady clock never jumps back and is the same for all threads of the process, so a stamp
// taken on the server's thread can be subtracted from one taken on the GUI thread.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One entry as the service sends it, with the attributes the client does not read as well, so
// that the answer has the real size (about 1.3 KB an entry).
QJsonObject entry(int i)
{
    const QString release
        = QStringLiteral("Alien.Covenant.2017.1080p.BluRay.x264-Release%1").arg(i);
    const QJsonObject file { { QStringLiteral("file_id"), 1000000 + i },
        { QStringLiteral("cd_number"), 1 },
        { QStringLiteral("file_name"), QString(release + QStringLiteral(".srt")) } };
    const QJsonObject attributes {
        { QStringLiteral("subtitle_id"), QString::number(5000000 + i) },
        { QStringLiteral("language"), QStringLiteral("hr") },
        { QStringLiteral("download_count"), 100000 - i },
        { QStringLiteral("new_download_count"), 42 },
        { QStringLiteral("hearing_impaired"), false },
        { QStringLiteral("hd"), true },
        { QStringLiteral("fps"), 23.976 },
        { QStringLiteral("votes"), 3 },
        { QStringLiteral("ratings"), 6.5 },
        { QStringLiteral("from_trusted"), true },
        { QStringLiteral("foreign_parts_only"), false },
        { QStringLiteral("upload_date"), QStringLiteral("2017-08-01T12:00:00Z") },
        { QStringLiteral("ai_translated"), false },
        { QStringLiteral("machine_translated"), false },
        { QStringLiteral("release"), release },
        { QStringLiteral("comments"),
            QStringLiteral("Synced and corrected for the 1080p BluRay release.") },
        { QStringLiteral("uploader"),
            QJsonObject { { QStringLiteral("uploader_id"), 77 },
                { QStringLiteral("name"), QStringLiteral("noctua") },
                { QStringLiteral("rank"), QStringLiteral("trusted") } } },
        { QStringLiteral("feature_details"),
            QJsonObject { { QStringLiteral("feature_id"), 626 },
                { QStringLiteral("feature_type"), QStringLiteral("Movie") },
                { QStringLiteral("year"), 2017 },
                { QStringLiteral("title"), QStringLiteral("Alien: Covenant") },
                { QStringLiteral("movie_name"), QStringLiteral("2017 - Alien: Covenant") },
                { QStringLiteral("imdb_id"), 2316204 }, { QStringLiteral("tmdb_id"), 126889 } } },
        { QStringLiteral("url"),
            QStringLiteral("https://www.opensubtitles.com/hr/subtitles/legacy/%1")
                .arg(5000000 + i) },
        { QStringLiteral("files"), QJsonArray { file } },
    };
    return QJsonObject { { QStringLiteral("id"), QString::number(5000000 + i) },
        { QStringLiteral("type"), QStringLiteral("subtitle") },
        { QStringLiteral("attributes"), attributes } };
}

// A search answer with `count` entries of one file each, or as many as stay within `maxBytes`.
QByteArray searchAnswer(int count, qint64 maxBytes = -1)
{
    QJsonArray data;
    qint64 size = 100; // the frame around the entries
    // A positive `maxBytes` replaces `count` altogether: searchAnswer(0, cap) still fills the
    // answer up to the cap, while searchAnswer(1000) stops after entry 999.
    for (int i = 0; maxBytes > 0 ? size < maxBytes : i < count; ++i) {
        const QJsonObject next = entry(i);
        // Each entry is written out once just to be measured, in the same compact form as the
        // final body; the 1 is the comma after it. The test below comes before the append, so the
        // entry that would cross the limit is left out.
        size += QJsonDocument(next).toJson(QJsonDocument::Compact).size() + 1;
        if (maxBytes > 0 && size > maxBytes)
            break;
        data.append(next);
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("total_count"), data.size() },
                             { QStringLiteral("page"), 1 }, { QStringLiteral("data"), data } })
        .toJson(QJsonDocument::Compact);
}

// Cues until the body is exactly `bytes` long.
QByteArray subtitleOf(qint64 bytes)
{
    QByteArray body;
    body.reserve(bytes);
    // A cue takes 55 bytes plus the digits of its number, so 61 with a six-digit number. One begun
    // at the last allowed size, bytes - 81, ends at bytes - 20, which leaves the padding below a
    // count that cannot go negative.
    for (int i = 1; body.size() < bytes - 80; ++i)
        body += QByteArray::number(i)
            + "\n00:00:01,000 --> 00:00:02,000\nLine of dialogue here.\n\n";
    // Newlines fill the rest: they bring the body to the exact size and only add blank lines after
    // the last cue.
    body.append(QByteArray(bytes - body.size(), '\n'));
    return body;
}

// The server, created and run on its own thread.
class ServerThread
{
public:
    // Returns only once the server exists, because the blocking call waits for the lambda to
    // finish on the new thread; main can therefore read `server` straight away. Neither this nor
    // the destructor may run on m_thread itself, where a blocking queued call would wait for
    // itself forever.
    explicit ServerThread(HttpsServer::Handler handler)
    {
        m_thread.start();
        // A functor passed to invokeMethod runs in the thread its context object belongs to, so
        // this move is what sends both lambdas to m_thread. It has to come before the first call.
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, handler] {
                server = new HttpsServer(handler);
                // The callback captures `this`, so the server must go before this object does,
                // which the destructor sees to.
                server->answerSent = [this] { lastByteNs.store(nowNs()); };
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        // The server is deleted on the thread that made it, and while that thread's event loop
        // still runs: after quit() nobody would pick up the queued call and the blocking wait
        // would not end.
        QMetaObject::invokeMethod(
            &m_context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // quit() only asks the event loop to end. A QThread destroyed while it is still running
        // aborts the program, so the members may go only after this wait.
        m_thread.wait();
    }

    HttpsServer *server = nullptr;
    // Each answer overwrites the stamp, so it has to be read after a search has ended and before
    // the next request starts. Atomic because the server's thread and main both use it.
    std::atomic<qint64> lastByteNs { 0 };

private:
    QThread m_thread;
    QObject m_context;
};

// Takes its own copy, since sorting would otherwise reorder the caller's runs. With an even count
// it gives the upper of the two middle values (index 2 of 4), and for no values 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The three bodies are built before the server starts and never change afterwards. The handler
    // holds references to them from another thread, so they are declared ahead of `thread` and
    // outlive it.
    const QByteArray thousand = searchAnswer(1000);
    const QByteArray fullSearch = searchAnswer(0, kMaxOpenSubtitlesAnswerBytes);
    const QByteArray fullSubtitle = subtitleOf(kMaxOpenSubtitlesAnswerBytes);
    // Read by the server's thread while a request is in flight, set by this one between them.
    std::atomic<bool> fullSearchAnswer { false };

    ServerThread thread([&](const HttpsRequest &request) {
        if (request.path() == "/api/v1/login")
            return HttpsAnswer::json("{\"token\":\"bench-token\"}");
        if (request.path() == "/api/v1/subtitles")
            return HttpsAnswer::json(fullSearchAnswer ? fullSearch : thousand);
        // The link is built from the Host header of the request, so the client comes back to this
        // same server and port. Its path matches none of the tests here and falls through to the
        // subtitle body.
        if (request.path() == "/api/v1/download")
            return HttpsAnswer::json(
                "{\"link\":\"https://" + request.header("host") + "/file.srt\"}");
        return HttpsAnswer::json(fullSubtitle);
    });
    if (!thread.server || !thread.server->isListening()) {
        std::fprintf(stderr, "the server did not start (is openssl installed?)\n");
        return 1;
    }
    OpenSubtitlesService service;
    service.apiHost = thread.server->host();
    service.vipApiHost = QStringLiteral("127.0.0.1:1");
    service.downloadDomain = thread.server->host();
    service.tls = HttpsServer::clientTls();
    OpenSubtitlesClient client(nullptr, nullptr, service, kWaitMs);
    // Turns the event loop on this thread, where the client lives, until its work is done. It
    // reports nothing when the time runs out; the callers notice from what did not arrive, such as
    // rowsNs still 0 or `saved` not 1.
    const auto idle = [&client] {
        QElapsedTimer clock;
        clock.start();
        while (client.isBusy() && clock.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    const QString key = QStringLiteral("bench-key");

    // 1,000 files.
    qint64 rowsNs = 0;
    QObject::connect(&client, &OpenSubtitlesClient::resultsChanged, &client,
        [&rowsNs](const QList<OpenSubtitlesFile> &rows) {
            // An empty list does not count as an answer, so a signal that merely clears the rows
            // cannot set the stamp.
            if (!rows.isEmpty())
                rowsNs = nowNs();
        });
    QList<double> toRows;
    for (int run = 0; run < kRuns; ++run) {
        // Without the reset, a search that brought no rows would be recorded with the stamp of the
        // run before.
        rowsNs = 0;
        client.search(key, QStringLiteral("Alien Covenant"), QStringLiteral("hr"));
        idle();
        if (rowsNs > 0)
            toRows.append(double(rowsNs - thread.lastByteNs.load()) / 1e6);
    }
    QList<double> parse;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        // The same body with no network or client around it, so the difference from the figure
        // above is what delivery and the client add. The row count is checked so that a parser
        // that stops early does not pass for a fast one.
        const qsizetype rows = parseSubtitleSearch(thousand).size();
        parse.append(double(clock.nsecsElapsed()) / 1e6);
        if (rows != 1000)
            std::fprintf(stderr, "parsed %lld rows\n", static_cast<long long>(rows));
    }
    std::printf(
        "search answer with 1,000 files (%.0f KiB), %d runs:\n", thousand.size() / 1024.0, kRuns);
    // max_element returns the end iterator for an empty list, which must not be dereferenced,
    // hence the test; median() has its own.
    std::printf("  last byte sent -> results signal: median %.1f ms, max %.1f ms\n", median(toRows),
        toRows.isEmpty() ? 0.0 : *std::max_element(toRows.cbegin(), toRows.cend()));
    std::printf("  parseSubtitleSearch alone:        median %.1f ms\n", median(parse));

    // 8 MiB answers: the stall while they arrive, and with their handling.
    std::printf("8 MiB answers (longest GUI-thread stall, median of %d runs):\n", kRuns);
    // Signing in is finished before the first timed run, so the login request is in none of the
    // figures.
    client.signIn(key, QStringLiteral("bench"), QStringLiteral("bench"));
    idle();
    QTemporaryDir folder;
    QList<double> arriving, whole;
    for (int run = 0; run < kRuns; ++run) {
        // Both meters watch the same run. This one is given isBusy() as its condition, the other
        // has none and so covers the handling as well.
        EventLoopGaps whileArriving([&client] { return client.isBusy(); });
        EventLoopGaps overall;
        int saved = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &client, &OpenSubtitlesClient::subtitleSaved, &client, [&saved] { ++saved; });
        client.downloadSelected(key, 7, QStringLiteral("Alien"), QStringLiteral("hr"),
            [&folder](const QString &) { return folder.filePath(QStringLiteral("full.srt")); });
        idle();
        // The lambda writes to `saved`, which ends with this pass of the loop, so the connection
        // must not outlive it. It would also count the later saves again.
        QObject::disconnect(counting);
        if (saved != 1)
            std::fprintf(
                stderr, "the 8 MiB subtitle was not saved: %s\n", qPrintable(client.statusText()));
        // idle() returns as soon as the client is no longer busy; one more turn of the loop lets
        // events still queued run before the meters are read.
        QCoreApplication::processEvents();
        arriving.append(double(whileArriving.longestMs()));
        whole.append(double(overall.longestMs()));
    }
    std::printf("  subtitle file:  while arriving %.0f ms, with the check and save %.0f ms\n",
        median(arriving), median(whole));

    fullSearchAnswer = true;
    // The lists are shared with the subtitle runs, whose figures would otherwise go into these
    // medians.
    arriving.clear();
    whole.clear();
    // Keeps the size of the latest list signalled, so the printed number shows how many files of
    // the full answer the client really delivered.
    qsizetype rowCount = 0;
    QObject::connect(&client, &OpenSubtitlesClient::resultsChanged, &client,
        [&rowCount](const QList<OpenSubtitlesFile> &rows) { rowCount = rows.size(); });
    for (int run = 0; run < kRuns; ++run) {
        EventLoopGaps whileArriving([&client] { return client.isBusy(); });
        EventLoopGaps overall;
        client.search(key, QStringLiteral("Alien Covenant"), QStringLiteral("hr"));
        idle();
        QCoreApplication::processEvents();
        arriving.append(double(whileArriving.longestMs()));
        whole.append(double(overall.longestMs()));
    }
    std::printf(
        "  search answer (%lld files, %.2f MiB): while arriving %.0f ms, with the parse %.0f ms\n",
        static_cast<long long>(rowCount), fullSearch.size() / 1048576.0, median(arriving),
        median(whole));
    return 0;
}
