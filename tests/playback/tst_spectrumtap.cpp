// The tap's windows, time stamps and queue, fed with known PCM and compared with computeBands
// of the windows the rules name: a window every 512 samples once 2048 are there, stamped
// pts + i·1000000/44100 for the sample i of the call that completed it.
#include "playback/SpectrumTap.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kN = SpectrumMath::kWindowSize;

// Interleaved stereo PCM that differs everywhere: noise under a slow chirp, channels apart.
std::vector<qint16> makePcm(int pairs)
{
    QRandomGenerator random(11);
    std::vector<qint16> pcm(2 * size_t(pairs));
    for (int i = 0; i < pairs; ++i) {
        const double t = i / 44100.0;
        const double chirp = std::sin(2.0 * 3.141592653589793 * (200.0 + 300.0 * t) * t);
        pcm[2 * size_t(i)] = qint16(9000 * chirp + random.bounded(-3000, 3000));
        pcm[2 * size_t(i) + 1] = qint16(-5000 * chirp + random.bounded(-6000, 6000));
    }
    return pcm;
}

struct Expected
{
    qint64 time = 0;
    SpectrumMath::Bands bands {};
};

// Pushes `pcm` in calls of the given sizes (repeated), each stamped with the time of its
// first sample, and returns every window the rules say completes, with its bands.
std::vector<Expected> feed(SpectrumTap &tap, const std::vector<qint16> &pcm,
    const std::vector<unsigned> &callSizes, qint64 basePts = 5000000)
{
    const int pairs = int(pcm.size() / 2);
    std::vector<Expected> windows;
    int done = 0;
    for (size_t call = 0; done < pairs; ++call) {
        const unsigned count = std::min<unsigned>(callSizes[call % callSizes.size()], pairs - done);
        const qint64 pts = basePts + qint64(done) * 1000000 / 44100;
        tap.push(pcm.data() + 2 * size_t(done), count, pts);
        for (unsigned i = 0; i < count; ++i) {
            const int end = done + int(i) + 1;
            if (end >= kN && (end - kN) % 512 == 0) {
                std::vector<float> left(kN), right(kN);
                for (int k = 0; k < kN; ++k) {
                    left[k] = pcm[2 * size_t(end - kN + k)] / 32768.0f;
                    right[k] = pcm[2 * size_t(end - kN + k) + 1] / 32768.0f;
                }
                windows.push_back({ pts + qint64(i) * 1000000 / 44100,
                    SpectrumMath::computeBands(left.data(), right.data()) });
            }
        }
        done += int(count);
    }
    return windows;
}

bool equal(const SpectrumMath::Bands *shown, const SpectrumMath::Bands &expected)
{
    return shown && *shown == expected;
}

} // namespace

class SpectrumTapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheNewestWindowDue_data();
    void showsTheNewestWindowDue();
    void queueKeepsTheNewest256();
    void staleOrNotPlayingGivesNothing();
    void clearNeedsAFreshWindow();
};

void SpectrumTapTest::showsTheNewestWindowDue_data()
{
    QTest::addColumn<std::vector<unsigned>>("callSizes");
    QTest::addColumn<int>("pairs");

    QTest::newRow("MP3-sized calls") << std::vector<unsigned> { 1152 } << 20000;
    QTest::newRow("uneven calls") << std::vector<unsigned> { 1000, 37, 4096, 1, 512, 2047 }
                                  << 20000;
    // A stream longer than the queue holds.
    QTest::newRow("seven seconds") << std::vector<unsigned> { 4410 } << 300000;
}

void SpectrumTapTest::showsTheNewestWindowDue()
{
    QFETCH(std::vector<unsigned>, callSizes);
    QFETCH(int, pairs);

    // Taken as the poll does it, a little after each window's time: the newest one due shows.
    SpectrumTap stepped;
    const std::vector<Expected> windows = feed(stepped, makePcm(pairs), callSizes);
    QCOMPARE(int(windows.size()), (pairs - kN) / 512 + 1);
    if (pairs > 40000) {
        // The queue has kept only the newest 256 of them.
        QCOMPARE(stepped.queuedFrames(), SpectrumTap::kMaxQueuedFrames);
    }
    const size_t first = windows.size() - size_t(stepped.queuedFrames());
    for (size_t i = first; i < windows.size(); i += 3) {
        // Just before the next window is due, this one shows, with the bands of its samples.
        const qint64 now = i + 1 < windows.size() ? windows[i + 1].time - 1 : windows[i].time;
        QVERIFY2(equal(stepped.take(now, true), windows[i].bands),
            qPrintable(QStringLiteral("window %1").arg(i)));
    }
}

void SpectrumTapTest::queueKeepsTheNewest256()
{
    SpectrumTap tap;
    const std::vector<Expected> windows = feed(tap, makePcm(kN + 599 * 512), { 1152 });
    QCOMPARE(int(windows.size()), 600);
    QCOMPARE(tap.queuedFrames(), 256);
    // The oldest kept window is 344, with its own bands.
    QVERIFY(equal(tap.take(windows[344].time, true), windows[344].bands));
    QCOMPARE(tap.queuedFrames(), 255);
    // Windows that were due together show only the newest of them.
    QVERIFY(equal(tap.take(windows[500].time, true), windows[500].bands));
    QCOMPARE(tap.queuedFrames(), 99);
}

void SpectrumTapTest::staleOrNotPlayingGivesNothing()
{
    SpectrumTap tap;
    const std::vector<Expected> windows = feed(tap, makePcm(kN), { 2048 });
    QCOMPARE(int(windows.size()), 1);
    const qint64 t = windows[0].time;
    QVERIFY(!tap.take(t - 1, true)); // not due yet, and nothing shown before it
    QVERIFY(equal(tap.take(t, true), windows[0].bands));
    QVERIFY(equal(tap.take(t + SpectrumTap::kStaleUs, true), windows[0].bands));
    QVERIFY(!tap.take(t + SpectrumTap::kStaleUs + 1, true)); // no fresh window for 150 ms

    SpectrumTap paused;
    feed(paused, makePcm(kN), { 2048 });
    QVERIFY(!paused.take(t, false));
    // What a non-playing tick zeroed stays zero.
    const SpectrumMath::Bands *after = paused.take(t + 1, true);
    QVERIFY(after);
    for (float level : *after)
        QCOMPARE(level, 0.0f);
}

void SpectrumTapTest::clearNeedsAFreshWindow()
{
    SpectrumTap tap;
    const std::vector<qint16> pcm = makePcm(3 * kN);
    feed(tap, pcm, { 1152 });
    QVERIFY(tap.queuedFrames() > 0);
    tap.clear();
    QCOMPARE(tap.queuedFrames(), 0);
    QVERIFY(!tap.take(std::numeric_limits<qint64>::max() / 2, true));

    // After the clear, 2047 samples make no window; the 2048th does, from those samples only.
    const std::vector<qint16> fresh(pcm.begin() + 2 * kN, pcm.end());
    tap.push(fresh.data(), kN - 1, 9000000);
    QCOMPARE(tap.queuedFrames(), 0);
    tap.push(fresh.data() + 2 * (kN - 1), 1, 9500000);
    QCOMPARE(tap.queuedFrames(), 1);
    std::vector<float> left(kN), right(kN);
    for (int k = 0; k < kN; ++k) {
        left[k] = fresh[2 * size_t(k)] / 32768.0f;
        right[k] = fresh[2 * size_t(k) + 1] / 32768.0f;
    }
    QVERIFY(equal(tap.take(9500000, true), SpectrumMath::computeBands(left.data(), right.data())));
}

QTEST_APPLESS_MAIN(SpectrumTapTest)
#include "tst_spectrumtap.moc"
