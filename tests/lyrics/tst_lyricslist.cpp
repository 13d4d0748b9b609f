// The lyrics list edits only the lines whose HTML changed; what it draws must still be what a
// QLabel given the whole HTML would draw, at every step of playback and after seeks.
#include "lyrics/widgets/LyricsCard.h"
#include "lyrics/widgets/LyricsListLabel.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

namespace {

// Builds one line's HTML in one of three looks: current, earlier or later. Moving the current line
// from 3 to 25 therefore alters blocks 3 to 25 (3 turns earlier, 4 to 24 go from later to earlier,
// 25 turns current) and leaves the others identical.
QString blockFor(int i, int current)
{
    const QString text
        = QStringLiteral("Line %1 of the nave%2")
              .arg(i)
              .arg(i % 7 == 0 ? QStringLiteral(
                       " and a much longer tail that wraps over the edge of the list")
                              : QString());
    if (i == current)
        return QStringLiteral(
            "<div style=\"margin:4px 0; padding:6px 10px; background-color:rgba(239,48,72,0.16); "
            "border-left:3px solid #ef3048; border-radius:4px; color:#ffffff; font-weight:700; "
            "font-size:14px;\"><span style=\"color:#ef3048; font-family:Consolas,monospace; "
            "font-size:11px; margin-right:8px;\">&#9656; [00:%1]</span>%2</div>")
            .arg(i, 2, 10, QLatin1Char('0'))
            .arg(text);
    // With current at -1 no index is smaller, so each line takes the later colour.
    const char *color = i < current ? "#86807e" : "#d8d3d1";
    // The text goes in last, after the colour and the number, so a percent sign in it could not be
    // taken for a marker by a later arg().
    return QStringLiteral(
        "<div style=\"margin:3px 0; padding:3px 10px; color:%1; font-size:13px;\"><span "
        "style=\"color:#5f5a58; font-family:Consolas,monospace; font-size:11px; "
        "margin-right:8px;\">[00:%2]</span>%3</div>")
        .arg(QLatin1String(color))
        .arg(i, 2, 10, QLatin1Char('0'))
        .arg(text);
}

QStringList blocksFor(int lines, int current)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out.append(blockFor(i, current));
    return out;
}

// QImage comparison also looks at the pixel format, so both pictures are brought to the same one
// first.
QImage render(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestLyricsList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsLikeALabel_data();
    void drawsLikeALabel();
    void plainTextIsTheLabelsOwn();
    void selectsAndCopies();
};

void TestLyricsList::drawsLikeALabel_data()
{
    QTest::addColumn<QList<int>>("steps"); // current line at each step
    QTest::newRow("line by line") << QList<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    QTest::newRow("seek forward and back") << QList<int> { -1, 3, 25, 26, 2, 39 };
    QTest::newRow("new lyrics shorter") << QList<int> { 5, 6 };
}

// One list lives through all steps of a row, so each showBlocks() starts from what the previous
// step left, while the reference label gets the whole HTML afresh.
void TestLyricsList::drawsLikeALabel()
{
    QFETCH(QList<int>, steps);
    LyricsListLabel list;
    QLabel reference;
    // Both widgets need the same name, style, margin and size, or the pictures would differ for
    // reasons unrelated to the lyrics.
    for (QLabel *l : { static_cast<QLabel *>(&list), &reference }) {
        l->setObjectName(QStringLiteral("muted"));
        l->setStyleSheet(QStringLiteral("QLabel#muted { color:#9a999f; }"));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setMargin(12);
        l->resize(420, 2400);
    }
    // Starting from plain text makes the first step cover the switch to blocks as well.
    list.showPlainText(QStringLiteral("before"));
    reference.setTextFormat(Qt::RichText);
    // Wrapping the name in QByteArray compares characters, not pointers. With 40 lines, the seek
    // to 39 lands on the last one.
    const int lines = QTest::currentDataTag() == QByteArray("new lyrics shorter") ? 12 : 40;
    for (int current : steps) {
        list.showBlocks(blocksFor(lines, current));
        reference.setText(blocksFor(lines, current).join(QString()));
        QCOMPARE(list.html(), reference.text());
        QCOMPARE(list.heightForWidth(420), reference.heightForWidth(420));
        const QImage mine = render(list);
        const QImage theirs = render(reference);
        if (mine != theirs) {
            // The pictures are saved first because QFAIL returns from the function.
            mine.save(QDir::temp().filePath(QStringLiteral("lyricslist-mine.png")));
            theirs.save(QDir::temp().filePath(QStringLiteral("lyricslist-label.png")));
            QFAIL(qPrintable(QStringLiteral("drawing differs at current line %1").arg(current)));
        }
    }
}

// Goes from blocks back to plain text: the tags must stay literal characters and no HTML may be
// left behind.
void TestLyricsList::plainTextIsTheLabelsOwn()
{
    LyricsListLabel list;
    list.setWordWrap(true);
    list.showBlocks(blocksFor(3, 1));
    QVERIFY(list.showingBlocks());
    list.showPlainText(QStringLiteral("Plain <b>not bold</b>"));
    QVERIFY(!list.showingBlocks());
    QCOMPARE(list.text(), QStringLiteral("Plain <b>not bold</b>"));
    QCOMPARE(list.textFormat(), Qt::PlainText);
    QVERIFY(list.html().isEmpty());
}

void TestLyricsList::selectsAndCopies()
{
    LyricsListLabel list;
    list.setTextInteractionFlags(Qt::TextSelectableByMouse);
    list.setMargin(12);
    list.resize(420, 400);
    list.show();
    list.showBlocks(blocksFor(5, 2));
    // The press lands just inside the 12 pixel margin, ahead of the first timestamp, so the
    // selection has to begin with it.
    QTest::mousePress(&list, Qt::LeftButton, {}, QPoint(14, 16));
    QTest::mouseMove(&list, QPoint(400, 60));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(400, 60));
    QVERIFY(list.selectedText().startsWith(QStringLiteral("[00:00]")));
    QVERIFY(list.selectedText().contains(QStringLiteral("Line 1 of the nave")));
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    // U+25B8 is the &#9656; of the current block. No space follows the bracket because the gap
    // there is a CSS margin, not a character.
    QVERIFY(QApplication::clipboard()->text().contains(
        QStringLiteral("\u25B8 [00:02]Line 2 of the nave")));
}

QTEST_MAIN(TestLyricsList)
#include "tst_lyricslist.moc"
