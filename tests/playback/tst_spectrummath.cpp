// The spectrum band maths against known signals and a plain DFT.
#include "playback/SpectrumMath.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// computeBands gets bare pointers with no length, so each Window passed to it has to hold kN
// samples; the helpers below build them at that size.
constexpr int kN = SpectrumMath::kWindowSize;
using Window = std::vector<float>;

// At 44100 Hz a bin is 44100 / 2048, about 21.53 Hz wide, so a tone of hz peaks near bin hz /
// 21.53. The phase is in radians.
Window sine(double hz, double amplitude = 1.0, double phase = 0.0)
{
    Window w(kN);
    for (int i = 0; i < kN; ++i)
        w[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0 + phase));
    return w;
}

Window scaled(const Window &w, float factor)
{
    Window out(w);
    for (float &v : out)
        v *= factor;
    return out;
}

// The fixed seed gives the same samples on every run; they lie between -amplitude and +amplitude.
Window noise(quint32 seed, double amplitude)
{
    QRandomGenerator random(seed);
    Window w(kN);
    for (float &v : w)
        v = float(amplitude * (random.generateDouble() * 2.0 - 1.0));
    return w;
}

// The band levels straight from the definition: a direct DFT of the Hann-windowed channels,
// power summed over each band's bins, channels averaged in power.
SpectrumMath::Bands referenceBands(const Window &left, const Window &right)
{
    // Entry 0 stays 0: the loops start at bin 1, which keeps the constant offset out of every
    // band.
    std::vector<double> power(SpectrumMath::kTopBin, 0.0);
    for (const Window *channel : { &left, &right }) {
        for (int bin = 1; bin < SpectrumMath::kTopBin; ++bin) {
            double re = 0.0, im = 0.0;
            for (int k = 0; k < kN; ++k) {
                // The window divides by kN - 1, which brings both ends to zero, while the
                // transform angle below divides by kN. Mixing up the two would shift the levels
                // compared with computeBands.
                const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / (kN - 1));
                const double angle = -2.0 * std::numbers::pi * double(bin) * k / kN;
                re += (*channel)[k] * w * std::cos(angle);
                im += (*channel)[k] * w * std::sin(angle);
            }
            // Each channel is transformed on its own and adds half its power, so opposite channels
            // don't cancel as they would if the samples were averaged first.
            power[bin] += 0.5 * (re * re + im * im);
        }
    }
    SpectrumMath::Bands bands {};
    int lower = 1;
    for (int i = 0; i < SpectrumMath::kBandCount; ++i) {
        // An edge is the first bin past its band and the start of the next one: with edges 2 and
        // 3, band 0 is bin 1 and band 1 is bin 2.
        const int upper = SpectrumMath::tables().bandEdge[i];
        double sum = 0.0;
        for (int d = lower; d < upper; ++d)
            sum += power[d];
        lower = upper;
        // A full-scale sine centred on a bin reaches 2048 / 2 * 0.5 = 512 under the Hann window,
        // which makes 512 the 0 dB point. The 1e-9 floor keeps silence from taking the logarithm
        // of zero.
        const double db = 20.0 * std::log10(std::max(1e-9, std::sqrt(sum) / 512.0));
        // Maps -66 dB to 0, -33 dB to 0.5 and 0 dB to 1, clamping whatever lies outside.
        bands[i] = float(std::clamp((db + 66.0) / 66.0, 0.0, 1.0));
    }
    return bands;
}

// Index of the band whose bins include `bin`.
int bandOfBin(int bin)
{
    // Edges ascend, so the first one above the bin ends its band; a bin at or past the last edge
    // gives -1.
    const auto &edges = SpectrumMath::tables().bandEdge;
    for (int i = 0; i < SpectrumMath::kBandCount; ++i)
        if (bin < edges[i])
            return i;
    return -1;
}

} // namespace

class SpectrumMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables();
    void bandEdgesAreTheFixedList();
    void fullScaleSineAt1kHz();
    void silenceIsAllZeros();
    void matchesDirectTransform_data();
    void matchesDirectTransform();
};

void SpectrumMathTest::tables()
{
    const SpectrumMath::Tables &t = SpectrumMath::tables();
    QCOMPARE(&t, &SpectrumMath::tables()); // built once, shared
    QCOMPARE(t.window[0], 0.0);
    QVERIFY(std::abs(t.window[2047]) < 1e-15); // symmetric over 2047
    QVERIFY(std::abs(t.window[100] - t.window[1947]) < 1e-12);
    QVERIFY(t.window[1023] > 0.999999 && t.window[1024] > 0.999999);
    QCOMPARE(t.bitReverse[0], 0);
    // Indices have 11 bits, so 1 becomes 1024 and 3 becomes 1024 + 512 = 1536.
    QCOMPARE(t.bitReverse[1], 1024);
    QCOMPARE(t.bitReverse[2], 512);
    QCOMPARE(t.bitReverse[3], 1536);
    QCOMPARE(t.bitReverse[2047], 2047);
    QCOMPARE(t.bitReverse[0b10000000110], 0b01100000001);
    // Reversing twice must give the index back, which also proves that no two indices share a
    // target.
    for (int i = 0; i < kN; ++i)
        QCOMPARE(t.bitReverse[t.bitReverse[i]], i);
    QCOMPARE(t.twiddle[0], std::complex<double>(1.0, 0.0));
    // Entry k is the unit vector at angle -2π·k/2048: 256 gives -π/4 and 512 gives -π/2, which is
    // -i.
    QVERIFY(std::abs(t.twiddle[256] - std::polar(1.0, -std::numbers::pi / 4)) < 1e-15);
    QVERIFY(std::abs(t.twiddle[512] - std::complex<double>(0.0, -1.0)) < 1e-15);
    QVERIFY(
        std::abs(t.twiddle[1023] - std::polar(1.0, -2.0 * std::numbers::pi * 1023 / 2048)) < 1e-15);
}

void SpectrumMathTest::bandEdgesAreTheFixedList()
{
    QList<int> expected;
    // These 33 edges make bands of a single bin, bins 1 to 33; the 31 edges after them widen
    // towards bin 835.
    for (int edge = 2; edge <= 34; ++edge)
        expected.append(edge);
    expected << 36 << 40 << 44 << 49 << 54 << 60 << 67 << 74 << 83 << 92 << 102 << 113 << 126 << 140
             << 155 << 173 << 192 << 213 << 237 << 263 << 292 << 325 << 361 << 400 << 445 << 494
             << 549 << 610 << 677 << 753 << 836;
    QCOMPARE(expected.size(), 64);
    const auto &edges = SpectrumMath::tables().bandEdge;
    QCOMPARE(QList<int>(edges.begin(), edges.end()), expected);
}

void SpectrumMathTest::fullScaleSineAt1kHz()
{
    const Window tone = sine(1000.0, 32767.0 / 32768.0);
    const SpectrumMath::Bands bands = SpectrumMath::computeBands(tone.data(), tone.data());
    // 1000 * 2048 / 44100 is 46.4, so the tone peaks at bin 46.
    const int band = bandOfBin(46);
    QCOMPARE(band, 36);
    QCOMPARE(bandOfBin(44), 36); // the band covers bins 44 to 48, about 950 to 1030 Hz
    QCOMPARE(bandOfBin(48), 36);
    QCOMPARE(bandOfBin(49), 37);
    // Exact equality holds because of the clamp: leakage into the neighbouring bins of the band
    // lifts its sum to about +1.8 dB.
    QCOMPARE(bands[band], 1.0f);
    // Far from 1 kHz the Hann window's leakage is far below the -66 dB floor.
    for (int far : { 0, 5, 10, 20, 30, 50, 55, 60, 63 })
        QVERIFY2(
            bands[far] < 0.2f, qPrintable(QStringLiteral("band %1: %2").arg(far).arg(bands[far])));
    // Neighbours are lower than the peak, and the levels fall away from it.
    QVERIFY(bands[34] < bands[35] && bands[35] < bands[36]);
    QVERIFY(bands[38] < bands[37] && bands[37] < bands[36]);

    // -20 dBFS lands 20 dB lower on the 66 dB scale.
    const Window quiet = scaled(tone, 0.1f);
    const SpectrumMath::Bands quietBands = SpectrumMath::computeBands(quiet.data(), quiet.data());
    // The loud level was clamped from about +1.8 dB and the quiet one isn't, so the difference
    // misses 20 / 66 by about 0.027; the tolerance has to cover that.
    QVERIFY(std::abs(quietBands[band] - (bands[band] - 20.0f / 66.0f)) < 0.04f);
}

void SpectrumMathTest::silenceIsAllZeros()
{
    const Window silence(kN, 0.0f);
    for (float level : SpectrumMath::computeBands(silence.data(), silence.data()))
        QCOMPARE(level, 0.0f);
    // Quieter than -66 dBFS counts as silence too: 16-bit dither-level noise.
    const Window hiss = noise(7, 1.0 / 32768.0);
    for (float level : SpectrumMath::computeBands(hiss.data(), hiss.data()))
        QCOMPARE(level, 0.0f);
}

void SpectrumMathTest::matchesDirectTransform_data()
{
    QTest::addColumn<Window>("left");
    QTest::addColumn<Window>("right");
    QTest::addColumn<bool>("mono");

    const Window tone = sine(1000.0, 0.9);
    Window almost = tone;
    // Nearly equal channels must still count as two different ones, hence false in the last
    // column.
    almost[1000] += 0.001f;
    QTest::newRow("identical channels") << tone << tone << true;
    QTest::newRow("exactly opposite channels") << tone << scaled(tone, -1.0f) << true;
    QTest::newRow("one sample differs") << tone << almost << false;
    QTest::newRow("different tones left and right")
        << sine(220.0, 0.5) << sine(5000.0, 0.25) << false;
    QTest::newRow("stereo noise") << noise(1, 0.3) << noise(2, 0.3) << false;
    QTest::newRow("low tone between bins") << sine(87.3, 0.7, 0.4) << sine(87.3, 0.7, 0.4) << true;
    // With one channel silent the averaged power halves, which lowers the levels by 3 dB, about
    // 0.046 on the scale.
    QTest::newRow("left only") << sine(3000.0, 0.5) << Window(kN, 0.0f) << false;
    QTest::newRow("right only") << Window(kN, 0.0f) << sine(3000.0, 0.5) << false;
}

void SpectrumMathTest::matchesDirectTransform()
{
    QFETCH(Window, left);
    QFETCH(Window, right);
    QFETCH(bool, mono);

    const SpectrumMath::Bands bands = SpectrumMath::computeBands(left.data(), right.data());
    const SpectrumMath::Bands expected = referenceBands(left, right);
    // A difference of 1e-4 in level is about 0.007 dB.
    for (int i = 0; i < SpectrumMath::kBandCount; ++i)
        QVERIFY2(std::abs(bands[i] - expected[i]) < 1e-4f,
            qPrintable(
                QStringLiteral("band %1: %2, direct %3").arg(i).arg(bands[i]).arg(expected[i])));

    if (mono) {
        // Equal or opposite channels: the same levels as the left channel alone.
        const SpectrumMath::Bands leftAlone = referenceBands(left, left);
        for (int i = 0; i < SpectrumMath::kBandCount; ++i)
            QVERIFY(std::abs(bands[i] - leftAlone[i]) < 1e-4f);
    }
}

QTEST_APPLESS_MAIN(SpectrumMathTest)
#include "tst_spectrummath.moc"
