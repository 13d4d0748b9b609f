#pragma once

#include "playback/MediaStatus.h"

#include <QObject>
#include <QUrl>
#include <qwindowdefs.h>

// The one playback engine every part of the player talks to. All calls happen on the GUI
// thread; `changed` is emitted there too, every poll tick while the engine exists.
class IMediaBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IMediaBackend() override;

    virtual bool open(const QUrl &url) = 0;
    virtual void togglePause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void setVideoWindow(WId window) = 0;
    virtual void setEqualizer(bool enabled, const QList<float> &gains) = 0;
    virtual QList<SubtitleTrack> subtitleTracks() const = 0;
    virtual int currentSubtitleTrack() const = 0;
    virtual bool setSubtitleTrack(int id) = 0;
    virtual bool addSubtitleFile(const QString &path) = 0;
    virtual qint64 subtitleDelay() const = 0;
    virtual bool setSubtitleDelay(qint64 ms) = 0;
    virtual void setSubtitleStyle(const SubtitleStyle &style) = 0;

Q_SIGNALS:
    void changed(const MediaStatus &status);
};
