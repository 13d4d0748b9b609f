// The play-order rules: next and previous with every repeat mode, shuffle, the queue of
// "Play next" entries, the automatic advance at the end of a track, and rows that cannot play.
#include "library/PlayOrder.h"

#include <QtTest>

namespace {

// Rows are named by letter: row 0 is "a", row 1 "b", ...
QStringList rows(int n)
{
    // A name's index is its row number, so indexOf turns "c" back into 2. An id that is not among
    // the n names, such as "gone", gives -1 and stands for a row that was removed.
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(QString(QChar('a' + i)));
    return names;
}

// The columns fetchInput reads, then upNext.
void addInputColumns()
{
    // Data rows stream their values by position, so this order must match each newRow. The seven
    // columns come first, and the calling _data function adds its own after them.
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("automatic");
    // Kept as an int in the table and converted by fetchInput: 0 is Off, 1 is All, 2 is One.
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("shuffle");
    QTest::addColumn<QStringList>("upNext");
}

// The play-order input from the current data row's first six columns: rowCount, current,
// delta, automatic, repeat, shuffle.
PlayOrderInput fetchInput()
{
    // QFETCH looks a column up by the variable's own name and type, so these must match
    // addInputColumns exactly. It reads Qt Test's current data row, which is why it works in a
    // helper outside the test class.
    QFETCH(int, rowCount);
    QFETCH(int, current);
    QFETCH(int, delta);
    QFETCH(bool, automatic);
    QFETCH(int, repeat);
    QFETCH(bool, shuffle);
    PlayOrderInput in;
    in.rowCount = rowCount;
    in.currentRow = current;
    in.delta = delta;
    in.automatic = automatic;
    in.repeat = repeatModeFromInt(repeat);
    in.shuffle = shuffle;
    return in;
}

// choosePlayTarget over rows named by letter, with a fixed random number.
PlayTarget choose(
    const PlayOrderInput &in, QStringList &upNext, quint32 random, const RowSkip &skip = {})
{
    // The lookup lambda holds this list by reference, which is enough because it is used only
    // during the call below. The random lambda gives the same number however often it is asked.
    const QStringList names = rows(in.rowCount);
    return choosePlayTarget(
        in, upNext, [&](const QString &id) { return int(names.indexOf(id)); },
        [random] { return random; }, skip);
}

} // namespace

// Table-driven and hand-written checks of choosePlayTarget, plus one slot for the repeat-mode
// helpers. Qt Test runs the private slots in declaration order and feeds each test from the slot
// of the same name with _data added. Queues and inputs are local to each run, so no test depends
// on another.
class TestPlayOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void target_data();
    void target();
    void skipping_data();
    void skipping();
    void shuffleNeverRepeatsCurrent_data();
    void shuffleNeverRepeatsCurrent();
    void shuffleMapsRandomEvenly();
    void queueThenNormalOrder();
    void repeatModeCycle();
};

// Each row holds ten values: the seven input columns, the random number, the expected row and the
// queue left afterwards. An expected row of -1 means that nothing is to be played.
void TestPlayOrder::target_data()
{
    addInputColumns();
    QTest::addColumn<quint32>("random");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("upNextAfter");

    const QStringList none;
    //                                   rows cur delta auto repeat shuffle upNext random expected
    QTest::newRow("next in the middle")
        << 3 << 1 << 1 << false << 0 << false << none << 0u << 2 << none;
    QTest::newRow("previous in the middle")
        << 3 << 1 << -1 << false << 0 << false << none << 0u << 0 << none;
    // Row 2 + 1 = 3 runs past the end and wraps to 0, because the user asked for it. The same
    // input with automatic set, two cases below, stops with -1 instead.
    QTest::newRow("next button wraps with repeat off")
        << 3 << 2 << 1 << false << 0 << false << none << 0u << 0 << none;
    QTest::newRow("previous button wraps with repeat off")
        << 3 << 0 << -1 << false << 0 << false << none << 0u << 2 << none;
    QTest::newRow("end of last track stops with repeat off")
        << 3 << 2 << 1 << true << 0 << false << none << 0u << -1 << none;
    QTest::newRow("end of middle track advances with repeat off")
        << 3 << 1 << 1 << true << 0 << false << none << 0u << 2 << none;
    QTest::newRow("end of last track wraps with repeat all")
        << 3 << 2 << 1 << true << 1 << false << none << 0u << 0 << none;
    QTest::newRow("end of track replays with repeat one")
        << 3 << 1 << 1 << true << 2 << false << none << 0u << 1 << none;
    // Repeat one binds only the automatic advance: the same input with automatic set stays on row
    // 1, the button goes to row 2.
    QTest::newRow("next button moves on with repeat one")
        << 3 << 1 << 1 << false << 2 << false << none << 0u << 2 << none;
    QTest::newRow("repeat one without current row plays nothing")
        << 3 << -1 << 1 << true << 2 << false << none << 0u << -1 << none;
    // target also requires nothingPlayable to stay false here, so an empty playlist is told apart
    // from one whose rows were all skipped.
    QTest::newRow("empty playlist plays nothing")
        << 0 << -1 << 1 << false << 1 << false << none << 0u << -1 << none;
    // The case name counts rows from one; the expected index is 0.
    QTest::newRow("no current row: next starts at row 1")
        << 3 << -1 << 1 << false << 0 << false << none << 0u << 0 << none;
    // Plain arithmetic would give -1 - 1 = -2, which wraps to row 1 of three. Expecting 2 pins
    // down that a missing current row is a case of its own.
    QTest::newRow("no current row: previous starts at the last row")
        << 3 << -1 << -1 << false << 0 << false << none << 0u << 2 << none;
    QTest::newRow("no current row: previous with one row")
        << 1 << -1 << -1 << false << 0 << false << none << 0u << 0 << none;
    // Wrapping 7 + 1 by three rows would give 2; treating 7 as no current row gives 0, the start
    // of the list.
    QTest::newRow("current row out of range counts as none")
        << 3 << 7 << 1 << false << 0 << false << none << 0u << 0 << none;
    QTest::newRow("queued entry wins over the neighbour")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "c" } << 0u << 2 << none;
    QTest::newRow("queued entry wins over repeat one")
        << 4 << 0 << 1 << true << 2 << false << QStringList { "d" } << 0u << 3 << none;
    // Without the queue this input gives -1, so the queue has to be looked at before the
    // end-of-list rule.
    QTest::newRow("queued entry wins over the end with repeat off")
        << 4 << 3 << 1 << true << 0 << false << QStringList { "b" } << 0u << 1 << none;
    QTest::newRow("only the front of the queue is consumed")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "c", "b" } << 0u << 2
        << QStringList { "b" };
    // "gone" and "x" are not among a to d, so their lookup gives -1. Both leave the queue on the
    // way to "d", row 3, and neither counts as passed over, since target expects that list to be
    // empty.
    QTest::newRow("queued entries of removed rows are dropped")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "gone", "x", "d" } << 0u << 3
        << none;
    QTest::newRow("queue of only removed rows falls back to order")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "gone" } << 0u << 1 << none;
    // Only a forward step uses the queue: 2 - 1 = 1 is played and "d" waits for the next forward
    // move.
    QTest::newRow("previous ignores and keeps the queue")
        << 4 << 2 << -1 << false << 0 << false << QStringList { "d" } << 0u << 1
        << QStringList { "d" };
    // The pick is made among the three other rows, counted from the one after the current: r = 0
    // gives offset 0, so 1 + 1 + 0 = 2.
    QTest::newRow("shuffle skips the current row (r = 0)")
        << 4 << 1 << 1 << false << 0 << true << none << 0u << 2 << none;
    // The largest r falls in the last third of the range, offset 2: 1 + 1 + 2 = 4, which wraps to
    // row 0, the last row before the current one.
    QTest::newRow("shuffle wraps past the end (r = max)")
        << 4 << 1 << 1 << false << 0 << true << none << 0xffffffffu << 0 << none;
    // Half the range lies in the middle third, offset 1, so the row is 1 + 1 + 1 = 3. The
    // direction of delta plays no part.
    QTest::newRow("shuffle previous is random too")
        << 4 << 1 << -1 << false << 0 << true << none << 0x80000000u << 3 << none;
    QTest::newRow("shuffle with two rows alternates")
        << 2 << 0 << 1 << true << 0 << true << none << 0x12345678u << 1 << none;
    // With one row there is no other row to draw, so the ordinary rules decide: the automatic
    // advance stops here, and the button in the next case wraps back to row 0.
    QTest::newRow("shuffle with one row keeps normal rules")
        << 1 << 0 << 1 << true << 0 << true << none << 0u << -1 << none;
    QTest::newRow("shuffle with one row, next button replays it")
        << 1 << 0 << 1 << false << 0 << true << none << 0u << 0 << none;
    // Repeat one is decided before shuffle on an automatic advance; a draw with r = 0 would have
    // given row 2.
    QTest::newRow("shuffle with repeat one replays on the end")
        << 4 << 1 << 1 << true << 2 << true << none << 0u << 1 << none;
    QTest::newRow("shuffle without current row may pick any row")
        << 4 << -1 << 1 << false << 0 << true << none << 0xffffffffu << 2 << none;
    QTest::newRow("after removing the playing row, next plays row 1")
        << 2 << -1 << 1 << false << 0 << false << none << 0u << 0 << none;
}

void TestPlayOrder::target()
{
    QFETCH(QStringList, upNext);
    QFETCH(quint32, random);
    QFETCH(int, expected);
    QFETCH(QStringList, upNextAfter);

    // choose edits upNext in place, so the fetched copy serves as input here and as a result in
    // the last comparison.
    const PlayTarget got = choose(fetchInput(), upNext, random);
    QCOMPARE(got.row, expected);
    QVERIFY(got.passedOver.isEmpty());
    // Holds for the rows expecting -1 as well: stopping at the end is not the same as finding
    // nothing playable.
    QVERIFY(!got.nothingPlayable);
    QCOMPARE(upNext, upNextAfter);
}

// The skipped column lists rows that cannot play, in no special order. passedOver is compared as a
// list, so it also fixes the order in which the rows were tried.
void TestPlayOrder::skipping_data()
{
    addInputColumns();
    QTest::addColumn<QList<int>>("skipped");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("passedOver");
    QTest::addColumn<bool>("nothingPlayable");

    const QStringList none;
    using Rows = QList<int>;
    //                        rows cur delta auto repeat shuffle upNext skipped
    QTest::newRow("next passes over a missing neighbour")
        << 5 << 0 << 1 << false << 0 << false << none << Rows { 1, 2 } << 3 << Rows { 1, 2 }
        << false;
    QTest::newRow("previous passes over backwards") << 5 << 3 << -1 << false << 0 << false << none
                                                    << Rows { 2, 1 } << 0 << Rows { 2, 1 } << false;
    QTest::newRow("next wraps past the end to a playable row")
        << 4 << 2 << 1 << false << 0 << false << none << Rows { 3, 0 } << 1 << Rows { 3, 0 }
        << false;
    // Rows 2 and 3 are tried, then the end stops the walk. Rows 0 and 1 were not tried, so
    // nothingPlayable stays false.
    QTest::newRow("automatic advance with repeat off stops at the end")
        << 4 << 1 << 1 << true << 0 << false << none << Rows { 2, 3 } << -1 << Rows { 2, 3 }
        << false;
    // From row 1 the walk tries 2, 0 and lastly 1 itself. Only after this whole round is
    // nothingPlayable set, and the walk must end there or it would go round for ever.
    QTest::newRow("repeat all: one full round, then nothing")
        << 3 << 1 << 1 << true << 1 << false << none << Rows { 0, 1, 2 } << -1 << Rows { 2, 0, 1 }
        << true;
    QTest::newRow("repeat all: the only playable row is the current one")
        << 3 << 1 << 1 << true << 1 << false << none << Rows { 0, 2 } << 1 << Rows { 2, 0 }
        << false;
    QTest::newRow("no current row, every row skipped")
        << 3 << -1 << 1 << true << 1 << false << none << Rows { 0, 1, 2 } << -1 << Rows { 0, 1, 2 }
        << true;
    QTest::newRow("no current row: previous from the end past skipped rows")
        << 3 << -1 << -1 << false << 0 << false << none << Rows { 2 } << 1 << Rows { 2 } << false;
    // The current row is the only candidate under repeat one. When it is skipped the result is -1
    // without trying a neighbour, so nothingPlayable stays false.
    QTest::newRow("repeat one does not replay a failed row")
        << 3 << 1 << 1 << true << 2 << false << none << Rows { 1 } << -1 << Rows { 1 } << false;
    QTest::newRow("queued rows that cannot play are consumed")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "c", "d" } << Rows { 2 } << 3
        << Rows { 2 } << false;
    // "c" is row 2 and is skipped and consumed. The normal order then goes from 0 to 1, skipped,
    // past 2, already recorded, and lands on 3.
    QTest::newRow("queue of only skipped rows falls back to order")
        << 4 << 0 << 1 << false << 0 << false << QStringList { "c" } << Rows { 2, 1 } << 3
        << Rows { 2, 1 } << false; // row 2 named once
    QTest::newRow("shuffle walks forward from its pick")
        << 5 << 0 << 1 << true << 1 << true << none << Rows { 1, 2 } << 3 << Rows { 1, 2 } << false;
    // The draw gives 3, then the walk goes on to 0 and 1. The current row 2 would come last in
    // that round, which the next case reaches.
    QTest::newRow("shuffle never lands on the current row while another can play")
        << 4 << 2 << 1 << true << 1 << true << none << Rows { 3, 0 } << 1 << Rows { 3, 0 } << false;
    QTest::newRow("shuffle replays the current row when it is the only playable one")
        << 3 << 1 << 1 << true << 1 << true << none << Rows { 0, 2 } << 1 << Rows { 2, 0 } << false;
    QTest::newRow("shuffle with nothing playable")
        << 3 << 1 << 1 << true << 1 << true << none << Rows { 0, 1, 2 } << -1 << Rows { 2, 0, 1 }
        << true;
}

// The random source returns 0, so a shuffled pick is the row after the current one.
void TestPlayOrder::skipping()
{
    QFETCH(QStringList, upNext);
    QFETCH(QList<int>, skipped);
    QFETCH(int, expected);
    QFETCH(QList<int>, passedOver);
    QFETCH(bool, nothingPlayable);

    // The skip test is asked by row number, also for queued entries, whose ids are first turned
    // into rows.
    const PlayTarget got
        = choose(fetchInput(), upNext, 0, [&](int row) { return skipped.contains(row); });
    QCOMPARE(got.row, expected);
    QCOMPARE(got.passedOver, passedOver);
    QCOMPARE(got.nothingPlayable, nothingPlayable);
    // The queue is either empty from the start or used up in each of these cases, including
    // entries that could not play.
    QVERIFY(upNext.isEmpty());
}

void TestPlayOrder::shuffleNeverRepeatsCurrent_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::newRow("two rows") << 2;
    QTest::newRow("three rows") << 3;
    QTest::newRow("a hundred rows") << 100;
}

void TestPlayOrder::shuffleNeverRepeatsCurrent()
{
    QFETCH(int, rowCount);
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    QRandomGenerator generator(20261220);
    QSet<int> seen;
    int current = 0;
    QStringList upNext;
    // With 100 rows each draw has 99 candidates, so 4000 draws reach a row about 40 times on
    // average, enough for the check that each one turns up.
    for (int i = 0; i < 4000; ++i) {
        PlayOrderInput in;
        in.rowCount = rowCount;
        in.currentRow = current;
        // Alternates between the automatic advance and the button, as shuffle must avoid the
        // current row in both.
        in.automatic = (i % 2) == 0;
        in.repeat = RepeatMode::All;
        in.shuffle = true;
        const int next = choosePlayTarget(in, upNext, {}, [&] { return generator.generate(); }).row;
        QVERIFY(next >= 0 && next < rowCount);
        QVERIFY2(next != current, qPrintable(QString("row %1 picked twice in a row").arg(next)));
        seen.insert(next);
        current = next;
    }
    QCOMPARE(seen.size(), rowCount); // every row is reachable
}

void TestPlayOrder::shuffleMapsRandomEvenly()
{
    // Sweeping r over the 32-bit range in equal steps lands equally often on each other row.
    const int n = 5;
    QList<int> hits(n, 0);
    QStringList upNext;
    const quint64 steps = 4000;
    for (quint64 s = 0; s < steps; ++s) {
        // The shift needs 64 bits: s << 32 would overflow a 32-bit type. Step 1000 of 4000 gives
        // exactly a quarter of the range, 0x40000000.
        const quint32 r = quint32((s << 32) / steps);
        PlayOrderInput in;
        in.rowCount = n;
        in.currentRow = 2;
        in.shuffle = true;
        ++hits[choosePlayTarget(in, upNext, {}, [r] { return r; }).row];
    }
    QCOMPARE(hits[2], 0);
    // Four candidates share 4000 steps, so each gets exactly 1000. The equality is exact because
    // steps divides evenly by n - 1; keep that true when changing either number.
    for (int row : { 0, 1, 3, 4 })
        QCOMPARE(hits[row], int(steps / (n - 1)));
}

void TestPlayOrder::queueThenNormalOrder()
{
    // "Play next" on A then on B queues B in front of A; afterwards the order goes on from A.
    const QStringList names = rows(5);
    const RowLookup rowOf = [&](const QString &id) { return int(names.indexOf(id)); };
    QStringList upNext;
    // Removing before prepending keeps an id in the queue once and moves it to the front. After
    // "b" and then "d" the queue is d, b.
    for (const QString &queued : { QStringLiteral("b"), QStringLiteral("d") }) {
        upNext.removeAll(queued);
        upNext.prepend(queued);
    }
    int current = 0;
    QList<int> played;
    for (int i = 0; i < 3; ++i) {
        // delta is left at its default, which has to mean one step forward for the expected order.
        // From row 0 the queue gives 3, then 1, and the normal order goes on to 1 + 1 = 2.
        PlayOrderInput in;
        in.rowCount = 5;
        in.currentRow = current;
        current = choosePlayTarget(in, upNext, rowOf).row;
        played.append(current);
    }
    QCOMPARE(played, (QList<int> { 3, 1, 2 }));
    QVERIFY(upNext.isEmpty());
}

void TestPlayOrder::repeatModeCycle()
{
    QCOMPARE(repeatModeText(RepeatMode::Off), QStringLiteral("Off"));
    QCOMPARE(repeatModeText(RepeatMode::All), QStringLiteral("All"));
    QCOMPARE(repeatModeText(RepeatMode::One), QStringLiteral("One"));
    // Numbers outside the range go to the nearest end: -4 becomes Off and 9 becomes One.
    QCOMPARE(repeatModeFromInt(-4), RepeatMode::Off);
    QCOMPARE(repeatModeFromInt(1), RepeatMode::All);
    QCOMPARE(repeatModeFromInt(9), RepeatMode::One);
}

// Makes a main without an application object, so tests added here cannot rely on an event loop or
// GUI classes. The moc include below is needed because the Q_OBJECT class lives in a .cpp file.
QTEST_APPLESS_MAIN(TestPlayOrder)
#include "tst_playorder.moc"
