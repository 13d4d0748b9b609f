/*
 * Builds the whole sidebar in its constructor, from top to bottom: navigation and action buttons,
 * the folder tree, then a footer with a caption and the background button. It creates, names and
 * arranges the widgets but connects no signals; the public pointers give access to them. Object
 * names and the `navItem` property tie the buttons to rules in the theme's style sheet. The layout
 * hands ownership of the widgets to the panel.
 */
#include "ui/SidebarPanel.h"

#include "library/widgets/LibraryFolderTree.h"
#include "ui/ButtonFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SidebarPanel::SidebarPanel(const QString &backgroundPath, QWidget *parent)
    : GlassPanel(parent)
{
    setObjectName(QStringLiteral("layoutSidebar"));
    setMinimumWidth(180);
    setMaximumWidth(285);
    setProperty("sidebarBackground", backgroundPath);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(8);

    // Names a button and returns it, so that creating, naming and storing it fit in one
    // expression. The theme and other code find widgets by these names.
    const auto named = [](QPushButton *button, const char *name) {
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    nowPlaying
        = named(makeButton(QStringLiteral("◉   Now Playing"), layout), "nowPlayingNavigation");
    library = named(makeButton(QStringLiteral("▱   Library"), layout), "navLibrary");
    playlists = named(makeButton(QStringLiteral("≡   Playlists"), layout), "navPlaylists");
    browseFiles = named(makeButton(QStringLiteral("＋   Browse Files"), layout), "navFiles");
    addFolder = named(makeButton(QStringLiteral("▱   Add Music Folder"), layout), "navFolder");
    openUrl = named(makeButton(QStringLiteral("↗   Open Media URL"), layout), "navUrl");
    settings = named(makeButton(QStringLiteral("⚙   Settings"), layout), "navSettings");
    merch = named(makeButton(QStringLiteral("Merch shop"), layout), "navMerch");
    // This text starts with no glyph that could be turned into an icon, so the icon is set by
    // hand.
    merch->setIcon(uiIcon(QStringLiteral("shopping_bag"), kIconColor));

    // "Now Playing", "Library" and "Playlists" behave as one exclusive choice.
    auto *navigation = new QButtonGroup(this);
    navigation->setExclusive(true);
    for (QPushButton *button : { nowPlaying, library, playlists }) {
        button->setCheckable(true);
        navigation->addButton(button);
    }
    nowPlaying->setChecked(true);

    layout->addSpacing(18);
    layout->addWidget(makeLabel(QStringLiteral("LIBRARY"), QStringLiteral("eyebrow")));
    libraryTree = new LibraryFolderTree;
    libraryTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(libraryTree, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(
        makeLabel(QStringLiteral("MUSIC LIVES\nIN DARKER PLACES"), QStringLiteral("eyebrow")), 1);
    backgroundSettings = new QPushButton;
    backgroundSettings->setObjectName(QStringLiteral("sidebarBackgroundSettings"));
    backgroundSettings->setFixedSize(28, 32);
    backgroundSettings->setIcon(uiIcon(QStringLiteral("more-vertical"), kIconColor));
    backgroundSettings->setToolTip(QStringLiteral("Sidebar background settings"));
    backgroundSettings->setAccessibleName(QStringLiteral("Sidebar background settings"));
    backgroundSettings->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(backgroundSettings);
    layout->addLayout(bottom);

    // Has to come last: widgets in `bottom` become children of the panel when that layout is
    // added, and findChildren sees children only. The style sheet matches `navItem` for the flat,
    // left-aligned look.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setMinimumHeight(32);
        button->setProperty("navItem", true);
    }
}
