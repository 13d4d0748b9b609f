#pragma once

#include "ui/GlassPanel.h"

class LibraryBrowser;
class LyricsCard;
class SpectrumAnalyzer;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

// The "playlist" card: the tabs PLAYLIST, LIBRARY, VISUALIZER, LYRICS and INFO, with the
// search field and the playlist actions menu in the tab bar's corner.
class PlaylistCard : public GlassPanel
{
    Q_OBJECT

public:
    enum Tab { PlaylistTab = 0, LibraryTab = 1, VisualizerTab = 2, LyricsTab = 3, InfoTab = 4 };

    explicit PlaylistCard(const QString &libraryRoot, QWidget *parent = nullptr);

    // Column widths for a viewport of the given width: "#" 42, "Duration" 90, and the rest
    // shared 46/27/27 between title, artist and album.
    void applyDefaultColumnWidths();

    QTabWidget *tabs = nullptr;
    QTreeWidget *playlist = nullptr;
    LibraryBrowser *library = nullptr;
    SpectrumAnalyzer *visualizerAnalyzer = nullptr;
    LyricsCard *lyrics = nullptr;
    QLabel *infoLabel = nullptr;
    QLineEdit *search = nullptr;
    QPushButton *actionsButton = nullptr;
    QMenu *actionsMenu = nullptr;
    QAction *addFilesAction = nullptr;
    QAction *addFolderAction = nullptr;
    QAction *openListAction = nullptr;
    QAction *saveListAction = nullptr;
    QAction *removeSelectedAction = nullptr;
    QAction *clearAction = nullptr;
};
