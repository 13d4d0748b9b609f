// Decoding media to 16 kHz PCM through libVLC, the WAV chunk walk, and the vocal segments.
#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/VocalAnalysis.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// WAV sizes are little-endian whatever the machine's own byte order is.
QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// A RIFF/WAVE header with the given chunks before "data" (none: a plain canonical header).
QByteArray wavWithChunks(const QList<QPair<QByteArray, QByteArray>> &chunks, bool withData)
{
    QByteArray body = "WAVE";
    body += "fmt " + le32(16) + QByteArray::fromHex("01000200803e0000007d000004001000");
    for (const auto &[id, payload] : chunks) {
        body += id + le32(quint32(payload.size())) + payload;
        // RIFF chunks start at even offsets. The padding byte is not counted in the chunk's own
        // size field, so a reader has to add it when it steps on.
        if (payload.size() & 1)
            body += '\0';
    }
    if (withData)
        body += "data" + le32(8) + QByteArray::fromHex("0100ffff02000300");
    // The outer size counts all that follows it, from "WAVE" on, but not the eight bytes of "RIFF"
    // and the size itself.
    return "RIFF" + le32(quint32(body.size())) + body;
}

// Stereo samples from a mono level function, 16 kHz.
QList<qint16> stereo(const std::function<double(qint64)> &mono, qint64 frames)
{
    QList<qint16> s;
    s.reserve(frames * 2);
    for (qint64 i = 0; i < frames; ++i) {
        // Levels must stay within -1 to 1, or the result would not fit 16 bits. Both channels get
        // the same value, so a mix down to mono keeps the level.
        const auto v = qint16(std::lround(mono(i) * 32767.0));
        s.append(v);
        s.append(v);
    }
    return s;
}

// 1 kHz at half of full scale. At 16 kHz one period is 16 frames, so each 50 ms window of 800
// frames holds 50 full periods and all windows are equally loud.
double tone(qint64 frame)
{
    return 0.5 * std::sin(2.0 * M_PI * 1000.0 * double(frame) / 16000.0);
}

} // namespace

// Checks the stage before recognition in two halves: real media files go through the decoder,
// while headers and samples built in memory test the chunk walk and the vocal analysis, where
// exact offsets and times can be worked out beforehand.
class TestTranscribeDecode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesFormats_data();
    void decodesFormats();
    void missingFileFails();
    void quoteInTemporaryPath();
    void soutChainEscapesQuotes();
    void wavDataOffsets_data();
    void wavDataOffsets();
    void vocalSegments_data();
    void vocalSegments();
    void vocalWavIsNormalisedMono();
};

void TestTranscribeDecode::decodesFormats_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("seconds");
    QTest::newRow("mp3") << fixturePath("tone2s.mp3") << 2;
    QTest::newRow("flac") << fixturePath("tone2s.flac") << 2;
    QTest::newRow("ogg") << fixturePath("tone2s.ogg") << 2;
    QTest::newRow("m4a") << fixturePath("tone2s.m4a") << 2;
    QTest::newRow("wav") << fixturePath("tone2s.wav") << 2;
    QTest::newRow("video mp4") << fixturePath("video1080.mp4") << 2;
}

void TestTranscribeDecode::decodesFormats()
{
    QFETCH(QString, path);
    QFETCH(int, seconds);
    QList<qint16> samples;
    QVERIFY(decodeToPcm16k(path, samples));
    // Stereo at 16 kHz: 32 000 values per second; allow 50 ms either way (encoder padding).
    const qint64 expected = qint64(seconds) * 32000;
    // This check also guards the division at the end: an empty result stops here and never reaches
    // the average.
    QVERIFY2(std::llabs(samples.size() - expected) <= 1600,
        qPrintable(QStringLiteral("%1 values").arg(samples.size())));
    // A tone, not silence: the right channel follows the left one.
    qint64 energy = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        energy += std::llabs(samples[i]);
        // The channels may differ a little, since lossy formats do not bring both back bit for
        // bit.
        QVERIFY(std::abs(samples[i] - samples[i + 1]) < 64);
    }
    QVERIFY(energy / (samples.size() / 2) > 1000);
}

void TestTranscribeDecode::missingFileFails()
{
    // Starts with old values in the list, so the last check shows that a failed decode empties it
    // and does not leave stale samples to the caller.
    QList<qint16> samples { 1, 2, 3 };
    QVERIFY(!decodeToPcm16k(QStringLiteral("/nonexistent/nothing.mp3"), samples));
    QVERIFY(samples.isEmpty());
}

void TestTranscribeDecode::quoteInTemporaryPath()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString quoted = base.filePath(QStringLiteral("O'Brien"));
    QVERIFY(QDir().mkpath(quoted));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", quoted.toUtf8());
    // Confirms that Qt has picked up the new folder; otherwise the decode would run in the usual
    // one and test nothing about quotes.
    QVERIFY(QDir::tempPath().contains(u'\''));
    QList<qint16> samples;
    const bool ok = decodeToPcm16k(fixturePath("tone2s.ogg"), samples);
    // Put back before any check on the result, because a failed check returns at once and would
    // leave later tests pointed at a folder that is deleted with `base`.
    qputenv("TMPDIR", oldTmp);
    QVERIFY(ok);
    QVERIFY(std::llabs(samples.size() - 64000) <= 1600);
    // The temporary folder was removed afterwards.
    QCOMPARE(QDir(quoted).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

void TestTranscribeDecode::soutChainEscapesQuotes()
{
    // The path sits between single quotes inside the option, so a bare quote in it would end `dst`
    // early. In the C++ literal the two backslashes stand for the one that libVLC gets.
    QCOMPARE(pcm16kSoutChain(QStringLiteral("/tmp/O'Brien/decoded16k.wav")),
        QStringLiteral(":sout=#transcode{acodec=s16l,channels=2,samplerate=16000}"
                       ":std{access=file,mux=wav,dst='/tmp/O\\'Brien/decoded16k.wav'}"));
}

void TestTranscribeDecode::wavDataOffsets_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<qsizetype>("offset");
    // 12 bytes of RIFF header, 24 of the fmt chunk and 8 of the data chunk's own header make 44,
    // which is also the answer when no data chunk can be found.
    QTest::newRow("canonical") << wavWithChunks({}, true) << qsizetype(44);
    // The extra chunk takes 8 bytes of header and 26 of payload, so the samples start at 78.
    QTest::newRow("LIST chunk before data")
        << wavWithChunks({ { "LIST", QByteArray(26, 'x') } }, true) << qsizetype(44 + 34);
    // "junk" takes 8 + 3 bytes and one of padding, "LIST" 8 + 10. Without the padding byte the
    // walk would look for the next chunk one byte too early.
    QTest::newRow("odd chunk is padded")
        << wavWithChunks({ { "junk", QByteArray(3, 'j') }, { "LIST", QByteArray(10, 'x') } }, true)
        << qsizetype(44 + 12 + 18);
    QTest::newRow("no data in the first 512 bytes")
        << wavWithChunks({ { "LIST", QByteArray(600, 'x') } }, true) << qsizetype(44);
    QTest::newRow("no data chunk at all")
        << wavWithChunks({ { "LIST", QByteArray(8, 'x') } }, false) << qsizetype(44);
    // Adding a size this close to the 32-bit limit must not wrap round to a small offset and send
    // the walk back into the header.
    QTest::newRow("chunk size runs past the end")
        << wavWithChunks({}, false) + "LIST" + le32(0xFFFFFFF0u) << qsizetype(44);
    // The length is given because the zero bytes would otherwise end the string. The answer of 44
    // lies past these 12 bytes, so an offset is no proof that there is data at it.
    QTest::newRow("too short to walk") << QByteArray("RIFF\0\0\0\0WAVE", 12) << qsizetype(44);
}

void TestTranscribeDecode::wavDataOffsets()
{
    QFETCH(QByteArray, wav);
    QFETCH(qsizetype, offset);
    QCOMPARE(wavDataOffset(wav), offset);
}

void TestTranscribeDecode::vocalSegments_data()
{
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<QList<VocalSegment>>("segments");
    QTest::newRow("silence") << stereo([](qint64) { return 0.0; }, 16000 * 3)
                             << QList<VocalSegment> {};
    QTest::newRow("2 s tone: 40 windows, one segment")
        << stereo(tone, 32000) << QList<VocalSegment> { { 0, 2000 } };
    // 960 frames hold one full window of 800 and a rest of 160, too little to count as a vocal
    // segment.
    QTest::newRow("60 ms: one window, too short") << stereo(tone, 960) << QList<VocalSegment> {};
    // 8 loud windows, 8 quiet ones, four times: each loud run is one 400 ms segment.
    QTest::newRow("alternating 8 loud / 8 quiet")
        << stereo([](qint64 f) { return (f / 6400) % 2 == 0 ? tone(f) : 0.0; }, 6400 * 8)
        << QList<VocalSegment> { { 0, 400 }, { 800, 1200 }, { 1600, 2000 }, { 2400, 2800 } };
    // 1 s loud with 100 ms breaks: one stretch that the 4.2 s rule cuts at the first quiet
    // window after its 84th window.
    QTest::newRow("stretch over 4.2 s") << stereo(
        [](qint64 f) { return f < 6 * 17600 && f % 17600 < 16000 ? tone(f) : 0.0; },
        16000 * 76 / 10) << QList<VocalSegment> { { 0, 4300 }, { 4400, 6500 } };
}

void TestTranscribeDecode::vocalSegments()
{
    QFETCH(QList<qint16>, samples);
    QFETCH(QList<VocalSegment>, segments);
    QCOMPARE(analyzeVocals(samples, QString()), segments);
    // The second run also writes the WAV; the segments must be the same whether or not a path is
    // given.
    QTemporaryDir dir;
    QCOMPARE(analyzeVocals(samples, dir.filePath(QStringLiteral("v.wav"))), segments);
}

void TestTranscribeDecode::vocalWavIsNormalisedMono()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vocal.wav"));
    const QList<qint16> samples = stereo(tone, 16000);
    analyzeVocals(samples, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // One second of mono at two bytes a sample after a plain 44-byte header, so half the values of
    // the stereo input.
    QCOMPARE(wav.size(), 44 + 16000 * 2);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1)); // mono
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(16000)); // rate
    const QList<qint16> mono = readMonoWav16k(path);
    QCOMPARE(mono.size(), 16000);
    // The peak may be positive or negative, hence the absolute value. 0.88 of 32767 is 28834.96,
    // which the cast cuts to 28834.
    qint16 peak = 0;
    for (qint16 v : mono)
        peak = std::max<qint16>(peak, qint16(std::abs(v)));
    // The loudest vocal sample lands at 88 % of full scale.
    QCOMPARE(peak, qint16(0.88 * 32767));
}

QTEST_GUILESS_MAIN(TestTranscribeDecode)
#include "tst_transcribedecode.moc"
