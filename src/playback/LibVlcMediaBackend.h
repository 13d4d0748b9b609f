#pragma once

#include "playback/IMediaBackend.h"
#include "playback/MediaProgress.h"
#include "playback/SpectrumTap.h"

#include <QMutex>
#include <QStringList>
#include <QTimer>

#include <cstdint>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;

// IMediaBackend on libVLC 3. The engine is created 50 ms after construction (or at the first
// open), polled every 33 ms on the GUI thread, and never calls back into the interface: no
// libVLC event callbacks are attached to the audible player. A second, silent player decodes
// the same media into PCM callbacks for the spectrum.
class LibVlcMediaBackend : public IMediaBackend
{
    Q_OBJECT

public:
    // `extraEngineArgs` are appended to the engine's own arguments; tests use it for an audio
    // output that needs no sound card (for example "--aout=adummy").
    explicit LibVlcMediaBackend(const QStringList &extraEngineArgs = {});
    ~LibVlcMediaBackend() override;

    bool open(const QUrl &url) override;
    void togglePause() override;
    void stop() override;
    void seek(qint64 ms) override;
    void setVolume(int volume) override;
    void setMuted(bool muted) override;
    void setVideoWindow(WId window) override;
    void setEqualizer(bool enabled, const QList<float> &gains) override;
    QList<SubtitleTrack> subtitleTracks() const override;
    int currentSubtitleTrack() const override;
    bool setSubtitleTrack(int id) override;
    bool addSubtitleFile(const QString &path) override;
    qint64 subtitleDelay() const override;
    bool setSubtitleDelay(qint64 ms) override;
    void setSubtitleStyle(const SubtitleStyle &style) override;

    // The engine arguments an instance is created with, in order (extra arguments last).
    QStringList engineArguments() const;
    // True once an instance and player exist.
    bool hasEngine() const { return m_player != nullptr; }
    // How many times an engine was created; a style change shows up here at the next open.
    int engineGeneration() const { return m_engineGeneration; }
    // The output window the live player holds (0 without an engine). libVLC's dummy and file
    // audio outputs ignore volume and mute, so the window is what tests can read back.
    WId playerVideoWindow() const;
    // The subtitle file `open` attaches for a local video, or empty (exposed for tests).
    static QString findSubtitleFor(const QString &mediaPath);

    static constexpr int kPollIntervalMs = 33;
    static constexpr qint64 kMaxSubtitleBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxSubtitleDelayMs = 600000;

protected:
    // Makes the silent player that feeds the spectrum, on the live instance. Without one (a
    // subclass in the tests returns none) playback goes on and the bands stay at zero.
    virtual libvlc_media_player_t *createAnalysisPlayer();

private:
    bool ensureInstance();
    void poll();
    void clearMediaInfo();
    void forgetPausedReadings(bool untilThePauseEnds = false);
    void applyEqualizer();
    void applyVideoWindow();
    libvlc_media_t *makeMedia(const QUrl &url) const;

    // Spectrum tap (audio thread callbacks share state under m_spectrumLock).
    void startAnalysis(const QUrl &url);
    void stopAnalysis();
    void clearSpectrum();
    QList<float> takeSpectrum(bool playing);
    void onSamples(const void *samples, unsigned count, qint64 pts);
    static void playCallback(void *opaque, const void *samples, unsigned count, int64_t pts);
    static void flushCallback(void *opaque, int64_t pts);

    QStringList m_extraArgs;
    libvlc_instance_t *m_instance = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    libvlc_media_player_t *m_analysisPlayer = nullptr;
    QTimer m_pollTimer;
    int m_engineGeneration = 0;

    bool m_endedReported = false;
    // Position and length as shown, and whether the media ended without ever playing.
    MediaProgress m_progress;
    // While the player is paused its time, length and video output stand still: once they
    // have read the same on enough polls in a row, the poll stops asking libVLC for them (it
    // keeps reading the state and the media) until the state changes. A paused player then
    // costs one player and one media query a tick. A seek or a new video window during the
    // pause may land late, so after one the readings go on until the pause ends.
    int m_steadyPausedPolls = 0;
    bool m_lastHasVideo = false;
    qint64 m_lastPositionMs = -1;
    qint64 m_lastLengthMs = -1;
    SubtitleStyle m_subtitleStyle;
    bool m_needsRestart = false;
    bool m_muted = false;
    bool m_equalizerEnabled = false;
    int m_volume = 70;
    QList<float> m_equalizerBands;
    WId m_videoWindow = 0;

    // Cached media information, refreshed only when the media or its parse state changes.
    libvlc_media_t *m_cachedMedia = nullptr; // identity only, not owned
    bool m_cachedParsed = false;
    QString m_title;
    QString m_artist;
    QString m_album;
    QString m_artworkUrl;
    QString m_audioDescription;
    double m_videoAspect = 0.0;

    QMutex m_spectrumLock;
    SpectrumTap m_tap;
};
