#pragma once

#include "ui/GlassPanel.h"

class Artwork;
class SpectrumAnalyzer;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QWidget;

// The "playing" card: cover art or video, the now-playing texts, the status row with the
// seek slider, and the transport row. It only builds and exposes its widgets; the main
// window drives them from the playback status.
class NowPlayingCard : public GlassPanel
{
    Q_OBJECT

public:
    explicit NowPlayingCard(int volume, QWidget *parent = nullptr);

    QStackedWidget *artStack = nullptr; // page 0 artwork, page 1 video surface
    Artwork *artwork = nullptr;
    QWidget *videoSurface = nullptr;
    QPushButton *openVideoButton = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *favouriteButton = nullptr;
    QLabel *artistLabel = nullptr;
    QLabel *albumLabel = nullptr;
    QLabel *quoteLabel = nullptr;
    QLabel *audioLabel = nullptr;
    QLabel *heroLyricLabel = nullptr;
    SpectrumAnalyzer *statusAnalyzer = nullptr;
    QLabel *statusLabel = nullptr;
    QSlider *seekSlider = nullptr;
    QLabel *timeLabel = nullptr;
    QPushButton *shuffleButton = nullptr;
    QPushButton *previousButton = nullptr;
    QPushButton *playButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *repeatButton = nullptr;
    QPushButton *muteButton = nullptr;
    QSlider *volumeSlider = nullptr;
};
