#pragma once

#include <QList>
#include <QString>

// One stretch of the track where the vocal signal is loud relative to the track itself.
// Both ends are multiples of 50 ms and startMs < endMs.
struct VocalSegment
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const VocalSegment &) const = default;
};

// Length of one analysis window: the levels and the segment ends are in steps of it.
inline constexpr qint64 kVocalWindowMs = 50;

// Builds the vocal signal of 16 kHz interleaved stereo samples (centre-weighted mix, band
// limited), writes it as a normalised mono 16 kHz WAV when `vocalWavPath` is set, and returns
// the vocal segments found in 50 ms windows. Empty for fewer than two samples. `levels`, when
// given, receives the RMS level of every window.
QList<VocalSegment> analyzeVocals(
    const QList<qint16> &samples, const QString &vocalWavPath, QList<double> *levels = nullptr);

// Where a sung phrase may begin: every segment's start, and inside a segment every rise out of
// a dip to at most half the level around it (lines sung close together, or joined by reverb,
// share one segment). Times in ms, ascending.
QList<qint64> vocalOnsets(const QList<double> &levels, const QList<VocalSegment> &segments);

// The segmentation step alone, over the RMS levels of consecutive 50 ms windows.
QList<VocalSegment> segmentsFromLevels(const QList<double> &levels, double peak);

// Writes 16 kHz mono 16-bit samples as a canonical 44-byte-header WAV. False when the file
// cannot be written.
bool writeMonoWav16k(const QString &path, const QList<qint16> &samples);

// Reads the samples of a 16 kHz mono 16-bit WAV (as written above, or any WAV with a "data"
// chunk in its first 512 bytes). Empty when the file cannot be read.
QList<qint16> readMonoWav16k(const QString &path);
