/*
 * Runs two libVLC players on one instance: one for playback, which the public calls act on, and
 * one whose decoded PCM goes to callbacks for the spectrum. open builds or rebuilds the engine if
 * needed, sets the media and starts both; a timer then has poll read the player and emit one
 * MediaStatus per tick. Volume, mute, equalizer, video window and subtitle style live in members,
 * so they can be set before an engine exists and carry over to its successor. The audio thread
 * shares only the spectrum tap, under m_spectrumLock. Players are released before their instance.
 */
#include "playback/LibVlcMediaBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <vlc/vlc.h>

#include <algorithm>
#include <limits>

namespace {

constexpr int kStartupDelayMs = 50;
constexpr int kParseTimeoutMs = 2500;
constexpr int kSubtitleSlavePriority = 4;
constexpr int kAnalysisChannels = 2;
// Half a second of identical paused readings (libVLC refreshes its times every 250 ms).
constexpr int kSteadyPausedPolls = 15;
constexpr int kEqualizerBands = 10;
// libVLC's equalizer filter takes 12 dB off the signal, which its preamplifier is expected to
// give back: a new equalizer object starts at 0 dB and made everything about 12 dB quieter
// the moment it was switched on, even with every band flat (measured on the file output).
// Its own "Flat" preset uses this value too.
constexpr float kUnityPreampDb = 12.0f;

// The order is a preference: findSubtitleFor tries the extensions from first to last. Entries are
// lower case, so callers lower a suffix before looking it up.
const QStringList &subtitleExtensions()
{
    static const QStringList extensions { QStringLiteral("srt"), QStringLiteral("ass"),
        QStringLiteral("ssa"), QStringLiteral("vtt") };
    return extensions;
}

QString stateText(libvlc_state_t state)
{
    switch (state) {
    case libvlc_Opening:
        return QStringLiteral("Connecting…");
    case libvlc_Buffering:
        return QStringLiteral("Buffering…");
    case libvlc_Playing:
        return QStringLiteral("Playing");
    case libvlc_Paused:
        return QStringLiteral("Paused");
    case libvlc_Stopped:
        return QStringLiteral("Stopped");
    case libvlc_Ended:
        return QStringLiteral("Finished");
    case libvlc_Error:
        return QStringLiteral("Playback failed");
    case libvlc_NothingSpecial:
    default:
        return QStringLiteral("Ready");
    }
}

// libVLC hands over an allocated string, so the text is copied into a QString before libvlc_free.
// A missing entry gives an empty string.
QString takeMeta(libvlc_media_t *media, libvlc_meta_t meta)
{
    char *value = libvlc_media_get_meta(media, meta);
    if (!value)
        return {};
    const QString text = QString::fromUtf8(value);
    libvlc_free(value);
    return text;
}

// Whether the engine decoded any audio or video of the media; a text file named .mp3 or an
// unreachable URL ends with none.
bool decodedAnything(libvlc_media_player_t *player)
{
    // The player returns its media with an added reference, which is dropped as soon as the
    // counters are copied into `stats`.
    libvlc_media_t *media = libvlc_media_player_get_media(player);
    if (!media)
        return false;
    libvlc_media_stats_t stats {};
    const bool known = libvlc_media_get_stats(media, &stats);
    libvlc_media_release(media);
    return known && (stats.i_decoded_audio > 0 || stats.i_decoded_video > 0);
}

// The limit is inclusive: a file of exactly 8388608 bytes passes. A missing path or a directory
// fails isFile.
bool isSmallRegularFile(const QFileInfo &info)
{
    return info.isFile() && info.size() <= LibVlcMediaBackend::kMaxSubtitleBytes;
}

} // namespace

LibVlcMediaBackend::LibVlcMediaBackend(const QStringList &extraEngineArgs)
    : m_extraArgs(extraEngineArgs)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &LibVlcMediaBackend::poll);
    // The engine starts a moment later so that the window shows first.
    QTimer::singleShot(kStartupDelayMs, this, [this] {
        // An open within the delay may have built the engine already, and a second ensureInstance
        // would stop what it started. If creation fails the timer runs all the same; poll returns
        // early until a later open brings a player.
        if (!m_instance || !m_player || m_needsRestart)
            ensureInstance();
        if (!m_pollTimer.isActive())
            m_pollTimer.start();
    });
}

// Both players are stopped before any member goes away, because the analysis callbacks hold a raw
// `this` and use m_tap and m_spectrumLock. The instance is released last, as both players were
// made on it.
LibVlcMediaBackend::~LibVlcMediaBackend()
{
    m_pollTimer.stop();
    clearMediaInfo();
    if (m_player)
        libvlc_media_player_stop(m_player);
    stopAnalysis();
    if (m_player)
        libvlc_media_player_release(m_player);
    if (m_instance)
        libvlc_release(m_instance);
}

// The subtitle look is passed as instance arguments, which is why a style change needs a new
// engine. Values are clamped here and not in setSubtitleStyle: a font size of 40 is passed as 30.
// The colour keeps its low 24 bits and is written in decimal, so white becomes 16777215.
QStringList LibVlcMediaBackend::engineArguments() const
{
    QStringList args {
        QStringLiteral("--no-video-title-show"),
        QStringLiteral("--no-metadata-network-access"),
        QStringLiteral("--spu"),
        QStringLiteral("--quiet"),
        QStringLiteral("--plugins-cache"),
        QStringLiteral("--freetype-rel-fontsize=%1")
            .arg(std::clamp(m_subtitleStyle.fontSize, 10, 30)),
        QStringLiteral("--freetype-color=%1").arg(m_subtitleStyle.color & 0xFFFFFF),
        QStringLiteral("--freetype-outline-thickness=%1")
            .arg(std::clamp(m_subtitleStyle.outline, 0, 5)),
        QStringLiteral("--sub-margin=%1").arg(std::clamp(m_subtitleStyle.margin, 0, 150)),
    };
    args.append(m_extraArgs);
    return args;
}

// Builds the new instance and player completely before touching the old ones. On failure it
// returns false with the old engine still in place and m_needsRestart unchanged, so the next open
// tries again.
bool LibVlcMediaBackend::ensureInstance()
{
    const QStringList args = engineArguments();
    // argv below holds bare pointers into these byte arrays, so `encoded` has to stay alive and
    // unmodified until libvlc_new returns.
    QList<QByteArray> encoded;
    encoded.reserve(args.size());
    for (const QString &arg : args)
        encoded.append(arg.toUtf8());
    std::vector<const char *> argv;
    argv.reserve(encoded.size());
    for (const QByteArray &arg : std::as_const(encoded))
        argv.push_back(arg.constData());

    libvlc_instance_t *instance = libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (!instance)
        return false;
    libvlc_media_player_t *player = libvlc_media_player_new(instance);
    if (!player) {
        libvlc_release(instance);
        return false;
    }

    clearMediaInfo();
    if (m_player)
        libvlc_media_player_stop(m_player);
    // The analysis player was also made on the old instance and must be gone before that instance
    // is released.
    stopAnalysis();
    // The old player goes before the old instance it was made on.
    if (m_player)
        libvlc_media_player_release(m_player);
    m_player = player;
    if (m_instance)
        libvlc_release(m_instance);
    m_instance = instance;
    m_needsRestart = false;
    ++m_engineGeneration;
    forgetPausedReadings();

    // A fresh player knows none of the earlier settings, so the stored ones are applied again.
    // This is also how values set before the first engine take effect.
    applyVideoWindow();
    libvlc_audio_set_volume(m_player, m_volume);
    libvlc_audio_set_mute(m_player, m_muted ? 1 : 0);
    applyEqualizer();
    return true;
}

WId LibVlcMediaBackend::playerVideoWindow() const
{
    return m_player ? libvlc_media_player_get_xwindow(m_player) : 0;
}

// Needs a live m_instance. The caller owns the returned reference and releases it; null means
// libVLC could not create the media. Local files go in as native paths, other URLs in
// percent-encoded form.
libvlc_media_t *LibVlcMediaBackend::makeMedia(const QUrl &url) const
{
    if (url.isLocalFile()) {
        const QByteArray path = QDir::toNativeSeparators(url.toLocalFile()).toUtf8();
        return libvlc_media_new_path(m_instance, path.constData());
    }
    const QByteArray location = url.toEncoded(QUrl::FullyEncoded);
    return libvlc_media_new_location(m_instance, location.constData());
}

// Looks first for the media's exact base name with each known extension, then for names that only
// begin with it. For film.mkv, film.ass is chosen over film.en.srt, although srt comes first in
// the list. completeBaseName strips just the last suffix, so a.b.mkv looks for a.b.srt.
QString LibVlcMediaBackend::findSubtitleFor(const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    const QDir dir = media.absoluteDir();
    const QString base = media.completeBaseName();
    for (const QString &ext : subtitleExtensions()) {
        const QFileInfo candidate(dir.filePath(base + QLatin1Char('.') + ext));
        if (isSmallRegularFile(candidate))
            return candidate.absoluteFilePath();
    }
    const QString prefix = base + QLatin1Char('.');
    // Sorting by name makes the choice repeatable: with film.de.srt and film.en.srt present, the
    // first is taken. Ignoring case also finds Film.SRT, which the exact pass can miss on a
    // case-sensitive file system.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().startsWith(prefix, Qt::CaseInsensitive)
            && subtitleExtensions().contains(file.suffix().toLower()) && isSmallRegularFile(file))
            return file.absoluteFilePath();
    }
    return {};
}

// Returns false for schemes other than local file, http and https, when no engine can be made, and
// when libVLC refuses the media or the start. True means that playback was started, not that
// anything could be decoded; poll reports later failures.
bool LibVlcMediaBackend::open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isLocalFile() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (!m_instance || !m_player || m_needsRestart) {
        if (!ensureInstance())
            return false;
    }
    if (!m_pollTimer.isActive())
        m_pollTimer.start();

    libvlc_media_t *media = makeMedia(url);
    if (!media)
        return false;
    libvlc_media_add_option(media, ":spu");
    // Turns off libVLC's own search for subtitle files, so that autoLoad and findSubtitleFor alone
    // decide what is attached.
    libvlc_media_add_option(media, ":no-sub-autodetect-file");

    if (m_subtitleStyle.autoLoad && url.isLocalFile()) {
        const QString subtitle = findSubtitleFor(url.toLocalFile());
        if (!subtitle.isEmpty()) {
            const QByteArray uri = QUrl::fromLocalFile(subtitle).toEncoded(QUrl::FullyEncoded);
            libvlc_media_slaves_add(
                media, libvlc_media_slave_type_subtitle, kSubtitleSlavePriority, uri.constData());
        }
    }

    libvlc_media_player_set_media(m_player, media);
    // The cache recognises a media by its address alone. A new media could be allocated where the
    // previous one was, so the cache is emptied here to force poll to read afresh.
    clearMediaInfo();
    if (url.isLocalFile())
        libvlc_media_parse_with_options(media, libvlc_media_fetch_local, kParseTimeoutMs);
    // The player took its own reference in set_media, so this one can go.
    libvlc_media_release(media);

    // State left from the previous media is reset before play, so that the new one can report its
    // own end and counts its paused polls from the start.
    m_endedReported = false;
    m_progress.reset();
    forgetPausedReadings();
    const bool started = libvlc_media_player_play(m_player) == 0;
    if (started)
        startAnalysis(url);
    return started;
}

// libVLC's pause call is a toggle, so both players get it together. Clearing the spectrum
// afterwards drops samples gathered before the switch.
void LibVlcMediaBackend::togglePause()
{
    if (!m_player)
        return;
    forgetPausedReadings();
    libvlc_media_player_pause(m_player);
    if (m_analysisPlayer)
        libvlc_media_player_pause(m_analysisPlayer);
    clearSpectrum();
}

void LibVlcMediaBackend::stop()
{
    forgetPausedReadings();
    clearMediaInfo();
    if (m_player)
        libvlc_media_player_stop(m_player);
    stopAnalysis();
}

void LibVlcMediaBackend::seek(qint64 ms)
{
    if (!m_player)
        return;
    // The new position may arrive several polls later. Passing true stops the counting for the
    // rest of this pause, so poll cannot settle on the old position; if the player is playing, the
    // next poll resets the counter to 0.
    forgetPausedReadings(true);
    clearSpectrum();
    libvlc_media_player_set_time(m_player, ms);
    if (m_analysisPlayer)
        libvlc_media_player_set_time(m_analysisPlayer, ms);
}

// The value is stored even without a player, and ensureInstance applies it once there is one.
// setMuted works the same way.
void LibVlcMediaBackend::setVolume(int volume)
{
    m_volume = volume;
    if (m_player)
        libvlc_audio_set_volume(m_player, volume);
}

void LibVlcMediaBackend::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        libvlc_audio_set_mute(m_player, muted ? 1 : 0);
}

void LibVlcMediaBackend::setVideoWindow(WId window)
{
    m_videoWindow = window;
    forgetPausedReadings(true);
    applyVideoWindow();
}

void LibVlcMediaBackend::applyVideoWindow()
{
    if (!m_player)
        return;
    // On X11 the output window is an XID. Handing libVLC 0 would also force its output choice
    // back to "any", overriding an explicit --vout; a fresh player already has that default,
    // so 0 is only passed on to take a window away from a player that had one.
    if (m_videoWindow != 0 || libvlc_media_player_get_xwindow(m_player) != 0)
        libvlc_media_player_set_xwindow(m_player, static_cast<uint32_t>(m_videoWindow));
    // Clicks and keys in the video area belong to the player's widgets.
    libvlc_video_set_mouse_input(m_player, 0);
    libvlc_video_set_key_input(m_player, 0);
}

void LibVlcMediaBackend::setEqualizer(bool enabled, const QList<float> &gains)
{
    m_equalizerEnabled = enabled;
    m_equalizerBands = gains;
    applyEqualizer();
}

// Called on every change and for every new player. A new equalizer object is filled each time, so
// bands without a stored gain stay at 0 dB and gains past the tenth are ignored.
void LibVlcMediaBackend::applyEqualizer()
{
    if (!m_player)
        return;
    libvlc_equalizer_t *equalizer = libvlc_audio_equalizer_new();
    if (!equalizer)
        return;
    libvlc_audio_equalizer_set_preamp(equalizer, kUnityPreampDb);
    const int bands = std::min<int>(static_cast<int>(m_equalizerBands.size()), kEqualizerBands);
    for (int i = 0; i < bands; ++i)
        libvlc_audio_equalizer_set_amp_at_index(
            equalizer, m_equalizerBands.at(i), static_cast<unsigned>(i));
    // A null equalizer switches the filter off. The player keeps no reference to the object, so it
    // is released right after.
    libvlc_media_player_set_equalizer(m_player, m_equalizerEnabled ? equalizer : nullptr);
    libvlc_audio_equalizer_release(equalizer);
}

QList<SubtitleTrack> LibVlcMediaBackend::subtitleTracks() const
{
    QList<SubtitleTrack> tracks;
    if (!m_player)
        return tracks;
    libvlc_track_description_t *list = libvlc_video_get_spu_description(m_player);
    for (libvlc_track_description_t *entry = list; entry; entry = entry->p_next) {
        if (entry->i_id < 0)
            continue; // the engine's "disable" entry
        // The names belong to libVLC's list, so they are copied into QStrings before the list is
        // released. A track with a missing or empty name is shown as "Subtitle".
        const QString name = entry->psz_name ? QString::fromUtf8(entry->psz_name) : QString();
        tracks.append(
            SubtitleTrack { entry->i_id, name.isEmpty() ? QStringLiteral("Subtitle") : name });
    }
    if (list)
        libvlc_track_description_list_release(list);
    return tracks;
}

// -1 stands for no selected subtitle, which is also the answer without a player.
int LibVlcMediaBackend::currentSubtitleTrack() const
{
    return m_player ? libvlc_video_get_spu(m_player) : -1;
}

bool LibVlcMediaBackend::setSubtitleTrack(int id)
{
    return m_player && libvlc_video_set_spu(m_player, id) == 0;
}

// Applies the same size and extension rules as the automatic search. The final `true` asks libVLC
// to select the track as soon as it is loaded.
bool LibVlcMediaBackend::addSubtitleFile(const QString &path)
{
    if (!m_player)
        return false;
    const QFileInfo info(path);
    if (!isSmallRegularFile(info) || !subtitleExtensions().contains(info.suffix().toLower()))
        return false;
    const QByteArray uri
        = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded(QUrl::FullyEncoded);
    return libvlc_media_player_add_slave(
               m_player, libvlc_media_slave_type_subtitle, uri.constData(), true)
        == 0;
}

// libVLC counts this delay in microseconds, the interface in milliseconds: 250000 from the engine
// is returned as 250.
qint64 LibVlcMediaBackend::subtitleDelay() const
{
    return m_player ? libvlc_video_get_spu_delay(m_player) / 1000 : 0;
}

bool LibVlcMediaBackend::setSubtitleDelay(qint64 ms)
{
    if (!m_player)
        return false;
    // Clamping before the multiplication keeps the product small: at most 600000 ms, which is
    // 600000000 µs, in either direction.
    ms = std::clamp(ms, -kMaxSubtitleDelayMs, kMaxSubtitleDelayMs);
    return libvlc_video_set_spu_delay(m_player, ms * 1000) == 0;
}

// Only records that a restart is due; the running engine is left alone until the next open. The
// flag is sticky, so changing a value and then changing it back still leads to a restart. autoLoad
// is left out because open reads it directly.
void LibVlcMediaBackend::setSubtitleStyle(const SubtitleStyle &style)
{
    m_needsRestart = m_needsRestart || style.fontSize != m_subtitleStyle.fontSize
        || style.color != m_subtitleStyle.color || style.outline != m_subtitleStyle.outline
        || style.margin != m_subtitleStyle.margin;
    m_subtitleStyle = style;
}

// A null m_cachedMedia differs from whatever media the player holds, so the next poll with a media
// reads everything again. An aspect of 0.0 means not known yet.
void LibVlcMediaBackend::clearMediaInfo()
{
    m_cachedMedia = nullptr;
    m_cachedParsed = false;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_artworkUrl.clear();
    m_audioDescription.clear();
    m_videoAspect = 0.0;
}

// The counter has two modes. From 0 up it counts equal paused readings; the lowest int is a marker
// that poll never counts up from. std::min keeps that marker when a plain reset follows a seek,
// and only a poll that finds the player not paused returns it to 0.
void LibVlcMediaBackend::forgetPausedReadings(bool untilThePauseEnds)
{
    m_steadyPausedPolls
        = untilThePauseEnds ? std::numeric_limits<int>::min() : std::min(m_steadyPausedPolls, 0);
}

void LibVlcMediaBackend::poll()
{
    if (!m_player)
        return;

    MediaStatus status;
    const libvlc_state_t state = libvlc_media_player_get_state(m_player);
    status.stateText = stateText(state);
    status.playing = state == libvlc_Playing;
    status.failed = state == libvlc_Error;
    // At 15 equal readings the stored values are used in place of three libVLC queries. The else
    // branch keeps those values current until then.
    if (state == libvlc_Paused && m_steadyPausedPolls >= kSteadyPausedPolls) {
        status.hasVideo = m_lastHasVideo;
        status.positionMs = m_lastPositionMs;
        status.lengthMs = m_lastLengthMs;
    } else {
        status.hasVideo = libvlc_media_player_has_vout(m_player) > 0;
        // libVLC reports -1 when it has no time or length, which is shown as 0. The stored values
        // start at -1, so the very first reading never counts as a repeat.
        status.positionMs = std::max<qint64>(0, libvlc_media_player_get_time(m_player));
        status.lengthMs = std::max<qint64>(0, libvlc_media_player_get_length(m_player));
        const bool same = status.hasVideo == m_lastHasVideo && status.positionMs == m_lastPositionMs
            && status.lengthMs == m_lastLengthMs;
        if (state != libvlc_Paused)
            m_steadyPausedPolls = 0;
        else if (m_steadyPausedPolls >= 0)
            m_steadyPausedPolls = same ? m_steadyPausedPolls + 1 : 0;
        m_lastHasVideo = status.hasVideo;
        m_lastPositionMs = status.positionMs;
        m_lastLengthMs = status.lengthMs;
    }
    MediaProgress::Readings readings;
    readings.timeMs = status.positionMs;
    readings.lengthMs = status.lengthMs;
    readings.ended = state == libvlc_Ended;
    // The decode counters are fetched only when m_progress asks for them, and this has to happen
    // before update uses the readings.
    if (m_progress.needsDecodeCount(readings.ended))
        readings.decoded = decodedAnything(m_player);
    const MediaProgress::Shown shown = m_progress.update(readings);
    status.positionMs = shown.positionMs;
    status.lengthMs = shown.lengthMs;
    // Media that ended without playing would otherwise read "Finished", so both the flag and the
    // text are replaced.
    if (shown.neverPlayed) {
        status.failed = true;
        status.stateText = stateText(libvlc_Error);
    }
    status.spectrum = takeSpectrum(status.playing);

    // The engine stays in the ended state on later polls, so `ended` is raised in a single status
    // per open. Listeners can act on it without handling the same end twice.
    if (state == libvlc_Ended && !m_endedReported) {
        status.ended = true;
        m_endedReported = true;
    }

    if (libvlc_media_t *media = libvlc_media_player_get_media(m_player)) {
        const bool parsed
            = libvlc_media_get_parsed_status(media) == libvlc_media_parsed_status_done;
        // Besides a new media or parse state, missing facts cause another read. open requests
        // parsing for local files only, so the tracks of a stream may become known only while it
        // plays; the last two conditions retry until the audio description and the aspect are
        // filled.
        const bool refresh = media != m_cachedMedia || parsed != m_cachedParsed
            || (status.playing && m_audioDescription.isEmpty())
            || (status.hasVideo && !(m_videoAspect > 0.0));
        if (refresh) {
            m_cachedMedia = media;
            m_cachedParsed = parsed;
            m_title = takeMeta(media, libvlc_meta_Title);
            m_artist = takeMeta(media, libvlc_meta_Artist);
            m_album = takeMeta(media, libvlc_meta_Album);
            m_artworkUrl = takeMeta(media, libvlc_meta_ArtworkURL);
            m_audioDescription.clear();
            m_videoAspect = 0.0;
            libvlc_media_track_t **tracks = nullptr;
            const unsigned count = libvlc_media_tracks_get(media, &tracks);
            // A later track of the same kind overwrites an earlier one, so the last audio and the
            // last usable video track are shown. A 1920 by 1080 track gives about 1.78; a height
            // of 0 is skipped, which avoids the division and leaves the aspect unknown.
            for (unsigned i = 0; i < count; ++i) {
                const libvlc_media_track_t *track = tracks[i];
                if (track->i_type == libvlc_track_audio && track->audio) {
                    const char *codec
                        = libvlc_media_get_codec_description(libvlc_track_audio, track->i_codec);
                    const QString codecName
                        = codec && *codec ? QString::fromUtf8(codec) : QStringLiteral("Audio");
                    m_audioDescription = QStringLiteral("%1 · %2 Hz · %3 channels")
                                             .arg(codecName)
                                             .arg(track->audio->i_rate)
                                             .arg(track->audio->i_channels);
                } else if (track->i_type == libvlc_track_video && track->video
                    && track->video->i_height != 0) {
                    m_videoAspect = double(track->video->i_width) / double(track->video->i_height);
                }
            }
            if (tracks)
                libvlc_media_tracks_release(tracks, count);
        }
        status.title = m_title;
        status.artist = m_artist;
        status.album = m_album;
        status.artworkUrl = m_artworkUrl;
        status.audioDescription = m_audioDescription;
        status.videoAspect = m_videoAspect;
        // Balances the reference taken by get_media at the top of this block. m_cachedMedia keeps
        // the bare address, for comparison only.
        libvlc_media_release(media);
    }

    Q_EMIT changed(status);
}

// ---- spectrum tap -------------------------------------------------------------------------

void LibVlcMediaBackend::startAnalysis(const QUrl &url)
{
    stopAnalysis();
    clearSpectrum();
    libvlc_media_player_t *player = createAnalysisPlayer();
    if (!player)
        return;
    libvlc_media_t *media = makeMedia(url);
    if (!media) {
        libvlc_media_player_release(player);
        return;
    }
    libvlc_media_add_option(media, ":no-video");
    libvlc_media_add_option(media, ":no-spu");
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    // Format and callbacks must be in place before play. With callbacks set, the samples go to
    // playCallback and not to a sound device, and `this` comes back as `opaque`. onSamples relies
    // on the 16-bit format chosen here when it casts the buffer.
    libvlc_audio_set_format(player, "S16N", SpectrumTap::kRate, kAnalysisChannels);
    libvlc_audio_set_callbacks(player, &LibVlcMediaBackend::playCallback, nullptr, nullptr,
        &LibVlcMediaBackend::flushCallback, nullptr, this);
    m_analysisPlayer = player;
    libvlc_media_player_play(player);
}

libvlc_media_player_t *LibVlcMediaBackend::createAnalysisPlayer()
{
    return libvlc_media_player_new(m_instance);
}

// Does nothing without an analysis player, so it can be called repeatedly. It must not be called
// with m_spectrumLock held: stopping waits for the audio side, and a callback waiting for the lock
// would block both.
void LibVlcMediaBackend::stopAnalysis()
{
    if (!m_analysisPlayer)
        return;
    libvlc_media_player_stop(m_analysisPlayer);
    libvlc_media_player_release(m_analysisPlayer);
    m_analysisPlayer = nullptr;
}

void LibVlcMediaBackend::playCallback(
    void *opaque, const void *samples, unsigned count, int64_t pts)
{
    static_cast<LibVlcMediaBackend *>(opaque)->onSamples(samples, count, pts);
}

// Runs when libVLC discards queued audio, for example on a seek, so that samples from the old
// position are not shown at the new one.
void LibVlcMediaBackend::flushCallback(void *opaque, int64_t)
{
    static_cast<LibVlcMediaBackend *>(opaque)->clearSpectrum();
}

// Runs on libVLC's audio thread. The lock covers the push because the GUI thread takes from and
// clears the same tap.
void LibVlcMediaBackend::onSamples(const void *samples, unsigned count, qint64 pts)
{
    QMutexLocker lock(&m_spectrumLock);
    m_tap.push(static_cast<const qint16 *>(samples), count, pts);
}

void LibVlcMediaBackend::clearSpectrum()
{
    QMutexLocker lock(&m_spectrumLock);
    m_tap.clear();
}

QList<float> LibVlcMediaBackend::takeSpectrum(bool playing)
{
    // Silence is one shared list: paused or stopped, a status allocates no bands.
    static const QList<float> silence(SpectrumMath::kBandCount, 0.0f);
    // The GUI thread never waits for the audio thread: a busy lock shows silence for one tick.
    if (!m_spectrumLock.tryLock())
        return silence;
    // libvlc_clock runs on the same time base as the `pts` given to push, so the two can be
    // compared. `bands` points to data that m_tap owns, so it is copied before the lock is
    // released; null gives silence.
    const SpectrumMath::Bands *bands = m_tap.take(libvlc_clock(), playing);
    QList<float> shown = bands ? QList<float>(bands->begin(), bands->end()) : silence;
    m_spectrumLock.unlock();
    return shown;
}
