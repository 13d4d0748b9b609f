// The main window's lyrics at track start and for the row the session resumes: read off the GUI
// thread, so a hostile tag never holds the window, and never shown for a track that is no longer
// the current one.
#include "CoverBytes.h"
#include "EventLoopGaps.h"
#include "lyrics/widgets/LyricsCard.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/MainWindow.h"
#include "ui/PlaylistRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The read of the hostile tag takes about 1.5 s and held the window as long; now the window
// turns its loop every 10 to 20 ms meanwhile, and up to 70 ms once (the start of playback, on
// a loaded machine).
constexpr qint64 kResponsiveGapMs = 250;

const QString kSongLrc = QStringLiteral("[00:00.50]Bells of the nave\n[00:01.50]Ravens on the "
                                        "spire\n[00:02.50]Candles burning low\n");
const QString kHostileStatus = QStringLiteral(
    "Embedded MP3 lyrics (ID3v2) \u00B7 699040 synced lines \u00B7 showing the first 1000");

} // namespace

class TestRestoredLyrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hostileTagKeepsWindowResponsive_data();
    void hostileTagKeepsWindowResponsive();
    void restoredRowAtItsPosition();
    void playingAnotherRowDropsTheRestoredRead();

private:
    std::unique_ptr<MainWindow> makeWindow(const QString &current, qint64 positionMs = 0);
    QLabel *status(MainWindow *window) const
    {
        return window->lyricsCard()->findChild<QLabel *>(QStringLiteral("lyricsStatusLabel"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_hostile;
    QString m_song;
};

void TestRestoredLyrics::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QByteArray audio = readFile(fixturePath(QStringLiteral("lyrics-plain.mp3")));
    m_hostile = m_dir->filePath(QStringLiteral("hostile.mp3"));
    QVERIFY(writeFile(m_hostile, CoverBytes::syltFloodTag(QStringLiteral("a"), 10) + audio));
    m_song = m_dir->filePath(QStringLiteral("song.mp3"));
    QVERIFY(writeFile(m_song, audio));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("song.lrc")), kSongLrc.toUtf8()));
}

void TestRestoredLyrics::cleanup()
{
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestRestoredLyrics::makeWindow(
    const QString &current, qint64 positionMs)
{
    const QString sessionPath = m_dir->filePath(QStringLiteral("session.json"));
    QJsonObject session { { "playlist", QJsonArray { m_song, m_hostile } },
        { "autoTranscriptLyrics", false } };
    if (!current.isEmpty()) {
        session.insert("current", current);
        session.insert("positionMs", double(positionMs));
    }
    writeFile(sessionPath, QJsonDocument(session).toJson());
    auto window = std::make_unique<MainWindow>(quietEngineArgs(), sessionPath);
    window->show();
    return window;
}

void TestRestoredLyrics::hostileTagKeepsWindowResponsive_data()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("the row the session resumes") << true;
    QTest::newRow("a row that starts playing") << false;
}

void TestRestoredLyrics::hostileTagKeepsWindowResponsive()
{
    QFETCH(bool, restored);
    auto window = makeWindow(restored ? m_hostile : QString());
    LyricsCard *card = window->lyricsCard();
    if (!restored) {
        QTest::qWait(100);
        window->playItem(window->playlist()->topLevelItem(1));
    }
    QTRY_VERIFY_WITH_TIMEOUT(card->isReadingLyrics(), 5000);
    EventLoopGaps reading([card] { return card->isReadingLyrics(); });
    QTRY_COMPARE_WITH_TIMEOUT(status(window.get())->text(), kHostileStatus, 30000);
    QVERIFY2(
        reading.longestMs() < kResponsiveGapMs, qPrintable(QString::number(reading.longestMs())));
    qInfo("longest turn of the window while the tag was read: %lld ms", reading.longestMs());
}

// The resumable row shows its lyrics at the saved position before anything plays.
void TestRestoredLyrics::restoredRowAtItsPosition()
{
    auto window = makeWindow(m_song, 2700);
    LyricsCard *card = window->lyricsCard();
    QTRY_COMPARE(
        status(window.get())->text(), QStringLiteral("Local .lrc file \u00B7 3 synced lines"));
    QCOMPARE(card->highlightedIndex(), 2);
    QVERIFY(!card->isTranscribing());
}

// The user plays another row while the resumable row's lyrics are still being read: the late
// result is dropped, and the playing row's lyrics stay.
void TestRestoredLyrics::playingAnotherRowDropsTheRestoredRead()
{
    auto window = makeWindow(m_hostile, 1000);
    LyricsCard *card = window->lyricsCard();
    QTRY_VERIFY_WITH_TIMEOUT(card->isReadingLyrics(), 5000);
    bool oldShown = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        oldShown = oldShown || status(window.get())->text().startsWith(QLatin1String("Embedded"));
    });
    watch.start();
    window->playItem(window->playlist()->topLevelItem(0));
    QTRY_VERIFY_WITH_TIMEOUT(!card->hasReadsRunning(), 30000);
    QCoreApplication::processEvents();
    QTRY_COMPARE(
        status(window.get())->text(), QStringLiteral("Local .lrc file \u00B7 3 synced lines"));
    QCOMPARE(PlaylistRows::identity(window->currentRow()), m_song);
    QVERIFY(!oldShown);
}

QTEST_MAIN(TestRestoredLyrics)
#include "tst_restoredlyrics.moc"
