#include "lyrics/VocalAnalysis.h"

#include "lyrics/Pcm16kDecoder.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWindowFrames = 800; // 50 ms at 16 kHz
constexpr qint64 kWindowMs = kVocalWindowMs;
constexpr int kQuietWindowsToClose = 7; // a segment ends after 350 ms of quiet
constexpr int kLongestRunWindows = 84; // a loud stretch is cut after 4.2 s
constexpr int kShortestSegmentWindows = 6; // stretches under 300 ms are dropped
// The loudest vocal sample lands at 88 % of full scale, leaving head room for the engines.
constexpr float kNormalisedPeak = 0.88f;

void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray monoWavHeader(qint64 frames)
{
    QByteArray h;
    h.reserve(44);
    h.append("RIFF");
    appendLe32(h, quint32(frames * 2 + 36));
    h.append("WAVEfmt ");
    appendLe32(h, 16);
    appendLe16(h, 1);
    appendLe16(h, 1);
    appendLe32(h, kPcmSampleRate);
    appendLe32(h, kPcmSampleRate * 2);
    appendLe16(h, 2);
    appendLe16(h, 16);
    h.append("data");
    appendLe32(h, quint32(frames * 2));
    return h;
}

} // namespace

bool writeMonoWav16k(const QString &path, const QList<qint16> &samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray body = monoWavHeader(samples.size());
    body.reserve(44 + samples.size() * 2);
    for (qint16 s : samples)
        appendLe16(body, quint16(s));
    return file.write(body) == body.size();
}

QList<qint16> readMonoWav16k(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return wavSamples(file.readAll());
}

QList<VocalSegment> segmentsFromLevels(const QList<double> &levels, double peak)
{
    QList<VocalSegment> segments;
    const qsizetype w = levels.size();
    if (w == 0)
        return segments;
    QList<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[w / 2];
    const double upper = sorted[qMin<qsizetype>(w - 1, qsizetype(double(w) * 0.8))];
    const double threshold = std::max(0.65 * median + 0.2 * upper, 0.012 * peak);

    qsizetype start = -1;
    qsizetype quiet = 0;
    for (qsizetype j = 0; j < w; ++j) {
        if (levels[j] >= threshold) {
            quiet = 0;
            if (start < 0)
                start = j;
        } else if (start >= 0) {
            ++quiet;
            if (quiet >= kQuietWindowsToClose || j - start >= kLongestRunWindows) {
                const qsizetype end = j - quiet + 1;
                if (end - start >= kShortestSegmentWindows)
                    segments.append({ start * kWindowMs, end * kWindowMs });
                start = -1;
                quiet = 0;
            }
        }
    }
    if (start >= 0 && w - start >= kShortestSegmentWindows)
        segments.append({ start * kWindowMs, w * kWindowMs });
    return segments;
}

QList<VocalSegment> analyzeVocals(
    const QList<qint16> &samples, const QString &vocalWavPath, QList<double> *levelsOut)
{
    if (samples.size() < 2)
        return {};
    const qsizetype n = samples.size() / 2;
    QList<float> vocal(n);
    float h = 0.f, xprev = 0.f, y = 0.f, peak = 0.001f;
    for (qsizetype i = 0; i < n; ++i) {
        const float l = float(samples[2 * i]) / 32768.f;
        const float r = float(samples[2 * i + 1]) / 32768.f;
        // Voices sit in the centre: the mid channel minus a little of the side channel.
        const float x = (l + r) * 0.5f - (l - r) * 0.5f * 0.22f;
        h = (x + h - xprev) * 0.918f;
        xprev = x;
        y = y + (h - y) * 0.595f;
        vocal[i] = y;
        peak = std::max(peak, std::fabs(y));
    }

    if (!vocalWavPath.isEmpty()) {
        QList<qint16> mono(n);
        const float gain = kNormalisedPeak / peak;
        for (qsizetype i = 0; i < n; ++i)
            mono[i] = qint16(std::clamp(gain * vocal[i], -1.f, 1.f) * 32767.f);
        writeMonoWav16k(vocalWavPath, mono);
    }

    const qsizetype windows = n / kWindowFrames;
    QList<double> levels;
    levels.reserve(windows);
    for (qsizetype j = 0; j < windows; ++j) {
        double sum = 0;
        for (qsizetype k = 0; k < kWindowFrames; ++k) {
            const double v = vocal[j * kWindowFrames + k];
            sum += v * v;
        }
        levels.append(std::sqrt(sum / kWindowFrames));
    }
    if (levelsOut)
        *levelsOut = levels;
    return segmentsFromLevels(levels, peak);
}

QList<qint64> vocalOnsets(const QList<double> &levels, const QList<VocalSegment> &segments)
{
    // A dip is the lowest window within 200 ms on either side that falls to at most half the
    // loudest window within 400 ms before it and after it: the pause between two lines, or the
    // stop before a word, where the reverb or the band keeps the level above the threshold.
    constexpr qsizetype kDipReach = 4;
    constexpr qsizetype kLevelReach = 8;
    constexpr double kDipDepth = 0.5;
    QList<qint64> onsets;
    const qsizetype w = levels.size();
    for (const VocalSegment &segment : segments) {
        onsets.append(segment.startMs);
        const qsizetype first = segment.startMs / kWindowMs, last = segment.endMs / kWindowMs;
        for (qsizetype m = first + 1; m + 1 < std::min(last, w); ++m) {
            bool lowest = true;
            for (qsizetype k = std::max(first, m - kDipReach); k <= std::min(w - 1, m + kDipReach);
                 ++k)
                lowest = lowest && (levels[k] > levels[m] || (k >= m && levels[k] >= levels[m]));
            if (!lowest)
                continue;
            double before = 0, after = 0;
            for (qsizetype k = std::max(first, m - kLevelReach); k < m; ++k)
                before = std::max(before, levels[k]);
            qsizetype peakAt = m;
            for (qsizetype k = m + 1; k <= std::min(std::min(last, w) - 1, m + kLevelReach); ++k) {
                if (levels[k] > after) {
                    after = levels[k];
                    peakAt = k;
                }
            }
            if (levels[m] > kDipDepth * before || levels[m] > kDipDepth * after)
                continue;
            // The onset: the first window of the rise that gets half way to the peak after it.
            qsizetype rise = m + 1;
            while (rise < peakAt && levels[rise] < (levels[m] + after) / 2)
                ++rise;
            onsets.append(rise * kWindowMs);
        }
    }
    std::sort(onsets.begin(), onsets.end());
    onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
    return onsets;
}
