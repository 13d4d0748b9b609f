// Subtitle tracks, external subtitle files and the delay on a playing video.
#include "playback/LibVlcMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QByteArray kCue = "1\n00:00:00,500 --> 00:00:02,500\nAdded line\n\n";

// An SRT file of exactly `size` bytes: one cue, then filler lines of 1 KiB that are no cue
// (few lines, so that the engine reads even 8 MiB quickly).
bool writeSrt(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = kCue;
    const QByteArray filler = QByteArray(1023, 'x') + '\n';
    while (bytes.size() < size)
        bytes.append(filler);
    return file.write(bytes.left(size)) == size;
}

} // namespace

class SubtitlesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsTheEmbeddedTracks();
    void selectsTracks();
    void addSubtitleFile_data();
    void addSubtitleFile();
    void delayIsClamped_data();
    void delayIsClamped();

private:
    std::unique_ptr<LibVlcMediaBackend> m_backend;
    QTemporaryDir m_dir;
};

void SubtitlesTest::init()
{
    m_backend = std::make_unique<LibVlcMediaBackend>(quietEngineArgs());
    QString state;
    connect(m_backend.get(), &IMediaBackend::changed, m_backend.get(),
        [&state](const MediaStatus &s) { state = s.stateText; });
    QVERIFY(m_backend->open(QUrl::fromLocalFile(fixturePath(QStringLiteral("twosubs.mkv")))));
    // The tracks are known once the demuxer has created them.
    QVERIFY(waitFor([this] { return m_backend->subtitleTracks().size() >= 2; }, 15000));
    // The video is 3 s long; paused, it stays open for as long as a test needs. A pause
    // request before the engine reports Playing would only resume, so wait for it first.
    QVERIFY(waitFor([&state] { return state == QLatin1String("Playing"); }, 15000));
    m_backend->togglePause();
    QVERIFY(waitFor([&state] { return state == QLatin1String("Paused"); }, 15000));
    disconnect(m_backend.get(), &IMediaBackend::changed, m_backend.get(), nullptr);
}

void SubtitlesTest::cleanup()
{
    m_backend.reset();
}

void SubtitlesTest::listsTheEmbeddedTracks()
{
    QTest::qWait(300); // nothing more shows up later
    const QList<SubtitleTrack> tracks = m_backend->subtitleTracks();
    QCOMPARE(tracks.size(), 2); // the engine's "disable" entry is not listed
    QVERIFY(tracks[0].id >= 0 && tracks[1].id >= 0);
    QVERIFY(tracks[0].id != tracks[1].id);
    for (const SubtitleTrack &track : tracks)
        QVERIFY(!track.name.isEmpty());
}

void SubtitlesTest::selectsTracks()
{
    const QList<SubtitleTrack> tracks = m_backend->subtitleTracks();
    for (const SubtitleTrack &track : tracks) {
        QVERIFY(m_backend->setSubtitleTrack(track.id));
        QCOMPARE(m_backend->currentSubtitleTrack(), track.id);
    }
    QVERIFY(m_backend->setSubtitleTrack(-1));
    QCOMPARE(m_backend->currentSubtitleTrack(), -1);
    // An id the media does not have is refused and changes nothing.
    QVERIFY(m_backend->setSubtitleTrack(tracks[0].id));
    QVERIFY(!m_backend->setSubtitleTrack(9999));
    QCOMPARE(m_backend->currentSubtitleTrack(), tracks[0].id);
}

void SubtitlesTest::addSubtitleFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -1: a folder of that name; -2: no file at all
    QTest::addColumn<bool>("accepted");

    constexpr qint64 limit = 8 * 1024 * 1024;
    QTest::newRow("small srt") << "extra.srt" << qint64(kCue.size()) << true;
    QTest::newRow("upper-case suffix") << "EXTRA.SRT" << qint64(kCue.size()) << true;
    QTest::newRow("vtt") << "extra.vtt" << qint64(kCue.size()) << true;
    QTest::newRow("exactly 8 MiB") << "limit.srt" << limit << true;
    QTest::newRow("one byte over 8 MiB") << "over.srt" << limit + 1 << false;
    QTest::newRow("9 MiB srt") << "huge.srt" << qint64(9 * 1024 * 1024) << false;
    QTest::newRow("sub suffix") << "extra.sub" << qint64(kCue.size()) << false;
    QTest::newRow("no suffix") << "extra" << qint64(kCue.size()) << false;
    QTest::newRow("folder named like a subtitle") << "folder.srt" << qint64(-1) << false;
    QTest::newRow("missing file") << "missing.srt" << qint64(-2) << false;
}

void SubtitlesTest::addSubtitleFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);

    const QString path = m_dir.filePath(name);
    if (size == -1)
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (size >= 0)
        QVERIFY(writeSrt(path, size));

    // Pick a track first: the engine chooses its default one a moment after the tracks appear.
    const int trackBefore = m_backend->subtitleTracks().first().id;
    QVERIFY(m_backend->setSubtitleTrack(trackBefore));
    QElapsedTimer loading;
    loading.start();
    QCOMPARE(m_backend->addSubtitleFile(path), accepted);
    if (accepted) {
        // The added file becomes a third track and is shown at once.
        // The engine takes a few seconds to read the 8 MiB one.
        QVERIFY(waitFor([this] { return m_backend->subtitleTracks().size() == 3; }, 30000));
        const int added = m_backend->subtitleTracks().last().id;
        QVERIFY(waitFor([&] { return m_backend->currentSubtitleTrack() == added; }, 30000));
        qInfo("shown after %lld ms", loading.elapsed());
    } else {
        QTest::qWait(300);
        QCOMPARE(m_backend->subtitleTracks().size(), 2);
        QCOMPARE(m_backend->currentSubtitleTrack(), trackBefore);
    }
    if (size >= 0)
        QFile::remove(path);
}

void SubtitlesTest::delayIsClamped_data()
{
    QTest::addColumn<qint64>("requested");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("700 s later") << qint64(700000) << qint64(600000);
    QTest::newRow("700 s earlier") << qint64(-700000) << qint64(-600000);
    QTest::newRow("exactly 600 s") << qint64(600000) << qint64(600000);
    QTest::newRow("1.5 s") << qint64(1500) << qint64(1500);
    QTest::newRow("-250 ms") << qint64(-250) << qint64(-250);
    QTest::newRow("back to none") << qint64(0) << qint64(0);
}

void SubtitlesTest::delayIsClamped()
{
    QFETCH(qint64, requested);
    QFETCH(qint64, expected);
    QVERIFY(m_backend->setSubtitleDelay(requested));
    QCOMPARE(m_backend->subtitleDelay(), expected);
}

QTEST_MAIN(SubtitlesTest)
#include "tst_subtitles.moc"
