/*
 * Builds the widget tree from the outside in: header, a splitter with three columns, footer.
 * Widgets are made without a parent and get one when their layout, splitter or tab widget takes
 * them in. The accent goes on last, over the finished tree, and the play button gets its icon
 * after that. Contents come from constants and row numbers, so equal arguments give the same texts
 * and values. No signals are connected here, and the window is returned without being shown.
 */
#pragma once

// A stand-in for the main window built only from the look's own pieces: the Backdrop with
// glass cards for the sidebar, now playing, playlist, formats, beauty banner, equalizer and
// appearance, the transport buttons, a ten-track playlist with one playing, all under the
// main style sheet and palette. The screenshot test and the repaint benchmark share it.
// Header-only so that the benchmarks (which do not link the test helpers) can include it.

#include "ui/Backdrop.h"
#include "ui/BeautyArtwork.h"
#include "ui/FormatsBar.h"
#include "ui/GlassPanel.h"
#include "ui/IconService.h"
#include "ui/PlaylistDelegate.h"
#include "ui/SmoothButton.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace look {

// A set of plain pointers into one widget tree. Copies share the same widgets, and deleting the
// window leaves the other pointers dangling. `window` and `backdrop` are the same object, so
// delete just one of them.
struct Composition
{
    QWidget *window = nullptr; // top level, owns everything
    Backdrop *backdrop = nullptr;
    GlassPanel *sidebar = nullptr;
    SmoothButton *play = nullptr;
    QTreeWidget *playlist = nullptr;
    FormatsBar *formats = nullptr;
    QSlider *seek = nullptr;
    // In the order of Theme::accentSwatches(), so an index here is an index there.
    QList<QPushButton *> swatches;
};

// The label has no parent until a layout takes it. The object name works like a style class, not a
// unique id: build() gives several labels the name "eyebrow" or "muted", so looking one up by name
// may find another.
inline QLabel *label(const QString &text, const char *objectName)
{
    auto *l = new QLabel(text);
    l->setObjectName(QLatin1String(objectName));
    return l;
}

// The id is stored as a dynamic property, separate from the object name, so a card can carry both:
// the sidebar has the id "sidebar" and the name "layoutSidebar".
inline GlassPanel *card(const char *layoutId, QWidget *parent = nullptr)
{
    GlassPanel *frame = panel(parent);
    frame->setProperty("layoutId", QLatin1String(layoutId));
    return frame;
}

// Ten generated tracks; `playingRow` shows as the current, selected row.
inline void fillPlaylist(QTreeWidget *playlist, int playingRow)
{
    static const char *const titles[]
        = { "Requiem for the Last Candle", "Cathedral of Ash", "Thorns Beneath the Moon",
              "Vesper Bells", "A Crown of Glass", "Nocturne in Crimson", "The Hollow Choir",
              "Ravens over Ardent Stone", "Litany of Embers", "When the Rose Window Burns" };
    static const char *const artists[] = { "Umbravox", "Sable Choir", "The Vigil" };
    static const char *const albums[] = { "Ardentide", "Night Offices" };
    static const char *const suffixes[] = { "mp3", "flac", "ogg", "m4a", "wav" };
    // The loop may not run past the ten titles, which are indexed directly. The shorter lists wrap
    // round with a modulo: row 7 gets artist 7 % 3 = 1, album 7 % 2 = 1 and suffix 7 % 5 = 2,
    // "ogg".
    for (int i = 0; i < 10; ++i) {
        auto *item = new QTreeWidgetItem(playlist);
        item->setText(0, QString::number(i + 1));
        // The path and the icon below take the same suffix, so they agree: row 6 is
        // /music/track7.flac with the flac icon.
        item->setData(0, Qt::UserRole,
            QStringLiteral("/music/track%1.%2").arg(i + 1).arg(QLatin1String(suffixes[i % 5])));
        // Rows count from 0, so the third and sixth tracks are the favourites.
        item->setData(0, PlaylistDelegate::kFavouriteRole, i == 2 || i == 5);
        item->setText(1, QLatin1String(titles[i]));
        item->setIcon(1, Icons::suffixIcon(QLatin1String(suffixes[i % 5])));
        item->setText(2, QLatin1String(artists[i % 3]));
        item->setText(3, QLatin1String(albums[i % 2]));
        // Row 4 gives 3 + 4 % 4 = 3 minutes and 68 % 60 = 8 seconds. The seconds are padded to two
        // digits, so it reads 3:08 and not 3:8.
        item->setText(
            4, QStringLiteral("%1:%2").arg(3 + i % 4).arg((i * 17) % 60, 2, 10, QLatin1Char('0')));
    }
    // Has to follow the loop, because topLevelItem() returns null for a row that does not exist. A
    // `playingRow` outside 0..9 therefore leaves no track current.
    playlist->setCurrentItem(playlist->topLevelItem(playingRow));
}

// Needs a running QApplication. `accent` must be a colour string QColor can parse, since the pause
// icon is coloured from it. The caller owns the returned window and has to delete it.
inline Composition build(const QString &accent, const QString &background = QString())
{
    Composition c;
    c.backdrop = new Backdrop(background);
    c.window = c.backdrop;
    c.window->setWindowTitle(QStringLiteral("Noctyr Player · Ardentide"));
    auto *root = new QVBoxLayout(c.backdrop);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(12);

    // Header: crest, wordmark and tagline, window buttons.
    auto *header = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("headerLogo"));
    // The fixed size holds the logo's place even when the picture cannot be loaded, so the rest of
    // the header does not move.
    logo->setFixedSize(64, 64);
    logo->setPixmap(QPixmap(QStringLiteral(":/art/header-logo.png"))
                        .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    header->addWidget(logo);
    auto *brand = new QVBoxLayout;
    auto *wordmark = new QLabel;
    wordmark->setObjectName(QStringLiteral("headerWordmark"));
    wordmark->setFixedHeight(44);
    wordmark->setPixmap(QPixmap(QStringLiteral(":/art/header-wordmark.png"))
                            .scaled(490, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    brand->addWidget(wordmark);
    auto *tagline = new QLabel(QStringLiteral("NOCTYR PLAYER · BUILT FOR THE NOCTYR"));
    tagline->setObjectName(QStringLiteral("headerTagline"));
    // A style sheet set on the widget itself wins over one inherited from the window, so these
    // values hold whatever the main sheet says.
    tagline->setStyleSheet(QStringLiteral("font-size:10px;color:#87878d;letter-spacing:2px;"));
    tagline->setFixedHeight(16);
    brand->addWidget(tagline);
    header->addLayout(brand);
    header->addStretch();
    header->addWidget(label(QStringLiteral("A MEDIA PLAYER BY\nA R D E N T I D E"), "eyebrow"));
    auto *donate = new QPushButton(
        Icons::icon(QStringLiteral("heart"), QColor(0xd9, 0xd6, 0xd5)), QStringLiteral("Donate"));
    donate->setObjectName(QStringLiteral("donateButton"));
    header->addWidget(donate);
    for (const char *name : { "minimize", "maximize", "close" }) {
        auto *b = new QPushButton;
        b->setFixedSize(32, 32);
        b->setIcon(Icons::icon(QLatin1String(name), QColor(0xd9, 0xd6, 0xd5)));
        header->addWidget(b);
    }
    root->addLayout(header);

    auto *columns = new QSplitter(Qt::Horizontal);
    // The handles are the gaps between the columns: 20 pixels wide and transparent, so the
    // Backdrop shows through them.
    columns->setHandleWidth(20);
    columns->setStyleSheet(QStringLiteral("QSplitter::handle {background:transparent;}"));
    root->addWidget(columns, 1);

    // Sidebar with its picture and navigation.
    c.sidebar = card("sidebar");
    c.sidebar->setObjectName(QStringLiteral("layoutSidebar"));
    c.sidebar->setProperty("sidebarBackground", GlassPanel::defaultSidebarPicture());
    c.sidebar->setMinimumWidth(180);
    c.sidebar->setMaximumWidth(285);
    auto *side = new QVBoxLayout(c.sidebar);
    side->setContentsMargins(12, 16, 12, 16);
    side->setSpacing(8);
    // A button group is exclusive by default, so checking one navigation button unchecks the
    // other. It does not own its buttons; the sidebar as parent frees the group.
    auto *nav = new QButtonGroup(c.sidebar);
    const QStringList navTexts { QStringLiteral("◉   Now Playing"), QStringLiteral("▱   Library"),
        QStringLiteral("≡   Playlists"), QStringLiteral("＋   Browse Files"),
        QStringLiteral("▱   Add Music Folder"), QStringLiteral("↗   Open Media URL"),
        QStringLiteral("⚙   Settings") };
    for (int i = 0; i < navTexts.size(); ++i) {
        SmoothButton *b = makeSmoothButton(navTexts.at(i), side);
        b->setProperty("navItem", true);
        b->setMinimumHeight(32);
        // The first three entries stay down when chosen and belong to the group. The other four
        // are ordinary push buttons and must stay out of it.
        if (i < 3) {
            b->setCheckable(true);
            nav->addButton(b);
        }
        // Comes after setCheckable(), because setChecked() does nothing on a button that is not
        // checkable.
        if (i == 0)
            b->setChecked(true);
    }
    side->addSpacing(18);
    side->addWidget(label(QStringLiteral("LIBRARY"), "eyebrow"));
    side->addStretch();
    side->addWidget(label(QStringLiteral("MUSIC LIVES\nIN DARKER PLACES"), "eyebrow"));
    columns->addWidget(c.sidebar);

    // Main column: now playing, playlist, formats.
    auto *mainColumn = new QWidget;
    mainColumn->setObjectName(QStringLiteral("layoutMain"));
    auto *mainLayout = new QVBoxLayout(mainColumn);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(20);
    GlassPanel *playing = card("playing");
    playing->setMinimumHeight(390);
    auto *playingLayout = new QVBoxLayout(playing);
    playingLayout->setContentsMargins(20, 20, 20, 18);
    auto *top = new QHBoxLayout;
    auto *art = new QLabel;
    art->setFixedSize(296, 296);
    // Scaling by expanding fills the square and lets the longer side stick out, and the copy then
    // cuts a square from it. A 1200x800 picture would become 444x296, of which columns 90 to 385
    // remain.
    art->setPixmap(QPixmap(QStringLiteral(":/art/cathedral.png"))
                       .scaled(296, 296, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                       .copy(90, 0, 296, 296));
    top->addWidget(art);
    auto *info = new QVBoxLayout;
    info->addWidget(label(QStringLiteral("N O W  P L A Y I N G"), "eyebrow"));
    info->addWidget(label(QStringLiteral("Cathedral of Ash"), "trackTitle"));
    info->addWidget(label(QStringLiteral("Sable Choir"), "artist"));
    info->addWidget(label(QStringLiteral("Night Offices"), "muted"));
    info->addWidget(label(QStringLiteral("“Even in silence, we are the sound…”"), "quote"));
    info->addStretch();
    auto *status = new QVBoxLayout;
    status->addWidget(label(QStringLiteral("Playing · MP3 · 44.1 kHz · 320 kbps"), "muted"));
    c.seek = new QSlider(Qt::Horizontal);
    c.seek->setRange(0, 10000);
    // Matches the time label below: 1:24 of 3:53 is 84 / 233, about 36 %, and 3600 is 36 % of
    // 10000. Change them together.
    c.seek->setValue(3600);
    status->addWidget(c.seek);
    status->addWidget(label(QStringLiteral("1:24  /  3:53"), "muted"));
    info->addLayout(status);
    top->addLayout(info, 1);
    playingLayout->addLayout(top);
    auto *transport = new QHBoxLayout;
    transport->setObjectName(QStringLiteral("transport"));
    transport->setSpacing(12);
    // This stretch and the one after the volume slider share the spare width, which centres the
    // row.
    transport->addStretch();
    const QList<QPair<QString, QSize>> transportButtons {
        { QStringLiteral("⇄"), QSize(40, 40) },
        { QStringLiteral("⏮"), QSize(40, 40) },
        { QStringLiteral("▶"), QSize(56, 56) },
        { QStringLiteral("■"), QSize(40, 40) },
        { QStringLiteral("⏭"), QSize(40, 40) },
        { QStringLiteral("↻ Off"), QSize(82, 40) },
        { QStringLiteral("♪"), QSize(40, 40) },
    };
    for (const auto &[text, size] : transportButtons) {
        SmoothButton *b = makeSmoothButton(text, transport);
        b->setFixedSize(size);
        // The play button is recognised by its glyph. If the glyph changes in the list above but
        // not here, `c.play` stays null and the setText() near the end of build() dereferences it.
        if (text == QStringLiteral("▶")) {
            b->setObjectName(QStringLiteral("play"));
            b->setIconSize(QSize(26, 26));
            c.play = b;
        }
    }
    auto *volume = new QSlider(Qt::Horizontal);
    volume->setRange(0, 100);
    volume->setValue(70);
    volume->setMaximumWidth(130);
    transport->addWidget(volume);
    transport->addStretch();
    playingLayout->addLayout(transport);
    // The stretch factors 5, 4 and 0 divide the column's height between this card and the playlist
    // card, while the formats bar gets no share of the spare height.
    mainLayout->addWidget(playing, 5);

    GlassPanel *playlistCard = card("playlist");
    auto *playlistLayout = new QVBoxLayout(playlistCard);
    playlistLayout->setContentsMargins(20, 14, 20, 14);
    auto *tabs = new QTabWidget;
    c.playlist = new QTreeWidget;
    c.playlist->setObjectName(QStringLiteral("playlist"));
    c.playlist->setHeaderLabels({ QStringLiteral("#"), QStringLiteral("Title"),
        QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Duration") });
    c.playlist->setRootIsDecorated(false);
    c.playlist->setIndentation(0);
    c.playlist->setUniformRowHeights(true);
    c.playlist->setAlternatingRowColors(true);
    c.playlist->setIconSize(QSize(16, 16));
    // A view does not take ownership of its delegate, so the playlist is also made its parent.
    c.playlist->setItemDelegate(new PlaylistDelegate(c.playlist));
    c.playlist->header()->setMinimumSectionSize(42);
    // The sections exist only once setHeaderLabels() has made the five columns. Duration gets no
    // width here: a tree view's last section stretches over what is left.
    c.playlist->header()->resizeSection(0, 42);
    c.playlist->header()->resizeSection(1, 330);
    c.playlist->header()->resizeSection(2, 190);
    c.playlist->header()->resizeSection(3, 190);
    // Row 1 is "Cathedral of Ash" by Sable Choir from Night Offices, the same track the now
    // playing card names. Another row would make the two disagree.
    fillPlaylist(c.playlist, 1);
    tabs->addTab(c.playlist, QStringLiteral("PLAYLIST"));
    // Empty pages are enough, because the first tab added is the current one and these just put
    // their names on the tab bar.
    for (const char *name : { "LIBRARY", "VISUALIZER", "LYRICS", "INFO" })
        tabs->addTab(new QWidget, QLatin1String(name));
    auto *corner = new QWidget;
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 4);
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("playlistSearch"));
    search->setPlaceholderText(QStringLiteral("Search playlist…"));
    search->setFixedSize(310, 32);
    cornerLayout->addWidget(search);
    auto *actions
        = new QPushButton(Icons::icon(QStringLiteral("playlist"), QColor(0xd9, 0xd6, 0xd5)),
            QStringLiteral("Playlist"));
    actions->setObjectName(QStringLiteral("playlistActionsButton"));
    actions->setFixedHeight(32);
    cornerLayout->addWidget(actions);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    playlistLayout->addWidget(tabs);
    mainLayout->addWidget(playlistCard, 4);

    c.formats = new FormatsBar;
    mainLayout->addWidget(c.formats, 0);
    columns->addWidget(mainColumn);

    // Rail: beauty banner, equalizer, appearance.
    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("layoutRail"));
    rail->setMinimumWidth(380);
    rail->setMaximumWidth(460);
    auto *railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->setSpacing(20);
    GlassPanel *beauty = card("beauty");
    auto *beautyLayout = new QVBoxLayout(beauty);
    beautyLayout->setContentsMargins(20, 20, 20, 20);
    // An empty widget that holds the banner's place in the card. It goes into the layout before
    // BeautyArtwork is constructed with it and the Backdrop.
    auto *anchor = new QWidget;
    beautyLayout->addWidget(anchor);
    new BeautyArtwork(anchor, c.backdrop);
    railLayout->addWidget(beauty);

    GlassPanel *equalizer = card("equalizer");
    auto *eqLayout = new QVBoxLayout(equalizer);
    eqLayout->setContentsMargins(20, 20, 20, 20);
    eqLayout->addWidget(label(QStringLiteral("EQUALIZER"), "section"));
    auto *bands = new QGridLayout;
    const char *bandNames[] = { "60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K" };
    for (int i = 0; i < 10; ++i) {
        auto *s = new QSlider(Qt::Vertical);
        s->setRange(-20, 20);
        // Spreads the sliders without random numbers: the products modulo 11 run 0, 7, 3, 10, 6,
        // 2, 9, 5, 1, 8, which gives -5, 2, -2, 5, 1, -3, 4, 0, -4, 3. That is well inside the
        // range of -20 to 20.
        s->setValue((i * 7) % 11 - 5);
        s->setMinimumHeight(120);
        bands->addWidget(s, 0, i, Qt::AlignHCenter);
        bands->addWidget(label(QLatin1String(bandNames[i]), "band"), 1, i, Qt::AlignHCenter);
    }
    eqLayout->addLayout(bands);
    railLayout->addWidget(equalizer);

    GlassPanel *appearance = card("appearance");
    auto *appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->setContentsMargins(20, 20, 20, 20);
    appearanceLayout->addWidget(label(QStringLiteral("SKINS & APPEARANCE"), "section"));
    auto *swatchRow = new QHBoxLayout;
    auto *group = new QButtonGroup(appearance);
    for (const QString &colour : Theme::accentSwatches()) {
        auto *swatch = new QPushButton;
        // Takes both the swatch's own colour and the accent in use, so it is called for each
        // swatch with the same `accent`.
        Theme::applySwatchStyle(swatch, colour, accent);
        group->addButton(swatch);
        swatchRow->addWidget(swatch);
        c.swatches.append(swatch);
    }
    swatchRow->addStretch();
    appearanceLayout->addLayout(swatchRow);
    auto *bgButtons = new QHBoxLayout;
    bgButtons->addWidget(
        new QPushButton(Icons::icon(QStringLiteral("folder"), QColor(0xd9, 0xd6, 0xd5)),
            QStringLiteral("Choose background…")));
    bgButtons->addWidget(
        new QPushButton(Icons::icon(QStringLiteral("close"), QColor(0xd9, 0xd6, 0xd5)),
            QStringLiteral("Clear background")));
    appearanceLayout->addLayout(bgButtons);
    appearanceLayout->addStretch();
    auto *motto = label(QStringLiteral("DIFFERENT SOUNDS. A DARKER YOU."), "eyebrow");
    motto->setAlignment(Qt::AlignCenter);
    appearanceLayout->addWidget(motto);
    // The one card in the rail with a stretch factor, so it takes the spare height. Inside it, the
    // stretch before the motto keeps that line at the bottom.
    railLayout->addWidget(appearance, 1);
    columns->addWidget(rail);
    // Works on the columns already in the splitter, so it follows the three addWidget() calls. 260
    // and 420 lie within the side columns' width limits, and the stretch factor sends extra width
    // to the middle. At 1680 pixels, less 40 for margins, 40 for handles and 680 for the sides,
    // the main column would get 920.
    columns->setSizes({ 260, 1, 420 });
    columns->setStretchFactor(1, 1);

    auto *footer = new QHBoxLayout;
    footer->addWidget(label(QStringLiteral("Noctyr Player  1.1.6"), "muted"));
    footer->addStretch();
    footer->addWidget(label(QStringLiteral("Ardentide   |   Built for the Noctyr."), "muted"));
    root->addLayout(footer);

    // Called once the tree is complete, so that the window it is given already contains the
    // widgets built above.
    applyAccentTo(c.window, accent);
    // The window's own step: the play button shows the accent-coloured pause while playing.
    c.play->setText(QString());
    // The glyph was cleared just before, since a button with both text and icon would draw them
    // side by side.
    c.play->setIcon(Icons::icon(QStringLiteral("pause"), QColor(accent)));
    // A fixed 16:9 size, so that screenshots and repaint timings start from the same geometry.
    c.window->resize(1680, 945);
    return c;
}

} // namespace look
