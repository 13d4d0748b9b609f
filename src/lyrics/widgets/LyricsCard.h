#pragma once

#include "lyrics/LyricsData.h"

#include <QFuture>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <optional>

class LyricsListLabel;
class QLabel;
class QPushButton;
class QScrollArea;

// The "LYRICS" tab: a status line, the "Auto Transcript", "Load .lrc" and "Save .lrc" buttons
// and a scrolling list that highlights the line being sung; it also drives the large hero
// lyric of the now-playing area. It knows nothing of the main window: everything it needs
// comes in through the calls below, all on the GUI thread.
//
// How the main window wires it:
//   auto *card = new LyricsCard(tabs);            tabs->addTab(card, "LYRICS");
//   card->setHeroLabel(heroLabel);                // the window creates and places the label
//   card->setAccent(accent);                      // again whenever the accent changes
//   card->setShowHeroLyrics(session "showHeroLyrics");
//   card->setAutoTranscriptLyrics(session "autoTranscriptLyrics");
//   card->setTranscriber(...);                    // Lyrics::autoTranscribeAsync, see Transcriber
// Now-playing flow:
//   card->setNowPlaying(title, artist);           // whenever the now-playing labels change
//   card->trackStarted(pathOrUrl);                // right after a playlist entry was opened
//   card->restoreEntry(entry, file, positionMs);  // or for the resumable entry at start-up
//   card->setDuration(status.lengthMs);           // from the status snapshots
//   card->setPosition(status.positionMs);         // every snapshot, and with the seek target
//                                                 // right after a seek
class LyricsCard : public QWidget
{
    Q_OBJECT

public:
    // What an auto-transcription is asked to do for the current entry.
    struct TranscriptRequest
    {
        QString path; // local path or URL of the entry
        QString title;
        QString artist;
        qint64 durationMs = 0;
        QString knownLyrics; // untimed lyrics to align, or empty
    };
    using StatusCallback = std::function<void(const QString &message)>;
    using DoneCallback = std::function<void(const LyricsData &result)>;
    // Runs a transcription in the background and calls `status` any number of times and `done`
    // once, both on the GUI thread. Results of superseded requests are ignored by the card.
    // The default transcriber finishes at once with an empty result.
    using Transcriber = std::function<void(
        const TranscriptRequest &request, StatusCallback status, DoneCallback done)>;
    // A file dialog: returns the chosen path, or empty when cancelled. Defaults to QFileDialog.
    using FileChooser = std::function<QString(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)>;

    explicit LyricsCard(QWidget *parent = nullptr);

    // The hero label shown in the now-playing area. The card names it "heroLyricLabel", sets
    // it up (word wrap, left and vertically centred, at least 86 px high, expanding) and owns
    // its text, style and visibility from then on.
    void setHeroLabel(QLabel *label);
    void setAccent(const QString &accent); // "#rrggbb"
    void setShowHeroLyrics(bool show);
    void setAutoTranscriptLyrics(bool enabled);
    void setTranscriber(Transcriber transcriber);
    void setFileChoosers(FileChooser open, FileChooser save);

    void setNowPlaying(const QString &title, const QString &artist);
    void setDuration(qint64 ms);
    // The playlist's current entry changed without a new track starting (empty: none).
    void setCurrentEntry(const QString &pathOrUrl);
    // A playlist entry was just opened: forget any running transcription and choose lyrics
    // (side-car or embedded ones for local files; an auto-transcript when there are none, or
    // to time plain lyrics, if autoTranscriptLyrics is on). Resets the position to 0. The old
    // entry's lyrics go at once; files are read on the thread pool (a hostile tag may take a
    // second to decode), and a read overtaken by a newer entry or by lyrics set meanwhile is
    // dropped.
    void trackStarted(const QString &pathOrUrl);
    // The entry the session resumes, shown before anything plays: its side-car or embedded
    // lyrics (read from `localFile` on the thread pool, as above) at `positionMs`. Nothing is
    // transcribed.
    void restoreEntry(const QString &pathOrUrl, const QString &localFile, qint64 positionMs);
    // The playback position; moves the highlight when the lyrics on show are synced.
    void setPosition(qint64 ms);

    // Shows `lyrics` (and drops a read still running for the entry). At most kMaxShownLines
    // lines and kMaxShownPlainChars of plain text are shown, each line cut at
    // kMaxShownLineChars: past that the list would take seconds to lay out. The whole text
    // stays for saving.
    void setLyrics(const LyricsData &lyrics);
    // Highlights the line current at positionMs (120 ms ahead of the sound) and scrolls to it;
    // does nothing unless the line changed or `force` is set.
    void renderLyrics(qint64 positionMs, bool force);
    void updateHeroLyric();
    void startAutoTranscript(); // the "Auto Transcript" button
    void loadLyricsFile(); // the "Load .lrc" button: dialog, then loadLyricsFrom()
    void saveLyricsFile(); // the "Save .lrc" button: dialog, then saveLyricsTo()
    bool loadLyricsFrom(const QString &path);
    bool saveLyricsTo(const QString &path);
    QString proposedSavePath() const;

    LyricsData currentLyrics() const;
    int highlightedIndex() const { return currentLyricIndex; }
    bool isTranscribing() const { return transcribing; }
    // The lyrics on show wait for a read.
    bool isReadingLyrics() const { return readingLyrics; }
    // Some read, of the entry on show or of one that was overtaken, still runs.
    bool hasReadsRunning() const { return readThreads.activeThreadCount() > 0; }

    static constexpr qsizetype kMaxShownLines = 1000;
    static constexpr qsizetype kMaxShownLineChars = 300;
    // A label lays out plain text at about 5 ms per KiB; lyrics rarely pass 5 KiB.
    static constexpr qsizetype kMaxShownPlainChars = 16384;

private:
    using ReadDone = std::function<void(const LyricsData &lyrics)>;
    // Runs `read` on the thread pool; `done` gets its result on the GUI thread unless a newer
    // entry, lyrics set meanwhile, or the card's end came first.
    void readInBackground(std::function<LyricsData()> read, ReadDone done);
    void dropPendingRead();
    void showLookingForLyrics();
    void showLyrics(const LyricsData &lyrics);
    void applyTrackStartLyrics(const LyricsData &local);
    void requestTranscript(const TranscriptRequest &request, int generation);
    bool isLocalEntry() const;
    bool lyricsOnShowEmpty() const;
    void finishTranscript(int generation, const QString &path, const LyricsData &result);
    void writeTranscriptBeside(const QString &mediaPath, const LyricsData &transcript);
    void rebuildLineBlocks();
    QString currentBlock(int index) const;
    void scrollToLine(int index);
    void setStatus(const QString &text);
    void setLyricsPlain(const QString &text);

    QLabel *statusLabel = nullptr;
    QPushButton *autoTranscriptButton = nullptr;
    QPushButton *loadLyricsButton = nullptr;
    QPushButton *saveLyricsButton = nullptr;
    LyricsListLabel *lyricsLabel = nullptr;
    QScrollArea *lyricsScroll = nullptr;
    QPointer<QLabel> heroLabel;

    QString lyricsSource;
    QString lyricsText;
    QList<LyricLine> lyricLines;
    bool lyricsSynced = false;
    int currentLyricIndex = -1;
    bool transcribing = false;
    int transcriptGeneration = 0;
    // Counts entry changes and lyrics set by hand or by a transcript: a background read that
    // started under an older value is stale.
    int readGeneration = 0;
    bool readingLyrics = false;
    // Lyrics are read one file at a time: decoding a hostile tag takes about 150 MB for a
    // moment, and a quick run of track changes decoded as many at once (1.3 GB for ten).
    QThreadPool readThreads;
    QFuture<LyricsData> pendingRead;
    // The current entry's embedded lyrics text once a read has shown there is none (empty),
    // or nothing while it is unknown.
    std::optional<QString> knownEmbeddedText;
    // Lines on show before the cut, for the status line.
    qsizetype totalLines = 0;

    // The list's HTML blocks for lines before and after the current one; only the current
    // line's block is made on each change, and the list re-lays out only the blocks that
    // changed.
    QStringList pastBlocks;
    QStringList futureBlocks;

    QString accent = QStringLiteral("#ef3048");
    bool showHeroLyrics = true;
    bool autoTranscriptLyrics = true;
    QString currentEntry;
    QString nowPlayingTitle;
    QString nowPlayingArtist;
    qint64 durationMs = 0;
    qint64 positionMs = 0;
    Transcriber transcriber;
    FileChooser openChooser;
    FileChooser saveChooser;
};
