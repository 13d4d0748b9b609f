// whisper-cli's word lines into words, and words into phrase lines.
#include "lyrics/WhisperRunner.h"
#include "WordsText.h"

#include <QtTest>

namespace {

// "[00:00:01.000 --> 00:00:01.300]  token" for a word from startMs to endMs.
QString line(qint64 startMs, qint64 endMs, const QString &token)
{
    // Splits milliseconds into hours, minutes, seconds and a rest, zero-padded to widths 2, 2, 2
    // and 3. For 62345 that is 0 h, 62345 / 60000 = 1 min, 62 % 60 = 2 s and 345 ms, so
    // "00:01:02.345". Negative times have no sensible form here.
    auto stamp = [](qint64 ms) {
        return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    // The token goes in last, after both stamps are in place, so nothing it contains is taken for
    // a stamp marker. The closing newline lets rows join several calls with + into one program
    // output.
    return QStringLiteral("[%1 --> %2]  %3\n").arg(stamp(startMs), stamp(endMs), token);
}

// Words one after another: token, start, end, segment.
WhisperWord w(const QString &text, qint64 startMs, qint64 endMs, int segment)
{
    // The braces follow the field order of WhisperWord: start, end, text, normalised text,
    // segment, which differs from the parameter order. The normalised text comes from
    // normalizeWord() itself, so expected words rely on that function, and normalize() is where it
    // is checked against literals.
    return { startMs, endMs, text, normalizeWord(text), segment };
}

// Turns lines into text such as "0:A b / 1350:C", so one QCOMPARE covers count, order, start times
// and texts, and a failure prints both sides readably. An empty list gives an empty string.
QString describe(const QList<LyricLine> &lines)
{
    QStringList parts;
    for (const LyricLine &l : lines)
        parts << QStringLiteral("%1:%2").arg(l.timeMs).arg(l.text);
    return parts.join(QLatin1String(" / "));
}

// Evenly timed words of one segment: 300 ms each with 100 ms between.
QList<WhisperWord> run(const QStringList &tokens, qint64 from = 0, int segment = 1)
{
    QList<WhisperWord> words;
    for (const QString &t : tokens) {
        words.append(w(t, from, from + 300, segment));
        // 300 ms of word plus 100 ms of pause: three tokens from 0 start at 0, 400 and 800. Both
        // numbers stay below the pause and length limits used in the rows below, so a split in a
        // run() row comes from its text or its size.
        from += 400;
    }
    return words;
}

} // namespace

// Qt Test pairs a slot with its "_data" twin by name and calls it once per row. The pairs follow
// the order of the pipeline: normalizeWord(), parseWhisperWordLines(), wordsToPhrases() and, as a
// separate judgement on the words, heardSpeech().
class TestWhisperParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data();
    void normalize();
    void parse_data();
    void parse();
    void phrases_data();
    void phrases();
    void speech_data();
    void speech();
};

void TestWhisperParse::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("norm");
    QTest::newRow("punctuation") << QStringLiteral("Hello,") << QStringLiteral("hello");
    // The apostrophe is dropped rather than treated as a gap, so the word stays in one piece.
    QTest::newRow("apostrophe") << QStringLiteral("Don't") << QStringLiteral("dont");
    QTest::newRow("digits") << QStringLiteral("(1999)!") << QStringLiteral("1999");
    // Lowercasing and punctuation removal have to work beyond ASCII: the capital В becomes в and
    // the single-character ellipsis goes.
    QTest::newRow("cyrillic") << QStringLiteral("Ведьма…") << QStringLiteral("ведьма");
    // A token of punctuation alone normalises to nothing. QString() compares equal to an empty
    // string, so null or empty both pass.
    QTest::newRow("nothing left") << QStringLiteral("--?!") << QString();
}

void TestWhisperParse::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, norm);
    QCOMPARE(normalizeWord(text), norm);
}

void TestWhisperParse::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<WhisperWord>>("words");

    // 1 min 2.345 s is 60000 + 2345 = 62345 ms. Segment numbers begin at 1.
    QTest::newRow("one word") << QStringLiteral("[00:01:02.345 --> 00:01:02.900]  Hello\n")
                              << QList<WhisperWord> { w(QStringLiteral("Hello"), 62345, 62900, 1) };
    // One hour is 3600000 ms. The row has a single space before the word and a carriage return
    // before the newline; neither belongs to the expected text.
    QTest::newRow("hours and CRLF")
        << QStringLiteral("[01:00:00.000 --> 01:00:00.250] Night\r\n")
        << QList<WhisperWord> { w(QStringLiteral("Night"), 3600000, 3600250, 1) };
    // The end 4000 lies before the start 5000 and is raised to it, giving a word of length 0
    // instead of a negative one.
    QTest::newRow("end before start") << line(5000, 4000,
        QStringLiteral("back")) << QList<WhisperWord> { w(QStringLiteral("back"), 5000, 5000, 1) };
    // The bracketed line has a shortened end stamp and is dropped whole, "x" included. Ignored
    // lines do not advance the segment either: "only" is still in segment 1.
    QTest::newRow("garbage and other lines ignored")
        << QStringLiteral("whisper_init_from_file: loading model\n\n[00:00:01.000 --> 00:00] "
                          "x\nsystem_info: n_threads = 4\n")
            + line(1000, 1200, QStringLiteral("only"))
        << QList<WhisperWord> { w(QStringLiteral("only"), 1000, 1200, 1) };
    // The pause runs from the end of one word to the start of the next: 719 - 300 = 419 keeps b in
    // segment 1, 1320 - 900 = 420 puts c in segment 2.
    QTest::newRow("pause of 420 ms starts a segment, 419 does not")
        << line(0, 300, QStringLiteral("a")) + line(719, 900, QStringLiteral("b"))
            + line(1320, 1500, QStringLiteral("c"))
        << QList<WhisperWord> { w(QStringLiteral("a"), 0, 300, 1),
               w(QStringLiteral("b"), 719, 900, 1), w(QStringLiteral("c"), 1320, 1500, 2) };
    // The pauses here are 50 ms, so the signs alone cause the new segments. "la" loses its signs
    // and moves to 2; the lone sign yields no word but moves "on" to 3.
    QTest::newRow("note signs: word kept, new segment; a lone sign leaves a segment")
        << line(0, 300, QStringLiteral("sing")) + line(350, 600, QStringLiteral("\u266A la \u266A"))
            + line(650, 700, QStringLiteral("\u266B")) + line(750, 900, QStringLiteral("on"))
        << QList<WhisperWord> { w(QStringLiteral("sing"), 0, 300, 1),
               w(QStringLiteral("la"), 350, 600, 2), w(QStringLiteral("on"), 750, 900, 3) };
    // Segment 4 adds up as one step for each of the two dropped annotations, plus one because 750
    // - 300 = 450 ms between the kept words passes the 420 ms limit.
    QTest::newRow("annotations in one token")
        << line(0, 300, QStringLiteral("one")) + line(350, 600, QStringLiteral("(music)"))
            + line(650, 700, QStringLiteral("[Applause]")) + line(750, 900, QStringLiteral("two"))
        << QList<WhisperWord> { w(QStringLiteral("one"), 0, 300, 1),
               w(QStringLiteral("two"), 750, 900, 4) };
    // An open bracket swallows lines until its closing one, so "piano" is dropped although it has
    // no bracket itself. Three dropped lines take "two" from 1 to 4, two more take "three" to 6;
    // the pauses between kept words, 350 and 250 ms, add nothing.
    QTest::newRow("annotation over several lines")
        << line(0, 300, QStringLiteral("one")) + line(350, 400, QStringLiteral("(soft"))
            + line(410, 500, QStringLiteral("piano")) + line(510, 600, QStringLiteral("plays)"))
            + line(650, 900, QStringLiteral("two")) + line(950, 990, QStringLiteral("[crowd"))
            + line(1000, 1100, QStringLiteral("noise]")) + line(1150, 1300, QStringLiteral("three"))
        << QList<WhisperWord> { w(QStringLiteral("one"), 0, 300, 1),
               w(QStringLiteral("two"), 650, 900, 4), w(QStringLiteral("three"), 1150, 1300, 6) };
    // Unlike an annotation, a bare dash leaves the segment number alone. The comma of "yes," stays
    // in the text, where wordsToPhrases() looks for clause ends.
    QTest::newRow("tokens without letters are skipped")
        << line(0, 300, QStringLiteral("-")) + line(350, 600, QStringLiteral("yes,"))
        << QList<WhisperWord> { w(QStringLiteral("yes,"), 350, 600, 1) };
}

void TestWhisperParse::parse()
{
    QFETCH(QString, output);
    QFETCH(QList<WhisperWord>, words);
    QCOMPARE(describe(parseWhisperWordLines(output)), describe(words));
}

void TestWhisperParse::phrases_data()
{
    QTest::addColumn<QList<WhisperWord>>("words");
    QTest::addColumn<QList<LyricLine>>("lines");

    QTest::newRow("one phrase, first letter raised")
        << run({ QStringLiteral("the"), QStringLiteral("night"), QStringLiteral("falls") })
        << QList<LyricLine> { { 0, QStringLiteral("The night falls") } };
    // The pauses are 749 - 300 = 449 and 1350 - 900 = 450 ms, with one segment throughout to
    // isolate the pause rule. Words from the parser already change segment at 420 ms, and that
    // splits too.
    QTest::newRow("pause of 450 ms splits, 449 does not")
        << QList<WhisperWord> { w(QStringLiteral("a"), 0, 300, 1),
               w(QStringLiteral("b"), 749, 900, 1), w(QStringLiteral("c"), 1350, 1500, 1) }
        << QList<LyricLine> { { 0, QStringLiteral("A b") }, { 1350, QStringLiteral("C") } };
    // The pause is 100 ms, so the split comes from the segment number alone.
    QTest::newRow("new segment splits") << QList<WhisperWord> {
        w(QStringLiteral("a"), 0, 300, 1), w(QStringLiteral("b"), 400, 700, 2)
    } << QList<LyricLine> { { 0, QStringLiteral("A") }, { 400, QStringLiteral("B") } };
    // Full stop, exclamation mark, question mark and semicolon end a phrase at any length, even
    // after one word. Start times are multiples of 400: "why?" is the fourth token, so 3 * 400 =
    // 1200.
    QTest::newRow("sentence end splits")
        << run({ QStringLiteral("gone."), QStringLiteral("now"), QStringLiteral("come!"),
               QStringLiteral("why?"), QStringLiteral("so;"), QStringLiteral("end") })
        << QList<LyricLine> { { 0, QStringLiteral("Gone.") }, { 400, QStringLiteral("Now come!") },
               { 1200, QStringLiteral("Why?") }, { 1600, QStringLiteral("So;") },
               { 2000, QStringLiteral("End") } };
    // The commas after the first and second word leave the phrase open; the one after the fourth
    // closes it, and "and" starts at 4 * 400 = 1600.
    QTest::newRow("clause end splits only after three words")
        << run({ QStringLiteral("oh,"), QStringLiteral("cold,"), QStringLiteral("dark"),
               QStringLiteral("night,"), QStringLiteral("and") })
        << QList<LyricLine> { { 0, QStringLiteral("Oh, cold, dark night,") },
               { 1600, QStringLiteral("And") } };
    // "Walk" arrives with one word pending and stays. "Then" arrives with three pending and opens
    // a phrase at 3 * 400 = 1200.
    QTest::newRow("capital after three pending words splits")
        << run({ QStringLiteral("we"), QStringLiteral("Walk"), QStringLiteral("on"),
               QStringLiteral("Then"), QStringLiteral("stop") })
        << QList<LyricLine> { { 0, QStringLiteral("We Walk on") },
               { 1200, QStringLiteral("Then stop") } };
    // Three words are pending when "I" arrives, so the capital rule would split. It does not,
    // because "and" lasts 300 ms and the pause is 850 - 750 = 100 ms.
    QTest::newRow("pronoun I after a short word and a short pause stays")
        << QList<WhisperWord> { w(QStringLiteral("when"), 0, 200, 1),
               w(QStringLiteral("we"), 250, 400, 1), w(QStringLiteral("and"), 450, 750, 1),
               w(QStringLiteral("I"), 850, 950, 1), w(QStringLiteral("saw"), 1000, 1200, 1) }
        << QList<LyricLine> { { 0, QStringLiteral("When we and I saw") } };
    // The pause is again 100 ms, but the word before lasts 1100 - 450 = 650 ms, so the capital
    // splits as usual.
    QTest::newRow("pronoun I after a long word starts a phrase")
        << QList<WhisperWord> { w(QStringLiteral("when"), 0, 200, 1),
               w(QStringLiteral("we"), 250, 400, 1), w(QStringLiteral("wander"), 450, 1100, 1),
               w(QStringLiteral("I'm"), 1200, 1300, 1) }
        << QList<LyricLine> { { 0, QStringLiteral("When we wander") },
               { 1200, QStringLiteral("I'm") } };
    // "k" is the eleventh word, at 10 * 400 = 4000 ms.
    QTest::newRow("ten words at most")
        << run(QStringLiteral("a b c d e f g h i j k l").split(u' '))
        << QList<LyricLine> { { 0, QStringLiteral("A b c d e f g h i j") },
               { 4000, QStringLiteral("K l") } };
    // Spaces count: 3 * 15 letters and 2 spaces make 47, " dddd" brings it to exactly 52, and " e"
    // would make 54. With five words the ten-word limit plays no part.
    QTest::newRow("52 characters at most")
        << run({ QStringLiteral("aaaaaaaaaaaaaaa"), QStringLiteral("bbbbbbbbbbbbbbb"),
               QStringLiteral("ccccccccccccccc"), QStringLiteral("dddd"), QStringLiteral("e") })
        << QList<LyricLine> {
               { 0, QStringLiteral("Aaaaaaaaaaaaaaa bbbbbbbbbbbbbbb ccccccccccccccc dddd") },
               { 1600, QStringLiteral("E") }
           };
    QTest::newRow("no words") << QList<WhisperWord> {} << QList<LyricLine> {};
}

void TestWhisperParse::phrases()
{
    QFETCH(QList<WhisperWord>, words);
    QFETCH(QList<LyricLine>, lines);
    QCOMPARE(describe(wordsToPhrases(words)), describe(lines));
}

void TestWhisperParse::speech_data()
{
    QTest::addColumn<QList<WhisperWord>>("words");
    QTest::addColumn<bool>("speech");
    // What the recogniser made of generated instrumentals: words stretched over held sounds,
    // seconds apart.
    QTest::newRow("no words") << QList<WhisperWord> {} << false;
    // The word lasts 910 - 20 = 890 ms, and it is alone.
    QTest::newRow("a lone word on a chord over noise")
        << QList<WhisperWord> { w("I'm", 20, 910, 1) } << false;
    QTest::newRow("a word at each new chord") << QList<WhisperWord> { w("the", 30, 820, 1),
        w("the", 4030, 4970, 2), w("the", 8030, 8890, 3) }
                                              << false;
    // The pauses are just 10 ms, but the words last 690, 2200 and 1590 ms, so closeness does not
    // make up for length.
    QTest::newRow("a sweep heard as long words in a row") << QList<WhisperWord> {
        w("oh", 13950, 14640, 1), w("ah", 14650, 16850, 1), w("old", 16860, 18450, 1)
    } << false;
    // The opposite case: words of 300 to 500 ms, but at least 3500 ms apart.
    QTest::newRow("short words seconds apart") << QList<WhisperWord> { w("so", 8000, 8300, 1),
        w("so", 12000, 12400, 2), w("he", 16000, 16500, 3), w("so", 20000, 20300, 4) }
                                               << false;
    // Length and pause both qualify here; a run needs three words.
    QTest::newRow("two quick words are still a handful")
        << QList<WhisperWord> { w("Hello", 1000, 1300, 1), w("there", 1300, 1700, 1) } << false;
    // Speech: quick runs of short words.
    QTest::newRow("three quick words") << run({ "The", "raven", "sat" }) << true;
    // The first word lasts 2180 ms and does not count, but it does not spoil the four quick words
    // after it. One good run anywhere is enough.
    QTest::newRow("speech after an invented word") << QList<WhisperWord> { w("more", 0, 2180, 1) }
            + run({ "had", "the", "world", "airplane" }, 2200)
                                                   << true;
    QTest::newRow("a pause of 300 ms keeps the run") << QList<WhisperWord> { w("a", 0, 300, 1),
        w("b", 600, 900, 1), w("c", 1200, 1500, 1) } << true;
    // Both pauses are 301 ms (601 - 300 and 1201 - 900), so no two words belong together.
    QTest::newRow("a pause of 301 ms breaks it")
        << QList<WhisperWord> { w("a", 0, 300, 1), w("b", 601, 900, 1), w("c", 1201, 1500, 1) }
        << false;
    QTest::newRow("words of 800 ms count")
        << QList<WhisperWord> { w("a", 0, 800, 1), w("b", 800, 1600, 1), w("c", 1600, 2400, 1) }
        << true;
    // "b" lasts 1101 - 300 = 801 ms and cuts the four words into runs of one and two, both short
    // of three.
    QTest::newRow("a word of 801 ms breaks the run") << QList<WhisperWord> { w("a", 0, 300, 1),
        w("b", 300, 1101, 1), w("c", 1101, 1400, 1), w("d", 1400, 1700, 1) }
                                                     << false;
}

void TestWhisperParse::speech()
{
    QFETCH(QList<WhisperWord>, words);
    QFETCH(bool, speech);
    QCOMPARE(heardSpeech(words), speech);
}

// A core application without a GUI is enough, so no display is needed. The moc include below has
// to stay because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestWhisperParse)
#include "tst_whisperparse.moc"
