// The main window's responsive rules: the art stack, the search field and the actions button
// around a window width of 1500 and a main column of 800, the card columns' minimum heights,
// and where a card's pixels above its maximum go.
#include "platform/ResponsiveLayout.h"

#include <QtTest>

// Checks the layout arithmetic as plain values, with no window or widget made. Rows of widths go
// through planResponsiveLayout, lists of card minimums through columnMinimumHeight and then again
// through the whole plan, and lists of card sizes through cappedCardSizes. The list of card
// minimums is declared as a metatype because a test column stores its values by their metatype.
Q_DECLARE_METATYPE(QList<CardMinimum>)

class TestResponsiveLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows step over each limit by one pixel. At 1500 and 799 only the art stack goes; at 1499
    // and 1000 the art stack goes too, the search field drops from 310 to 190 and the actions text
    // becomes empty. So the art stack needs both widths, with 1500 and 800 still enough, while the
    // search field and the text follow the window width alone.
    void widths_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("mainColumn");
        QTest::addColumn<bool>("artStack");
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("actions");
        const QString playlist = QStringLiteral("Playlist");
        QTest::newRow("1680 and 900: everything") << 1680 << 900 << true << 310 << playlist;
        QTest::newRow("1500 and 800: both at their limit")
            << 1500 << 800 << true << 310 << playlist;
        QTest::newRow("1500 and 799: column too narrow") << 1500 << 799 << false << 310 << playlist;
        QTest::newRow("1499 and 1000: window too narrow")
            << 1499 << 1000 << false << 190 << QString();
        QTest::newRow("1499 and 799: both too narrow") << 1499 << 799 << false << 190 << QString();
        QTest::newRow("1920 and 500: saved narrow column")
            << 1920 << 500 << false << 310 << playlist;
        QTest::newRow("1280 and 560: smallest window") << 1280 << 560 << false << 190 << QString();
        QTest::newRow("2560 and 1640: wide screen") << 2560 << 1640 << true << 310 << playlist;
    }

    void widths()
    {
        QFETCH(int, window);
        QFETCH(int, mainColumn);
        QFETCH(bool, artStack);
        QFETCH(int, search);
        QFETCH(QString, actions);
        ResponsiveInput input;
        input.windowWidth = window;
        input.mainColumnWidth = mainColumn;
        const ResponsiveLayout layout = planResponsiveLayout(input);
        QCOMPARE(layout.showArtStack, artStack);
        // The rail has no column in the table because it is expected in every row, down to 1280
        // and 560.
        QCOMPARE(layout.showRail, true);
        QCOMPARE(layout.searchWidth, search);
        QCOMPARE(layout.actionsText, actions);
    }

    // A card counts with the larger of its two values, and 20 pixels lie between neighbours. For
    // the rail column that is 190 (over 150), 230 and 310 plus two gaps, 770 in all.
    void columnHeights_data()
    {
        QTest::addColumn<QList<CardMinimum>>("cards");
        QTest::addColumn<int>("expected");
        // The main column as built: the now-playing card's layout asks more than its 390, the
        // playlist card's minimum of 200 is more than its layout asks, the formats bar has
        // only its layout's.
        QTest::newRow("main column") << QList<CardMinimum> { { 452, 390 }, { 120, 200 }, { 88, 0 } }
                                     << 452 + 200 + 88 + 2 * 20;
        QTest::newRow("rail column") << QList<CardMinimum> { { 150, 190 }, { 230, 0 }, { 310, 0 } }
                                     << 190 + 230 + 310 + 2 * 20;
        QTest::newRow("one card: no gap") << QList<CardMinimum> { { 100, 300 } } << 300;
        // An empty column must give 0; counting the gaps as cards minus one without a check would
        // give -20.
        QTest::newRow("no cards") << QList<CardMinimum> {} << 0;
        QTest::newRow("equal hint and minimum")
            << QList<CardMinimum> { { 200, 200 }, { 200, 200 } } << 420;
    }

    void columnHeights()
    {
        QFETCH(QList<CardMinimum>, cards);
        QFETCH(int, expected);
        QCOMPARE(columnMinimumHeight(cards), expected);

        // Both columns follow the same rule in the whole plan.
        ResponsiveInput input;
        input.windowWidth = 1680;
        input.mainColumnWidth = 900;
        // The same list goes to both columns, so a plan that skips either one or computes it
        // differently fails here.
        input.mainCards = cards;
        input.railCards = cards;
        const ResponsiveLayout layout = planResponsiveLayout(input);
        QCOMPARE(layout.mainCardsMinimumHeight, expected);
        QCOMPARE(layout.railCardsMinimumHeight, expected);
    }

    // Capping moves pixels and loses none: 440 + 340 + 120 and 440 + 372 + 88 are both 900. The
    // receiver is an index into the sizes.
    void cappedSizes_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("maximums");
        QTest::addColumn<int>("receiver");
        QTest::addColumn<QList<int>>("expected");
        // This equals 16777215, Qt's QWIDGETSIZE_MAX.
        const int open = (1 << 24) - 1; // a widget without a maximum height
        QTest::newRow("formats bar over its maximum: the playlist gets the rest")
            << QList<int> { 440, 340, 120 } << QList<int> { open, open, 88 } << 1
            << QList<int> { 440, 372, 88 };
        // The excess of both cards is added up: 50 + 32 = 82, and 340 + 82 = 422.
        QTest::newRow("two cards over")
            << QList<int> { 500, 340, 120 } << QList<int> { 450, open, 88 } << 1
            << QList<int> { 450, 422, 88 };
        // An empty result means that the sizes stay as they are, not that the column has no cards.
        QTest::newRow("nobody over: nothing to set")
            << QList<int> { 440, 340, 88 } << QList<int> { open, open, 88 } << 1 << QList<int> {};
        // With -1 there is no card to take the 32 pixels, so the result is empty although the last
        // card is over its maximum.
        QTest::newRow("no playlist card in the column")
            << QList<int> { 440, 340, 120 } << QList<int> { open, open, 88 } << -1 << QList<int> {};
        QTest::newRow("playlist moved to the top")
            << QList<int> { 340, 440, 120 } << QList<int> { open, open, 88 } << 0
            << QList<int> { 372, 440, 88 };
    }

    void cappedSizes()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, maximums);
        QFETCH(int, receiver);
        QFETCH(QList<int>, expected);
        QCOMPARE(cappedCardSizes(sizes, maximums, receiver), expected);
    }
};

QTEST_APPLESS_MAIN(TestResponsiveLayout)

#include "tst_responsivelayout.moc"
