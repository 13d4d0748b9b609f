// The local recogniser's output into words, chunk planning, and the vocal-segment filter.
#include "lyrics/SpeechRecognizer.h"
#include "WordsText.h"

#include <QtTest>

namespace {

// Owns every time from 0 on, so that rows about parsing lose no word to a chunk's edge.
const SpeechChunk kWhole { 0, std::numeric_limits<qint64>::max() };

} // namespace

// Feeds typed recogniser output and made-up segments to the functions around the recogniser, so no
// audio or process is needed. In the expected texts a word reads as
// text[start-end|normalised|segment], with times in milliseconds; the segment number goes up after
// a pause.
class TestTranscribeChunks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputToWords_data();
    void outputToWords();
    void chunkPlan_data();
    void chunkPlan();
    void vocalFilter();
    void bound();
};

void TestTranscribeChunks::outputToWords_data()
{
    QTest::addColumn<QList<SpeechChunkOutput>>("outputs");
    QTest::addColumn<QString>("words");

    // Only lines with a word and its times count: the hypothesis line and the markers in angle
    // brackets, square brackets or plus signs are dropped, and a suffix such as (2) is cut off.
    // The gap from 700 to 1050 ms is under the pause limit, so all three words share segment 1.
    QTest::newRow("fillers, hypothesis line and alternates")
        << QList<SpeechChunkOutput> { { kWhole, 0,
               "their aim and sat\n<s> 0.000 0.140 0.999600\ntheir 0.150 0.400 0.068432\n"
               "and(2) 0.580 0.700 0.231710\n<sil> 0.710 0.900 1.0\n[NOISE] 0.900 1.000 1.0\n"
               "++BREATH++ 1.000 1.050 1.0\ndon't(3) 1.050 1.300 0.5\n</s> 1.300 1.400 1.0\n" } }
        << "their[150-400|their|s1] and[580-700|and|s1] don't[1050-1300|dont|s1]";
    // From 300 to 719 is 419 ms, so b stays in segment 1; from 900 to 1320 is 420 ms, which
    // already starts segment 2.
    QTest::newRow("pause just under and just over 420 ms") << QList<SpeechChunkOutput> {
        { kWhole, 0, "a 0.000 0.300 1\nb 0.719 0.900 1\nc 1.320 1.500 1\n" }
    } << "a[0-300|a|s1] b[719-900|b|s1] c[1320-1500|c|s2]";
    QTest::newRow("garbage lines and CRLF") << QList<SpeechChunkOutput> {
        { kWhole, 0, "INFO: something 1 2\r\nnight 1.000 1.500 0.7\r\nx y z w\nq 1.0 nan\n" }
    } << "night[1000-1500|night|s1]";
    // Both chunks hear "door" at 19800 ms, and only the first owns that time. "late" starts past
    // the first chunk's end and goes. "oor" lands at 20050 to 20150, inside the door already kept,
    // and goes too. "night" becomes 19800 + 500 = 20300.
    QTest::newRow("chunk offsets added, words kept once across the cut") << QList<
        SpeechChunkOutput> { // Owns [0, 20000); its audio runs 200 ms past the cut.
        { { 0, 20000 }, 0, "raven 19.100 19.500 1\ndoor 19.800 20.150 1\nlate 20.100 20.190 1\n" },
        // Owns [20000, 40000); its audio starts 200 ms before the cut.
        { { 20000, 40000 }, 19800, "door 0.000 0.350 1\noor 0.250 0.350 1\nnight 0.500 0.900 1\n" }
    } << "raven[19100-19500|raven|s1] door[19800-20150|door|s1] night[20300-20700|night|s1]";
    // Segment numbers run on over the cut: "two" starts at 19800 + 1000 = 20800, long after 1300,
    // and opens segment 2.
    QTest::newRow("pause across chunks counts")
        << QList<SpeechChunkOutput> { { { 0, 20000 }, 0, "one 1.000 1.300 1\n" },
               { { 20000, 40000 }, 19800, "two 1.000 1.300 1\n" } }
        << "one[1000-1300|one|s1] two[20800-21100|two|s2]";
    QTest::newRow("nothing heard") << QList<SpeechChunkOutput> { { kWhole, 0, "\n" } } << "";
}

void TestTranscribeChunks::outputToWords()
{
    QFETCH(QList<SpeechChunkOutput>, outputs);
    QFETCH(QString, words);
    QCOMPARE(describe(speechOutputToWords(outputs)), words);
}

void TestTranscribeChunks::chunkPlan_data()
{
    QTest::addColumn<QList<VocalSegment>>("segments");
    QTest::addColumn<qint64>("totalMs");
    QTest::addColumn<int>("workers");
    QTest::addColumn<QList<SpeechChunk>>("chunks");

    // A phrase every 5 s: 4 s sung, then a 1 s breath whose middle is a possible cut.
    auto phrases = [](qint64 totalMs) {
        // The breaths run from 4000 to 5000, 9000 to 10000 and so on, so the possible cuts are
        // 4500, 9500, 14500 and every 5000 ms after.
        QList<VocalSegment> out;
        for (qint64 t = 0; t < totalMs; t += 5000)
            out.append({ t, t + 4000 });
        return out;
    };
    // Even quarters would fall at 25000, 50000 and 75000; the nearest breath middles are 24500,
    // 49500 and 74500.
    QTest::newRow("four workers: four chunks cut at the breaths nearest the quarters")
        << phrases(100000) << qint64(100000) << 4
        << QList<SpeechChunk> { { 0, 24500 }, { 24500, 49500 }, { 49500, 74500 },
               { 74500, 100000 } };
    // A single worker still gets several chunks, as 100 s is too long for one. Thirds fall at
    // 33333 and 66667, and the nearest breaths are 34500 and 64500.
    QTest::newRow("one worker: chunks of at most about 45 s")
        << phrases(100000) << qint64(100000) << 1
        << QList<SpeechChunk> { { 0, 34500 }, { 34500, 64500 }, { 64500, 100000 } };
    QTest::newRow("eight workers, three minutes")
        << phrases(180000) << qint64(180000) << 8
        << QList<SpeechChunk> { { 0, 24500 }, { 24500, 44500 }, { 44500, 69500 }, { 69500, 89500 },
               { 89500, 114500 }, { 114500, 134500 }, { 134500, 159500 }, { 159500, 180000 } };
    // 2000 ms sung and 400 ms of pause, over and over: many gaps, but none long enough to cut in.
    QList<VocalSegment> tight;
    for (qint64 t = 0; t < 60000; t += 2400)
        tight.append({ t, t + 2000 });
    QTest::newRow("pauses under 0.5 s are never cut")
        << tight << qint64(60000) << 4 << QList<SpeechChunk> { { 0, 60000 } };
    QTest::newRow("short song: one chunk")
        << QList<VocalSegment> { { 1000, 3000 }, { 8000, 9000 } } << qint64(21000) << 4
        << QList<SpeechChunk> { { 0, 21000 } };
    // The only pause lies at 40000 to 41000, too far from an even split, so the track stays whole.
    QTest::newRow("no pause near the split point") << QList<VocalSegment> { { 0, 40000 },
        { 41000, 48000 } } << qint64(50000) << 4 << QList<SpeechChunk> { { 0, 50000 } };
    QTest::newRow("no vocals") << QList<VocalSegment> {} << qint64(30000) << 4
                               << QList<SpeechChunk> { { 0, 30000 } };
}

void TestTranscribeChunks::chunkPlan()
{
    QFETCH(QList<VocalSegment>, segments);
    QFETCH(qint64, totalMs);
    QFETCH(int, workers);
    QFETCH(QList<SpeechChunk>, chunks);
    const QList<SpeechChunk> plan = planSpeechChunks(segments, totalMs, workers);
    QCOMPARE(plan, chunks);
    // The chunks tile the track and every cut lies in a pause of the vocals.
    for (qsizetype i = 1; i < plan.size(); ++i) {
        // Each chunk starts where the one before ends, so no audio is skipped or owned twice. A
        // cut right on a segment's edge is allowed; only one inside it would split a sung word.
        QCOMPARE(plan[i].startMs, plan[i - 1].endMs);
        for (const VocalSegment &v : segments)
            QVERIFY(plan[i].startMs <= v.startMs || plan[i].startMs >= v.endMs);
    }
}

void TestTranscribeChunks::vocalFilter()
{
    const QList<WhisperWord> words = speechOutputToWords({ { kWhole, 0,
        "if 0.000 0.300 1\nraven 1.000 1.400 1\nsat 1.450 1.700 1\nghost 5.000 5.200 1\n"
        "edge 8.750 9.000 1\n" } });
    // "edge" ends at 9000, 200 ms before the second segment, and is kept, so a near miss is
    // tolerated; "if" and "ghost" are too far from either. The kept words hold on to their old
    // segment numbers, which is why 3 is missing.
    const QList<WhisperWord> kept = wordsInVocalSegments(words, { { 950, 1800 }, { 9200, 12000 } });
    QCOMPARE(describe(kept),
        QStringLiteral("raven[1000-1400|raven|s2] sat[1450-1700|sat|s2] edge[8750-9000|edge|s4]"));
    QVERIFY(wordsInVocalSegments(words, {}).isEmpty());
}

void TestTranscribeChunks::bound()
{
    // The bound is 20 s plus half the audio's length, with a ceiling of 90 s: 21000 gives 20000 +
    // 10500, while 180000 would give 110000 and is cut to 90000.
    QCOMPARE(speechRecognitionBoundMs(21000), 30500);
    QCOMPARE(speechRecognitionBoundMs(180000), 90000);
    QCOMPARE(speechRecognitionBoundMs(0), 20000);
}

QTEST_GUILESS_MAIN(TestTranscribeChunks)
#include "tst_transcribechunks.moc"
