#pragma once

#include "library/PlayOrder.h"
#include "playback/MediaStatus.h"
#include "ui/PlaylistRows.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QStringList>

class AppearanceCard;
class Backdrop;
class EqualizerCard;
class LibraryBrowser;
class LyricsCard;
class IMediaBackend;
class NowPlayingCard;
class PaintCache;
class PlaylistCard;
class QMenu;
class QNetworkAccessManager;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class SidebarPanel;
class WindowHeader;

// The player's only top-level window. The constructor loads the session, creates the
// playback engine, assembles the cards and restores what the session remembers; the window
// then routes every playback status to the cards and owns the playlist operations.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    // `extraEngineArgs` go to the libVLC engine (tests pass a silent audio output);
    // `sessionFile` replaces the per-user session file when not empty.
    explicit MainWindow(const QStringList &extraEngineArgs, const QString &sessionFile = {});
    ~MainWindow() override;

    // Playlist operations. Every entry enters through addPaths; a folder is scanned on the
    // thread pool and its files arrive later with playFirst false. `titles` (a list's #EXTINF
    // titles, one per path, empty for none) names new rows until their tags are read.
    void addPaths(const QStringList &paths, bool playFirst, const QStringList &titles = {});
    void addFolder(const QString &folder, bool announce = false);
    // What "Open media URL" does with the typed text: http(s) only, played at once.
    void openMediaUrl(const QString &text);
    void step(int delta, bool automatic);
    void filterRows(const QString &text);
    void removeSelected();
    void removeRow(QTreeWidgetItem *row);
    void clearPlaylist();
    void playNext(QTreeWidgetItem *row);
    void toggleFavourite(QTreeWidgetItem *row);
    QStringList allPaths() const;
    void applyTags(const QList<TrackMetadata> &results);
    // The playlist's context menu for a row (the caller owns and shows it).
    QMenu *buildRowMenu(QTreeWidgetItem *row, QWidget *parent);

    // Playback. `automatic` is set for a row the automatic advance reached: when it then fails
    // to play, the advance goes on to the next row. A missing file started by the user brings
    // up the "File unavailable" warning naming it.
    void playItem(QTreeWidgetItem *row, bool automatic = false);
    void replayCurrent();

    // Writes the session with the window's live state; false (after the "Settings" warning)
    // when the file could not be written.
    bool saveSession();

    // Closes the window for a shutdown asked from outside (SIGTERM, SIGINT, the desktop's
    // logout), where nobody may be there to answer: every open dialog is rejected, so that
    // each nested event loop can return, and a save that fails is reported on standard error
    // and at the next start instead of in a box. Returns the titles of the rejected dialogs.
    QStringList closeForShutdown();

    void applyAccent();
    void updateResponsiveLayout();

    // A message in the status line ("Folder scan complete", a skipped entry) that the
    // playback status leaves standing for kStatusNoteMs before it writes its own text again.
    void showStatusNote(const QString &text);
    static constexpr qint64 kStatusNoteMs = 4000;
    // How long a note stands (tests shorten it).
    void setStatusNoteHold(qint64 ms) { m_statusNoteHoldMs = ms; }

    QTreeWidget *playlist() const;
    QTreeWidgetItem *currentRow() const { return m_currentRow; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    const QStringList &upNext() const { return m_upNext; }
    const QJsonObject &session() const { return m_session; }
    QString sessionFilePath() const { return m_sessionPath; }
    QString accent() const { return m_accent; }
    IMediaBackend *backend() const { return m_backend; }
    // The stored paintings of the window's labels, buttons and sliders (for tests and benchmarks).
    PaintCache *paintCache() const { return m_paintCache; }
    NowPlayingCard *nowPlayingCard() const { return m_nowPlaying; }
    PlaylistCard *playlistCard() const { return m_playlistCard; }
    LyricsCard *lyricsCard() const { return m_lyrics; }
    LibraryBrowser *libraryBrowser() const { return m_library; }
    EqualizerCard *equalizerCard() const { return m_equalizer; }
    // Folder scans and tag reads still running (tests wait for zero).
    int pendingBackgroundWork() const { return m_pendingScans + m_pendingTagReads; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildMainColumn();
    QWidget *buildRailColumn();
    QWidget *buildFooter();
    void connectControls();
    void installShortcuts();
    void restoreSession();
    void restoreLayout();
    void restoreCurrentRow();
    // What the start must say once: a session file set aside, a save that failed at the exit.
    void showStartNotes(const QString &setAsideAs);
    void applyDefaultColumns();

    void onStatus(const MediaStatus &status);
    void onPlayClicked();
    void onStopClicked();
    void onRepeatClicked();
    void onSeekSlider();
    void onFavouriteToggled(bool checked);
    void showFavouriteState(bool favourite);
    void showPlayState(bool playing);
    void setSeekValue(int value);
    QString lyricsArtist() const;
    void forgetCurrentRow();
    void deleteRows(const QList<QTreeWidgetItem *> &rows);

    void openMediaDialog();
    void openFolderDialog();
    void openFormatDialog(const QString &format);
    void openUrlDialog();
    void showRowMenu(const QPoint &pos);
    void startTagReading(const QStringList &paths);
    void warn(const QString &title, const QString &text);

    IMediaBackend *m_backend = nullptr;
    // Shared by the online look-ups (synced lyrics); child of the window.
    QNetworkAccessManager *m_networkManager = nullptr;
    QString m_sessionPath;
    QJsonObject m_session;
    // The texts the last save wrote for "playlist" and "metadata": while a save writes the
    // same again, the session object keeps the values it made for them then.
    QByteArray m_savedPlaylistText;
    QByteArray m_savedTagCacheText;
    QString m_accent = QStringLiteral("#ef3048");
    bool m_closingForShutdown = false;

    Backdrop *m_backdrop = nullptr;
    PaintCache *m_paintCache = nullptr;
    WindowHeader *m_header = nullptr;
    SidebarPanel *m_sidebar = nullptr;
    NowPlayingCard *m_nowPlaying = nullptr;
    PlaylistCard *m_playlistCard = nullptr;
    AppearanceCard *m_appearance = nullptr;
    LyricsCard *m_lyrics = nullptr;
    LibraryBrowser *m_library = nullptr;
    QWidget *m_formatsCard = nullptr;
    QWidget *m_beautyCard = nullptr;
    QWidget *m_equalizerCard = nullptr;
    EqualizerCard *m_equalizer = nullptr;
    QSplitter *m_columns = nullptr;
    QSplitter *m_mainCards = nullptr;
    QSplitter *m_railCards = nullptr;
    QScrollArea *m_mainScroll = nullptr;
    QScrollArea *m_railScroll = nullptr;

    QTreeWidgetItem *m_currentRow = nullptr;
    MediaStatus m_lastStatus;
    bool m_lastPlaying = false;
    RepeatMode m_repeatMode = RepeatMode::Off;
    QStringList m_upNext;
    QString m_pendingResumePath;
    qint64 m_pendingResumeMs = 0;
    qint64 m_pendingSeekMs = -1;
    bool m_currentIsVideo = false;
    bool m_videoWindowGiven = false;
    int m_transcriptGeneration = 0;
    QString m_cachedArtworkUrl;
    // Until then (ms since the epoch) the status handler leaves the seek slider alone. The
    // slider carries the same value as its "manualSeekUntil" property; the handler reads it
    // from here because a dynamic property look-up first searches the slider's whole
    // meta-object, 30 times a second.
    qint64 m_manualSeekUntilMs = 0;
    // Until then (ms since the epoch) the status line keeps the last note.
    qint64 m_statusNoteUntilMs = 0;
    qint64 m_statusNoteHoldMs = kStatusNoteMs;
    // The current row was reached by the automatic advance (a failure moves on).
    bool m_advancing = false;
    // The current media's failure was seen (and its row marked) already.
    bool m_failureHandled = false;
    // Why playback stopped by itself; the status line says so until a row starts.
    QString m_stopReason;
    void setStatusLine(const QString &text);
    void setStatusText(const QString &text);

    // Texts the status handler derives from a snapshot, each kept with the values it was made
    // from: a tick whose values are unchanged (every tick while paused, most while playing)
    // formats nothing and only compares. Times count in whole seconds, as they are shown.
    struct StatusTexts
    {
        QString titlePath;
        QString titleTag;
        QString title;
        qint64 lengthSeconds = -1;
        QString length;
        qint64 positionSeconds = -1;
        qint64 timeLengthSeconds = -1;
        QString time;
        QString infoPath;
        QString infoState;
        qint64 infoLengthSeconds = -1;
        bool infoVideo = false;
        QString infoAudio;
        QString info;
    };
    StatusTexts m_statusTexts;
    const QString &lengthText(qint64 lengthMs);

    int m_pendingScans = 0;
    int m_pendingTagReads = 0;
    bool m_inResponsiveLayout = false;
    // The default column widths follow the playlist's viewport (which reaches its final width
    // only after the window, the column scroll bars and the rows have settled) until a saved
    // header state is restored or the user resizes a column.
    bool m_columnsFollowView = false;
    bool m_applyingColumns = false;
};
