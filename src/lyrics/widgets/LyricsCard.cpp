/*
 * Lyrics arrive from a background read, a chosen file or a finished transcript, and showLyrics()
 * stores them, cuts them for display and prepares the HTML of the list. After that each playback
 * position goes through renderLyrics(), which redraws the list and the hero label when the current
 * line changes or a redraw is forced. Slow work is guarded by two counters, readGeneration for
 * file reads and transcriptGeneration for transcripts: a callback compares the value it captured
 * with the present one and drops its result when they differ. The counters and widgets belong to
 * the GUI thread, so there are no locks; the functions run on the pool capture copies of paths,
 * not the card.
 */
#include "lyrics/widgets/LyricsCard.h"

#include "base/SaveFile.h"
#include "lyrics/EmbeddedLyrics.h"
#include "lyrics/widgets/LyricsListLabel.h"
#include "ui/ButtonFactory.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The highlight runs this far ahead of the sound, so a line lights up as it is sung.
constexpr qint64 kHighlightLeadMs = 120;
// The current line is kept this far (as a share of the view height) below the top of the view.
constexpr double kScrollAnchor = 0.38;
// The position lies before the first timed line. Being -1, it makes the loops in renderLyrics()
// draw no past line and start the future ones at 0.
constexpr int kIndexBeforeFirst = -1;
// Differs from every index renderLyrics() can compute, so the first render after new lyrics counts
// as a change even before the first line. Both marks are negative, which updateHeroLyric() relies
// on to treat them alike.
constexpr int kIndexNewLyrics = -2;

const QString kLyricsFilter = QStringLiteral("Lyrics (*.lrc *.txt)");
const QString kNoLyricsText
    = QStringLiteral("No local or embedded lyrics found.\nClick 'Auto Transcript' "
                     "above to automatically generate a timestamped transcript.");
const QString kAutoTranscriptText = QStringLiteral("Auto Transcript");
const QString kHeroActiveStyle = QStringLiteral(
    "QLabel#heroLyricLabel {background:rgba(10,11,14,125);border-left:3px solid %1;"
    "border-radius:6px;padding:10px 14px;}");
const QString kHeroIdleStyle
    = QStringLiteral("QLabel#heroLyricLabel {background:transparent;border:0;padding:0;}");

// Rounds down to whole seconds and lets the minutes run on past an hour: 61999 gives [01:01],
// 3600000 gives [60:00], and a negative time gives [00:00].
QString timeLabel(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("[%1:%2]")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The result goes into HTML, so the text is escaped: a "<" in a lyric would otherwise start a tag.
// An empty line gets a note sign so that its row still shows something.
QString listText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("\u266A") : text.toHtmlEscaped();
}

// Unlike listText() this trims first, so a line of nothing but spaces also becomes a note sign.
QString heroText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("\u266A") : trimmed.toHtmlEscaped();
}

QString pastBlock(const LyricLine &line)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls a "%1" or "%2" inside a lyric could be taken for a placeholder.
    return QStringLiteral(
        "<div style=\"margin:3px 0; padding:3px 10px; color:#86807e; font-size:13px;\">"
        "<span style=\"color:#5f5a58; font-family:Consolas,monospace; font-size:11px; "
        "margin-right:8px;\">%1</span>%2</div>")
        .arg(timeLabel(line.timeMs), listText(line.text));
}

QString futureBlock(const LyricLine &line)
{
    return QStringLiteral(
        "<div style=\"margin:3px 0; padding:3px 10px; color:#d8d3d1; font-size:13px;\">"
        "<span style=\"color:#787270; font-family:Consolas,monospace; font-size:11px; "
        "margin-right:8px;\">%1</span>%2</div>")
        .arg(timeLabel(line.timeMs), listText(line.text));
}

// The hero label is updated on many events that leave its text as it was; the comparison avoids a
// needless new layout.
void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Setting a style sheet makes Qt style the widget again even when the string is the same, hence
// the comparison.
void setLabelStyle(QLabel *label, const QString &style)
{
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
}

// The first kMaxShownLines lines, each cut at kMaxShownLineChars.
QList<LyricLine> shownLines(const QList<LyricLine> &lines)
{
    // first(n) requires n to be no larger than the list, so the count is limited to its size. The
    // copy leaves the caller's lines whole: 1500 lines yield 1000, and a line of 400 characters
    // yields 300 plus an ellipsis.
    QList<LyricLine> shown = lines.first(std::min(lines.size(), LyricsCard::kMaxShownLines));
    for (LyricLine &line : shown) {
        if (line.text.size() > LyricsCard::kMaxShownLineChars)
            line.text = line.text.first(LyricsCard::kMaxShownLineChars) + QChar(0x2026);
    }
    return shown;
}

// A text of exactly 16384 characters passes unchanged; a longer one is cut there and gets an
// ellipsis on a line of its own.
QString shownPlainText(const QString &text)
{
    if (text.size() <= LyricsCard::kMaxShownPlainChars)
        return text;
    return text.first(LyricsCard::kMaxShownPlainChars) + QStringLiteral("\n\u2026");
}

// Runs `read` on `pool` and hands its result to `done` on the GUI thread (an empty record when
// the read was cancelled before it ran); nothing happens when `context` is gone by then.
QFuture<LyricsData> readOffThread(QObject *context, QThreadPool *pool,
    std::function<LyricsData()> read, std::function<void(const LyricsData &)> done)
{
    // As a child of `context` the watcher goes when the context does, and the connection with it,
    // so `done` cannot run on a destroyed card.
    auto *watcher = new QFutureWatcher<LyricsData>(context);
    // Connected before setFuture(), because a read that finishes quickly could otherwise signal
    // before anyone listens.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        // A read cancelled before it began finishes without a result, and result() may not be
        // called then, so the count is checked first.
        const LyricsData result
            = watcher->future().resultCount() > 0 ? watcher->result() : LyricsData();
        // The watcher is still emitting its own signal here, so it must not be deleted directly.
        watcher->deleteLater();
        done(result);
    });
    const QFuture<LyricsData> future = QtConcurrent::run(pool, std::move(read));
    watcher->setFuture(future);
    return future;
}

// Only the last suffix is replaced: "/m/song.live.mp3" with ".lrc" gives "/m/song.live.lrc".
QString besideTrack(const QString &mediaPath, const QString &extension)
{
    const QFileInfo info(mediaPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

} // namespace

LyricsCard::LyricsCard(QWidget *parent)
    : QWidget(parent)
{
    statusLabel = new QLabel(
        QStringLiteral(
            "Embedded MP3 lyrics (ID3v2) \u00B7 Local .lrc / .txt \u00B7 Auto-Transcript"),
        this);
    statusLabel->setObjectName(QStringLiteral("lyricsStatusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setWordWrap(true);

    // The player's standard buttons; "Auto Transcript" carries the accent, the file
    // buttons the plain icon colour.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->setSpacing(8);
    buttons->addWidget(statusLabel, 1);

    autoTranscriptButton = makeButton(kAutoTranscriptText, buttons);
    autoTranscriptButton->setObjectName(QStringLiteral("autoTranscriptButton"));
    autoTranscriptButton->setIcon(uiIcon(QStringLiteral("subtitles"), QColor(accent)));
    autoTranscriptButton->setToolTip(
        QStringLiteral("Generate or sync timestamped lyrics / transcript from the audio track"));

    loadLyricsButton = makeButton(QStringLiteral("Load .lrc"), buttons);
    loadLyricsButton->setObjectName(QStringLiteral("loadLyricsButton"));
    loadLyricsButton->setIcon(uiIcon(QStringLiteral("folder"), kIconColor));
    loadLyricsButton->setToolTip(QStringLiteral("Load a .lrc or .txt lyrics file"));

    saveLyricsButton = makeButton(QStringLiteral("Save .lrc"), buttons);
    saveLyricsButton->setObjectName(QStringLiteral("saveLyricsButton"));
    saveLyricsButton->setIcon(uiIcon(QStringLiteral("save"), kIconColor));
    saveLyricsButton->setToolTip(
        QStringLiteral("Save current lyrics / transcript as a .lrc file beside the song"));
    // Stays off until showLyrics() gets lyrics that are not empty.
    saveLyricsButton->setEnabled(false);

    lyricsLabel = new LyricsListLabel;
    lyricsLabel->setObjectName(QStringLiteral("muted"));
    lyricsLabel->showPlainText(
        QStringLiteral("Embedded MP3 lyrics or local .lrc / .txt files appear here automatically.\n"
                       "Click 'Auto Transcript' to generate timestamped lyrics."));
    lyricsLabel->setWordWrap(true);
    lyricsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lyricsLabel->setMargin(12);
    lyricsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lyricsScroll = new QScrollArea(this);
    lyricsScroll->setFrameShape(QFrame::NoFrame);
    // The label follows the width of the view, so long lines wrap to it.
    lyricsScroll->setWidgetResizable(true);
    lyricsScroll->setWidget(lyricsLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->setSpacing(6);
    layout->addLayout(buttons);
    layout->addWidget(lyricsScroll, 1);

    readThreads.setMaxThreadCount(1);

    connect(autoTranscriptButton, &QPushButton::clicked, this, &LyricsCard::startAutoTranscript);
    connect(loadLyricsButton, &QPushButton::clicked, this, &LyricsCard::loadLyricsFile);
    connect(saveLyricsButton, &QPushButton::clicked, this, &LyricsCard::saveLyricsFile);

    // The zero timer delivers the empty result from the event loop, as a background run would, and
    // not from inside requestTranscript(). With the card as its context the timer does nothing
    // once the card is gone.
    transcriber = [this](const TranscriptRequest &, StatusCallback, DoneCallback done) {
        QTimer::singleShot(0, this, [done] { done(LyricsData()); });
    };
    openChooser
        = [](QWidget *p, const QString &caption, const QString &start, const QString &filter) {
              return QFileDialog::getOpenFileName(p, caption, start, filter);
          };
    saveChooser
        = [](QWidget *p, const QString &caption, const QString &start, const QString &filter) {
              return QFileDialog::getSaveFileName(p, caption, start, filter);
          };
}

void LyricsCard::setHeroLabel(QLabel *label)
{
    // Held in a QPointer, so it turns null if the window deletes the label; updateHeroLyric()
    // checks for that on each call. A null argument just detaches the card from the label.
    heroLabel = label;
    if (!heroLabel)
        return;
    heroLabel->setObjectName(QStringLiteral("heroLyricLabel"));
    heroLabel->setWordWrap(true);
    heroLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heroLabel->setMinimumHeight(86);
    heroLabel->setSizePolicy(QSizePolicy::Expanding, heroLabel->sizePolicy().verticalPolicy());
    updateHeroLyric();
}

// The accent is part of the current line's block and of the hero label but not of the stored past
// and future blocks. A forced render is therefore enough, and no blocks need rebuilding.
void LyricsCard::setAccent(const QString &newAccent)
{
    if (newAccent == accent)
        return;
    accent = newAccent;
    autoTranscriptButton->setIcon(uiIcon(QStringLiteral("subtitles"), QColor(accent)));
    // The current line of the list is drawn in the accent too.
    if (lyricsSynced && !lyricLines.isEmpty())
        renderLyrics(positionMs, true);
    else
        updateHeroLyric();
}

void LyricsCard::setShowHeroLyrics(bool show)
{
    showHeroLyrics = show;
    updateHeroLyric();
}

void LyricsCard::setAutoTranscriptLyrics(bool enabled)
{
    autoTranscriptLyrics = enabled;
}

// An empty function is ignored. With the default set in the constructor this keeps `transcriber`
// callable, so requestTranscript() calls it without a check.
void LyricsCard::setTranscriber(Transcriber newTranscriber)
{
    if (newTranscriber)
        transcriber = std::move(newTranscriber);
}

// Each chooser can be replaced alone: an empty function keeps the one in use, so both stay
// callable.
void LyricsCard::setFileChoosers(FileChooser open, FileChooser save)
{
    if (open)
        openChooser = std::move(open);
    if (save)
        saveChooser = std::move(save);
}

void LyricsCard::setNowPlaying(const QString &title, const QString &artist)
{
    nowPlayingTitle = title;
    nowPlayingArtist = artist;
}

void LyricsCard::setDuration(qint64 ms)
{
    durationMs = ms;
}

// Lyrics already on show stay. Only a list still waiting for its read is emptied, since that read
// is dropped below and nothing would replace the "Looking for" text.
void LyricsCard::setCurrentEntry(const QString &pathOrUrl)
{
    if (pathOrUrl == currentEntry)
        return;
    currentEntry = pathOrUrl;
    knownEmbeddedText.reset();
    // Lyrics still being read are another entry's now.
    if (readingLyrics)
        showLyrics(LyricsData());
    dropPendingRead();
}

void LyricsCard::dropPendingRead()
{
    // The counter deals with a read that is already running, which cancel() cannot stop; cancel()
    // spares the work of one still queued. A stale callback returns before it clears
    // readingLyrics, so the flag has to be cleared here.
    ++readGeneration;
    readingLyrics = false;
    pendingRead.cancel();
}

void LyricsCard::trackStarted(const QString &pathOrUrl)
{
    currentEntry = pathOrUrl;
    knownEmbeddedText.reset();
    positionMs = 0;
    // Late answers of the old track's transcript now fail the comparison in finishTranscript(),
    // which returns before it restores the button. The flag and the button are therefore reset
    // here.
    ++transcriptGeneration;
    transcribing = false;
    autoTranscriptButton->setEnabled(true);
    autoTranscriptButton->setText(kAutoTranscriptText);

    // A web address has no file to read. setLyrics() also drops a read left over from the entry
    // before.
    if (!isLocalEntry()) {
        setLyrics(LyricsData());
        if (autoTranscriptLyrics)
            startAutoTranscript();
        return;
    }
    // Must come before readInBackground(): it raises readGeneration, and the read captures the
    // raised value. In the other order the new read would count as stale.
    showLookingForLyrics();
    readInBackground([pathOrUrl] { return loadLocalLyrics(pathOrUrl); },
        [this](const LyricsData &local) { applyTrackStartLyrics(local); });
}

void LyricsCard::applyTrackStartLyrics(const LyricsData &local)
{
    if (local.isEmpty()) {
        // Nothing beside the track means nothing in its tags either: no second read.
        knownEmbeddedText = QString();
        showLyrics(LyricsData());
        if (autoTranscriptLyrics)
            startAutoTranscript();
        return;
    }
    // Shown before the transcript starts, because startAutoTranscript() takes the untimed text on
    // show as the lyrics to align.
    showLyrics(local);
    // Plain lyrics get timed automatically.
    if (!local.synced && autoTranscriptLyrics)
        startAutoTranscript();
}

void LyricsCard::restoreEntry(const QString &pathOrUrl, const QString &localFile, qint64 position)
{
    currentEntry = pathOrUrl;
    knownEmbeddedText.reset();
    // Set before the read, so that showLyrics() highlights the line at the resumed position as
    // soon as the lyrics arrive.
    positionMs = position;
    showLookingForLyrics();
    readInBackground([localFile] { return loadLocalLyrics(localFile); },
        [this](const LyricsData &local) {
            // An empty result also settles that the tags hold no lyrics, so a transcript requested
            // later skips the tag read.
            if (local.isEmpty())
                knownEmbeddedText = QString();
            showLyrics(local);
        });
}

// Clears the old entry's lyrics at once and makes results of earlier reads stale. The caller then
// starts the new read.
void LyricsCard::showLookingForLyrics()
{
    ++readGeneration;
    lyricsSource.clear();
    lyricsText.clear();
    lyricLines.clear();
    lyricsSynced = false;
    totalLines = 0;
    currentLyricIndex = kIndexNewLyrics;
    rebuildLineBlocks();
    saveLyricsButton->setEnabled(false);
    setStatus(QStringLiteral("Looking for local or embedded lyrics\u2026"));
    setLyricsPlain(QString());
    updateHeroLyric();
}

void LyricsCard::readInBackground(std::function<LyricsData()> read, ReadDone done)
{
    const int generation = readGeneration;
    readingLyrics = true;
    // A read that has not begun is of no use any more: it ends at once when its turn comes.
    pendingRead.cancel();
    pendingRead = readOffThread(
        this, &readThreads, std::move(read), [this, generation, done](const LyricsData &result) {
            // Returns without touching readingLyrics: a newer read may be running by now, and the
            // flag belongs to it.
            if (generation != readGeneration)
                return;
            readingLyrics = false;
            done(result);
        });
}

// The position is kept even when nothing is synced, so lyrics that arrive later start at the right
// line.
void LyricsCard::setPosition(qint64 ms)
{
    positionMs = ms;
    if (lyricsSynced && !lyricLines.isEmpty())
        renderLyrics(ms, false);
}

void LyricsCard::setLyrics(const LyricsData &lyrics)
{
    // Dropped first, since the result of a read still running would otherwise replace the lyrics
    // set here.
    dropPendingRead();
    showLyrics(lyrics);
}

void LyricsCard::showLyrics(const LyricsData &lyrics)
{
    lyricsSource = lyrics.source;
    lyricsText = lyrics.text;
    lyricLines = shownLines(lyrics.lines);
    // Counted on the full list, as lyricLines may be cut. For 1500 lines the status reads "1500
    // synced lines" and adds "showing the first 1000".
    totalLines = lyrics.lines.size();
    lyricsSynced = lyrics.synced;
    currentLyricIndex = kIndexNewLyrics;
    // Needs lyricLines and lyricsSynced as set above, and must come before renderLyrics(), which
    // takes the blocks by line index.
    rebuildLineBlocks();

    if (lyrics.isEmpty()) {
        setStatus(QStringLiteral(
            "No local or embedded lyrics found \u00B7 Click 'Auto Transcript' to generate"));
        setLyricsPlain(kNoLyricsText);
        saveLyricsButton->setEnabled(false);
    } else {
        saveLyricsButton->setEnabled(true);
        if (lyricsSynced && !lyricLines.isEmpty()) {
            QString status
                = QStringLiteral("%1 \u00B7 %2 synced lines").arg(lyricsSource).arg(totalLines);
            if (totalLines > lyricLines.size())
                status += QStringLiteral(" \u00B7 showing the first %1").arg(lyricLines.size());
            setStatus(status);
            // Forced, as the text is new whatever the index. renderLyrics() updates the hero label
            // itself, hence the early return.
            renderLyrics(positionMs, true);
            return;
        }
        setStatus(lyricsSource
            + QStringLiteral(" \u00B7 Unsynced text (click 'Auto Transcript' to sync timestamps)"));
        setLyricsPlain(shownPlainText(lyricsText));
        lyricsScroll->verticalScrollBar()->setValue(0);
    }
    updateHeroLyric();
}

// For synced lyrics, entry i of both lists belongs to lyricLines[i]; renderLyrics() depends on
// that. Otherwise both stay empty. Call it after each change of lyricLines or lyricsSynced.
void LyricsCard::rebuildLineBlocks()
{
    pastBlocks.clear();
    futureBlocks.clear();
    if (!lyricsSynced)
        return;
    pastBlocks.reserve(lyricLines.size());
    futureBlocks.reserve(lyricLines.size());
    for (const LyricLine &line : std::as_const(lyricLines)) {
        pastBlocks.append(pastBlock(line));
        futureBlocks.append(futureBlock(line));
    }
}

// Built on demand because it contains the accent, which may change while the lyrics stay. `index`
// must be a valid line index.
QString LyricsCard::currentBlock(int index) const
{
    const LyricLine &line = lyricLines.at(index);
    return QStringLiteral(
        "<div style=\"margin:4px 0; padding:6px 10px; background-color:rgba(239,48,72,0.16); "
        "border-left:3px solid %1; border-radius:4px; color:#ffffff; font-weight:700; "
        "font-size:14px;\"><span style=\"color:%1; font-family:Consolas,monospace; "
        "font-size:11px; margin-right:8px;\">&#9656; %2</span>%3</div>")
        .arg(accent, timeLabel(line.timeMs), listText(line.text));
}

// Finds the last line that has begun, then puts the list together from past blocks, one current
// block and future blocks. The list keeps one block per line, in line order.
void LyricsCard::renderLyrics(qint64 position, bool force)
{
    if (!lyricsLabel || !lyricsSynced || lyricLines.isEmpty())
        return;

    // With lines at 1000 and 5000 ms, position 4880 gives t = 5000 and picks the second line,
    // while 4879 still picks the first.
    const qint64 t = position + kHighlightLeadMs;
    int index = kIndexBeforeFirst;
    for (qsizetype i = 0; i < lyricLines.size(); ++i) {
        const qint64 lineTime = lyricLines.at(i).timeMs;
        // Stopping here relies on lines sorted by time. Of several lines with the same time the
        // last one becomes current.
        if (lineTime > t)
            break;
        // A line with a negative time is passed over: it never becomes current, but the search
        // goes on behind it.
        if (lineTime >= 0)
            index = int(i);
    }
    if (!force && index == currentLyricIndex)
        return;
    // Stored before updateHeroLyric(), which reads it to choose its line.
    currentLyricIndex = index;
    updateHeroLyric();

    QStringList shown;
    shown.reserve(lyricLines.size());
    for (int i = 0; i < index; ++i)
        shown.append(pastBlocks.at(i));
    if (index >= 0)
        shown.append(currentBlock(index));
    for (qsizetype i = index + 1; i < futureBlocks.size(); ++i)
        shown.append(futureBlocks.at(i));
    lyricsLabel->showBlocks(shown);
    scrollToLine(index);
}

void LyricsCard::scrollToLine(int index)
{
    QScrollBar *bar = lyricsScroll->verticalScrollBar();
    const qsizetype n = lyricLines.size();
    const int maximum = bar->maximum();
    // A maximum of 0 means that the whole list fits the view. The test for n also leaves out a
    // single line, which needs no scrolling.
    if (index < 0 || n <= 1 || maximum <= 0)
        return;
    const int viewHeight = lyricsScroll->viewport()->height();
    // Lines are taken as evenly spread over the content height (view plus scroll range).
    const int target
        = int(double(index) / double(std::max<qsizetype>(n - 1, 1)) * (viewHeight + maximum)
            - kScrollAnchor * viewHeight);
    bar->setValue(target > 0 ? std::min(maximum, target) : 0);
}

// Chooses the first state that applies: hidden, synced lyrics, transcript in progress, idle.
// Synced lyrics thus stay visible while a new transcript is being made.
void LyricsCard::updateHeroLyric()
{
    if (!heroLabel)
        return;
    if (!showHeroLyrics) {
        heroLabel->hide();
        return;
    }
    heroLabel->show();
    const QString activeStyle = kHeroActiveStyle.arg(accent);

    if (lyricsSynced && !lyricLines.isEmpty()) {
        setLabelStyle(heroLabel, activeStyle);
        heroLabel->setTextFormat(Qt::RichText);
        // Covers both negative marks: before the first line is reached, that line is shown dimmed
        // as a preview.
        if (currentLyricIndex < 0 || currentLyricIndex >= lyricLines.size()) {
            setLabelText(heroLabel,
                QStringLiteral("<div style=\"line-height:1.35;font-family:'Georgia';font-size:14px;"
                               "font-style:italic;color:#9a9492;\"><span style=\"color:%1;"
                               "font-style:normal;\">&#9834;&nbsp;&nbsp;</span>%2</div>")
                    .arg(accent, heroText(lyricLines.first().text)));
            return;
        }
        // Stays empty on the last line and before a blank one, so no second row is drawn.
        QString next;
        if (currentLyricIndex + 1 < lyricLines.size()) {
            const QString nextText = lyricLines.at(currentLyricIndex + 1).text.trimmed();
            if (!nextText.isEmpty())
                next = QStringLiteral(
                    "<div style=\"margin-top:6px;font-family:'Segoe UI';font-size:12px;"
                    "color:#8d8786;\">%1</div>")
                           .arg(nextText.toHtmlEscaped());
        }
        setLabelText(heroLabel,
            QStringLiteral("<div style=\"line-height:1.35;\"><div style=\"font-family:'Georgia';"
                           "font-size:16px;font-style:italic;font-weight:600;color:#f4eeec;\">"
                           "<span style=\"color:%1;font-style:normal;\">&#9834;&nbsp;&nbsp;</span>"
                           "%2</div>%3</div>")
                .arg(accent, heroText(lyricLines.at(currentLyricIndex).text), next));
        return;
    }
    if (transcribing) {
        setLabelStyle(heroLabel, activeStyle);
        heroLabel->setTextFormat(Qt::RichText);
        setLabelText(heroLabel,
            QStringLiteral("<div style=\"font-family:'Georgia';font-size:14px;font-style:italic;"
                           "color:#9a9492;\"><span style=\"color:%1;font-style:normal;\">"
                           "&#9834;&nbsp;&nbsp;</span>Generating lyrics transcript\u2026</div>")
                .arg(accent));
        return;
    }
    // The label stays visible with no text, so its minimum height still keeps the place in the
    // layout.
    setLabelStyle(heroLabel, kHeroIdleStyle);
    setLabelText(heroLabel, QString());
}

void LyricsCard::startAutoTranscript()
{
    if (currentEntry.isEmpty()) {
        setStatus(QStringLiteral("Select or play a track first to generate an auto-transcript."));
        return;
    }
    if (transcribing)
        return;

    TranscriptRequest request;
    request.path = currentEntry;
    request.title = nowPlayingTitle;
    request.artist = nowPlayingArtist;
    request.durationMs = std::max<qint64>(0, durationMs);
    // Untimed lyrics on show take precedence over those in the tags, as they may come from a
    // side-car or a file the user loaded.
    const bool plainOnShow = !lyricsOnShowEmpty() && !lyricsSynced;
    if (plainOnShow)
        request.knownLyrics = lyricsText;
    else if (knownEmbeddedText)
        request.knownLyrics = *knownEmbeddedText;

    transcribing = true;
    // The new number makes answers to earlier requests stale; the callbacks below carry it along.
    const int generation = ++transcriptGeneration;
    autoTranscriptButton->setEnabled(false);
    autoTranscriptButton->setText(QStringLiteral("Transcribing\u2026"));
    setStatus(QStringLiteral("Auto-Transcript: analyzing track\u2026"));
    // Lyrics already on show are left in place while the transcript runs.
    if (lyricsOnShowEmpty())
        setLyricsPlain(QStringLiteral("Generating automatic timestamped transcript\u2026"));
    updateHeroLyric();

    // No tag read is needed when the text is already chosen, when the tags were read before or
    // when there is no file. knownEmbeddedText is tested for holding a value, so an empty string
    // counts as known.
    if (plainOnShow || knownEmbeddedText || !QFileInfo(currentEntry).isFile()) {
        requestTranscript(request, generation);
        return;
    }
    // Untimed lyrics in the tags are timed rather than transcribed; they are read off the GUI
    // thread like those of a starting track.
    const QString path = request.path;
    // This read is not kept in pendingRead, so dropPendingRead() does not cancel it;
    // transcriptGeneration alone decides whether its result counts.
    readOffThread(
        this, &readThreads, [path] { return readEmbeddedLyrics(path); },
        [this, request, generation](const LyricsData &embedded) {
            if (generation != transcriptGeneration)
                return;
            TranscriptRequest withLyrics = request;
            // Tag lyrics that already have times are not passed on, as knownLyrics is for untimed
            // text.
            if (!embedded.text.isEmpty() && !embedded.synced)
                withLyrics.knownLyrics = embedded.text;
            // setCurrentEntry() can change the entry without raising transcriptGeneration, so the
            // path is compared before the text is remembered for the current entry.
            if (request.path == currentEntry)
                knownEmbeddedText = withLyrics.knownLyrics;
            requestTranscript(withLyrics, generation);
        });
}

void LyricsCard::requestTranscript(const TranscriptRequest &request, int generation)
{
    // The transcriber may hold its callbacks longer than the card lives, so they reach the card
    // through a QPointer and do nothing once it is gone.
    const QPointer<LyricsCard> self(this);
    const QString path = request.path;
    transcriber(
        request,
        [self, generation](const QString &message) {
            if (self && self->transcriptGeneration == generation)
                self->setStatus(QStringLiteral("Auto-Transcript: ") + message);
        },
        [self, generation, path](const LyricsData &result) {
            if (self)
                self->finishTranscript(generation, path, result);
        });
}

void LyricsCard::finishTranscript(int generation, const QString &path, const LyricsData &result)
{
    if (generation != transcriptGeneration)
        return;
    // Cleared before the hero label is updated below, which would otherwise go on announcing a
    // transcript in progress.
    transcribing = false;
    autoTranscriptButton->setEnabled(true);
    autoTranscriptButton->setText(kAutoTranscriptText);
    if (result.isEmpty()) {
        setStatus(QStringLiteral("Could not auto-transcribe this source."));
        // Without lyrics on show the list still says a transcript is being generated.
        if (lyricsOnShowEmpty())
            setLyricsPlain(kNoLyricsText);
        updateHeroLyric();
        return;
    }
    setLyrics(result);
    // The path is the one the request was made with, so the file goes beside the track that was
    // transcribed.
    if (isLocalEntry() && QFileInfo(path).isFile())
        writeTranscriptBeside(path, result);
}

// A .lrc beside the track is replaced only when the player wrote it: the user's own files are
// never overwritten by a transcript. What is written carries the player's mark and the
// transcript's source, so that it shows as this transcript again next time.
void LyricsCard::writeTranscriptBeside(const QString &mediaPath, const LyricsData &transcript)
{
    const QString target = besideTrack(mediaPath, QStringLiteral(".lrc"));
    if (QFileInfo::exists(target)) {
        QFile existing(target);
        // A file that cannot be read cannot be shown to be the player's own, so it is left alone.
        if (!existing.open(QIODevice::ReadOnly))
            return;
        if (!isOwnTranscript(existing.read(kOwnTranscriptProbeBytes)))
            return;
    }
    saveFileWhole(target, ownTranscriptFileText(transcript).toUtf8());
}

void LyricsCard::loadLyricsFile()
{
    QString start;
    // Without a local file `start` stays empty and the dialog chooses its own folder.
    if (isLocalEntry() && QFileInfo(currentEntry).isFile())
        start = QFileInfo(currentEntry).path();
    const QString path
        = openChooser(this, QStringLiteral("Open lyrics file"), start, kLyricsFilter);
    if (!path.isEmpty())
        loadLyricsFrom(path);
}

bool LyricsCard::loadLyricsFrom(const QString &path)
{
    QFile file(path);
    // On failure the lyrics on show and the status stay as they are.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setLyrics(parseLrc(
        QString::fromUtf8(file.readAll()), QStringLiteral("Loaded ") + QFileInfo(path).fileName()));
    return true;
}

// For "/music/a.mp3" this proposes "/music/a.lrc" when the lyrics are synced and "/music/a.txt"
// when they are not; without a local file, "lyrics.lrc" in the user's music folder.
QString LyricsCard::proposedSavePath() const
{
    if (isLocalEntry() && QFileInfo(currentEntry).isFile())
        return besideTrack(
            currentEntry, lyricsSynced ? QStringLiteral(".lrc") : QStringLiteral(".txt"));
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
        + QStringLiteral("/lyrics.lrc");
}

void LyricsCard::saveLyricsFile()
{
    if (lyricsText.trimmed().isEmpty() && lyricLines.isEmpty())
        return;
    const QString path = saveChooser(
        this, QStringLiteral("Save lyrics / transcript"), proposedSavePath(), kLyricsFilter);
    if (!path.isEmpty())
        saveLyricsTo(path);
}

bool LyricsCard::saveLyricsTo(const QString &path)
{
    // Writes the stored text, not the shown lines, so the display limits do not shorten the file.
    // The status changes only on success.
    if (!saveFileWhole(path, lyricsText.toUtf8()))
        return false;
    setStatus(QStringLiteral("Saved lyrics: ") + QFileInfo(path).fileName());
    return true;
}

LyricsData LyricsCard::currentLyrics() const
{
    // The lines are those on show, already cut to the display limits, while the text is whole. The
    // values must follow the field order of LyricsData.
    return LyricsData { lyricsSource, lyricsText, lyricLines, lyricsSynced };
}

bool LyricsCard::isLocalEntry() const
{
    if (currentEntry.isEmpty())
        return false;
    const QString scheme = QUrl(currentEntry).scheme().toLower();
    // A Windows path such as "C:/a.mp3" parses with the scheme "c", so testing for an empty scheme
    // would reject it. Everything but http and https counts as local, which is why callers also
    // check that the file exists before using its folder.
    return scheme != QLatin1String("http") && scheme != QLatin1String("https");
}

// Text of nothing but white space counts as empty when there are no lines.
bool LyricsCard::lyricsOnShowEmpty() const
{
    return lyricsText.trimmed().isEmpty() && lyricLines.isEmpty();
}

void LyricsCard::setStatus(const QString &text)
{
    setLabelText(statusLabel, text);
}

void LyricsCard::setLyricsPlain(const QString &text)
{
    lyricsLabel->showPlainText(text);
}
