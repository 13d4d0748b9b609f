#pragma once

#include "ui/GlassPanel.h"

class LibraryFolderTree;
class QPushButton;
class QWidget;

// The sidebar column ("layoutSidebar"): navigation and file buttons, the library folder tree
// and the sidebar background button.
class SidebarPanel : public GlassPanel
{
    Q_OBJECT

public:
    SidebarPanel(const QString &backgroundPath, QWidget *parent = nullptr);

    QPushButton *nowPlaying = nullptr;
    QPushButton *library = nullptr;
    QPushButton *playlists = nullptr;
    QPushButton *browseFiles = nullptr;
    QPushButton *addFolder = nullptr;
    QPushButton *openUrl = nullptr;
    QPushButton *settings = nullptr;
    QPushButton *merch = nullptr;
    LibraryFolderTree *libraryTree = nullptr;
    QPushButton *backgroundSettings = nullptr;
};
