/*
 * Assembles the player's frameless main window and ties the playback backend, the playlist and the
 * session file to its cards. The constructor loads the session, builds the widgets from it,
 * connects them and then restores the rows. Playback runs from playItem() to the backend, whose
 * changed signal comes back through onStatus(); that refreshes the cards and calls step() after an
 * end or an automatic start that failed. These methods share the current row, the pending resume
 * and seek positions and the last status. Tag reads and folder scans run in the background and
 * deliver through future watchers owned by the window.
 */
#include "ui/MainWindow.h"

#include "library/EntryPath.h"
#include "library/FolderScan.h"
#include "library/TagReader.h"
#include "library/widgets/Artwork.h"
#include "library/widgets/LibraryBrowser.h"
#include "library/widgets/LibraryFolderTree.h"
#include "library/widgets/PlaylistFileActions.h"
#include "lyrics/LyricsLookup.h"
#include "lyrics/widgets/LyricsCard.h"
#include "platform/FileManager.h"
#include "playback/LibVlcMediaBackend.h"
#include "session/SessionStore.h"
#include "ui/AppearanceCard.h"
#include "ui/Backdrop.h"
#include "ui/BeautyArtwork.h"
#include "ui/ButtonFactory.h"
#include "ui/EqualizerCard.h"
#include "ui/FormatsBar.h"
#include "ui/NowPlayingCard.h"
#include "ui/PaintCache.h"
#include "ui/PlaylistCard.h"
#include "ui/PlaylistDelegate.h"
#include "ui/SidebarPanel.h"
#include "ui/SpectrumAnalyzer.h"
#include "ui/Theme.h"
#include "ui/WindowHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtConcurrent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

using namespace PlaylistRows;

namespace {

const QString kDefaultAccent = QStringLiteral("#ef3048");
constexpr int kDefaultVolume = 70;
// Slider steps for a whole track, whatever its length: at 200 s one step is 20 ms.
constexpr int kSeekRange = 10000;
// After a click on the seek slider the status handler leaves it alone this long, so the
// handle does not jump back before the engine has reached the new position.
constexpr qint64 kManualSeekHoldMs = 280;
// A resume position is never closer to the end than this, so the track is still heard.
constexpr qint64 kResumeTailMs = 1000;
// Larger stored positions (a year of playing) are read as this.
constexpr qint64 kMaxResumeMs = 366LL * 24 * 3600 * 1000;
// The art stack needs this much room; below it the now-playing texts take the space.
constexpr int kArtMinWindowWidth = 1500;
constexpr int kArtMinMainWidth = 800;
// Height of the gap between two cards. updateResponsiveLayout() adds it to the cards' minimum
// heights, so the splitters have to be built with the same value.
constexpr int kCardHandle = 20;
// The sidebar's width in a window that starts narrow: wide enough for "Add Music Folder".
constexpr int kNarrowSidebarWidth = 220;

const char *const kManualSeekUntil = "manualSeekUntil";

const QString kPlaybackFailedText
    = QStringLiteral("Playback failed. The file may be unsupported or unavailable.");
const QString kNothingPlayableText
    = QStringLiteral("Stopped: none of the playlist's entries could be played.");
// The artist label of a web entry whose artist is not known ("Local audio" for files).
const QString kWebArtistText = QStringLiteral("Web stream");
// A note names at most this many skipped files.
constexpr int kSkippedNamesShown = 3;

#ifndef NOCTYR_CHANNEL_URL
// Applies only when the build has not defined the macro. A replacement must be a string literal
// too, since it is put inside QStringLiteral.
#define NOCTYR_CHANNEL_URL "https://www.youtube.com/"
#endif
#ifndef NOCTYR_SITE_URL
#define NOCTYR_SITE_URL "https://ardentide.example/"
#endif

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Compares first because onStatus() offers the same values again and again while a track plays.
void setColumnIfChanged(QTreeWidgetItem *row, int column, const QString &text)
{
    if (row->text(column) != text)
        row->setText(column, text);
}

// The local file an entry names: a plain path, or a file: URL.
QString localFileOf(const QString &path)
{
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(path).toLocalFile();
    return path;
}

QString fileNameFromPath(const QString &path)
{
    // For a web entry only the URL's path counts, so one that ends in "/x/song.mp3?t=1" gives
    // "song.mp3".
    return QFileInfo(isWebUrl(path) ? QUrl(path).path() : path).fileName();
}

// A local entry whose file is not there (web entries are never missing here).
bool isMissingFile(const QString &path)
{
    // A directory at that path counts as missing too, because isFile() is false for it.
    return !isWebUrl(path) && !QFileInfo(localFileOf(path)).isFile();
}

// "Skipped missing file: a.mp3", or for several "Skipped 5 missing files: a.mp3, b.mp3, …".
QString skippedNote(const QStringList &paths)
{
    // Callers pass at least one path. Names are taken from the front and in order, so five paths
    // show the first three and an ellipsis, with the full count ahead of them.
    QStringList names;
    for (const QString &path : paths.first(qMin<qsizetype>(paths.size(), kSkippedNamesShown)))
        names.append(QFileInfo(localFileOf(path)).fileName());
    if (paths.size() == 1)
        return QStringLiteral("Skipped missing file: ") + names.first();
    QString list = names.join(QStringLiteral(", "));
    if (paths.size() > kSkippedNamesShown)
        list += QStringLiteral(", …");
    return QStringLiteral("Skipped %1 missing files: ").arg(paths.size()) + list;
}

// A resume position a second before the end at most, once the length is known.
qint64 clampedResume(qint64 positionMs, qint64 lengthMs)
{
    if (lengthMs <= 0)
        return positionMs;
    // For a track of 180,000 ms a position of 179,900 becomes 179,000. A track of 600 ms is
    // shorter than the tail, so the inner maximum makes its start 0 instead of -400.
    return qMin(positionMs, qMax<qint64>(0, lengthMs - kResumeTailMs));
}

QJsonArray toJsonArray(const QList<int> &values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

// Tolerates a damaged session: a value that is no array gives an empty list, and entries that are
// empty or not strings are dropped.
QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    const QJsonArray array = value.toArray();
    strings.reserve(array.size());
    for (const QJsonValue &entry : array) {
        if (entry.isString() && !entry.toString().isEmpty())
            strings.append(entry.toString());
    }
    return strings;
}

// "Media (*.mp3 *.wav ...);;All files (*)" for the open dialog.
QString mediaDialogFilter()
{
    return QStringLiteral("Media (") + mediaNameFilters().join(QLatin1Char(' '))
        + QStringLiteral(");;All files (*)");
}

QScrollArea *transparentScrollArea(QWidget *content)
{
    auto *area = new QScrollArea;
    // The content follows the viewport's size but does not go below its own minimum height.
    // updateResponsiveLayout() sets that minimum on the splitters, and it is what makes the
    // vertical scroll bar appear.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

QSplitter *cardSplitter(const QString &name)
{
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(name);
    splitter->setHandleWidth(kCardHandle);
    // A card dragged small stops at its minimum height instead of vanishing, from where the user
    // would hardly find its handle again.
    splitter->setChildrenCollapsible(false);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle {background:transparent;border:0;}"));
    return splitter;
}

} // namespace

MainWindow::MainWindow()
    : MainWindow(QStringList())
{ }

MainWindow::MainWindow(const QStringList &extraEngineArgs, const QString &sessionFile)
    : QMainWindow(nullptr)
{
    // The window owns the backend through setParent(). It exists before build(), because
    // connectControls() connects to it and hands it the first volume.
    m_backend = new LibVlcMediaBackend(extraEngineArgs);
    m_backend->setParent(this);
    m_sessionPath = sessionFile.isEmpty() ? sessionPath() : sessionFile;
    QString setAsideAs;
    m_session = loadSession(m_sessionPath, &setAsideAs);
    m_networkManager = new QNetworkAccessManager(this);

    // Without the system's frame the window has no title bar, so minimise, maximise and close come
    // from the header's buttons, connected in connectControls().
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    resize(1680, 945);
    setMinimumSize(1280, 720);
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Noctyr Player · Ardentide"));
    // The limit is in kilobytes, so this is 64 MiB. The cache is shared by the whole application
    // and also holds the icon renderings.
    QPixmapCache::setCacheLimit(65536);

    // The order matters: build() reads m_session and creates the cards, connectControls() and
    // installShortcuts() dereference them, restoreSession() fills them, and showStartNotes()
    // writes to the status label.
    build();
    m_paintCache = new PaintCache(this);
    connectControls();
    installShortcuts();
    restoreSession();
    showStartNotes(setAsideAs);

    // Both calls depend on real widget widths, which the constructor does not have yet; they run
    // on the first turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        updateResponsiveLayout();
        applyDefaultColumns();
    });
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------------------------------------
// Assembly

void MainWindow::build()
{
    auto *central = new Backdrop(
        m_session.value(QStringLiteral("background")).toString(Backdrop::defaultImagePath()));
    setCentralWidget(central);
    // Has to be set before buildRailColumn() runs, which makes the backdrop the parent of the
    // banner.
    m_backdrop = central;
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(12);

    m_header = new WindowHeader;
    root->addWidget(m_header);

    m_columns = new QSplitter(Qt::Horizontal);
    m_columns->setHandleWidth(20);
    m_columns->setChildrenCollapsible(false);
    m_columns->setStyleSheet(
        QStringLiteral("QSplitter::handle {background:transparent;border:0;}"));
    root->addSpacing(10);
    root->addWidget(m_columns, 1);

    m_sidebar = new SidebarPanel(m_session.value(QStringLiteral("sidebarBackground"))
                                     .toString(QStringLiteral(":/art/sidebar-background.png")));
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(buildMainColumn());
    m_columns->addWidget(buildRailColumn());
    // Only the main column has a stretch factor, so a wider window gives its extra width to it
    // while the side columns keep theirs.
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    m_columns->setStretchFactor(2, 0);
    m_columns->setSizes({ 260, 1, 420 });
    // Needs all three columns and both card splitters in place, since it reorders what is already
    // there.
    restoreLayout();

    root->addWidget(buildFooter());

    // Runs after the columns are filled, so that the panels and their layouts exist. The match is
    // by object name, which leaves out the beauty card: buildRailColumn() has renamed it.
    for (QFrame *panel : central->findChildren<QFrame *>(QStringLiteral("panel"))) {
        if (QLayout *layout = panel->layout()) {
            layout->setContentsMargins(20, 20, 20, 20);
            layout->setSpacing(12);
        }
    }
}

QWidget *MainWindow::buildMainColumn()
{
    // A value that is missing or no number gives 70; numbers outside the range are pulled in, so
    // 150 becomes 100 and -5 becomes 0.
    const int volume
        = qBound(0, m_session.value(QStringLiteral("volume")).toInt(kDefaultVolume), 100);
    m_nowPlaying = new NowPlayingCard(volume);
    m_playlistCard = new PlaylistCard(m_session.value(QStringLiteral("libraryRoot")).toString());
    m_library = m_playlistCard->library;
    m_lyrics = m_playlistCard->lyrics;
    m_lyrics->setHeroLabel(m_nowPlaying->heroLyricLabel);
    m_lyrics->setShowHeroLyrics(m_session.value(QStringLiteral("showHeroLyrics")).toBool(true));
    m_lyrics->setAutoTranscriptLyrics(
        m_session.value(QStringLiteral("autoTranscriptLyrics")).toBool(true));
    // The card asks for transcriptions through this function. The work is started under this
    // window, the same object that playItem() passes to cancelAutoTranscript() when the track
    // changes.
    m_lyrics->setTranscriber([this](const LyricsCard::TranscriptRequest &r,
                                 LyricsCard::StatusCallback s, LyricsCard::DoneCallback d) {
        Lyrics::autoTranscribeAsync(this, m_networkManager, r.path, r.title, r.artist, r.durationMs,
            r.knownLyrics, std::move(s), std::move(d));
    });

    auto *formats = new FormatsBar;
    // saveSession() stores a card's place under its "layoutId" and restoreLayout() looks it up
    // again. An id has to be unique within its splitter, and a renamed one no longer matches saved
    // layouts.
    formats->setProperty("layoutId", QStringLiteral("formats"));
    formats->onFormatClicked = [this](const QString &format) { openFormatDialog(format); };
    m_formatsCard = formats;

    m_mainCards = cardSplitter(QStringLiteral("mainCards"));
    m_mainCards->addWidget(m_nowPlaying);
    m_mainCards->addWidget(m_playlistCard);
    m_mainCards->addWidget(m_formatsCard);
    // Spare height goes to the now-playing and playlist cards at 5 to 4; the formats bar takes
    // none of it.
    m_mainCards->setStretchFactor(0, 5);
    m_mainCards->setStretchFactor(1, 4);
    m_mainCards->setStretchFactor(2, 0);
    m_mainCards->setSizes({ 440, 340, 88 });

    // This object name is what "layoutOrder" stores for the column, so changing it makes saved
    // column orders miss it.
    m_mainScroll = transparentScrollArea(m_mainCards);
    m_mainScroll->setObjectName(QStringLiteral("layoutMain"));
    m_mainScroll->setMinimumWidth(540);

    return m_mainScroll;
}

QWidget *MainWindow::buildRailColumn()
{
    auto *beauty = makePanel();
    beauty->setObjectName(QStringLiteral("beautyCard"));
    beauty->setProperty("layoutId", QStringLiteral("beauty"));
    beauty->setMinimumHeight(190);
    auto *beautyLayout = new QVBoxLayout(beauty);
    auto *bannerAnchor = new QWidget;
    beautyLayout->addWidget(bannerAnchor);
    // The banner hangs over the card's top edge, so it lives on the backdrop, not in the card.
    new BeautyArtwork(bannerAnchor, m_backdrop);
    m_beautyCard = beauty;

    auto *equalizer = makePanel();
    equalizer->setProperty("layoutId", QStringLiteral("equalizer"));
    auto *equalizerLayout = new QVBoxLayout(equalizer);
    m_equalizer = new EqualizerCard;
    equalizerLayout->addWidget(m_equalizer);
    m_equalizerCard = equalizer;

    // The stored text passes through validAccent() before use. m_accent has to be set here because
    // the appearance card is built from it, well before applyAccent() runs.
    m_accent = Theme::validAccent(m_session.value(QStringLiteral("accent")).toString());
    m_appearance = new AppearanceCard(m_accent);

    m_railCards = cardSplitter(QStringLiteral("railCards"));
    m_railCards->addWidget(m_beautyCard);
    m_railCards->addWidget(m_equalizerCard);
    m_railCards->addWidget(m_appearance);
    // The appearance card is the only one here that takes spare height; the two above it keep
    // theirs.
    m_railCards->setStretchFactor(0, 0);
    m_railCards->setStretchFactor(1, 0);
    m_railCards->setStretchFactor(2, 1);
    m_railCards->setSizes({ 220, 220, 360 });

    m_railScroll = transparentScrollArea(m_railCards);
    m_railScroll->setObjectName(QStringLiteral("layoutRail"));
    m_railScroll->setMinimumWidth(380);
    m_railScroll->setMaximumWidth(460);
    return m_railScroll;
}

QWidget *MainWindow::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel *version
        = makeLabel(QStringLiteral("Noctyr Player  ") + QCoreApplication::applicationVersion(),
            QStringLiteral("muted"));
    // Covers an application object that was given no version. The build's macro is joined to the
    // text at compile time and so has to be a string literal.
    if (QCoreApplication::applicationVersion().isEmpty())
        version->setText(QStringLiteral("Noctyr Player  " NOCTYR_VERSION));
    version->setFixedHeight(28);
    row->addWidget(version);
    row->addStretch();

    auto *channel = new QToolButton;
    channel->setAutoRaise(true);
    channel->setFixedSize(28, 28);
    // Uses the default accent on purpose of a fixed look: this button is not touched by
    // applyAccent() and keeps its colour when the user picks another accent.
    channel->setIcon(uiIcon(QStringLiteral("youtube"), QColor(kDefaultAccent)));
    channel->setIconSize(QSize(22, 22));
    channel->setToolTip(QStringLiteral("Umbravox on YouTube"));
    connect(channel, &QToolButton::clicked, this,
        [] { QDesktopServices::openUrl(QUrl(QStringLiteral(NOCTYR_CHANNEL_URL))); });
    row->addWidget(channel);

    // The address lands in two HTML attributes, both filled by the one arg() call below. It is
    // escaped there, as a quote or an ampersand in it would break the markup.
    const QString site = QStringLiteral(NOCTYR_SITE_URL);
    QLabel *maker
        = makeLabel(QStringLiteral("<a href=\"%1\" title=\"%1\">Ardentide</a>"
                                   "&nbsp;&nbsp;&nbsp;|&nbsp;&nbsp;&nbsp;Built for the Noctyr.")
                        .arg(site.toHtmlEscaped()),
            QStringLiteral("muted"));
    maker->setTextFormat(Qt::RichText);
    maker->setOpenExternalLinks(true);
    maker->setFixedHeight(28);
    row->addWidget(maker);
    return footer;
}

void MainWindow::connectControls()
{
    // The single way back from the engine: all that the cards show about playback is refreshed
    // from this signal.
    connect(m_backend, &IMediaBackend::changed, this, &MainWindow::onStatus);

    QTabWidget *tabs = m_playlistCard->tabs;
    // The tabs pointer is captured by value, because the local variable is gone by the time a
    // button is clicked. This button and the playlists button open the same tab.
    connect(m_sidebar->nowPlaying, &QPushButton::clicked, this,
        [tabs] { tabs->setCurrentIndex(PlaylistCard::PlaylistTab); });
    connect(m_sidebar->playlists, &QPushButton::clicked, this,
        [tabs] { tabs->setCurrentIndex(PlaylistCard::PlaylistTab); });
    connect(m_sidebar->library, &QPushButton::clicked, this,
        [tabs] { tabs->setCurrentIndex(PlaylistCard::LibraryTab); });
    connect(m_sidebar->browseFiles, &QPushButton::clicked, this, &MainWindow::openMediaDialog);
    connect(
        m_playlistCard->addFilesAction, &QAction::triggered, this, &MainWindow::openMediaDialog);
    connect(m_sidebar->addFolder, &QPushButton::clicked, this, &MainWindow::openFolderDialog);
    connect(
        m_playlistCard->addFolderAction, &QAction::triggered, this, &MainWindow::openFolderDialog);
    connect(m_sidebar->openUrl, &QPushButton::clicked, this, &MainWindow::openUrlDialog);
    connect(m_library, &LibraryBrowser::addPathsRequested, this,
        [this](const QStringList &paths, bool playFirst) { addPaths(paths, playFirst); });
    // Changes only the session in memory; the new root reaches the file with the next
    // saveSession().
    connect(m_library, &LibraryBrowser::libraryRootChanged, this,
        [this](const QString &root) { m_session.insert(QStringLiteral("libraryRoot"), root); });
    connect(m_library, &LibraryBrowser::libraryTabRequested, this,
        [tabs] { tabs->setCurrentIndex(PlaylistCard::LibraryTab); });
    connect(m_sidebar->libraryTree, &LibraryFolderTree::folderClicked, m_library,
        &LibraryBrowser::setLibraryRoot);
    // The titles of the opened list travel beside its paths, matched by index in addPaths().
    // Opening a list adds its entries without starting one.
    connect(m_playlistCard->openListAction, &QAction::triggered, this, [this] {
        PlaylistFileActions::openPlaylist(
            this,
            [this](const QStringList &paths, const QStringList &titles) {
                addPaths(paths, false, titles);
            },
            [this](const QString &note) { showStatusNote(note); });
    });
    connect(m_playlistCard->saveListAction, &QAction::triggered, this, [this] {
        PlaylistFileActions::savePlaylist(this,
            PlaylistRows::playlistFileEntries(m_playlistCard->playlist),
            [this](const QString &note) { showStatusNote(note); });
    });
    connect(m_playlistCard->removeSelectedAction, &QAction::triggered, this,
        &MainWindow::removeSelected);
    connect(m_playlistCard->clearAction, &QAction::triggered, this, &MainWindow::clearPlaylist);

    QTreeWidget *tree = m_playlistCard->playlist;
    tree->setItemDelegate(new PlaylistDelegate(tree));
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *row) { playItem(row); });
    // A change in the number column repaints the row across its full width, not just the cell that
    // changed.
    connect(tree, &QTreeWidget::itemChanged, this, [tree](QTreeWidgetItem *row, int column) {
        if (column == Number)
            tree->viewport()->update(tree->visualItemRect(row));
    });
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);
    connect(m_playlistCard->search, &QLineEdit::textChanged, this, &MainWindow::filterRows);

    NowPlayingCard *np = m_nowPlaying;
    connect(np->playButton, &QPushButton::clicked, this, &MainWindow::onPlayClicked);
    connect(np->stopButton, &QPushButton::clicked, this, &MainWindow::onStopClicked);
    connect(np->previousButton, &QPushButton::clicked, this, [this] { step(-1, false); });
    connect(np->nextButton, &QPushButton::clicked, this, [this] { step(+1, false); });
    connect(np->repeatButton, &QPushButton::clicked, this, &MainWindow::onRepeatClicked);
    // toggled also fires when code sets the check state, unlike clicked. showFavouriteState()
    // therefore blocks the button's signals, or showing another row's state would be taken for a
    // click and written to the current row.
    connect(np->favouriteButton, &QPushButton::toggled, this, &MainWindow::onFavouriteToggled);
    connect(np->muteButton, &QPushButton::toggled, m_backend, &IMediaBackend::setMuted);
    connect(np->volumeSlider, &QSlider::valueChanged, m_backend, &IMediaBackend::setVolume);
    // The slider got its stored value before the connection above existed, so the backend has to
    // be told the first level by hand.
    m_backend->setVolume(np->volumeSlider->value());
    // A press and a release both seek: the first goes to where the handle was gripped, the second
    // to where it was let go. In between, onStatus() leaves the handle alone and shows its
    // position as the time.
    connect(np->seekSlider, &QSlider::sliderPressed, this, &MainWindow::onSeekSlider);
    connect(np->seekSlider, &QSlider::sliderReleased, this, &MainWindow::onSeekSlider);

    connect(m_equalizer, &EqualizerCard::equalizerChanged, m_backend, &IMediaBackend::setEqualizer);
    connect(m_appearance, &AppearanceCard::accentPicked, this, [this](const QString &accent) {
        m_accent = accent;
        applyAccent();
    });

    connect(m_header->minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_header->maximize, &QPushButton::clicked, this,
        [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(m_header->close, &QPushButton::clicked, this, &QWidget::close);

    // Dragging a handle changes column and card sizes without resizing the window, so
    // resizeEvent() would not notice it.
    for (QSplitter *splitter : { m_columns, m_mainCards, m_railCards })
        connect(splitter, &QSplitter::splitterMoved, this, [this] { updateResponsiveLayout(); });
}

void MainWindow::installShortcuts()
{
    // Bound to the playlist and its children, so that Delete in the search box still deletes text
    // and not the selected rows.
    auto *remove = new QShortcut(QKeySequence::Delete, m_playlistCard->playlist);
    remove->setContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, &MainWindow::removeSelected);

    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
        &MainWindow::openMediaDialog);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this), &QShortcut::activated,
        this, &MainWindow::openUrlDialog);
    // A line edit claims Space for itself before the shortcut sees it; the check is a second
    // guard for line edits that do not (read-only ones).
    connect(new QShortcut(QKeySequence(Qt::Key_Space), this), &QShortcut::activated, this, [this] {
        if (!qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            m_nowPlaying->playButton->click();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this,
        [this] { isFullScreen() ? showNormal() : showFullScreen(); });
    // Escape leaves full screen and does nothing in a normal window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (isFullScreen())
            showNormal();
    });
}

// ---------------------------------------------------------------------------------------------
// Session

void MainWindow::restoreLayout()
{
    const QJsonArray order = m_session.value(QStringLiteral("layoutOrder")).toArray();
    // insertWidget() moves a column that is already in the splitter. From sidebar, main, rail a
    // saved order of rail, main, sidebar first gives rail, sidebar, main and then, at index 1,
    // rail, main, sidebar. A name that is not found leaves its position as it is.
    for (int i = 0; i < order.size() && i < m_columns->count(); ++i) {
        // Only the columns themselves can move; a name from the file never pulls an inner
        // widget out of its card.
        auto *column
            = m_columns->findChild<QWidget *>(order.at(i).toString(), Qt::FindDirectChildrenOnly);
        if (column && m_columns->indexOf(column) >= 0)
            m_columns->insertWidget(i, column);
    }
    // Moving columns also changes the widths they are allotted, so the defaults are set again
    // before saved widths are looked at.
    m_columns->setSizes({ 260, 1, 420 });
    const QJsonArray sizes = m_session.value(QStringLiteral("layoutSizes")).toArray();
    // Widths belong to positions, not names, so they are used only after the reorder and only when
    // there is one for each column. An entry that is no number, or is below 120, counts as 120.
    if (!sizes.isEmpty() && sizes.size() == m_columns->count()) {
        QList<int> widths;
        for (const QJsonValue &v : sizes)
            widths.append(qMax(120, v.toInt(120)));
        m_columns->setSizes(widths);
    }

    const QJsonObject cards = m_session.value(QStringLiteral("cardLayouts")).toObject();
    for (QSplitter *splitter : { m_mainCards, m_railCards }) {
        const QJsonObject layout = cards.value(splitter->objectName()).toObject();
        const QJsonArray cardOrder = layout.value(QStringLiteral("order")).toArray();
        for (int i = 0; i < cardOrder.size() && i < splitter->count(); ++i) {
            const QString id = cardOrder.at(i).toString();
            // The search starts at i because the positions before it are settled. An id that the
            // file lists twice is therefore not found a second time and cannot pull a placed card
            // away.
            for (int j = i; j < splitter->count(); ++j) {
                if (splitter->widget(j)->property("layoutId").toString() == id) {
                    splitter->insertWidget(i, splitter->widget(j));
                    break;
                }
            }
        }
        const QJsonArray heights = layout.value(QStringLiteral("sizes")).toArray();
        if (!heights.isEmpty() && heights.size() == splitter->count()) {
            QList<int> values;
            // At least 1, because a stored 0 would ask the splitter for an empty card.
            for (const QJsonValue &v : heights)
                values.append(qMax(1, v.toInt(1)));
            splitter->setSizes(values);
        }
    }
    // The factor goes by position, so after a reorder it is given to whichever column now stands
    // in the middle.
    m_columns->setStretchFactor(1, 1);
}

void MainWindow::restoreSession()
{
    applyAccent();
    const QByteArray geometry
        = QByteArray::fromBase64(m_session.value(QStringLiteral("geometry")).toString().toLatin1());
    if (!geometry.isEmpty()) {
        // A saved geometry takes precedence over the screen-size handling below, which is for a
        // first start.
        restoreGeometry(geometry);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // On a screen smaller than the default size the window starts as large as fits.
        const QSize room = screen->availableGeometry().size();
        if (room.width() < width() || room.height() < height()) {
            // The upper bound comes first and the minimum last, so the minimum wins. A room of
            // 1366×728 gives exactly that size; one of 1024×700 gives 1280×720, larger than the
            // screen.
            resize(size().boundedTo(room).expandedTo(minimumSize()));
            // The side columns start narrower so that the main column keeps room for the
            // playlist tabs; a saved arrangement is the user's and stays.
            if (width() < kArtMinWindowWidth && !m_session.contains(QStringLiteral("layoutSizes")))
                m_columns->setSizes({ kNarrowSidebarWidth, 1, 380 });
        }
    }

    // The rows come first, as the favourites and the current entry below are looked up among them.
    // Nothing is started, so launching the player stays silent.
    addPaths(stringsOf(m_session.value(QStringLiteral("playlist"))), false);

    const QStringList favourites = stringsOf(m_session.value(QStringLiteral("favorites")));
    if (!favourites.isEmpty()) {
        // The look-up table is built once for all favourites instead of searching the tree for
        // each.
        const auto rows = lookup(m_playlistCard->playlist);
        for (const QString &id : favourites)
            setFavourite(rows.value(id), true);
    }

    restoreCurrentRow();

    m_equalizer->restoreSession(m_session);
    m_nowPlaying->shuffleButton->setChecked(
        m_session.value(QStringLiteral("shuffle")).toBool(false));
    // Only the button's text needs setting besides the mode: step() reads m_repeatMode itself when
    // it chooses the next row.
    m_repeatMode = repeatModeFromInt(m_session.value(QStringLiteral("repeat")).toInt(0));
    m_nowPlaying->repeatButton->setText(repeatModeText(m_repeatMode));
}

void MainWindow::restoreCurrentRow()
{
    if (!m_session.value(QStringLiteral("rememberPlayback")).toBool(true))
        return;
    const QString current = m_session.value(QStringLiteral("current")).toString();
    if (current.isEmpty())
        return;
    QTreeWidget *tree = m_playlistCard->playlist;
    // An entry that is no longer in the playlist restores nothing, and its stored position is
    // dropped with it.
    const int index = indexOf(tree, current);
    if (index < 0)
        return;
    QTreeWidgetItem *row = tree->topLevelItem(index);
    // Marks the row as current without opening it. The path kept below is the key: playItem() uses
    // the position only if it is asked for this same entry, and onStatus() shows the resume line
    // as long as the path is set.
    m_currentRow = row;
    tree->setCurrentItem(row);
    m_pendingResumePath = current;
    // A number from the file: converted only inside what milliseconds of a track can be (a
    // double past the range of qint64 has no defined conversion); the row's length clamps it
    // further once it is known.
    const double savedMs = m_session.value(QStringLiteral("positionMs")).toDouble(0);
    m_pendingResumeMs = savedMs > 0 ? qint64(qMin(savedMs, double(kMaxResumeMs))) : 0;
    m_nowPlaying->titleLabel->setText(row->text(Title));
    m_nowPlaying->artistLabel->setText(row->text(Artist));
    m_nowPlaying->albumLabel->setText(row->text(Album));
    showFavouriteState(isFavourite(row));

    // The cover (and the lyrics) of the resumable row show once the window is up, without
    // playing.
    if (!isWebUrl(current)) {
        // The pointer is compared before it is used. If the row has been deleted meanwhile,
        // forgetCurrentRow() has cleared m_currentRow and the test fails without touching it.
        // Playback that has begun in between sets its own cover and lyrics.
        QTimer::singleShot(0, this, [this, row] {
            if (m_currentRow != row || m_lastStatus.playing)
                return;
            const QString file = localFileOf(identity(row));
            m_nowPlaying->artwork->setSource(file);
            m_lyrics->restoreEntry(identity(row), file, m_pendingResumeMs);
        });
    }
}

void MainWindow::applyDefaultColumns()
{
    QTreeWidget *tree = m_playlistCard->playlist;
    {
        const QScopedValueRollback<bool> applying(m_applyingColumns, true);
        m_playlistCard->applyDefaultColumnWidths();
    }
    // True as long as the widths are still the defaults. It turns false when a saved header state
    // is accepted, and later when a column is resized by anything but applyDefaultColumnWidths();
    // after that the widths are left alone.
    m_columnsFollowView = true;
    if (m_session.value(QStringLiteral("rememberColumns")).toBool(true)) {
        const QByteArray state = QByteArray::fromBase64(
            m_session.value(QStringLiteral("playlistHeader")).toString().toLatin1());
        if (!state.isEmpty() && tree->header()->restoreState(state))
            m_columnsFollowView = false;
    }
    if (!m_columnsFollowView)
        return;
    // Until then the defaults are computed again from the viewport's width whenever it
    // changes, so the columns neither overflow it (a horizontal scroll bar) nor fall short.
    tree->viewport()->installEventFilter(this);
    connect(tree->header(), &QHeaderView::sectionResized, this, [this] {
        // The header also reports the widths set by applyDefaultColumnWidths(). m_applyingColumns
        // marks those, or the first automatic adjustment would end the following.
        if (!m_applyingColumns)
            m_columnsFollowView = false;
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a change of width counts; a change of height alone needs no new columns. The event is
    // passed on in either case, so the viewport still handles its own resize.
    if (event->type() == QEvent::Resize && m_columnsFollowView
        && watched == m_playlistCard->playlist->viewport()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            const QScopedValueRollback<bool> applying(m_applyingColumns, true);
            m_playlistCard->applyDefaultColumnWidths();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Gathers the state of the widgets into m_session, writes it and returns whether the file was
// written. The object is updated in place, so settings that have no control here, such as
// "animateSpectrum", keep the values they were loaded with.
bool MainWindow::saveSession()
{

    QJsonObject &s = m_session;
    s.insert(QStringLiteral("schema"), kSessionSchema);
    s.insert(QStringLiteral("volume"), m_nowPlaying->volumeSlider->value());
    s.insert(QStringLiteral("shuffle"), m_nowPlaying->shuffleButton->isChecked());
    s.insert(QStringLiteral("repeat"), int(m_repeatMode));
    s.insert(QStringLiteral("current"), identity(m_currentRow));
    // The engine's position is the last choice. If a session restored at 90,000 ms is closed
    // without playing, the engine has no position for it, and saving its value would lose the
    // place. The same holds for a seek that still waits for the track to start.
    qint64 position = m_lastStatus.positionMs;
    if (!m_pendingResumePath.isEmpty())
        position = m_pendingResumeMs;
    else if (m_pendingSeekMs >= 0)
        position = m_pendingSeekMs;
    s.insert(QStringLiteral("positionMs"), double(position));
    // Removed instead of just not written, because the object may still hold both values from the
    // loaded file.
    if (!s.value(QStringLiteral("rememberPlayback")).toBool(true)) {
        s.remove(QStringLiteral("current"));
        s.remove(QStringLiteral("positionMs"));
    }

    QTreeWidget *tree = m_playlistCard->playlist;
    s.insert(QStringLiteral("playlistHeader"),
        QString::fromLatin1(tree->header()->saveState().toBase64()));
    s.insert(QStringLiteral("accent"), m_accent);
    s.insert(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toBase64()));

    QJsonArray columnOrder;
    // Names and sizes are read in the same order, which is what lets restoreLayout() apply the
    // sizes by position after moving the columns.
    for (int i = 0; i < m_columns->count(); ++i)
        columnOrder.append(m_columns->widget(i)->objectName());
    s.insert(QStringLiteral("layoutSizes"), toJsonArray(m_columns->sizes()));
    s.insert(QStringLiteral("layoutOrder"), columnOrder);
    QJsonObject cardLayouts;
    for (QSplitter *splitter : { m_mainCards, m_railCards }) {
        QJsonArray ids;
        for (int i = 0; i < splitter->count(); ++i)
            ids.append(splitter->widget(i)->property("layoutId").toString());
        cardLayouts.insert(splitter->objectName(),
            QJsonObject { { QStringLiteral("order"), ids },
                { QStringLiteral("sizes"), toJsonArray(splitter->sizes()) } });
    }
    s.insert(QStringLiteral("cardLayouts"), cardLayouts);

    // The two large members are written from the texts made for them, while their values
    // for the object are made on the save threads beside the write: the playlist from the
    // identities, the tag cache parsed back from its text (quicker than building it). A text
    // the last save wrote as well keeps the value made for it then.
    const SavedRows rows = savedRows(tree);
    const QString playlistKey = QStringLiteral("playlist");
    const QString metadataKey = QStringLiteral("metadata");
    // Equal texts are not enough: without the key there is no earlier value to keep, as on a first
    // save where the remembered text is still empty.
    const bool samePlaylist = s.contains(playlistKey) && rows.playlistText == m_savedPlaylistText;
    const bool sameTagCache = s.contains(metadataKey) && rows.tagCacheText == m_savedTagCacheText;
    // Both tasks read `rows` by reference. This function must therefore wait for them through
    // result() before it returns; an early return in between would leave them reading a destroyed
    // object.
    QFuture<QJsonArray> playlist;
    if (!samePlaylist)
        playlist = QtConcurrent::run(
            saveThreads(), [&rows] { return QJsonArray::fromStringList(rows.ids); });
    QFuture<QJsonObject> metadata;
    if (!sameTagCache)
        metadata = QtConcurrent::run(saveThreads(), [&rows] { return tagCacheObject(rows); });
    m_equalizer->writeSession(s);
    s.insert(QStringLiteral("favorites"), QJsonArray::fromStringList(rows.favourites));
    // On a first save the two values are still being made. A null holds each key's place in the
    // object while the prepared texts supply what is written.
    for (const QString &key : { playlistKey, metadataKey }) {
        if (!s.contains(key))
            s.insert(key, QJsonValue());
    }
    const bool written = writeSession(s, m_sessionPath,
        { { playlistKey, rows.playlistText }, { metadataKey, rows.tagCacheText } });
    // Waits for the task if the write was quicker. The value goes in even when the write failed,
    // so m_session in memory matches the playlist.
    if (!samePlaylist)
        s.insert(playlistKey, playlist.result());
    if (!sameTagCache)
        s.insert(metadataKey, metadata.result());
    // These texts describe the values now held in m_session, not the contents of the file, and so
    // are kept whether or not the write succeeded.
    m_savedPlaylistText = rows.playlistText;
    m_savedTagCacheText = rows.tagCacheText;

    if (written)
        return true;
    // During a shutdown a message box would wait for an answer nobody may give. The failure goes
    // to standard error and is recorded for showStartNotes() to report at the next start.
    if (m_closingForShutdown) {
        std::fprintf(stderr,
            "noctyr: Settings could not be saved to %s. Existing data was preserved.\n",
            qPrintable(QDir::toNativeSeparators(m_sessionPath)));
        recordUnsavedExit(m_sessionPath);
        return false;
    }
    warn(QStringLiteral("Settings"),
        QStringLiteral("Settings could not be saved. Existing data was preserved."));
    return false;
}

QStringList MainWindow::closeForShutdown()
{
    // A repeated call rejects dialogs opened since, but closes the window only the first time. The
    // flag is set before anything is rejected or closed, because saveSession(), called from
    // closeEvent(), reads it.
    const bool first = !m_closingForShutdown;
    m_closingForShutdown = true;
    QStringList rejected;
    // A rejected dialog's loop ends when control gets back to it, so the order is of no
    // matter: nested dialogs unwind innermost first once this call returns.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The loop walks a copy of the window list, so windows that go away while it runs do not
    // disturb the iteration. Hidden dialogs are left out of the returned titles.
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible()) {
            rejected.append(dialog->windowTitle());
            dialog->reject();
        }
    }
    if (first)
        close();
    return rejected;
}

void MainWindow::showStartNotes(const QString &setAsideAs)
{
    QStringList notes;
    if (!setAsideAs.isEmpty())
        notes.append(
            QStringLiteral("Unreadable session set aside as ") + QFileInfo(setAsideAs).fileName());
    if (takeUnsavedExit(m_sessionPath))
        notes.append(QStringLiteral("Settings not saved at the last exit; existing data kept"));
    // Joined into one text because the status line shows one note at a time and a second call
    // would replace the first.
    if (!notes.isEmpty())
        showStatusNote(notes.join(QStringLiteral(" · ")));
}

// ---------------------------------------------------------------------------------------------
// Look

void MainWindow::applyAccent()
{
    // The style sheet cannot recolour icons that are already made, so the play and heart icons are
    // built again in the new colour, and the self-painted parts are told it one by one.
    Theme::applyAccentTo(this, m_accent);
    showPlayState(m_lastStatus.playing);
    showFavouriteState(m_nowPlaying->favouriteButton->isChecked());
    m_lyrics->setAccent(m_accent);
    m_nowPlaying->statusAnalyzer->setAccent(m_accent);
    m_playlistCard->visualizerAnalyzer->setAccent(m_accent);
}

void MainWindow::updateResponsiveLayout()
{
    // Changing visibility or sizes below can bring this method back in through resize events; the
    // flag drops such calls. The null tests cover calls that come before build() has made the
    // widgets.
    if (m_inResponsiveLayout || !m_columns || !m_nowPlaying)
        return;
    m_inResponsiveLayout = true;
    // Both limits have to be met: a window 1600 px wide whose main column was dragged to 750 px
    // still hides the art.
    m_nowPlaying->artStack->setVisible(
        width() >= kArtMinWindowWidth && m_mainScroll->width() >= kArtMinMainWidth);
    m_railScroll->show();
    const bool narrow = width() < kArtMinWindowWidth;
    m_playlistCard->search->setFixedWidth(narrow ? 190 : 310);
    // In a narrow window the actions button shows only its icon (its tool tip names it), so
    // that the five tabs beside it keep their full names.
    m_playlistCard->actionsButton->setText(narrow ? QString() : QStringLiteral("Playlist"));
    for (QSplitter *splitter : { m_mainCards, m_railCards }) {
        int height = 0;
        for (int i = 0; i < splitter->count(); ++i) {
            QWidget *card = splitter->widget(i);
            // The search field's width and the art's visibility may just have changed. Activating
            // the layout makes the size hint below reflect that instead of the earlier state.
            if (card->layout())
                card->layout()->activate();
            height += qMax(card->minimumSizeHint().height(), card->minimumHeight());
        }
        // Three cards with minimum heights of 190, 200 and 300 need 690 plus two gaps of 20, so
        // 730. If the viewport is lower than this the column scrolls instead of squeezing its
        // cards.
        height += kCardHandle * qMax(0, splitter->count() - 1);
        splitter->setMinimumHeight(height);

        // A card that became shorter than the splitter still allots it (the formats bar once
        // its chips fit on one row) keeps its maximum; the pixels it cannot take go to the
        // playlist card, which turns them into rows, instead of staying empty below the cards.
        QList<int> sizes = splitter->sizes();
        int freed = 0;
        int playlistIndex = -1;
        for (int i = 0; i < sizes.size(); ++i) {
            QWidget *card = splitter->widget(i);
            if (card == m_playlistCard)
                playlistIndex = i;
            // A formats bar allotted 88 px with a maximum of 50 gives up 38, which are added to
            // the playlist card below.
            if (sizes[i] > card->maximumHeight()) {
                freed += sizes[i] - card->maximumHeight();
                sizes[i] = card->maximumHeight();
            }
        }
        // The rail splitter has no playlist card, so its index stays -1 and its sizes are not
        // touched.
        if (freed > 0 && playlistIndex >= 0) {
            sizes[playlistIndex] += freed;
            splitter->setSizes(sizes);
        }
    }
    m_inResponsiveLayout = false;
}

void MainWindow::showPlayState(bool playing)
{
    QPushButton *play = m_nowPlaying->playButton;
    // onStatus() takes a button with text for one that has not been set up, so the text has to be
    // empty here or the icon would be rebuilt at each status.
    play->setText(QString());
    play->setIcon(
        uiIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"), QColor(m_accent)));
}

void MainWindow::showFavouriteState(bool favourite)
{
    QPushButton *heart = m_nowPlaying->favouriteButton;
    {
        // Blocks toggled for this one change, which would otherwise run onFavouriteToggled() and
        // end up here again.
        const QSignalBlocker blocker(heart);
        heart->setChecked(favourite);
    }
    heart->setText(QString());
    heart->setIcon(favourite ? uiIcon(QStringLiteral("heart-filled"), QColor(m_accent))
                             : uiIcon(QStringLiteral("heart"), kIconColor));
    heart->setToolTip(
        favourite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
}

// ---------------------------------------------------------------------------------------------
// Playlist

QTreeWidget *MainWindow::playlist() const
{
    return m_playlistCard->playlist;
}

// Appends the entries that are not yet in the list and, with playFirst, starts one of those given.
// Titles match paths by index; the list may be shorter or empty, in which case a row keeps the
// title makeRow() gave it.
void MainWindow::addPaths(const QStringList &paths, bool playFirst, const QStringList &titles)
{
    if (paths.isEmpty())
        return;
    QTreeWidget *tree = m_playlistCard->playlist;
    QHash<QString, QTreeWidgetItem *> rows = lookup(tree);
    const QJsonObject metadata = m_session.value(QStringLiteral("metadata")).toObject();

    // A large batch switches repainting off while the rows go in. Nothing between here and the
    // matching call may return, or the playlist would stay frozen.
    const bool bulk = paths.size() > kBulkThreshold;
    if (bulk)
        tree->setUpdatesEnabled(false);

    const int existing = tree->topLevelItemCount();
    QList<QTreeWidgetItem *> added;
    QStringList toTag;
    // The first entry given whose file is there plays; missing ones before it are named in
    // the status line (a command line that starts with a dead entry still plays the next).
    // When none is there, the first is started, and its warning names the file.
    QTreeWidgetItem *chosen = nullptr;
    QTreeWidgetItem *firstGiven = nullptr;
    QStringList missingFirst;
    const auto consider = [&](QTreeWidgetItem *row, const QString &path) {
        if (!playFirst || chosen)
            return;
        if (!firstGiven)
            firstGiven = row;
        if (isMissingFile(path))
            missingFirst.append(path);
        else
            chosen = row;
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (path.isEmpty())
            continue;
        // A path that already has a row gets no second one, but that row can still be the one to
        // play. New rows enter the same table, which also catches repeats within one batch.
        if (QTreeWidgetItem *row = rows.value(path)) {
            consider(row, path);
            continue;
        }
        // Rows are numbered from 1 and are not in the tree yet, so both counts are needed: with 10
        // rows there and 2 already made, this one is number 13.
        QTreeWidgetItem *row = makeRow(path, existing + int(added.size()) + 1);
        rows.insert(path, row);
        if (const QString title = titles.value(i); !title.isEmpty())
            row->setText(Title, title);
        // Service links (YouTube and music services) get their own texts here once the link
        // rules exist; until then every web URL is a plain stream.
        if (!applyCachedMetadata(row, metadata))
            toTag.append(path);
        added.append(row);
        consider(row, path);
    }
    // One insertion for the whole batch: the model announces it once instead of per row.
    if (!added.isEmpty())
        tree->addTopLevelItems(added);

    if (bulk)
        tree->setUpdatesEnabled(true);
    if (chosen && !missingFirst.isEmpty())
        showStatusNote(skippedNote(missingFirst));
    // Started only after the insertion, because playItem() makes the row the tree's current item,
    // which needs it to be in the tree.
    if (QTreeWidgetItem *start = chosen ? chosen : firstGiven)
        playItem(start);
    // Only rows without cached tags are read, so a restored session does not open each file again.
    if (!toTag.isEmpty())
        startTagReading(toTag);
}

void MainWindow::startTagReading(const QStringList &paths)
{
    ++m_pendingTagReads;
    // A direct child of the window, which is how closeEvent() finds the running work and cancels
    // it.
    auto *watcher = new QFutureWatcher<QList<TrackMetadata>>(this);
    // Results arrive in slices while the batch runs; each is applied as it comes.
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this,
        [this, watcher](int index) { applyTags(watcher->resultAt(index)); });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        --m_pendingTagReads;
        watcher->deleteLater();
    });
    // The future is set after both connections, so that no slice or finish is announced before
    // someone listens.
    watcher->setFuture(startTrackMetadataBatch(paths));
}

void MainWindow::applyTags(const QList<TrackMetadata> &results)
{
    QTreeWidget *tree = m_playlistCard->playlist;
    const bool bulk = results.size() > kBulkThreshold;
    if (bulk)
        tree->setUpdatesEnabled(false);
    // The prefix selects the free function; without it the name would be looked up as this method.
    PlaylistRows::applyTags(tree, results);
    if (bulk)
        tree->setUpdatesEnabled(true);
}

// The scan runs in the background and its files arrive in one addPaths() call at the end, behind
// any rows added meanwhile. With announce the status line reports the start and the finish.
void MainWindow::addFolder(const QString &folder, bool announce)
{
    if (announce)
        showStatusNote(QStringLiteral("Scanning folder…"));
    ++m_pendingScans;
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher, announce] {
        --m_pendingScans;
        const QStringList files = watcher->result();
        watcher->deleteLater();
        addPaths(files, false);
        if (announce)
            showStatusNote(QStringLiteral("Folder scan complete"));
    });
    watcher->setFuture(startFolderScan(folder));
}

QStringList MainWindow::allPaths() const
{
    return PlaylistRows::allPaths(m_playlistCard->playlist);
}

void MainWindow::filterRows(const QString &text)
{
    QTreeWidget *tree = m_playlistCard->playlist;
    tree->setUpdatesEnabled(false);
    filter(tree, text);
    tree->setUpdatesEnabled(true);
}

// Has to run while the row still exists: stop() can bring a status that writes into m_currentRow.
// m_advancing is cleared beforehand, so a failure reported during the stop does not start the next
// row.
void MainWindow::forgetCurrentRow()
{
    m_currentIsVideo = false;
    m_advancing = false;
    m_backend->stop();
    m_currentRow = nullptr;
    m_pendingResumePath.clear();
    m_pendingResumeMs = 0;
    m_pendingSeekMs = -1;
    m_lyrics->setCurrentEntry(QString());
}

void MainWindow::deleteRows(const QList<QTreeWidgetItem *> &doomed)
{
    if (doomed.isEmpty())
        return;
    QTreeWidget *tree = m_playlistCard->playlist;
    // This pass comes before any deletion, because the identity is read from the row. The queue
    // holds identities, not pointers, so removed entries have to be taken out of it here.
    for (QTreeWidgetItem *row : doomed) {
        if (row == m_currentRow)
            forgetCurrentRow();
        m_upNext.removeAll(identity(row));
    }

    const int n = tree->topLevelItemCount();
    // Each single removal searches its row and tells the view about it; for a large selection
    // the rows are taken out in one go and the survivors put back, keeping the scroll place.
    constexpr int kSingleRemovalLimit = 64;
    // Keeps the tree from announcing current item, selection and number changes while the rows are
    // half removed. The model's own signals still reach the view.
    const QSignalBlocker blocker(tree);
    tree->setUpdatesEnabled(false);
    if (doomed.size() <= kSingleRemovalLimit) {
        for (QTreeWidgetItem *row : doomed)
            delete row;
    } else {
        const int scroll = tree->verticalScrollBar()->value();
        const QSet<QTreeWidgetItem *> gone(doomed.cbegin(), doomed.cend());
        // From here the rows belong to this function, and each is either deleted or put back. With
        // 5,000 rows and 300 selected, one call puts back 4,700 instead of 300 separate removals.
        QList<QTreeWidgetItem *> all = tree->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> kept;
        kept.reserve(n - gone.size());
        for (QTreeWidgetItem *row : all) {
            if (gone.contains(row))
                delete row;
            else
                kept.append(row);
        }
        tree->addTopLevelItems(kept);
        tree->verticalScrollBar()->setValue(scroll);
    }
    renumber(tree);
    tree->setUpdatesEnabled(true);
}

void MainWindow::removeSelected()
{
    deleteRows(m_playlistCard->playlist->selectedItems());
}

void MainWindow::removeRow(QTreeWidgetItem *row)
{
    if (row)
        deleteRows({ row });
}

void MainWindow::clearPlaylist()
{
    // Before clear(), which deletes the rows that m_currentRow may point to.
    if (m_currentRow)
        forgetCurrentRow();
    m_upNext.clear();
    m_playlistCard->playlist->clear();
}

void MainWindow::playNext(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const QString id = identity(row);
    // Removing the entry first keeps it in the queue once: with A and B waiting, choosing B again
    // gives B, A.
    m_upNext.removeAll(id);
    m_upNext.prepend(id);
    showStatusNote(QStringLiteral("Up next: ") + row->text(Title));
}

void MainWindow::toggleFavourite(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const bool favourite = !isFavourite(row);
    setFavourite(row, favourite);
    if (row == m_currentRow)
        showFavouriteState(favourite);
    // Saved at once, so a favourite set from the menu does not depend on an orderly exit.
    saveSession();
}

void MainWindow::step(int delta, bool automatic)
{
    QTreeWidget *tree = m_playlistCard->playlist;
    PlayOrderInput input;
    input.rowCount = tree->topLevelItemCount();
    // -1 stands for no current row, as after the playing entry was removed.
    input.currentRow = m_currentRow ? tree->indexOfTopLevelItem(m_currentRow) : -1;
    input.delta = delta;
    input.automatic = automatic;
    input.repeat = m_repeatMode;
    input.shuffle = m_nowPlaying->shuffleButton->isChecked();
    // Rows that failed this run and files that are gone are passed over, the gone ones named.
    const PlayTarget target = choosePlayTarget(
        input, m_upNext, [tree](const QString &id) { return indexOf(tree, id); }, {},
        [tree](int index) {
            const QTreeWidgetItem *row = tree->topLevelItem(index);
            // The mark is tested first, so the disk is asked only about rows that have not failed
            // already.
            return isUnplayable(row) || isMissingFile(identity(row));
        });
    QStringList missing;
    // The rows passed over include those marked unplayable. Only files that are gone are named, as
    // a failed row was reported when it failed.
    for (int index : target.passedOver) {
        const QString id = identity(tree->topLevelItem(index));
        if (isMissingFile(id))
            missing.append(id);
    }
    if (!missing.isEmpty())
        showStatusNote(skippedNote(missing));
    if (target.nothingPlayable) {
        // The note vanishes after its hold time. m_stopReason stays and onStatus() keeps showing
        // it in place of the engine's state until playItem() clears it.
        m_backend->stop();
        m_stopReason = kNothingPlayableText;
        showStatusNote(m_stopReason);
        return;
    }
    // Without a target, and with nothing reported as unplayable, the step does nothing.
    if (target.row >= 0)
        playItem(tree->topLevelItem(target.row), automatic);
}

QMenu *MainWindow::buildRowMenu(QTreeWidgetItem *row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString id = identity(row);
    const bool web = isWebUrl(id);
    QPointer<QTreeWidget> tree = m_playlistCard->playlist;
    // The row may be gone by the time an entry is chosen; look it up again by pointer.
    const auto stillThere
        = [tree, row] { return tree && tree->indexOfTopLevelItem(row) >= 0 ? row : nullptr; };
    // For a row that has gone stillThere() returns null without dereferencing the old pointer. The
    // actions that use it rely on the called methods returning at once for null.
    menu->addAction(uiIcon(QStringLiteral("play"), kIconColor), QStringLiteral("Play"), this,
        [this, stillThere] { playItem(stillThere()); });
    menu->addAction(uiIcon(QStringLiteral("next"), kIconColor), QStringLiteral("Play next"), this,
        [this, stillThere] { playNext(stillThere()); });
    menu->addAction(uiIcon(QStringLiteral("heart"), kIconColor),
        isFavourite(row) ? QStringLiteral("Remove from favorites")
                         : QStringLiteral("Add to favorites"),
        this, [this, stillThere] { toggleFavourite(stillThere()); });
    menu->addSeparator();
    // Works on the copied identity and not on the row, so it does not matter if the row is removed
    // while the menu is open. Whether it is enabled is decided once, when the menu is built.
    QAction *location = menu->addAction(uiIcon(QStringLiteral("folder"), kIconColor),
        QStringLiteral("Open file location"), this, [id] { showInFileManager(localFileOf(id)); });
    location->setEnabled(!web && QFileInfo(localFileOf(id)).isFile());
    menu->addAction(web ? QStringLiteral("Copy link") : QStringLiteral("Copy file path"), this,
        [id] { QGuiApplication::clipboard()->setText(id); });
    menu->addSeparator();
    menu->addAction(uiIcon(QStringLiteral("remove"), kIconColor),
        QStringLiteral("Remove from playlist"), this,
        [this, stillThere] { removeRow(stillThere()); });
    return menu;
}

void MainWindow::showRowMenu(const QPoint &pos)
{
    QTreeWidget *tree = m_playlistCard->playlist;
    QTreeWidgetItem *row = tree->itemAt(pos);
    if (!row)
        return;
    // popup() returns at once, so the menu cannot be a local object; it deletes itself when it
    // closes.
    QMenu *menu = buildRowMenu(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(tree->viewport()->mapToGlobal(pos));
}

void MainWindow::openMediaDialog()
{
    // A cancelled dialog returns an empty list, for which addPaths() does nothing.
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open media"), QString(), mediaDialogFilter());
    addPaths(files, true);
}

void MainWindow::openFormatDialog(const QString &format)
{
    // The format is lowered for the pattern only: "MP3" gives the title "Open MP3" and the filter
    // "Media (*.mp3)".
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Open ") + format,
        QString(), QStringLiteral("Media (*.") + format.toLower() + QStringLiteral(")"));
    addPaths(files, true);
}

void MainWindow::openFolderDialog()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, QStringLiteral("Add music folder"));
    if (!folder.isEmpty())
        addFolder(folder, true);
}

void MainWindow::openUrlDialog()
{
    // Cancelling gives an empty text, which openMediaUrl() ignores without a warning.
    openMediaUrl(QInputDialog::getText(
        this, QStringLiteral("Open media URL"), QStringLiteral("HTTP or HTTPS media URL:")));
}

void MainWindow::openMediaUrl(const QString &text)
{
    if (text.isEmpty())
        return;
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A text without a scheme is refused as well, since its scheme is empty. What passes is added
    // as typed, not in the form QUrl would give it.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        warn(QStringLiteral("URL"), QStringLiteral("Enter a valid HTTP or HTTPS URL."));
        return;
    }
    addPaths({ text }, true);
}

void MainWindow::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(this, title, text);
}

// ---------------------------------------------------------------------------------------------
// Playback

void MainWindow::playItem(QTreeWidgetItem *row, bool automatic)
{
    if (!row)
        return;
    const QString path = identity(row);
    // Read before the fields are cleared. The stored position serves only the entry it was saved
    // for; starting another row gives it up.
    const qint64 resumeMs = path == m_pendingResumePath ? m_pendingResumeMs : 0;
    m_pendingResumePath.clear();
    m_pendingResumeMs = 0;
    m_pendingSeekMs = -1;
    m_currentIsVideo = false;

    const QUrl parsed(path, QUrl::TolerantMode);
    const bool web = isWebUrl(path);
    QUrl url = parsed;
    if (!web) {
        const QFileInfo file(localFileOf(path));
        // Returning here leaves m_currentRow and the labels with the previous entry, since they
        // are set further down. The pending positions are already cleared by then.
        if (!file.isFile()) {
            // The automatic advance checked the file a moment ago; a listener is not stopped
            // by a box for one that went in between.
            if (automatic)
                showStatusNote(skippedNote({ path }));
            else
                warn(QStringLiteral("File unavailable"),
                    QStringLiteral("This file has moved or is unavailable. Add it again from its "
                                   "current location.\n\n")
                        + QDir::toNativeSeparators(file.absoluteFilePath()));
            return;
        }
        url = QUrl::fromLocalFile(file.absoluteFilePath());
    }
    // Remembers who asked for this track: onStatus() moves on after a failure only for an
    // automatic start. m_failureHandled is reset so that the new medium can be marked once, and
    // the old stop reason ends here.
    m_advancing = automatic;
    m_failureHandled = false;
    m_stopReason.clear();

    m_currentRow = row;
    m_playlistCard->playlist->setCurrentItem(row);
    // Two tracks may report the same cover address. Without clearing it, onStatus() would see no
    // change for the second and leave out its cover.
    m_cachedArtworkUrl.clear();
    m_nowPlaying->statusAnalyzer->reset();
    m_nowPlaying->artwork->setMediaSource(web ? QString() : localFileOf(path), QString());

    NowPlayingCard *np = m_nowPlaying;
    setTextIfChanged(np->titleLabel, row->text(Title));
    const QString artist = row->text(Artist);
    // The placeholders are for the label only, and the row keeps its unknown mark. lyricsArtist()
    // relies on that to tell the web placeholder from a real artist.
    setTextIfChanged(np->artistLabel,
        artist != unknownText() ? artist
            : web               ? kWebArtistText
                                : QStringLiteral("Local audio"));
    QString album = row->text(Album);
    // The host name stands in for the album of a web entry and the parent folder for a file:
    // "/music/Evening/a.mp3" shows "Evening".
    if (album == unknownText())
        album = web ? parsed.host()
                    : QFileInfo(QFileInfo(localFileOf(path)).absolutePath()).fileName();
    setTextIfChanged(np->albumLabel, album);
    showFavouriteState(isFavourite(row));

    static const QStringList videoSuffixes
        = { QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mkv") };
    // Judged by the suffix of the URL's path, so a query after the file name does not matter. The
    // decision has to fall before open(), because the backend needs the window to draw into.
    if (videoSuffixes.contains(QFileInfo(url.path()).suffix().toLower())) {
        m_currentIsVideo = true;
        // The video surface gets its native window only now: while the window has a native
        // child, the banner overlay over the rail paints black, so an audio-only session
        // never makes one.
        if (!m_videoWindowGiven) {
            m_backend->setVideoWindow(np->videoSurface->winId());
            m_videoWindowGiven = true;
        }
    }

    if (!m_backend->open(url)) {
        showStatusNote(QStringLiteral("Could not open this media."));
        setUnplayable(row, true);
        // The failure is dealt with here, so a failed status that follows for the same medium does
        // not mark the row or advance a second time.
        m_failureHandled = true;
        // On the next turn of the event loop, so that a playlist the engine refuses entirely
        // is walked one row per turn, not by recursion.
        if (automatic)
            QTimer::singleShot(0, this, [this] { step(+1, true); });
    }
    // The slider is the reference for the level, so each newly opened medium is given it again.
    m_backend->setVolume(np->volumeSlider->value());
    // The engine cannot be sent there yet. onStatus() does the seek once it reports playing and a
    // known length, and then clears the value.
    if (resumeMs > 0)
        m_pendingSeekMs = resumeMs;
    m_equalizer->apply();
    ++m_transcriptGeneration;
    // The card learns title and artist before trackStarted(), which may use them. The cancellation
    // stands between the two, so that it ends the old transcription and not one that the new track
    // starts.
    m_lyrics->setNowPlaying(np->titleLabel->text(), lyricsArtist());
    // The old track's transcription is of no use any more; the card may start a new one.
    Lyrics::cancelAutoTranscript(this);
    m_lyrics->trackStarted(path);
}

// Opens the current entry again without the resets, label changes and file check of playItem().
// The volume is handed over again as it is there.
void MainWindow::replayCurrent()
{
    if (!m_currentRow)
        return;
    const QString path = identity(m_currentRow);
    m_backend->open(isWebUrl(path)
            ? QUrl(path)
            : QUrl::fromLocalFile(QFileInfo(localFileOf(path)).absoluteFilePath()));
    m_backend->setVolume(m_nowPlaying->volumeSlider->value());
}

void MainWindow::onPlayClicked()
{
    const QString state = m_lastStatus.stateText;
    // Pausing makes sense only in these two states. In others, such as stopped or ended, a click
    // starts the row again.
    if (m_currentRow && (state == QLatin1String("Playing") || state == QLatin1String("Paused"))) {
        m_backend->togglePause();
        return;
    }
    QTreeWidget *tree = m_playlistCard->playlist;
    // An empty playlist gives a null row, for which playItem() returns. For a restored row this
    // call picks up the saved position.
    playItem(m_currentRow ? m_currentRow : tree->topLevelItem(0));
}

void MainWindow::onStopClicked()
{
    // Stop also gives up a pending resume or seek, so the next play starts at the beginning.
    m_pendingResumePath.clear();
    m_pendingResumeMs = 0;
    m_pendingSeekMs = -1;
    m_backend->stop();
}

void MainWindow::onRepeatClicked()
{
    // The modes are numbered 0 to 2; the remainder takes 2 back to 0.
    m_repeatMode = repeatModeFromInt((int(m_repeatMode) + 1) % 3);
    m_nowPlaying->repeatButton->setText(repeatModeText(m_repeatMode));
}

void MainWindow::onSeekSlider()
{
    QSlider *slider = m_nowPlaying->seekSlider;
    // The hold begins even when the length is unknown and no seek follows, so the handle does not
    // jump at once.
    m_manualSeekUntilMs = QDateTime::currentMSecsSinceEpoch() + kManualSeekHoldMs;
    slider->setProperty(kManualSeekUntil, m_manualSeekUntilMs);
    if (m_lastStatus.lengthMs <= 0)
        return;
    // Widened before multiplying, as the product can pass 32 bits: 10,000 steps times an hour in
    // milliseconds is 3.6 × 10^10. The value 2,500 in a track of 240,000 ms gives 60,000 ms.
    const qint64 target = qint64(slider->value()) * m_lastStatus.lengthMs / kSeekRange;
    m_backend->seek(target);
    // The lyrics follow at once instead of waiting for the next status from the engine.
    m_lyrics->setPosition(target);
}

void MainWindow::onFavouriteToggled(bool checked)
{
    if (m_currentRow)
        setFavourite(m_currentRow, checked);
    // Also without a current row, so that icon and tool tip match the check state the click has
    // just changed.
    showFavouriteState(checked);
}

void MainWindow::onStatus(const MediaStatus &status)
{
    // The earlier playing state is taken before it is overwritten; the comparison further down
    // uses it to change the play icon only on a switch.
    const bool wasPlaying = m_lastPlaying;
    m_lastStatus = status;
    m_lastPlaying = status.playing;
    NowPlayingCard *np = m_nowPlaying;

    // Until the restored entry is started, the engine's idle statuses know nothing of it and would
    // blank its time and slider. This branch shows the saved position instead and leaves the rest
    // alone; playItem() clears the path and so ends it.
    if (!m_pendingResumePath.isEmpty() && !status.playing) {
        setStatusLine(QStringLiteral("Ready to resume · Press Play"));
        // A stored position past the end of the row's known length starts near its end.
        const QString duration = m_currentRow ? m_currentRow->text(Duration) : unknownText();
        const qint64 lengthMs = parseDuration(duration);
        m_pendingResumeMs = clampedResume(m_pendingResumeMs, lengthMs);
        setTextIfChanged(
            np->timeLabel, formatDuration(m_pendingResumeMs) + QStringLiteral("  /  ") + duration);
        // A position of 60,000 ms in 240,000 ms puts the slider at 2,500. Without a known length
        // it rests at 0.
        setSeekValue(lengthMs > 0 ? int(m_pendingResumeMs * kSeekRange / lengthMs) : 0);
        return;
    }

    // The resume needs a medium that plays and has a length. The value is cleared before the seek,
    // so a status caused by the seek itself does not repeat it.
    if (m_pendingSeekMs >= 0 && status.lengthMs > 0 && status.playing) {
        const qint64 target = clampedResume(m_pendingSeekMs, status.lengthMs);
        m_pendingSeekMs = -1;
        m_backend->seek(target);
    }

    QPushButton *play = np->playButton;
    if (status.playing != wasPlaying || play->icon().isNull() || !play->text().isEmpty())
        showPlayState(status.playing);

    StatusTexts &texts = m_statusTexts;
    const QString path = identity(m_currentRow);
    if (m_currentRow && !status.title.isEmpty()) {
        // The choice is made again only when the entry or the reported title changes, which spares
        // parsing the path at each status.
        if (status.title != texts.titleTag || path != texts.titlePath) {
            texts.titlePath = path;
            texts.titleTag = status.title;
            // libVLC names a medium without a title tag by its file name, which tells nothing
            // the row does not show better: a list's #EXTINF title for a stream, the tags'
            // title (or that same name) for a local file.
            texts.title = status.title == fileNameFromPath(path) ? QString() : status.title;
        }
        // An empty choice means that the engine's title adds nothing, and the row's own title
        // stays.
        if (!texts.title.isEmpty()) {
            setTextIfChanged(np->titleLabel, texts.title);
            setColumnIfChanged(m_currentRow, Title, texts.title);
        }
    }
    if (m_currentRow) {
        // An empty field means the engine has no value, so what the row shows is kept. This
        // applies to artist, album and length alike.
        if (!status.artist.isEmpty()) {
            setTextIfChanged(np->artistLabel, status.artist);
            setColumnIfChanged(m_currentRow, Artist, status.artist);
        }
        if (!status.album.isEmpty()) {
            setTextIfChanged(np->albumLabel, status.album);
            setColumnIfChanged(m_currentRow, Album, status.album);
        }
        if (status.lengthMs > 0)
            setColumnIfChanged(m_currentRow, Duration, lengthText(status.lengthMs));
    }

    // The address is remembered even when it is not a local file, so it is looked at once. Only
    // local pictures are passed on; for others the cover set by playItem() stays.
    if (status.artworkUrl != m_cachedArtworkUrl) {
        m_cachedArtworkUrl = status.artworkUrl;
        const QUrl art(status.artworkUrl);
        if (m_currentRow && art.isLocalFile())
            np->artwork->setMediaSource(localFileOf(path), art.toLocalFile());
    }

    const qint64 lengthSeconds = qMax<qint64>(0, status.lengthMs) / 1000;
    // The text is built again only when one of its parts changes. The length is compared in whole
    // seconds because it is shown in them, so 180,200 and 180,900 ms count as equal.
    if (path != texts.infoPath || status.stateText != texts.infoState
        || lengthSeconds != texts.infoLengthSeconds || status.hasVideo != texts.infoVideo
        || status.audioDescription != texts.infoAudio) {
        texts.infoPath = path;
        texts.infoState = status.stateText;
        texts.infoLengthSeconds = lengthSeconds;
        texts.infoVideo = status.hasVideo;
        texts.infoAudio = status.audioDescription;
        texts.info
            = QStringLiteral("Source: %1\n\nState: %2\nDuration: %3\nOutput: %4\n%5")
                  .arg(path, status.stateText, lengthText(status.lengthMs),
                      status.hasVideo ? QStringLiteral("Embedded video") : QStringLiteral("Audio"),
                      status.audioDescription);
    }
    setTextIfChanged(m_playlistCard->infoLabel, texts.info);

    // Page 1 of the stack is the video and page 0 the artwork. What the engine reports decides,
    // not the suffix that playItem() looked at.
    np->artStack->setCurrentIndex(status.hasVideo ? 1 : 0);
    np->openVideoButton->setVisible(status.hasVideo);

    // A media that failed (an engine error, or an end without anything played) marks its row
    // once; the automatic advance then moves on.
    const bool newFailure = status.failed && !m_failureHandled;
    // There are three cases in order of weight: a new failure becomes a note, a stop reason stays
    // until the next start, otherwise the state is shown. The last two give way while a note is
    // being held.
    if (newFailure) {
        m_failureHandled = true;
        setUnplayable(m_currentRow, true);
        showStatusNote(kPlaybackFailedText);
    } else if (!m_stopReason.isEmpty()) {
        setStatusLine(m_stopReason);
    } else {
        setStatusLine(status.failed ? kPlaybackFailedText : status.stateText);
    }
    // A row that failed before and plays now loses its mark, so that step() no longer passes it
    // over.
    if (status.playing && isUnplayable(m_currentRow))
        setUnplayable(m_currentRow, false);

    // The slider and the time label show one position: while the slider is held (or the
    // engine has not reached a clicked place yet), the place it shows.
    QSlider *seek = np->seekSlider;
    // 0 means that no hold is active; it is restored as soon as the time is up.
    if (m_manualSeekUntilMs != 0 && QDateTime::currentMSecsSinceEpoch() >= m_manualSeekUntilMs)
        m_manualSeekUntilMs = 0;
    const bool held = seek->isSliderDown() || m_manualSeekUntilMs != 0;
    qint64 shownMs = status.positionMs;
    // While held, the time comes from the handle: the value 5,000 in a track of 200,000 ms shows
    // 100,000. An unknown length of 0 gives 0.
    if (held)
        shownMs = qint64(seek->value()) * status.lengthMs / kSeekRange;
    else
        setSeekValue(
            status.lengthMs > 0 ? int(status.positionMs * kSeekRange / status.lengthMs) : 0);

    const qint64 positionSeconds = qMax<qint64>(0, shownMs) / 1000;
    // Statuses come more often than the seconds change, so the text is formatted only when a shown
    // second does.
    if (positionSeconds != texts.positionSeconds || lengthSeconds != texts.timeLengthSeconds) {
        texts.positionSeconds = positionSeconds;
        texts.timeLengthSeconds = lengthSeconds;
        texts.time
            = formatDuration(shownMs) + QStringLiteral("  /  ") + lengthText(status.lengthMs);
    }
    setTextIfChanged(np->timeLabel, texts.time);
    const bool animate
        = status.playing && m_session.value(QStringLiteral("animateSpectrum")).toBool(true);
    np->statusAnalyzer->setActive(animate);
    np->statusAnalyzer->setLevels(status.spectrum);
    SpectrumAnalyzer *tabAnalyzer = m_playlistCard->visualizerAnalyzer;
    tabAnalyzer->setActive(animate);
    // The analyzer on a hidden tab gets no levels, which saves work nobody would see. It is still
    // switched on or off above, so it is in the right state when its tab opens.
    if (tabAnalyzer->isVisible())
        tabAnalyzer->setLevels(status.spectrum);

    setTextIfChanged(np->audioLabel, status.audioDescription);

    // The labels are settled by now, so the lyrics card gets the title and artist this status may
    // have brought.
    if (m_currentRow) {
        m_lyrics->setNowPlaying(np->titleLabel->text(), lyricsArtist());
        m_lyrics->setDuration(status.lengthMs);
        m_lyrics->setPosition(status.positionMs);
    }

    // Comes last because step() may start another row and change m_currentRow and the labels used
    // above. A failed track that the user started does not advance, so its message stays; as the
    // end is tested in the else branch, one status cannot step twice.
    if (newFailure) {
        if (m_advancing)
            step(+1, true);
    } else if (status.ended) {
        step(+1, true);
    }
}

void MainWindow::setSeekValue(int value)
{
    QSlider *seek = m_nowPlaying->seekSlider;
    if (seek->value() != value)
        seek->setValue(value);
}

QString MainWindow::lyricsArtist() const
{
    // The web entry's placeholder is no artist to search lyrics for or to write into them.
    const QString artist = m_nowPlaying->artistLabel->text();
    return artist == kWebArtistText && m_currentRow && m_currentRow->text(Artist) == unknownText()
        ? unknownText()
        : artist;
}

void MainWindow::showStatusNote(const QString &text)
{
    // Writes past setStatusLine(), so a new note replaces one still being held and starts its time
    // afresh.
    m_statusNoteUntilMs = QDateTime::currentMSecsSinceEpoch() + m_statusNoteHoldMs;
    setStatusText(text);
}

void MainWindow::setStatusLine(const QString &text)
{
    // While a note is held, ordinary state texts are dropped, not queued. The next status after
    // the hold brings the current one.
    if (m_statusNoteUntilMs != 0) {
        if (QDateTime::currentMSecsSinceEpoch() < m_statusNoteUntilMs)
            return;
        m_statusNoteUntilMs = 0;
    }
    setStatusText(text);
}

void MainWindow::setStatusText(const QString &text)
{
    // The status column is narrow beside the analyzer: a long message ("Playback failed. The
    // file may be …") is cut off there, so the label's tool tip carries it whole.
    QLabel *label = m_nowPlaying->statusLabel;
    if (label->text() == text)
        return;
    label->setText(text);
    label->setToolTip(text);
}

// Formats again only when the whole second changes. The returned reference is to a shared member
// that a call with another length overwrites, so copy it if it has to last.
const QString &MainWindow::lengthText(qint64 lengthMs)
{
    const qint64 seconds = qMax<qint64>(0, lengthMs) / 1000;
    if (seconds != m_statusTexts.lengthSeconds) {
        m_statusTexts.lengthSeconds = seconds;
        m_statusTexts.length = formatDuration(lengthMs);
    }
    return m_statusTexts.length;
}

// ---------------------------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Saved before the stop, as stopping may report a new position and overwrite the one to be
    // resumed.
    saveSession();
    m_backend->stop();
    // Tag reads only fill this window's rows. Stopped now, they no longer hold up the end of
    // the process, which waits for the thread pool: with 1,500 rows still being read the
    // process took 2.4 to 3.3 s to end after SIGTERM, and takes under 0.8 s when they stop.
    for (QFutureWatcherBase *work : findChildren<QFutureWatcherBase *>(Qt::FindDirectChildrenOnly))
        work->cancel();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything without URLs, such as plain text, is not accepted, so dropEvent() need not expect
    // it.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // Files and links are gathered into one addPaths call in their dropped order; a folder's
    // files follow when its scan finishes, as they would anyway.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            const QString local = url.toLocalFile();
            // A directory cannot be an entry itself, so it is scanned. A file goes through
            // playlistEntryFor(), which gives it the form the playlist uses.
            const QFileInfo info(local);
            if (info.isDir())
                addFolder(info.absoluteFilePath());
            else
                paths.append(playlistEntryFor(local, QDir::currentPath()));
        } else if (url.scheme() == QLatin1String("http")
            || url.scheme() == QLatin1String("https")) {
            // Only web addresses get here; URLs with other schemes are left out without a message.
            paths.append(url.toString());
        }
    }
    // Dropping adds entries and does not interrupt what is playing. An empty list, as from folders
    // alone, has no effect here.
    addPaths(paths, false);
    event->acceptProposedAction();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A new width can cross the limit of 1,500 px at which the art, the search field and the
    // actions button change.
    updateResponsiveLayout();
}
