#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One snapshot of everything the engine knows about playback, emitted about thirty times a
// second. Consumers take what they need; there is no separate "state changed" signal.
struct MediaStatus
{
    QString title;
    QString artist;
    QString album;
    QString artworkUrl;
    QString stateText;
    QString audioDescription;
    qint64 positionMs = 0;
    qint64 lengthMs = 0;
    double videoAspect = 0.0;
    QList<float> spectrum;
    bool playing = false;
    bool hasVideo = false;
    bool ended = false;
    bool failed = false;
};

Q_DECLARE_METATYPE(MediaStatus)

struct SubtitleTrack
{
    int id = 0;
    QString name;
};

struct SubtitleStyle
{
    bool autoLoad = true;
    int fontSize = 20;
    int color = 0xFFFFFF;
    int outline = 2;
    int margin = 20;
};
