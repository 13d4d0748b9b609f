// The lyrics card: the highlight and the hero lyric driven by real playback through libVLC,
// seeking, the track-start policy, transcripts (through the card's transcriber seam) and the
// rule that protects a user's own .lrc, loading and saving.
#include "CoverBytes.h"
#include "EventLoopGaps.h"
#include "lyrics/EmbeddedLyrics.h"
#include "lyrics/widgets/LyricsCard.h"
#include "lyrics/widgets/LyricsListLabel.h"
#include "PeakMemory.h"
#include "playback/LibVlcMediaBackend.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/IconService.h"
#include "ui/SmoothButton.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

namespace {

// One line a second from 0.5 s on, so a highlight that runs 120 ms early is clearly inside
// each line's second.
const QString kSongLrc = QStringLiteral("[ti:Tone]\n[by:Someone]\n"
                                        "[00:00.50]Bells of the nave\n"
                                        "[00:01.50]Ravens on the spire\n"
                                        "[00:02.50]Candles burning low\n"
                                        "[00:03.50]Midnight choir\n"
                                        "[00:04.50]Ash upon the altar\n"
                                        "[00:05.50]\n"
                                        "[00:06.50]Dawn will never come\n");
const QList<qint64> kSongTimes { 500, 1500, 2500, 3500, 4500, 5500, 6500 };

int expectedIndex(qint64 positionMs)
{
    int index = -1;
    for (int i = 0; i < kSongTimes.size(); ++i)
        if (kSongTimes.at(i) <= positionMs + 120)
            index = i;
    return index;
}

// The card inside a window, with its hero label, as the main window would place them.
struct Stage
{
    QWidget window;
    QLabel *hero = new QLabel(&window);
    LyricsCard *card = new LyricsCard(&window);

    Stage()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(hero);
        layout->addWidget(card, 1);
        card->setHeroLabel(hero);
        card->setAutoTranscriptLyrics(false);
        window.resize(700, 420);
        window.show();
    }

    QLabel *status() const
    {
        return card->findChild<QLabel *>(QStringLiteral("lyricsStatusLabel"));
    }
    LyricsListLabel *list() const
    {
        return card->findChild<LyricsListLabel *>(QStringLiteral("muted"));
    }
    QPushButton *button(const char *name) const
    {
        return card->findChild<QPushButton *>(QLatin1String(name));
    }
    QScrollBar *scrollBar() const { return card->findChild<QScrollArea *>()->verticalScrollBar(); }
};

// A copy of the 8-second tone as song.mp3 with song.lrc beside it.
struct SongDir
{
    QTemporaryDir dir;
    QString media = dir.filePath(QStringLiteral("song.mp3"));
    QString lrc = dir.filePath(QStringLiteral("song.lrc"));

    explicit SongDir(bool withLrc = true)
    {
        QFile::copy(fixturePath(QStringLiteral("lyrics-plain.mp3")), media);
        if (withLrc)
            writeFile(lrc, kSongLrc.toUtf8());
    }
};

// While a hostile tag is read on the pool (about 1.5 s) the window keeps turning at least this
// often; measured: at most 5 ms between turns.
constexpr qint64 kResponsiveGapMs = 100;
// Showing what the read found, cut to 1000 lines or 16 KiB of plain text: measured 50 and
// 85 ms. Before the cut, 700,000 lines held the window for over a minute.
constexpr qint64 kShowLyricsGapMs = 400;

// song.mp3 in its own folder, its ID3 tag flooded with SYLT entries (see syltFloodTag).
struct HostileSong
{
    QTemporaryDir dir;
    QString media = dir.filePath(QStringLiteral("song.mp3"));

    explicit HostileSong(const QByteArray &tagBytes)
    {
        writeFile(media, tagBytes + readFile(fixturePath(QStringLiteral("lyrics-plain.mp3"))));
    }
};

LyricsData transcript(const QString &text)
{
    return parseLrc(QStringLiteral("[by:Noctyr Player Whisper AI]\n") + text,
        QStringLiteral("Auto-Transcript (Synced LRC)"));
}

} // namespace

class TestLyricsCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void highlightFollowsPlayback();
    void seekMovesHighlightAtOnce();
    void heroHiddenWhenSwitchedOff();
    void highlightRules_data();
    void highlightRules();
    void heroBeforeFirstAndEmptyLines();
    void scrollsTowardsCurrentLine();
    void trackStartPolicy_data();
    void trackStartPolicy();
    void defaultTranscriberReportsFailure();
    void transcriptBesideTrack_data();
    void transcriptBesideTrack();
    void supersededTranscriptIgnored();
    void ownTranscriptShowsAsItselfNextTime();
    void hostileTagKeepsWindowResponsive_data();
    void hostileTagKeepsWindowResponsive();
    void staleReadNeverShows_data();
    void staleReadNeverShows();
    void quickTrackChangesReadOneTagAtATime();
    void loadAndSaveRoundTrip();
    void proposedSavePath_data();
    void proposedSavePath();
    void buttonsAreSmoothWithIcons_data();
    void buttonsAreSmoothWithIcons();
};

// Every status snapshot of a playing track moves the highlight to the line the position is
// in (with its 120 ms lead), and the hero label follows with the current and the next line.
void TestLyricsCard::highlightFollowsPlayback()
{
    SongDir song;
    Stage stage;
    LibVlcMediaBackend backend(quietEngineArgs());
    QStringList mismatches;
    QList<int> seen;
    QObject::connect(&backend, &IMediaBackend::changed, stage.card, [&](const MediaStatus &s) {
        stage.card->setDuration(s.lengthMs);
        stage.card->setPosition(s.positionMs);
        const int index = stage.card->highlightedIndex();
        if (index != expectedIndex(s.positionMs))
            mismatches.append(QStringLiteral("%1 ms -> %2").arg(s.positionMs).arg(index));
        if (seen.isEmpty() || seen.last() != index) {
            seen.append(index);
            // The hero shows this line large and the next one beneath it.
            if (index >= 0) {
                const QString hero = stage.hero->text();
                const QString current = stage.card->currentLyrics().lines.at(index).text;
                if (!hero.contains(current.isEmpty() ? QStringLiteral("\u266A") : current))
                    mismatches.append(QStringLiteral("hero without current line %1").arg(index));
                if (index + 1 < kSongTimes.size()) {
                    const QString next = stage.card->currentLyrics().lines.at(index + 1).text;
                    if (next.isEmpty() ? hero.contains(QStringLiteral("margin-top:6px"))
                                       : !hero.contains(next))
                        mismatches.append(QStringLiteral("hero next line wrong at %1").arg(index));
                }
            }
        }
    });

    stage.card->trackStarted(song.media);
    QTRY_COMPARE(stage.status()->text(), QStringLiteral("Local .lrc file \u00B7 7 synced lines"));
    QVERIFY(stage.button("saveLyricsButton")->isEnabled());
    QVERIFY(backend.open(QUrl::fromLocalFile(song.media)));

    QTRY_VERIFY_WITH_TIMEOUT(stage.card->highlightedIndex() >= 4, 20000);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
    // The highlight only moved forward, through the lines in turn.
    QVERIFY(seen.size() >= 4);
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY2(seen.at(i) > seen.at(i - 1),
            qPrintable(QStringLiteral("went back to %1").arg(seen.at(i))));
    QVERIFY(!stage.hero->isHidden());
    const QString html = stage.list()->html();
    QVERIFY(html.contains(QStringLiteral("&#9656; [00:0%1]")
                              .arg(kSongTimes.at(stage.card->highlightedIndex()) / 1000)));
    backend.stop();
}

// After a seek the now-playing flow hands the target to the card: the highlight moves before
// the next snapshot, and the snapshots that follow keep it there.
void TestLyricsCard::seekMovesHighlightAtOnce()
{
    SongDir song;
    Stage stage;
    LibVlcMediaBackend backend(quietEngineArgs());
    qint64 lastPosition = -1;
    QStringList mismatches;
    QObject::connect(&backend, &IMediaBackend::changed, stage.card, [&](const MediaStatus &s) {
        lastPosition = s.positionMs;
        stage.card->setPosition(s.positionMs);
        if (stage.card->highlightedIndex() != expectedIndex(s.positionMs))
            mismatches.append(QStringLiteral("%1 ms -> %2")
                                  .arg(s.positionMs)
                                  .arg(stage.card->highlightedIndex()));
    });
    stage.card->trackStarted(song.media);
    QVERIFY(backend.open(QUrl::fromLocalFile(song.media)));
    QTRY_VERIFY_WITH_TIMEOUT(stage.card->highlightedIndex() == 0, 20000);

    backend.seek(5000);
    stage.card->setPosition(5000);
    QCOMPARE(stage.card->highlightedIndex(), 4);
    QVERIFY(stage.hero->text().contains(QStringLiteral("Ash upon the altar")));
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition >= 5000, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition >= 5400, 20000);
    QCOMPARE(stage.card->highlightedIndex(), expectedIndex(lastPosition));
    if (stage.card->highlightedIndex() == 5) // the empty line shows the note
        QVERIFY(stage.hero->text().contains(QStringLiteral("&nbsp;&nbsp;</span>\u266A</div>")));

    backend.seek(1000);
    stage.card->setPosition(1000);
    QCOMPARE(stage.card->highlightedIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition >= 1400 && lastPosition < 4000, 20000);
    QVERIFY(stage.card->highlightedIndex() >= 1 && stage.card->highlightedIndex() <= 3);
    backend.stop();
    // Snapshots taken before libVLC applied a seek may report the old position for a moment;
    // whatever they report, the highlight is the line of that position.
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestLyricsCard::heroHiddenWhenSwitchedOff()
{
    SongDir song;
    Stage stage;
    LibVlcMediaBackend backend(quietEngineArgs());
    bool everShown = false;
    QObject::connect(&backend, &IMediaBackend::changed, stage.card, [&](const MediaStatus &s) {
        stage.card->setPosition(s.positionMs);
        everShown = everShown || !stage.hero->isHidden();
    });
    stage.card->setShowHeroLyrics(false);
    stage.card->trackStarted(song.media);
    stage.card->setAccent(QStringLiteral("#30a0ef"));
    QVERIFY(backend.open(QUrl::fromLocalFile(song.media)));
    QTRY_VERIFY_WITH_TIMEOUT(stage.card->highlightedIndex() >= 2, 20000);
    QVERIFY(stage.hero->isHidden());
    QVERIFY(!everShown);
    // The list keeps following and takes the new accent.
    QVERIFY(stage.list()->html().contains(QStringLiteral("border-left:3px solid #30a0ef")));

    stage.card->setShowHeroLyrics(true);
    QVERIFY(!stage.hero->isHidden());
    QVERIFY(stage.hero->styleSheet().contains(QStringLiteral("solid #30a0ef")));
    QVERIFY(stage.hero->text().contains(
        stage.card->currentLyrics().lines.at(stage.card->highlightedIndex()).text));
    backend.stop();
}

void TestLyricsCard::highlightRules_data()
{
    QTest::addColumn<QString>("lrc");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("index");
    const QString tenSeconds = QStringLiteral("[00:05.00]a\n[00:10.00]b");
    QTest::newRow("120 ms lead reaches the line") << tenSeconds << qint64(9885) << 1;
    QTest::newRow("just before the lead") << tenSeconds << qint64(9870) << 0;
    QTest::newRow("before the first line") << tenSeconds << qint64(0) << -1;
    QTest::newRow("after the last line") << tenSeconds << qint64(600000) << 1;
    QTest::newRow("same time: second line current")
        << "[00:05.00]a\n[00:05.00]b\n[00:09.00]c" << qint64(4880) << 1;
    QTest::newRow("same time, before the lead") << "[00:05.00]a\n[00:05.00]b" << qint64(4870) << -1;
}

void TestLyricsCard::highlightRules()
{
    QFETCH(QString, lrc);
    QFETCH(qint64, position);
    QFETCH(int, index);
    Stage stage;
    stage.card->setLyrics(parseLrc(lrc, QStringLiteral("Test")));
    QCOMPARE(stage.card->highlightedIndex(), -1);
    stage.card->setPosition(position);
    QCOMPARE(stage.card->highlightedIndex(), index);
    const QString html = stage.list()->html();
    QCOMPARE(html.count(QStringLiteral("&#9656;")), index >= 0 ? 1 : 0);
    QCOMPARE(html.count(QStringLiteral("color:#86807e")), std::max(index, 0));
}

void TestLyricsCard::heroBeforeFirstAndEmptyLines()
{
    Stage stage;
    stage.card->setLyrics(parseLrc(
        QStringLiteral("[00:02.00]First <line> & more\n[00:04.00]\n[00:06.00]  \n[00:08.00]Last"),
        QStringLiteral("Test")));
    // Before the first line: the whole list in the upcoming style, the first line small in the
    // hero.
    const QString hero = stage.hero->text();
    QVERIFY(hero.contains(QStringLiteral("font-size:14px;font-style:italic;color:#9a9492")));
    QVERIFY(hero.contains(QStringLiteral("First &lt;line&gt; &amp; more")));
    QCOMPARE(stage.list()->html().count(QStringLiteral("color:#d8d3d1")), 4);
    QVERIFY(stage.hero->styleSheet().contains(QStringLiteral("border-left:3px solid #ef3048")));

    // An empty current line shows the note in the list and the hero; an empty next line adds
    // no second line to the hero.
    stage.card->setPosition(4000);
    QVERIFY(stage.list()->html().contains(QStringLiteral("&#9656; [00:04]</span>\u266A</div>")));
    QVERIFY(stage.hero->text().contains(QStringLiteral("&nbsp;&nbsp;</span>\u266A</div></div>")));
    QVERIFY(!stage.hero->text().contains(QStringLiteral("margin-top:6px")));
    stage.card->setPosition(6000);
    QVERIFY(stage.hero->text().contains(QStringLiteral(
        "margin-top:6px;font-family:'Segoe UI';font-size:12px;color:#8d8786;\">Last</div>")));

    // Unsynced lyrics leave the hero empty and transparent.
    stage.card->setLyrics(
        parseLrc(QStringLiteral("just words"), QStringLiteral("Local .txt file")));
    QCOMPARE(stage.hero->text(), QString());
    QVERIFY(stage.hero->styleSheet().contains(QStringLiteral("background:transparent")));
    QCOMPARE(stage.status()->text(),
        QStringLiteral(
            "Local .txt file \u00B7 Unsynced text (click 'Auto Transcript' to sync timestamps)"));
    QCOMPARE(stage.list()->text(), QStringLiteral("just words"));
    QCOMPARE(stage.list()->textFormat(), Qt::PlainText);

    stage.card->setLyrics(LyricsData());
    QCOMPARE(stage.status()->text(),
        QStringLiteral(
            "No local or embedded lyrics found \u00B7 Click 'Auto Transcript' to generate"));
    QVERIFY(!stage.button("saveLyricsButton")->isEnabled());
}

void TestLyricsCard::scrollsTowardsCurrentLine()
{
    Stage stage;
    QString lrc;
    for (int i = 0; i < 120; ++i)
        lrc += QStringLiteral("[%1:%2.00]Line %3\n")
                   .arg(i / 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i);
    stage.card->setLyrics(parseLrc(lrc, QStringLiteral("Test")));
    stage.card->setPosition(1000);
    QTRY_VERIFY_WITH_TIMEOUT(stage.scrollBar()->maximum() > 0, 5000);
    stage.card->setPosition(0);
    QCOMPARE(stage.scrollBar()->value(), 0);
    stage.card->setPosition(60000);
    const int middle = stage.scrollBar()->value();
    QVERIFY(middle > 0 && middle < stage.scrollBar()->maximum());
    stage.card->setPosition(119000);
    QCOMPARE(stage.scrollBar()->value(), stage.scrollBar()->maximum());
}

void TestLyricsCard::trackStartPolicy_data()
{
    QTest::addColumn<QString>("sideCar"); // file name beside song.mp3, or empty
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("autoOn");
    QTest::addColumn<bool>("url");
    QTest::addColumn<int>("transcriptions");
    QTest::addColumn<QString>("known");

    QTest::newRow("synced lrc: no transcript") << "song.lrc"
                                               << "[00:01.00]x" << true << false << 0 << "";
    QTest::newRow("plain txt gets timed") << "song.txt"
                                          << "plain words" << true << false << 1 << "plain words";
    QTest::newRow("plain txt, auto off") << "song.txt"
                                         << "plain words" << false << false << 0 << "";
    QTest::newRow("nothing found") << ""
                                   << "" << true << false << 1 << "";
    QTest::newRow("nothing found, auto off") << ""
                                             << "" << false << false << 0 << "";
    QTest::newRow("stream") << ""
                            << "" << true << true << 1 << "";
}

void TestLyricsCard::trackStartPolicy()
{
    QFETCH(QString, sideCar);
    QFETCH(QString, content);
    QFETCH(bool, autoOn);
    QFETCH(bool, url);
    QFETCH(int, transcriptions);
    QFETCH(QString, known);

    SongDir song(false);
    if (!sideCar.isEmpty())
        QVERIFY(writeFile(song.dir.filePath(sideCar), content.toUtf8()));
    Stage stage;
    QList<LyricsCard::TranscriptRequest> requests;
    stage.card->setTranscriber(
        [&](const LyricsCard::TranscriptRequest &r, auto, auto) { requests.append(r); });
    stage.card->setAutoTranscriptLyrics(autoOn);
    stage.card->setNowPlaying(QStringLiteral("Tone"), QStringLiteral("Band"));
    stage.card->setDuration(8000);
    const QString entry = url ? QStringLiteral("https://127.0.0.1/stream.mp3") : song.media;
    stage.card->trackStarted(entry);
    QTRY_VERIFY(!stage.card->isReadingLyrics());
    QCOMPARE(requests.size(), transcriptions);
    QCOMPARE(stage.card->isTranscribing(), transcriptions > 0);
    if (transcriptions) {
        QCOMPARE(requests.first().path, entry);
        QCOMPARE(requests.first().title, QStringLiteral("Tone"));
        QCOMPARE(requests.first().artist, QStringLiteral("Band"));
        QCOMPARE(requests.first().durationMs, qint64(8000));
        QCOMPARE(requests.first().knownLyrics, known);
        QCOMPARE(
            stage.button("autoTranscriptButton")->text(), QStringLiteral("Transcribing\u2026"));
        QVERIFY(!stage.button("autoTranscriptButton")->isEnabled());
        QCOMPARE(stage.status()->text(), QStringLiteral("Auto-Transcript: analyzing track\u2026"));
    }
    // The next track starts clean whatever the last one was doing.
    stage.card->setAutoTranscriptLyrics(false);
    stage.card->trackStarted(song.media);
    QCOMPARE(stage.button("autoTranscriptButton")->text(), QStringLiteral("Auto Transcript"));
}

void TestLyricsCard::defaultTranscriberReportsFailure()
{
    SongDir song(false);
    Stage stage;
    stage.card->setAutoTranscriptLyrics(true);
    stage.card->trackStarted(song.media);
    // The track start finds no lyrics and asks for a transcript, which fails; the button then
    // asks again, at once, since the track is known to have no lyrics to time.
    QTRY_COMPARE(stage.status()->text(), QStringLiteral("Could not auto-transcribe this source."));
    stage.card->startAutoTranscript();
    QVERIFY(stage.card->isTranscribing());
    QVERIFY(stage.hero->text().contains(QStringLiteral("Generating lyrics transcript\u2026")));
    QCOMPARE(
        stage.list()->text(), QStringLiteral("Generating automatic timestamped transcript\u2026"));
    QTRY_VERIFY(!stage.card->isTranscribing());
    QCOMPARE(stage.status()->text(), QStringLiteral("Could not auto-transcribe this source."));
    QVERIFY(stage.button("autoTranscriptButton")->isEnabled());
    QCOMPARE(stage.button("autoTranscriptButton")->text(), QStringLiteral("Auto Transcript"));
    QCOMPARE(stage.hero->text(), QString());
    // The list no longer claims a transcript is on its way.
    QCOMPARE(stage.list()->text(),
        QStringLiteral("No local or embedded lyrics found.\nClick 'Auto Transcript' above to "
                       "automatically generate a timestamped transcript."));
    QVERIFY(!QFile::exists(song.lrc));

    stage.card->setCurrentEntry(QString());
    stage.card->startAutoTranscript();
    QCOMPARE(stage.status()->text(),
        QStringLiteral("Select or play a track first to generate an auto-transcript."));
}

void TestLyricsCard::transcriptBesideTrack_data()
{
    QTest::addColumn<QByteArray>("existing"); // "-" for no file
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no .lrc yet: written") << QByteArray("-") << true;
    QTest::newRow("user's own .lrc kept") << kSongLrc.toUtf8() << false;
    QTest::newRow("user's .lrc mentioning us late kept")
        << QByteArray(QByteArray(600, '\n') + "[by:Noctyr Player Whisper AI]") << false;
    QTest::newRow("earlier auto-transcript replaced")
        << QByteArray("[by:Noctyr Player Auto-Transcript]\n[00:01.00]old") << true;
    QTest::newRow("earlier whisper transcript replaced")
        << QByteArray("[ti:x]\n[by:Noctyr Player Whisper AI]\n[00:01.00]old") << true;
    QTest::newRow("empty file has no mark") << QByteArray("") << false;
}

void TestLyricsCard::transcriptBesideTrack()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, replaced);

    SongDir song(false);
    if (existing != "-")
        QVERIFY(writeFile(song.lrc, existing));
    Stage stage;
    stage.card->setTranscriber([&](const LyricsCard::TranscriptRequest &, auto status, auto done) {
        QTimer::singleShot(10, stage.card, [status] { status(QStringLiteral("listening…")); });
        QTimer::singleShot(300, stage.card,
            [done] { done(transcript(QStringLiteral("[00:01.00] machine words"))); });
    });
    stage.card->trackStarted(song.media);
    QTRY_VERIFY(!stage.card->isReadingLyrics());
    stage.card->startAutoTranscript();
    QTRY_COMPARE(stage.status()->text(), QStringLiteral("Auto-Transcript: listening…"));
    QTRY_VERIFY(!stage.card->isTranscribing());

    // The transcript is on show either way; only the file beside the track is protected.
    QCOMPARE(stage.card->currentLyrics().lines.first().text, QStringLiteral("machine words"));
    QCOMPARE(stage.status()->text(),
        QStringLiteral("Auto-Transcript (Synced LRC) \u00B7 1 synced lines"));
    const QByteArray now = readFile(song.lrc);
    if (replaced)
        QCOMPARE(now,
            ownTranscriptFileText(transcript(QStringLiteral("[00:01.00] machine words"))).toUtf8());
    else
        QCOMPARE(now, existing);
}

void TestLyricsCard::supersededTranscriptIgnored()
{
    SongDir first(false);
    SongDir second(false);
    Stage stage;
    QList<LyricsCard::StatusCallback> statuses;
    QList<LyricsCard::DoneCallback> dones;
    stage.card->setTranscriber([&](const LyricsCard::TranscriptRequest &, auto status, auto done) {
        statuses.append(status);
        dones.append(done);
    });
    stage.card->setAutoTranscriptLyrics(true);
    stage.card->trackStarted(first.media);
    QTRY_COMPARE(dones.size(), 1);
    stage.card->trackStarted(second.media);
    QTRY_COMPARE(dones.size(), 2);

    statuses.first()(QStringLiteral("late news"));
    dones.first()(transcript(QStringLiteral("[00:01.00] for the first track")));
    QVERIFY(stage.card->isTranscribing());
    QCOMPARE(stage.status()->text(), QStringLiteral("Auto-Transcript: analyzing track\u2026"));
    QVERIFY(stage.card->currentLyrics().isEmpty());
    QVERIFY(!QFile::exists(first.lrc));

    dones.last()(transcript(QStringLiteral("[00:01.00] for the second track")));
    QVERIFY(!stage.card->isTranscribing());
    QCOMPARE(
        stage.card->currentLyrics().lines.first().text, QStringLiteral("for the second track"));
    QVERIFY(QFile::exists(second.lrc));
    // A press while nothing runs starts a new request; a second press while it runs does not.
    stage.card->startAutoTranscript();
    stage.card->startAutoTranscript();
    QCOMPARE(dones.size(), 3);
}

// A transcript the player wrote beside a track comes back under its own source, not as the
// user's file: the track start takes it as it is, and a new transcript replaces it.
void TestLyricsCard::ownTranscriptShowsAsItselfNextTime()
{
    SongDir song(false);
    QList<LyricsData> results {
        // Online lyrics carry no mark of ours until they are written.
        parseLrc(QStringLiteral("[00:01.00] found online\n[00:02.00] second line"),
            QStringLiteral("Auto-Transcript (Synced LRC)")),
        transcript(QStringLiteral("[00:01.00] heard locally")),
    };
    results[1].source = QStringLiteral("Auto-Transcript (Local Audio STT)");
    int asked = 0;
    auto transcriber = [&](const LyricsCard::TranscriptRequest &, auto, auto done) {
        const LyricsData result = results.value(asked++);
        QTimer::singleShot(0, [done, result] { done(result); });
    };

    {
        Stage stage;
        stage.card->setTranscriber(transcriber);
        stage.card->setAutoTranscriptLyrics(true);
        stage.card->trackStarted(song.media);
        QTRY_VERIFY(QFile::exists(song.lrc));
    }
    for (int round = 0; round < 2; ++round) {
        const LyricsData &expected = results[round];
        Stage stage;
        stage.card->setTranscriber(transcriber);
        stage.card->setAutoTranscriptLyrics(true);
        stage.card->trackStarted(song.media);
        QTRY_COMPARE(stage.status()->text(),
            QStringLiteral("%1 \u00B7 %2 synced lines")
                .arg(expected.source)
                .arg(expected.lines.size()));
        QCOMPARE(stage.card->currentLyrics().lines.first().text, expected.lines.first().text);
        // Synced lyrics of ours need no transcript at track start...
        QVERIFY(!stage.card->isTranscribing());
        // ...and the button makes one that takes the file's place.
        if (round == 0) {
            stage.card->startAutoTranscript();
            QTRY_VERIFY(!stage.card->isTranscribing());
        }
    }
    QCOMPARE(asked, 2);
    QCOMPARE(QString::fromUtf8(readFile(song.lrc)), ownTranscriptFileText(results[1]));
}

void TestLyricsCard::hostileTagKeepsWindowResponsive_data()
{
    QTest::addColumn<QByteArray>("tagBytes");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("lines");

    // 699,040 entries of "a", 10 ms apart.
    QTest::newRow("SYLT of 699,040 lines")
        << CoverBytes::syltFloodTag(QStringLiteral("a"), 10) << true
        << "Embedded MP3 lyrics (ID3v2) \u00B7 699040 synced lines \u00B7 showing the first 1000"
        << 1000;
    // All at one time: one line of 699,040 words.
    QTest::newRow("SYLT stamps all alike")
        << CoverBytes::syltFloodTag(QStringLiteral("a"), 0) << true
        << "Embedded MP3 lyrics (ID3v2) \u00B7 1 synced lines" << 1;
    QString plain;
    // Just inside the 4 MiB the reader looks at.
    while (plain.size() < 4 * 1024 * 1024 - 100)
        plain += QStringLiteral("la la la, the raven sings\n");
    QTest::newRow("USLT of 4 MiB")
        << CoverBytes::tag(3, CoverBytes::frame(3, "USLT", CoverBytes::uslt(0, plain))) << false
        << "Embedded MP3 lyrics (ID3v2) \u00B7 Unsynced text (click 'Auto Transcript' to sync "
           "timestamps)"
        << 1000;
}

// A tag made to be slow to read is read off the GUI thread, and what it holds is shown cut to
// what the list can lay out quickly.
void TestLyricsCard::hostileTagKeepsWindowResponsive()
{
    QFETCH(QByteArray, tagBytes);
    QFETCH(bool, synced);
    QFETCH(QString, status);
    QFETCH(int, lines);
    HostileSong song(tagBytes);
    Stage stage;
    QTest::qWait(50);

    EventLoopGaps whileReading([&stage] { return stage.card->isReadingLyrics(); });
    EventLoopGaps overall;
    stage.card->trackStarted(song.media);
    QVERIFY(stage.card->isReadingLyrics());
    QTRY_VERIFY_WITH_TIMEOUT(!stage.card->isReadingLyrics(), 30000);
    QTRY_COMPARE(stage.status()->text(), status);
    QTest::qWait(50);
    QVERIFY2(whileReading.longestMs() < kResponsiveGapMs,
        qPrintable(QString::number(whileReading.longestMs())));
    QVERIFY2(
        overall.longestMs() < kShowLyricsGapMs, qPrintable(QString::number(overall.longestMs())));
    qInfo("longest turn while reading %lld ms, with showing %lld ms", whileReading.longestMs(),
        overall.longestMs());

    const LyricsData shown = stage.card->currentLyrics();
    QCOMPARE(shown.synced, synced);
    QCOMPARE(shown.lines.size(), qsizetype(lines));
    for (const LyricLine &line : shown.lines)
        QVERIFY(line.text.size() <= LyricsCard::kMaxShownLineChars + 1);
    if (!synced)
        QVERIFY(stage.list()->text().size() <= LyricsCard::kMaxShownPlainChars + 2);
    // Nothing is lost: the whole text stays for saving.
    QVERIFY(shown.text.size() > 1000000);
}

void TestLyricsCard::staleReadNeverShows_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("status");
    QTest::newRow("next track with lyrics beside it") << "song"
                                                      << "Local .lrc file \u00B7 7 synced lines";
    QTest::newRow("next track without lyrics")
        << "bare"
        << "No local or embedded lyrics found \u00B7 Click 'Auto Transcript' to generate";
    QTest::newRow("next entry a stream")
        << "stream"
        << "No local or embedded lyrics found \u00B7 Click 'Auto Transcript' to generate";
    QTest::newRow("lyrics loaded meanwhile") << "load"
                                             << "Loaded song.lrc \u00B7 7 synced lines";
    QTest::newRow("entry forgotten meanwhile")
        << "forget"
        << "No local or embedded lyrics found \u00B7 Click 'Auto Transcript' to generate";
}

// A read that a fast track change (or lyrics set meanwhile) overtakes is dropped: the old
// track's lyrics never show, not even for a moment.
void TestLyricsCard::staleReadNeverShows()
{
    QFETCH(QString, then);
    QFETCH(QString, status);
    HostileSong hostile(CoverBytes::syltFloodTag(QStringLiteral("old track"), 10));
    SongDir song(true);
    SongDir bare(false);
    Stage stage;
    bool oldShown = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        const LyricsData d = stage.card->currentLyrics();
        oldShown = oldShown || (!d.lines.isEmpty() && d.lines.first().text == "old track")
            || stage.status()->text().startsWith(QLatin1String("Embedded"));
    });
    watch.start();

    stage.card->trackStarted(hostile.media);
    QTest::qWait(20);
    QVERIFY(stage.card->isReadingLyrics());
    if (then == QLatin1String("song"))
        stage.card->trackStarted(song.media);
    else if (then == QLatin1String("bare"))
        stage.card->trackStarted(bare.media);
    else if (then == QLatin1String("stream"))
        stage.card->trackStarted(QStringLiteral("http://127.0.0.1:9/stream.mp3"));
    else if (then == QLatin1String("load"))
        QVERIFY(stage.card->loadLyricsFrom(song.lrc));
    else
        stage.card->setCurrentEntry(QString());

    // The hostile read runs to its end; its result arrives and is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!stage.card->hasReadsRunning(), 30000);
    QCoreApplication::processEvents();
    QTRY_COMPARE(stage.status()->text(), status);
    QVERIFY(!stage.card->isReadingLyrics());
    QVERIFY(!oldShown);
}

// Skipping through hostile tracks decodes one tag at a time: a read not yet begun is dropped
// when the next track starts, instead of ten reads of 150 MB running at once (1.3 GB).
void TestLyricsCard::quickTrackChangesReadOneTagAtATime()
{
    HostileSong hostile(CoverBytes::syltFloodTag(QStringLiteral("a"), 10));
    Stage stage;
    const qint64 one = PeakMemory::peakRiseKiB([&] {
        stage.card->trackStarted(hostile.media);
        QTRY_VERIFY_WITH_TIMEOUT(!stage.card->isReadingLyrics(), 30000);
    });
    const qint64 ten = PeakMemory::peakRiseKiB([&] {
        for (int i = 0; i < 10; ++i) {
            stage.card->trackStarted(hostile.media);
            QTest::qWait(30);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!stage.card->isReadingLyrics(), 30000);
    });
    qInfo("peak memory: one track start %lld KiB, ten in a row %lld KiB", one, ten);
    QVERIFY2(ten < 2 * one, qPrintable(QStringLiteral("%1 KiB").arg(ten)));
    QCOMPARE(stage.status()->text(),
        QStringLiteral("Embedded MP3 lyrics (ID3v2) \u00B7 699040 synced lines \u00B7 showing the "
                       "first 1000"));
}

void TestLyricsCard::loadAndSaveRoundTrip()
{
    SongDir song(false);
    QTemporaryDir other;
    QString twelve;
    for (int i = 0; i < 12; ++i)
        twelve += QStringLiteral("[00:%1.25]Verse %2 — noći\n")
                      .arg(i * 4, 2, 10, QLatin1Char('0'))
                      .arg(i);
    const QString loadPath = other.filePath(QStringLiteral("song.lrc"));
    QVERIFY(writeFile(loadPath, twelve.toUtf8()));

    Stage stage;
    QStringList asked;
    const QString savePath = other.filePath(QStringLiteral("saved.lrc"));
    stage.card->setFileChoosers(
        [&](QWidget *, const QString &caption, const QString &start, const QString &filter) {
            asked << caption << start << filter;
            return loadPath;
        },
        [&](QWidget *, const QString &caption, const QString &start, const QString &filter) {
            asked << caption << start << filter;
            return savePath;
        });
    stage.card->trackStarted(song.media);
    stage.card->loadLyricsFile();
    QCOMPARE(stage.status()->text(), QStringLiteral("Loaded song.lrc \u00B7 12 synced lines"));
    stage.button("saveLyricsButton")->click();
    QCOMPARE(stage.status()->text(), QStringLiteral("Saved lyrics: saved.lrc"));
    QCOMPARE(asked,
        (QStringList { "Open lyrics file", song.dir.path(), "Lyrics (*.lrc *.txt)",
            "Save lyrics / transcript", song.dir.filePath(QStringLiteral("song.lrc")),
            "Lyrics (*.lrc *.txt)" }));

    // A full disk: the old file stays as it was and nothing claims it was saved.
    const QByteArray saved = readFile(savePath);
    stage.status()->setText(QString());
    {
        const FileSizeLimit limit(64);
        QVERIFY(!stage.card->saveLyricsTo(savePath));
    }
    QCOMPARE(readFile(savePath), saved);
    QVERIFY(stage.status()->text().isEmpty());

    const LyricsData before = stage.card->currentLyrics();
    QVERIFY(stage.card->loadLyricsFrom(savePath));
    const LyricsData after = stage.card->currentLyrics();
    QCOMPARE(after.source, QStringLiteral("Loaded saved.lrc"));
    QCOMPARE(after.lines.size(), 12);
    for (qsizetype i = 0; i < before.lines.size(); ++i) {
        QCOMPARE(after.lines.at(i).timeMs, before.lines.at(i).timeMs);
        QCOMPARE(after.lines.at(i).text, before.lines.at(i).text);
    }

    // Nothing to save: no dialog. A file that cannot be opened: nothing happens.
    stage.card->setLyrics(LyricsData());
    asked.clear();
    stage.card->saveLyricsFile();
    QVERIFY(asked.isEmpty());
    QVERIFY(!stage.card->loadLyricsFrom(other.filePath(QStringLiteral("missing.lrc"))));
    QVERIFY(stage.card->currentLyrics().isEmpty());
}

void TestLyricsCard::buttonsAreSmoothWithIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("accented");
    QTest::newRow("auto transcript") << "autoTranscriptButton"
                                     << "Auto Transcript"
                                     << "subtitles" << true;
    QTest::newRow("load") << "loadLyricsButton"
                          << "Load .lrc"
                          << "folder" << false;
    QTest::newRow("save") << "saveLyricsButton"
                          << "Save .lrc"
                          << "save" << false;
}

// The three buttons are the player's standard buttons; only "Auto Transcript" follows the
// accent, also when it changes.
void TestLyricsCard::buttonsAreSmoothWithIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, accented);
    Stage stage;
    auto *button = qobject_cast<SmoothButton *>(stage.button(name.toLatin1().constData()));
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->iconSize(), QSize(20, 20));
    QCOMPARE(button->minimumHeight(), 34);
    const QColor plain(QStringLiteral("#d9d6d5"));
    for (const QString &accent : { QStringLiteral("#ef3048"), QStringLiteral("#318dc2") }) {
        stage.card->setAccent(accent);
        QCOMPARE(button->icon().cacheKey(),
            Icons::icon(icon, accented ? QColor(accent) : plain).cacheKey());
    }
}

void TestLyricsCard::proposedSavePath_data()
{
    QTest::addColumn<bool>("url");
    QTest::addColumn<QString>("lyrics");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("synced local") << false << "[00:01.00]x"
                                  << "/song.lrc";
    QTest::newRow("unsynced local") << false << "x"
                                    << "/song.txt";
    QTest::newRow("stream") << true << "[00:01.00]x"
                            << "/lyrics.lrc";
}

void TestLyricsCard::proposedSavePath()
{
    QFETCH(bool, url);
    QFETCH(QString, lyrics);
    QFETCH(QString, suffix);
    SongDir song(false);
    Stage stage;
    stage.card->trackStarted(url ? QStringLiteral("http://127.0.0.1/a.mp3") : song.media);
    stage.card->setLyrics(parseLrc(lyrics, QStringLiteral("Test")));
    const QString base
        = url ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation) : song.dir.path();
    QCOMPARE(stage.card->proposedSavePath(), base + suffix);
}

QTEST_MAIN(TestLyricsCard)
#include "tst_lyricscard.moc"
