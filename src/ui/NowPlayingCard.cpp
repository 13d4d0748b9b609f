/*
 * Builds the card that shows the current track and holds its transport controls. The constructor
 * nests the layouts, from the artwork and texts at the top down to the row of buttons, and fills
 * them with placeholder texts. It connects no signals itself, so the code that uses the card has
 * to wire the buttons and sliders kept in its members. Widgets made without a parent get one once
 * their layout joins the card's tree, and are then deleted with the card.
 */
#include "ui/NowPlayingCard.h"

#include "library/widgets/Artwork.h"
#include "ui/ButtonFactory.h"
#include "ui/SpectrumAnalyzer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kArtSide = 296;
// Has to stay at or below kArtSide: the stack is fixed at 296, so a larger minimum would ask for
// more room than the page gets.
constexpr int kMinArtworkSide = 245;
constexpr int kSmallTransport = 40;
constexpr int kPlaySide = 56;

} // namespace

NowPlayingCard::NowPlayingCard(int volume, QWidget *parent)
    : GlassPanel(parent)
{
    setObjectName(QStringLiteral("panel"));
    setProperty("layoutId", QStringLiteral("playing"));
    setMinimumHeight(390);
    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(20, 20, 20, 18);
    card->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    // The stretch of 1 sends spare height to this row; the transport row, added last without a
    // stretch, keeps its natural height at the bottom.
    card->addLayout(top, 1);

    // Cover art and video share one square. The video surface takes the second page's place
    // when it is built.
    artStack = new QStackedWidget;
    artStack->setFixedSize(kArtSide, kArtSide);
    artwork = new Artwork;
    artwork->setMinimumSize(kMinArtworkSide, kMinArtworkSide);
    // The first page added becomes the current one, so the card starts on the artwork (index 0)
    // and the video page is index 1.
    artStack->addWidget(artwork);
    videoSurface = new QWidget;
    // The engine draws into this widget's own native window, made when the first video
    // opens (MainWindow::playItem); its ancestors stay plain widgets.
    videoSurface->setAttribute(Qt::WA_DontCreateNativeAncestors);
    videoSurface->setStyleSheet(QStringLiteral("background:black"));
    artStack->addWidget(videoSurface);
    top->addWidget(artStack, 0, Qt::AlignTop);

    auto *info = new QVBoxLayout;
    info->setSpacing(6);
    top->addLayout(info, 1);

    openVideoButton = new QPushButton(QStringLiteral("Open video player"));
    openVideoButton->setCursor(Qt::PointingHandCursor);
    // Hidden explicitly, so showing the card does not reveal it, and the layout keeps no room for
    // it until it is shown.
    openVideoButton->hide();
    info->addWidget(openVideoButton, 0, Qt::AlignLeft);
    info->addWidget(makeLabel(QStringLiteral("N O W  P L A Y I N G"), QStringLiteral("eyebrow")));

    auto *titleRow = new QHBoxLayout;
    titleLabel = makeLabel(QStringLiteral("Your next requiem"), QStringLiteral("trackTitle"));
    titleLabel->setMinimumHeight(42);
    titleLabel->setMinimumWidth(1); // long titles are cut, never widen the card
    titleRow->addWidget(titleLabel, 1);
    favouriteButton = new QPushButton;
    favouriteButton->setObjectName(QStringLiteral("favoriteHeart"));
    // A click flips the checked state by itself. setChecked from code emits toggled as well
    // whenever the state changes, so displaying another track's state can look like a user's click
    // to a toggled handler.
    favouriteButton->setCheckable(true);
    favouriteButton->setFixedSize(36, 36);
    favouriteButton->setIcon(uiIcon(QStringLiteral("heart"), kIconColor));
    favouriteButton->setIconSize(QSize(24, 24));
    favouriteButton->setToolTip(QStringLiteral("Favorite"));
    favouriteButton->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(favouriteButton);
    info->addLayout(titleRow);

    auto *details = new QHBoxLayout;
    details->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *textsHolder = new QWidget;
    // The fixed width keeps the lyric label beside it from moving when a tag is longer or shorter;
    // that label takes the remaining width.
    textsHolder->setFixedWidth(318);
    textsHolder->setLayout(texts);
    texts->setContentsMargins(0, 0, 0, 0);
    artistLabel
        = makeLabel(QStringLiteral("Open a song. Enter the sound."), QStringLiteral("artist"));
    artistLabel->setMinimumHeight(26);
    albumLabel = makeLabel(QStringLiteral("Unknown album"), QStringLiteral("muted"));
    quoteLabel = makeLabel(
        QStringLiteral("“Even in silence, we are the sound…”"), QStringLiteral("quote"));
    audioLabel = makeLabel(QString(), QStringLiteral("muted"));
    // The audio description ("FLAC (Free Lossless Audio Codec) · 44100 Hz · 2 channels") can
    // be longer than the column is wide.
    audioLabel->setWordWrap(true);
    // An explicit minimum width replaces the one a label derives from its text, so a long tag can
    // be squeezed into the column.
    for (QLabel *label : { artistLabel, albumLabel, quoteLabel, audioLabel }) {
        label->setMinimumWidth(1);
        texts->addWidget(label);
    }
    texts->addStretch();
    details->addWidget(textsHolder);
    // The lyrics card fills this label with the current line.
    heroLyricLabel = new QLabel;
    heroLyricLabel->setObjectName(QStringLiteral("heroLyricLabel"));
    heroLyricLabel->setWordWrap(true);
    heroLyricLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heroLyricLabel->setMinimumHeight(86);
    heroLyricLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    details->addWidget(heroLyricLabel, 1);
    info->addLayout(details, 1);

    auto *statusRow = new QWidget;
    statusRow->setObjectName(QStringLiteral("spectrumStatusRow"));
    statusRow->setFixedHeight(104);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(20);
    statusAnalyzer = new SpectrumAnalyzer;
    statusLayout->addWidget(statusAnalyzer, 0, Qt::AlignBottom);
    auto *progress = new QVBoxLayout;
    progress->setSpacing(6);
    progress->addSpacing(30);
    statusLabel = makeLabel(QStringLiteral("Ready · Local audio & video"), QStringLiteral("muted"));
    statusLabel->setContentsMargins(0, 0, 82, 0);
    statusLabel->setMinimumWidth(1);
    progress->addWidget(statusLabel);
    seekSlider = new QSlider(Qt::Horizontal);
    // The scale is independent of the track's length, which is unknown here, so code using it has
    // to convert from and to time. If the range spans a track of 4 minutes, one step is 240000 /
    // 10000 = 24 ms.
    seekSlider->setRange(0, 10000);
    seekSlider->setToolTip(QStringLiteral("Seek through track"));
    progress->addWidget(seekSlider);
    timeLabel = makeLabel(QStringLiteral("0:00  /  0:00"), QStringLiteral("muted"));
    progress->addWidget(timeLabel);
    progress->addStretch();
    statusLayout->addLayout(progress, 2);
    info->addWidget(statusRow);

    auto *transport = new QHBoxLayout;
    transport->setObjectName(QStringLiteral("transport"));
    transport->setSpacing(12);
    transport->addStretch();
    shuffleButton = makeButton(QStringLiteral("⇄"), transport);
    shuffleButton->setCheckable(true);
    shuffleButton->setToolTip(QStringLiteral("Shuffle"));
    previousButton = makeButton(QStringLiteral("⏮"), transport);
    previousButton->setToolTip(QStringLiteral("Previous"));
    playButton = makeButton(QStringLiteral("▶"), transport);
    playButton->setObjectName(QStringLiteral("play"));
    playButton->setIconSize(QSize(26, 26));
    playButton->setToolTip(QStringLiteral("Play / Pause · Space"));
    stopButton = makeButton(QStringLiteral("■"), transport);
    stopButton->setToolTip(QStringLiteral("Stop"));
    nextButton = makeButton(QStringLiteral("⏭"), transport);
    nextButton->setToolTip(QStringLiteral("Next"));
    repeatButton = makeButton(QStringLiteral("↻ Off"), transport);
    // Fixed, so that a change of the button's text does not shift its neighbours.
    repeatButton->setFixedWidth(82);
    muteButton = makeButton(QStringLiteral("♪"), transport);
    muteButton->setCheckable(true);
    muteButton->setToolTip(QStringLiteral("Mute"));
    // The repeat button is left out because setFixedSize would undo its width of 82. The seven
    // buttons take 5 × 40 + 56 + 82 = 338 px in width, before spacing.
    for (QPushButton *button :
        { shuffleButton, previousButton, stopButton, nextButton, muteButton })
        button->setFixedSize(kSmallTransport, kSmallTransport);
    playButton->setFixedSize(kPlaySide, kPlaySide);
    volumeSlider = new QSlider(Qt::Horizontal);
    volumeSlider->setRange(0, 100);
    // The range has to be set first: a slider starts with 0 to 99, which would cut a volume of 100
    // to 99. Values outside 0 to 100 are clamped, so 130 becomes 100.
    volumeSlider->setValue(volume);
    volumeSlider->setMaximumWidth(130);
    volumeSlider->setToolTip(QStringLiteral("Volume"));
    transport->addWidget(volumeSlider);
    // Together with the stretch before the first button, this centres the controls in the card.
    transport->addStretch();
    card->addLayout(transport);
}
