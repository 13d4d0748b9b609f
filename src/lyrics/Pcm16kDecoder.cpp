/*
 * Turns a media file into 16 kHz samples by letting libVLC play it into a WAV file and then
 * parsing that file. decodeToPcm16k blocks its caller throughout: it builds the output chain,
 * polls the player until it ends or time runs out, tears libVLC down, and only then reads the
 * result through wavSamples, which relies on wavDataOffset to skip the header. Nothing is shared
 * between calls, since each has its own libVLC instance and temporary directory. Whenever it
 * returns false, the caller's samples are left empty.
 */
#include "lyrics/Pcm16kDecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QThread>

#include <vlc/vlc.h>

namespace {

// A transcoding that has not ended by then is stopped and whatever was written is used.
constexpr qint64 kDecodeWallLimitMs = 25000;
constexpr int kStatePollMs = 40;
constexpr qsizetype kCanonicalHeaderBytes = 44;
constexpr qsizetype kHeaderSearchBytes = 512;

} // namespace

QString pcm16kSoutChain(const QString &target)
{
    QString escaped = target;
    // The path sits between single quotes in the chain, so O'Brien becomes O\'Brien and does not
    // end the value early.
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral(":sout=#transcode{acodec=s16l,channels=2,samplerate=16000}"
                          ":std{access=file,mux=wav,dst='%1'}")
        .arg(escaped);
}

qsizetype wavDataOffset(const QByteArray &wav)
{
    const qsizetype limit = qMin(wav.size(), kHeaderSearchBytes);
    if (limit < 21)
        return kCanonicalHeaderBytes;
    // The first 12 bytes are the RIFF tag, the file size and the WAVE tag. With a 16-byte fmt
    // chunk at 12, the next chunk is at 12 + 8 + 16 = 36; if that is "data", the samples start at
    // 44.
    qsizetype offset = 12;
    while (offset + 8 <= limit) {
        if (wav.sliced(offset, 4) == "data")
            return offset + 8;
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + offset + 4);
        // Chunks are padded to even sizes; the size is hostile input, so compare before moving.
        const qint64 next = qint64(offset) + 8 + qint64(size) + qint64(size & 1);
        if (next + 8 >= limit)
            break;
        offset = qsizetype(next);
    }
    return kCanonicalHeaderBytes;
}

QList<qint16> wavSamples(const QByteArray &wav)
{
    QList<qint16> out;
    const qsizetype start = wavDataOffset(wav);
    if (start >= wav.size())
        return out;
    const qsizetype count = (wav.size() - start) / 2;
    out.resize(count);
    const uchar *data = reinterpret_cast<const uchar *>(wav.constData() + start);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = qFromLittleEndian<qint16>(data + 2 * i);
    return out;
}

bool decodeToPcm16k(const QString &path, QList<qint16> &samples)
{
    samples.clear();
    // The directory is deleted when this function returns, so the WAV has to be read into memory
    // before then.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString target = QDir::toNativeSeparators(dir.filePath(QStringLiteral("decoded16k.wav")));

    const char *const arguments[]
        = { "--no-video", "--no-spu", "--quiet", "--no-metadata-network-access" };
    libvlc_instance_t *instance = libvlc_new(int(std::size(arguments)), arguments);
    if (!instance)
        return false;
    libvlc_media_t *media
        = libvlc_media_new_path(instance, QDir::toNativeSeparators(path).toUtf8().constData());
    if (!media) {
        libvlc_release(instance);
        return false;
    }
    libvlc_media_add_option(media, pcm16kSoutChain(target).toUtf8().constData());
    libvlc_media_add_option(media, ":no-video");
    libvlc_media_add_option(media, ":no-spu");
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    // The player keeps its own reference to the media.
    libvlc_media_release(media);
    if (!player) {
        libvlc_release(instance);
        return false;
    }
    if (libvlc_media_player_play(player) == 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kDecodeWallLimitMs) {
            const libvlc_state_t state = libvlc_media_player_get_state(player);
            if (state == libvlc_Stopped || state == libvlc_Ended || state == libvlc_Error)
                break;
            QThread::msleep(kStatePollMs);
        }
    }
    // Stop before reading, because the stream output may still be writing the file until playback
    // is torn down.
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);

    QFile file(target);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kCanonicalHeaderBytes)
        return false;
    samples = wavSamples(file.readAll());
    return !samples.isEmpty();
}
