// What the equalizer does to the sound: the audible player's output is captured with libVLC's
// file audio output and measured in bands.
#include "playback/EqualizerPresets.h"
#include "playback/LibVlcMediaBackend.h"
#include "playback/SpectrumMath.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ui/EqualizerCard.h"
#include "ui/StyledComboBox.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

namespace {

struct Pcm
{
    int channels = 0;
    int rate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

quint32 le(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Reads the 16-bit PCM WAV file the file audio output writes.
Pcm readWav(const QString &path)
{
    Pcm pcm;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pcm;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return pcm;
    qsizetype pos = 12;
    int bits = 0;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = le(bytes, pos + 4, 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            pcm.channels = int(le(bytes, body + 2, 2));
            pcm.rate = int(le(bytes, body + 4, 4));
            bits = int(le(bytes, body + 14, 2));
        } else if (id == "data") {
            if (bits != 16 || pcm.channels < 1)
                return pcm;
            // The header's size may be unset while the output is still open; take what is there.
            const qsizetype available = bytes.size() - body;
            const qsizetype length = size == 0 || size > available ? available : size;
            const qsizetype frames = length / 2 / pcm.channels;
            const auto sample = [&](qsizetype index) {
                return qint16(le(bytes, body + 2 * index, 2)) / 32768.0f;
            };
            for (qsizetype f = 0; f < frames; ++f) {
                const float l = sample(f * pcm.channels);
                const float r = pcm.channels > 1 ? sample(f * pcm.channels + 1) : l;
                pcm.left.push_back(l);
                pcm.right.push_back(r);
            }
            return pcm;
        }
        pos = body + size + (size & 1);
    }
    return pcm;
}

// Mean power in dB of the band levels first..last (inclusive) over the frames [from, to),
// measured with the analyzer's own band maths in windows of 2048 samples.
double bandPowerDb(const Pcm &pcm, int firstBand, int lastBand, qsizetype from, qsizetype to)
{
    const int n = SpectrumMath::kWindowSize;
    double sum = 0.0;
    int count = 0;
    for (qsizetype start = from; start + n <= to; start += n) {
        const SpectrumMath::Bands bands
            = SpectrumMath::computeBands(pcm.left.data() + start, pcm.right.data() + start);
        for (int b = firstBand; b <= lastBand; ++b) {
            const double db = bands[b] * 66.0 - 66.0;
            sum += std::pow(10.0, db / 10.0);
            ++count;
        }
    }
    return count ? 10.0 * std::log10(sum / count) : -999.0;
}

double rmsDb(const Pcm &pcm, qsizetype from, qsizetype to)
{
    double sum = 0.0;
    for (qsizetype i = from; i < to; ++i)
        sum += 0.5 * (double(pcm.left[i]) * pcm.left[i] + double(pcm.right[i]) * pcm.right[i]);
    return 10.0 * std::log10(std::max(1e-20, sum / double(std::max<qsizetype>(1, to - from))));
}

QList<float> presetGains(const QString &name)
{
    const int index = EqualizerPresets::presetNames().indexOf(name);
    const auto &gains = EqualizerPresets::presetGains()[index];
    return QList<float>(gains.begin(), gains.end());
}

// Plays `fixture` to the end through a backend whose audible output is the WAV file `out`.
// `configure` runs before open; `during` (if any) runs once the given position is reached.
Pcm render(const QString &fixture, const QString &out,
    const std::function<void(LibVlcMediaBackend &)> &configure, qint64 duringAtMs = -1,
    const std::function<void(LibVlcMediaBackend &)> &during = {})
{
    {
        LibVlcMediaBackend backend(
            { QStringLiteral("--aout=afile"), QStringLiteral("--audiofile-file=") + out,
                QStringLiteral("--vout=dummy"), QStringLiteral("--file-caching=0") });
        configure(backend);
        bool ended = false;
        bool duringDone = false;
        QObject::connect(&backend, &IMediaBackend::changed, &backend, [&](const MediaStatus &s) {
            ended = ended || s.ended;
            if (during && !duringDone && s.positionMs >= duringAtMs) {
                duringDone = true;
                during(backend);
            }
        });
        if (!backend.open(QUrl::fromLocalFile(fixturePath(fixture))))
            return {};
        if (!waitFor([&] { return ended; }, 60000))
            return {};
    } // the output file is complete once the engine is gone
    return readWav(out);
}

} // namespace

class EqualizerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changesWhatIsHeard_data();
    void changesWhatIsHeard();
    void slidersMovedWhileOffApplyWhenSwitchedOn();

private:
    QTemporaryDir m_dir;
    Pcm m_reference;
};

void EqualizerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_reference = render(QStringLiteral("noise6s.wav"), m_dir.filePath(QStringLiteral("off.wav")),
        [](LibVlcMediaBackend &) {});
    QCOMPARE(m_reference.rate, 44100);
    QVERIFY2(
        m_reference.left.size() > 44100 * 5, qPrintable(QString::number(m_reference.left.size())));
}

void EqualizerTest::changesWhatIsHeard_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<float>>("gains");
    QTest::addColumn<double>("minLowGainDb");
    QTest::addColumn<double>("maxLowGainDb");
    QTest::addColumn<double>("maxTopChangeDb");
    QTest::addColumn<double>("maxLoudnessChangeDb");
    QTest::addColumn<bool>("recreateEngine");

    // Low: analyzer bands 1 to 4 (43 to 107 Hz), around the 60 Hz slider. Top: bands 56 to
    // 63 (10 to 18 kHz), where "Bass Boost" leaves every slider at 0.
    QTest::newRow("flat on is as loud as off")
        << true << presetGains(QStringLiteral("Flat")) << -0.5 << 0.5 << 0.5 << 0.5 << false;
    QTest::newRow("bass boost raises the lows only")
        << true << presetGains(QStringLiteral("Bass Boost")) << 4.0 << 7.0 << 1.0 << 99.0 << false;
    QTest::newRow("sliders while off change nothing")
        << false << presetGains(QStringLiteral("Bass Boost")) << -0.5 << 0.5 << 0.5 << 0.5 << false;
    // A subtitle style change re-creates the engine at the next open; the equalizer must
    // come back with it.
    QTest::newRow("bass boost survives an engine re-creation")
        << true << presetGains(QStringLiteral("Bass Boost")) << 4.0 << 7.0 << 1.0 << 99.0 << true;
}

void EqualizerTest::changesWhatIsHeard()
{
    QFETCH(bool, enabled);
    QFETCH(QList<float>, gains);
    QFETCH(double, minLowGainDb);
    QFETCH(double, maxLowGainDb);
    QFETCH(double, maxTopChangeDb);
    QFETCH(double, maxLoudnessChangeDb);
    QFETCH(bool, recreateEngine);

    int generation = 0;
    const Pcm pcm = render(
        QStringLiteral("noise6s.wav"),
        m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".wav")),
        [&](LibVlcMediaBackend &backend) {
            backend.setEqualizer(enabled, gains);
            if (recreateEngine) {
                QVERIFY(waitFor([&] { return backend.hasEngine(); }, 5000));
                SubtitleStyle style;
                style.fontSize = 24;
                backend.setSubtitleStyle(style);
            }
        },
        0, [&](LibVlcMediaBackend &backend) { generation = backend.engineGeneration(); });
    QCOMPARE(generation, recreateEngine ? 2 : 1);
    QCOMPARE(pcm.rate, 44100);
    const qsizetype frames = std::min(pcm.left.size(), m_reference.left.size());
    QVERIFY(frames > 44100 * 5);
    // Skip the first half second, where the filter settles.
    const qsizetype from = 22050;
    const double low
        = bandPowerDb(pcm, 1, 4, from, frames) - bandPowerDb(m_reference, 1, 4, from, frames);
    const double top
        = bandPowerDb(pcm, 56, 63, from, frames) - bandPowerDb(m_reference, 56, 63, from, frames);
    const double loud = rmsDb(pcm, from, frames) - rmsDb(m_reference, from, frames);
    qInfo("low band %+.2f dB, top band %+.2f dB, overall %+.2f dB", low, top, loud);
    QVERIFY2(low >= minLowGainDb && low <= maxLowGainDb, qPrintable(QString::number(low)));
    QVERIFY2(std::abs(top) <= maxTopChangeDb, qPrintable(QString::number(top)));
    QVERIFY2(std::abs(loud) <= maxLoudnessChangeDb, qPrintable(QString::number(loud)));
}

void EqualizerTest::slidersMovedWhileOffApplyWhenSwitchedOn()
{
    // The card drives the backend as the main window wires it. While the equalizer is off the
    // user picks "Bass Boost" and raises the 60 Hz slider; halfway through it is switched on.
    EqualizerCard card;
    QList<bool> reportedEnabled;
    const auto wire = [&](LibVlcMediaBackend &backend) {
        QObject::connect(&card, &EqualizerCard::equalizerChanged, &backend,
            [&backend, &reportedEnabled](bool enabled, const QList<float> &gains) {
                reportedEnabled.append(enabled);
                backend.setEqualizer(enabled, gains);
            });
        card.presetBox()->setCurrentIndex(5);
        Q_EMIT card.presetBox()->activated(5);
        card.bandSlider(0)->setValue(9);
    };
    // Switching on re-creates libVLC's output chain, and the file output starts its file
    // afresh, so what was heard while off is read just before the switch. The noise is
    // stationary: any stretch of it has the reference's band powers.
    const QString out = m_dir.filePath(QStringLiteral("later.wav"));
    Pcm whileOff;
    const auto switchOn = [&](LibVlcMediaBackend &) {
        whileOff = readWav(out);
        card.enableButton()->click();
    };
    const Pcm afterOn = render(QStringLiteral("noise6s.wav"), out, wire, 3000, switchOn);
    QCOMPARE(card.presetBox()->currentText(), QStringLiteral("Custom"));
    QCOMPARE(reportedEnabled, (QList<bool> { false, false, true }));
    QVERIFY2(whileOff.left.size() > 44100 * 2, qPrintable(QString::number(whileOff.left.size())));
    QVERIFY2(afterOn.left.size() > 44100 * 2, qPrintable(QString::number(afterOn.left.size())));

    const qsizetype settle = 22050;
    const qsizetype refTo = qsizetype(m_reference.left.size());
    const auto change = [&](const Pcm &pcm, int first, int last) {
        return bandPowerDb(pcm, first, last, settle, qsizetype(pcm.left.size()))
            - bandPowerDb(m_reference, first, last, settle, refTo);
    };
    const double lowOff = change(whileOff, 1, 4);
    const double lowOn = change(afterOn, 1, 4);
    const double topOff = change(whileOff, 56, 63);
    const double topOn = change(afterOn, 56, 63);
    qInfo("while off: low %+.2f dB, top %+.2f dB; switched on: low %+.2f dB, top %+.2f dB", lowOff,
        topOff, lowOn, topOn);
    QVERIFY2(std::abs(lowOff) < 1.0, qPrintable(QString::number(lowOff)));
    QVERIFY2(std::abs(topOff) < 1.0, qPrintable(QString::number(topOff)));
    QVERIFY2(lowOn > 5.0, qPrintable(QString::number(lowOn)));
    QVERIFY2(std::abs(topOn) < 1.0, qPrintable(QString::number(topOn)));
}

QTEST_MAIN(EqualizerTest)
#include "tst_equalizer.moc"
