#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Every transcription step works on 16 kHz 16-bit PCM: speech engines are trained at that rate
// and it keeps a whole song in memory at 64 000 bytes per second of stereo audio.
inline constexpr int kPcmSampleRate = 16000;

// Transcodes `path` with a private libVLC instance into a temporary 16 kHz stereo WAV and
// fills `samples` (interleaved left/right). True when at least one sample was obtained.
// Blocks for at most about 25 s; call it on a pool thread.
bool decodeToPcm16k(const QString &path, QList<qint16> &samples);

// Byte offset of the sample data in a WAV file: the "data" chunk found by walking the chunks
// of its first 512 bytes, else 44 (the canonical header size).
qsizetype wavDataOffset(const QByteArray &wav);

// The 16-bit little-endian samples of a WAV file's bytes, from wavDataOffset() to the end (an
// odd last byte is dropped). Empty when nothing follows the header.
QList<qint16> wavSamples(const QByteArray &wav);

// The stream-output chain that makes libVLC write `target` as a 16 kHz stereo WAV; single
// quotes in the path are escaped so a path like /tmp/O'Brien/x.wav stays one value.
QString pcm16kSoutChain(const QString &target);
