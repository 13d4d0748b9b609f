/*
 * Builds a tabbed playlist panel in its constructor and hands the widgets and menu actions to the
 * owner through public pointers. The pages go into the tab widget first, then the search field and
 * actions button into its corner, and last the menu this button pops up. Opening that menu is the
 * one connection made here; the search field and the actions are left for the owner to wire.
 * Column widths are a separate step, because they are computed from the playlist viewport's
 * current width.
 */
#include "ui/PlaylistCard.h"

#include "library/widgets/LibraryBrowser.h"
#include "lyrics/widgets/LyricsCard.h"
#include "ui/ButtonFactory.h"
#include "ui/SpectrumAnalyzer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMenuGap = 4; // the actions menu opens this far below its button

} // namespace

// The addTab calls run in the order of the Tab enum, so each enumerator equals its page's index; a
// page inserted or moved here needs the same change there. Most widgets start without a parent and
// get one when a layout or the tab widget takes them in.
PlaylistCard::PlaylistCard(const QString &libraryRoot, QWidget *parent)
    : GlassPanel(parent)
{
    setObjectName(QStringLiteral("panel"));
    setProperty("layoutId", QStringLiteral("playlist"));
    setMinimumHeight(200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(12);

    tabs = new QTabWidget;
    layout->addWidget(tabs);

    playlist = new QTreeWidget;
    playlist->setObjectName(QStringLiteral("playlist"));
    playlist->setColumnCount(5);
    playlist->setHeaderLabels({ QStringLiteral("#"), QStringLiteral("Title"),
        QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Duration") });
    // Together with the zero indentation below, this makes the tree look like a flat table, with
    // no space kept for branch arrows.
    playlist->setRootIsDecorated(false);
    playlist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging reorders rows inside this view: with the move action they leave their old place
    // instead of being copied, and the extended selection lets several go at once.
    playlist->setDragDropMode(QAbstractItemView::InternalMove);
    playlist->setDefaultDropAction(Qt::MoveAction);
    playlist->setIndentation(0);
    playlist->setIconSize(QSize(16, 16));
    // The view measures one row and uses its height for the others, which keeps long lists quick
    // but requires rows of equal height.
    playlist->setUniformRowHeights(true);
    playlist->setAlternatingRowColors(true);
    // A right click only emits customContextMenuRequested; the menu has to come from whoever
    // connects to that signal.
    playlist->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = playlist->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // With stretching on, the last column would grow into leftover space and not keep the Duration
    // width set by applyDefaultColumnWidths.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(42);
    header->setToolTip(QStringLiteral(
        "Drag column dividers to resize. Double-click a divider to fit its contents."));
    header->resizeSection(0, 35);
    tabs->addTab(playlist, QStringLiteral("PLAYLIST"));

    library = new LibraryBrowser(libraryRoot, makeButton);
    tabs->addTab(library, QStringLiteral("LIBRARY"));

    auto *visualizerPage = new QWidget;
    auto *visualizerLayout = new QVBoxLayout(visualizerPage);
    // This stretch and the one after the analyzer share the spare height, which centres it
    // vertically.
    visualizerLayout->addStretch();
    visualizerAnalyzer = new SpectrumAnalyzer;
    visualizerAnalyzer->setMinimumHeight(150);
    visualizerLayout->addWidget(visualizerAnalyzer, 0, Qt::AlignHCenter);
    visualizerLayout->addStretch();
    tabs->addTab(visualizerPage, QStringLiteral("VISUALIZER"));

    lyrics = new LyricsCard;
    tabs->addTab(lyrics, QStringLiteral("LYRICS"));

    infoLabel
        = makeLabel(QStringLiteral("Select a song to view its source and playback information."),
            QStringLiteral("muted"));
    infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoLabel->setWordWrap(true);
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tabs->addTab(infoLabel, QStringLiteral("INFO"));

    auto *corner = new QWidget;
    corner->setObjectName(QStringLiteral("playlistCornerBar"));
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 4);
    cornerLayout->setSpacing(8);
    search = new QLineEdit;
    search->setObjectName(QStringLiteral("playlistSearch"));
    search->setPlaceholderText(QStringLiteral("Search playlist…"));
    search->setClearButtonEnabled(true);
    search->setFixedSize(310, 32);
    cornerLayout->addWidget(search);

    actionsButton = new QPushButton(QStringLiteral("Playlist"));
    actionsButton->setObjectName(QStringLiteral("playlistActionsButton"));
    actionsButton->setIcon(uiIcon(QStringLiteral("playlist"), kIconColor));
    actionsButton->setIconSize(QSize(18, 18));
    actionsButton->setCursor(Qt::PointingHandCursor);
    actionsButton->setFixedHeight(32);
    actionsButton->setToolTip(
        QStringLiteral("Playlist actions (Add files, Open/Save list, Remove)"));
    cornerLayout->addWidget(actionsButton);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);

    // Opened by hand from the clicked handler rather than attached with setMenu:
    // PaintCache::lookKey returns 0 for a push button that has a menu, so this way the button
    // stays cacheable.
    actionsMenu = new QMenu(actionsButton);
    addFilesAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("plus"), kIconColor), QStringLiteral("Add files…"));
    addFolderAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("folder"), kIconColor), QStringLiteral("Add music folder…"));
    actionsMenu->addSeparator();
    openListAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("folder"), kIconColor), QStringLiteral("Open list (.m3u / .m3u8)…"));
    saveListAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("save"), kIconColor), QStringLiteral("Save list (.m3u8)…"));
    actionsMenu->addSeparator();
    removeSelectedAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("remove"), kIconColor), QStringLiteral("Remove selected"));
    clearAction = actionsMenu->addAction(
        uiIcon(QStringLiteral("close"), kIconColor), QStringLiteral("Clear playlist"));
    connect(actionsButton, &QPushButton::clicked, this, [this] {
        actionsMenu->popup(
            actionsButton->mapToGlobal(QPoint(0, actionsButton->height() + kMenuGap)));
    });
}

// Call it once the view has been laid out, since it reads the viewport's real width; calling it
// again overwrites widths the user dragged.
void PlaylistCard::applyDefaultColumnWidths()
{
    const int w = playlist->viewport()->width();
    // 132 is the two fixed columns, 42 + 90. At 540 or less the shared part stays at 408 (540 −
    // 132), so the columns keep a total of 540 and can exceed the viewport.
    const int shared = w <= 540 ? 408 : w - 132;
    const int title = int(0.46 * shared);
    const int artist = int(0.27 * shared);
    QHeaderView *header = playlist->header();
    header->resizeSection(0, 42);
    header->resizeSection(1, title);
    header->resizeSection(2, artist);
    // Album takes the remainder, so the pixels lost by truncation are not left as a gap: for w =
    // 1000, shared is 868, title 399, artist 234 and album 235, and with 42 + 90 the sum is 1000
    // again.
    header->resizeSection(3, shared - title - artist);
    header->resizeSection(4, 90);
}
