// The LRC parser and writer: one table of parser cases, the writer's own rules, and the round
// trip from buildLrc back through parseLrc.
#include "lyrics/LyricsData.h"

#include <QRandomGenerator>
#include <QtConcurrent>
#include <QtTest>

using Times = QList<qint64>;

// Each test slot below takes its rows from the slot of the same name with _data, which Qt Test
// runs first. The class has no fields, so the tests share nothing and can run alone or in any
// order.
class TestLrc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void keepsSourceAndText();
    void timestamp_data();
    void timestamp();
    void buildHeaders_data();
    void buildHeaders();
    void roundTrip();
    void parallelParsing();
};

// The column names and types have to match the QFETCH lines in parse(), or the fetch fails at run
// time. A time of -1 marks an untimed line.
void TestLrc::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<Times>("times");
    QTest::addColumn<QStringList>("texts");

    // The digits of a fraction count by their place: 5 is 5 x 100 ms, 50 is 50 x 10 ms and 500 is
    // 500 x 1 ms, so these three rows all give 12500.
    QTest::newRow("one-digit fraction")
        << "[00:12.5]a" << true << Times { 12500 } << QStringList { "a" };
    QTest::newRow("two-digit fraction")
        << "[00:12.50]a" << true << Times { 12500 } << QStringList { "a" };
    QTest::newRow("three-digit fraction")
        << "[00:12.500]a" << true << Times { 12500 } << QStringList { "a" };
    // The second colon stands for the decimal point here. Read as hours, minutes and seconds, the
    // stamp would give 770000 instead of 12500.
    QTest::newRow("colon before fraction")
        << "[00:12:50]a" << true << Times { 12500 } << QStringList { "a" };
    QTest::newRow("no fraction, one-digit minutes")
        << "[1:02]a" << true << Times { 62000 } << QStringList { "a" };
    QTest::newRow("three-digit minutes")
        << "[100:00.00]a" << true << Times { 6000000 } << QStringList { "a" };
    // Seconds are not limited to 59: 0 x 60000 + 75 x 1000 = 75000.
    QTest::newRow("seconds past 59")
        << "[00:75.00]a" << true << Times { 75000 } << QStringList { "a" };
    QTest::newRow("text trimmed") << "[00:01.00]   spaced out  \t" << true << Times { 1000 }
                                  << QStringList { "spaced out" };
    // A positive offset makes lines earlier: 300 - 500 = -200 becomes 0, and 10000 - 500 = 9500.
    // Without the clamp a shifted line could end up at a negative time, which stands for untimed
    // text.
    QTest::newRow("positive offset, clamped at zero")
        << "[offset:+500]\n[00:00.30]Intro\n[00:10.00]Verse" << true << Times { 0, 9500 }
        << QStringList { "Intro", "Verse" };
    // The offset holds for the whole text, so it can only be applied once every line has been
    // read.
    QTest::newRow("offset after the lines it shifts")
        << "[00:10.00]Verse\n[offset:500]" << true << Times { 9500 } << QStringList { "Verse" };
    QTest::newRow("negative offset, upper case")
        << "[OFFSET: -250]\n[00:10.00]Verse" << true << Times { 10250 } << QStringList { "Verse" };
    // The smallest qint64 has no positive counterpart, so a plain subtraction would overflow. The
    // expected result stops at the largest qint64.
    QTest::newRow("huge offset does not overflow")
        << "[offset:-9223372036854775808]\n[00:10.00]Verse" << true
        << Times { std::numeric_limits<qint64>::max() } << QStringList { "Verse" };
    QTest::newRow("several stamps per line")
        << "[00:10.00][00:20.00]Chorus" << true << Times { 10000, 20000 }
        << QStringList { "Chorus", "Chorus" };
    // Both stamps get the text after the last stamp, and "First" is lost.
    QTest::newRow("text between stamps dropped")
        << "[00:01.00]First[00:02.00]Second" << true << Times { 1000, 2000 }
        << QStringList { "Second", "Second" };
    QTest::newRow("header lines dropped")
        << "[ar:Someone]\n[ti:Song]\n[al:Album]\n[by:Me]\n[length: 3:20]\n[00:01.00]x" << true
        << Times { 1000 } << QStringList { "x" };
    QTest::newRow("unknown tag is plain, dropped beside timed lines")
        << "[la:en]\n[00:01.00]x" << true << Times { 1000 } << QStringList { "x" };
    // The line itself yields no lyric, but its offset still counts: 3000 - 100 = 2900.
    QTest::newRow("time and offset on one line dropped")
        << "[00:01.00][offset:100]gone\n[00:03.00]kept" << true << Times { 2900 }
        << QStringList { "kept" };
    // Equal times keep the order of the text, so the sort by time has to be a stable one.
    QTest::newRow("stable order of equal times")
        << "[00:05.00]one\n[00:01.00]zero\n[00:05.00]two\n[00:05.00]three" << true
        << Times { 1000, 5000, 5000, 5000 } << QStringList { "zero", "one", "two", "three" };
    QTest::newRow("out of order and repeated stamps sorted")
        << "[00:30.00][00:10.00]Refrain\n[00:20.00]Bridge" << true << Times { 10000, 20000, 30000 }
        << QStringList { "Refrain", "Bridge", "Refrain" };
    QTest::newRow("CRLF line ends") << "[00:01.00]a\r\n[00:02.00]b\r\n"
                                    << true << Times { 1000, 2000 } << QStringList { "a", "b" };
    // A stamp without text still makes a line, so a timed pause is not lost.
    QTest::newRow("empty timed text")
        << "[00:01.00]\n[00:02.00]  " << true << Times { 1000, 2000 } << QStringList { "", "" };
    QTest::newRow("non-Latin text")
        << "[00:01.00]Gavran pjeva u noći\n[00:02.00]夜のカラス\n[00:03.00]Ворон" << true
        << Times { 1000, 2000, 3000 }
        << QStringList { "Gavran pjeva u noći", "夜のカラス", "Ворон" };
    // Seconds need two digits and a fraction has at most three. With no valid stamp in the text,
    // the lines stay plain and keep their brackets.
    QTest::newRow("malformed stamps are text")
        << "[1:5]a\n[00:05.1234]b" << false << Times { -1, -1 }
        << QStringList { "[1:5]a", "[00:05.1234]b" };
    // The line end after the third line opens a fourth, empty one, hence four entries. Plain lines
    // are trimmed like timed ones.
    QTest::newRow("plain text keeps blank lines")
        << "First line\n\n  Third line  \n"
        << false << Times { -1, -1, -1, -1 } << QStringList { "First line", "", "Third line", "" };
    // Blank lines count only beside real text; white space alone gives no lines at all.
    QTest::newRow("white space only") << " \n\t \r\n " << false << Times {} << QStringList {};
    QTest::newRow("empty") << "" << false << Times {} << QStringList {};
}

void TestLrc::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, synced);
    QFETCH(Times, times);
    QFETCH(QStringList, texts);

    const LyricsData d = parseLrc(text, QStringLiteral("Test"));
    QCOMPARE(d.synced, synced);
    Times gotTimes;
    QStringList gotTexts;
    for (const LyricLine &line : d.lines) {
        gotTimes.append(line.timeMs);
        gotTexts.append(line.text);
    }
    QCOMPARE(gotTimes, times);
    QCOMPARE(gotTexts, texts);
    // This ties isEmpty() to the input in every row: only text that trims to nothing may give
    // empty lyrics.
    QCOMPARE(d.isEmpty(), text.trimmed().isEmpty());
}

void TestLrc::keepsSourceAndText()
{
    const QString blank = QStringLiteral("  \n ");
    const LyricsData empty = parseLrc(blank, QStringLiteral("Somewhere"));
    // The raw text is kept even when no line comes out of it.
    QCOMPARE(empty.text, blank);
    QCOMPARE(empty.source, QStringLiteral("Somewhere"));
    QVERIFY(empty.isEmpty());

    const QString lrc = QStringLiteral("[ti:x]\n[00:01.00]a");
    const LyricsData d = parseLrc(lrc, QStringLiteral("Local .lrc file"));
    // The text still has the header tag that the parsed lines leave out.
    QCOMPARE(d.text, lrc);
    QCOMPARE(d.source, QStringLiteral("Local .lrc file"));
}

void TestLrc::timestamp_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("tag");
    QTest::newRow("zero") << qint64(0) << "[00:00.00]";
    // 83456 ms is 1 min 23 s 456 ms; the last 6 ms are cut off, not rounded to .46.
    QTest::newRow("hundredths rounded down") << qint64(83456) << "[01:23.45]";
    QTest::newRow("negative") << qint64(-5) << "[00:00.00]";
    // Rounding up would write 60.00 seconds here, so cutting off also keeps the seconds below 60.
    QTest::newRow("just under a minute") << qint64(59999) << "[00:59.99]";
    QTest::newRow("hundred minutes") << qint64(6000000) << "[100:00.00]";
}

void TestLrc::timestamp()
{
    QFETCH(qint64, ms);
    QFETCH(QString, tag);
    QCOMPARE(formatLrcTimestamp(ms), tag);
}

void TestLrc::buildHeaders_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("expected");
    // The tail common to all rows: the "by" tag, one timed line with a space after its stamp, and
    // a line at -1 written without a stamp. It starts with the line end that closes the title or
    // artist header.
    const QString lines = QStringLiteral("\n[by:Noctyr Player Whisper AI]\n[00:01.50] One\nplain");
    QTest::newRow("title and artist") << " Song "
                                      << " Band "
                                      << "[ti:Song]\n[ar:Band]" + lines;
    // An em dash is a placeholder for an unknown artist, so no artist tag is written; the next row
    // does the same for "Local audio".
    QTest::newRow("em dash artist") << "Song"
                                    << "\u2014"
                                    << "[ti:Song]" + lines;
    QTest::newRow("local audio artist") << "Song"
                                        << "Local audio"
                                        << "[ti:Song]" + lines;
    QTest::newRow("no title") << "  "
                              << "Band"
                              << "[ar:Band]" + lines;
    // With no title or artist before it, the output begins at the "by" tag, so the leading line
    // end is dropped.
    QTest::newRow("nothing") << ""
                             << "" << lines.mid(1);
}

void TestLrc::buildHeaders()
{
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, expected);
    const QList<LyricLine> lines { { 1500, QStringLiteral("One") },
        { -1, QStringLiteral("plain") } };
    QCOMPARE(buildLrc(lines, title, artist), expected);
}

// Random lines (times up to three hours, texts with inner and outer spaces and non-Latin
// letters) written and read back: times come back rounded down to hundredths, texts trimmed.
void TestLrc::roundTrip()
{
    // A fixed seed gives the same lines in each run, so a failure can be repeated.
    QRandomGenerator rng(20261220);
    const QStringList words { "raven", "nevermore", "noći", "чёрный", "夜", "", "  ", "a  b" };
    QList<LyricLine> lines;
    qint64 t = 0;
    for (int i = 0; i < 400; ++i) {
        // Steps of zero or more keep the times in rising order. The parser sorts by time, and the
        // comparison below goes index by index, so unsorted input would fail.
        t += rng.bounded(0, 30000);
        QString text = QStringLiteral(" ");
        // Zero words leave a single space, which has to come back as empty text.
        for (int w = rng.bounded(0, 4); w > 0; --w)
            text += words.at(rng.bounded(words.size())) + QLatin1Char(' ');
        lines.append({ t, text });
    }
    // This time takes three digits of minutes, [180:00.00], and loses its 7 ms.
    lines.append({ 10800000 + 7, QStringLiteral("three hours") });

    const QString lrc = buildLrc(lines, QStringLiteral("Title"), QStringLiteral("Artist"));
    const LyricsData d = parseLrc(lrc, QStringLiteral("Round trip"));
    QVERIFY(d.synced);
    QCOMPARE(d.lines.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Cutting to hundredths can make neighbours equal, as 12 and 15 both become 10; stable
        // sorting then keeps them in step with the input.
        QCOMPARE(d.lines.at(i).timeMs, lines.at(i).timeMs / 10 * 10);
        QCOMPARE(d.lines.at(i).text, lines.at(i).text.trimmed());
    }
}

// The shared patterns are read from pool threads (online lookup, transcription) at once.
void TestLrc::parallelParsing()
{
    QStringList inputs;
    // Seconds run from 00 to 59, and inputs 60 to 63 repeat the first four. %1 fills both the
    // stamp and the text.
    for (int i = 0; i < 64; ++i)
        inputs.append(QStringLiteral("[offset:10]\n[00:%1.00]line %1\n[00:59.00]last")
                          .arg(i % 60, 2, 10, QLatin1Char('0')));
    // blockingMapped returns the results in input order, so index i below still belongs to input
    // i.
    const QList<LyricsData> results = QtConcurrent::blockingMapped(
        inputs, [](const QString &s) { return parseLrc(s, QStringLiteral("pool")); });
    for (qsizetype i = 0; i < results.size(); ++i) {
        QCOMPARE(results.at(i).lines.size(), 2);
        // Input 0 would land at -10 and is clamped to 0; input 5 gives 5000 - 10 = 4990.
        QCOMPARE(results.at(i).lines.first().timeMs, std::max<qint64>(0, (i % 60) * 1000 - 10));
    }
}

QTEST_GUILESS_MAIN(TestLrc)
#include "tst_lrc.moc"
