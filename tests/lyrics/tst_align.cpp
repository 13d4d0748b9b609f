// Timing known lyrics: word similarity, the word alignment and the fallback spread.
#include "lyrics/LyricsAligner.h"

#include <QtTest>

namespace {

// Recognised words "token@startMs" with 300 ms duration; a "|" starts a new segment.
QList<WhisperWord> words(const QString &text)
{
    // "raven@1400" becomes a word from 1400 to 1700 ms. The "|" must stand alone between spaces,
    // and every other item needs an "@", since parts[1] is read without a check.
    QList<WhisperWord> out;
    int segment = 1;
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts)) {
        if (item == QLatin1String("|")) {
            ++segment;
            continue;
        }
        const QStringList parts = item.split(u'@');
        const qint64 start = parts[1].toLongLong();
        out.append({ start, start + 300, parts[0], normalizeWord(parts[0]), segment });
    }
    return out;
}

// Reduces lines to their start times, so a whole result can be compared with one list; a wrong
// number of lines fails the comparison as well.
QList<qint64> times(const QList<LyricLine> &lines)
{
    QList<qint64> t;
    for (const LyricLine &l : lines)
        t.append(l.timeMs);
    return t;
}

} // namespace

// The alignment and spread tests work on handwritten words and vocal segments, so they need
// neither a recogniser nor a sound file. Slots ending in _data supply the rows for the slot named
// before the suffix.
class TestAlign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void similarity_data();
    void similarity();
    void phonetic_data();
    void phonetic();
    void distance_data();
    void distance();
    void lyricsLines_data();
    void lyricsLines();
    void alignment_data();
    void alignment();
    void spread_data();
    void spread();
    void alignLyricsWithoutAudio();
    void alignLyricsWithoutLines();
};

void TestAlign::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("score");
    // The second factor is a length weight, 0.11 per letter plus 0.78. For five letters that is
    // 1.33, so the score is 3 × 1.33 = 3.99.
    QTest::newRow("equal, length 5") << "raven"
                                     << "raven" << 3 * (5 * 0.11 + 0.78);
    // Both words have the phonetic key "nt". The weight 1.33 belongs to five letters, so the
    // longer word of the pair sets it.
    QTest::newRow("same sound: night / nite") << "night"
                                              << "nite" << 2.5 * 1.33;
    // "firestorm" has nine letters but weighs as eight: 8 × 0.11 + 0.78 = 1.66.
    QTest::newRow("prefix: fire / firestorm") << "fire"
                                              << "firestorm" << 1.7 * 1.66;
    QTest::newRow("one letter off: door / doom") << "door"
                                                 << "doom" << 1.7 * (4 * 0.11 + 0.78);
    QTest::newRow("unrelated") << "dog"
                               << "xylophone" << -0.65;
    // An empty word costs slightly less than an unrelated one, -0.6 against -0.65, and neither is
    // scaled by length.
    QTest::newRow("empty") << ""
                           << "raven" << -0.6;
    QTest::newRow("long words weigh at most 8 letters") << "everlasting"
                                                        << "everlasting" << 3 * (8 * 0.11 + 0.78);
}

void TestAlign::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, score);
    // The scores are products of decimal fractions that doubles cannot hold exactly, hence the
    // tolerance instead of an equality test.
    QVERIFY2(qAbs(wordSimilarity(a, b) - score) < 1e-9,
        qPrintable(QString::number(wordSimilarity(a, b))));
    // Swapping the words must not change the score.
    QVERIFY(qAbs(wordSimilarity(b, a) - score) < 1e-9);
}

void TestAlign::phonetic_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("key");
    QTest::newRow("gh dropped") << "night"
                                << "nt";
    QTest::newRow("vowels after the first") << "nite"
                                            << "nt";
    QTest::newRow("ph th") << "phantom"
                           << "fntm";
    QTest::newRow("sh and w") << "shadow"
                              << "sdw";
    // Both c's become k although an i follows the first. Repeats collapse after the vowels are
    // gone: k, k, d becomes "kd" even though an i stood between the two.
    QTest::newRow("c as k, repeats once") << "cicada"
                                          << "kd";
    QTest::newRow("first vowel kept, doubles once") << "apple"
                                                    << "apl";
    // wh gives w, zz gives one s, and k followed by ck gives one k once the i between them is
    // dropped.
    QTest::newRow("z as s, ck, wh") << "whizzkick"
                                    << "wsk";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAlign::phonetic()
{
    QFETCH(QString, word);
    QFETCH(QString, key);
    QCOMPARE(phoneticKey(word), key);
}

void TestAlign::distance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("d");
    QTest::newRow("kitten sitting") << "kitten"
                                    << "sitting" << 3;
    QTest::newRow("empty") << ""
                           << "abc" << 3;
    QTest::newRow("equal") << "grave"
                           << "grave" << 0;
    // Three edits on a five-letter word is a poor match by spelling, though the two sound alike;
    // the phonetic key is what brings this pair together.
    QTest::newRow("night nite") << "night"
                                << "nite" << 3;
}

void TestAlign::distance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, d);
    QCOMPARE(editDistance(a, b), d);
    QCOMPARE(editDistance(b, a), d);
}

void TestAlign::lyricsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A line left empty once its bracketed parts are removed is dropped, and a tag in mid-line
    // vanishes without leaving a gap. The trailing carriage return goes as well.
    QTest::newRow("tags removed, labels and blanks dropped")
        << "[ti:Song]\n[Chorus]\n  The raven  \n\n[00:12.50]Sat upon[01:02] the door\r\n"
        << QStringList { "The raven", "Sat upon the door" };
    QTest::newRow("only labels") << "[Verse]\n[Chorus]\n" << QStringList {};
}

void TestAlign::lyricsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(lyricsLinesOf(text), lines);
}

void TestAlign::alignment_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("recognised");
    QTest::addColumn<QList<qint64>>("expected");

    QTest::newRow("exact words") << QStringList { "The raven sat", "upon the door" }
                                 << "the@1000 raven@1400 sat@1800 | upon@4000 the@4400 door@4800"
                                 << QList<qint64> { 1000, 4000 };
    // The second line starts at the "a" at 6000, although that word is not "the", and not at the
    // closer match "coal" at 6400.
    QTest::newRow("fuzzy words") << QStringList { "Dark wings tonight",
        "the cold night" } << "dart@2000 wing@2400 to@2800 night@3100 | a@6000 coal@6400 nite@6800"
                                 << QList<qint64> { 2000, 6000 };
    // The middle line has no match, so it lands halfway between its neighbours: (1000 + 9000) / 2
    // = 5000.
    QTest::newRow("unmatched line interpolated")
        << QStringList { "the raven sat", "zzz qqq", "upon the door" }
        << "the@1000 raven@1400 sat@1800 | upon@9000 the@9400 door@9800"
        << QList<qint64> { 1000, 5000, 9000 };
    QTest::newRow("lines beyond the words are 3.2 s apart")
        << QStringList { "the raven sat", "upon the door", "qqq", "zzz" }
        << "the@1000 raven@1400 sat@1800 | upon@4000 the@4400 door@4800"
        << QList<qint64> { 1000, 4000, 7200, 10400 };
    // 5000 - 3200 = 1800.
    QTest::newRow("lines before the words count back 3.2 s") << QStringList { "qqq",
        "the raven sat" } << "the@5000 raven@5400 sat@5800" << QList<qint64> { 1800, 5000 };
    // Counting back from 100 would go below zero, so the first line is held at 0. The 250 ms gap
    // then pushes even the matched line later, from 100 to 500.
    QTest::newRow("lines pushed 250 ms apart")
        << QStringList { "qqq", "zzz", "raven" } << "raven@100" << QList<qint64> { 0, 250, 500 };
    // "raven" is the third word of the line and matches at 1800. The two words before it move the
    // start back two recognised words, to 1000.
    QTest::newRow("unmatched leading words move the start back within the segment")
        << QStringList { "oh my raven" } << "so@1000 why@1400 raven@1800" << QList<qint64> { 1000 };
    // Two steps back would reach "so", but it lies in the previous segment, so the start stops at
    // 1400.
    QTest::newRow("but not across a segment")
        << QStringList { "oh my raven" } << "so@1000 | why@1400 raven@1800"
        << QList<qint64> { 1400 };
    // "cold" matches 3.4 s before the next matched word and is ignored. The start cannot move on
    // to "dusk" either, since that is a segment of its own.
    QTest::newRow("stray first match 3 s early")
        << QStringList { "cold dark night" } << "cold@1000 | dusk@3900 | dark@4400 night@4800"
        << QList<qint64> { 4400 };
    // Here "dusk" shares the segment with "dark", so the unmatched "grey" moves the start back to
    // 4000.
    QTest::newRow("stray first match, start moves back over an unmatched word")
        << QStringList { "cold grey dark night" } << "cold@1000 | dusk@4000 dark@4400 night@4800"
        << QList<qint64> { 4000 };
}

void TestAlign::alignment()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, recognised);
    QFETCH(QList<qint64>, expected);
    const QList<LyricLine> out = alignLinesToWords(lines, words(recognised));
    QCOMPARE(times(out), expected);
    // Every input line must come back once, in order and with its text unchanged, matched or not,
    // and the times must strictly rise.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QCOMPARE(out[i].text, lines[i]);
        if (i > 0)
            QVERIFY(out[i].timeMs > out[i - 1].timeMs);
    }
}

void TestAlign::spread_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QList<VocalSegment>>("segments");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QList<qint64>>("expected");
    // With no duration, 180000 ms is assumed. The lines are 175000 / 3 ms apart starting from
    // 3000, with fractions cut off: 3000, 61333, 119666.
    QTest::newRow("no audio: three minutes")
        << 3 << QList<VocalSegment> {} << qint64(0) << QList<qint64> { 3000, 61333, 119666 };
    // A short song gets a smaller lead-in, 2000 ms instead of 3000, and the two lines are 8000 ms
    // apart.
    QTest::newRow("no segments, 20 s")
        << 2 << QList<VocalSegment> {} << qint64(20000) << QList<qint64> { 2000, 10000 };
    // The sums come to 6500 and 12666, so the second and third lines start a little inside their
    // segments, not on the edges at 6000 and 12000.
    QTest::newRow("one line per segment")
        << 3 << QList<VocalSegment> { { 1000, 3000 }, { 6000, 8000 }, { 12000, 14000 } }
        << qint64(15000) << QList<qint64> { 1000, (1000 + 6500 + 12000) / 3, (14000 + 24000) / 3 };
    // Steps of 333 ms carry the third line to 1666, past the end of the segment at 1500; lines are
    // not squeezed to fit inside it.
    QTest::newRow("more lines than segments") << 3 << QList<VocalSegment> { { 1000, 1500 } }
                                              << qint64(5000) << QList<qint64> { 1000, 1333, 1666 };
}

void TestAlign::spread()
{
    QFETCH(int, lineCount);
    QFETCH(QList<VocalSegment>, segments);
    QFETCH(qint64, duration);
    QFETCH(QList<qint64>, expected);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines << QStringLiteral("line %1").arg(i);
    QCOMPARE(times(spreadLines(lines, segments, duration)), expected);
}

// With no readable file and a duration of 0, the result falls back to the same even spread as the
// three-minute row above, and it is still marked as synced.
void TestAlign::alignLyricsWithoutAudio()
{
    const LyricsData r = alignLyrics(
        QStringLiteral("one\ntwo\nthree"), QStringLiteral("/nonexistent/song.mp3"), 0);
    QCOMPARE(r.source, QStringLiteral("Auto-Transcript (Audio-Synced Lyrics)"));
    QVERIFY(r.synced);
    QCOMPARE(times(r.lines), (QList<qint64> { 3000, 61333, 119666 }));
    // Times are written in hundredths and cut off, not rounded: 119666 ms becomes 01:59.66. No
    // line break follows the last line.
    QCOMPARE(r.text,
        QStringLiteral("[by:Noctyr Player Whisper AI]\n[00:03.00] one\n"
                       "[01:01.33] two\n[01:59.66] three"));
}

// Labels alone leave no lines to time, so the result must be empty instead of holding just a
// header.
void TestAlign::alignLyricsWithoutLines()
{
    QVERIFY(alignLyrics(QStringLiteral("[Chorus]\n[Verse 2]\n\n"), QString(), 0).isEmpty());
}

QTEST_GUILESS_MAIN(TestAlign)
#include "tst_align.moc"
