/*
 * Shows lyric lines from a QTextDocument of its own, while in plain-text mode the overrides defer
 * to QLabel; `blockMode` is the switch between the two. New blocks go in either by one parse of
 * everything or by replacing single document blocks, and both ways end in afterEdit, which tells
 * the parent layout about a new height. Painting, height queries and hit-testing share that one
 * document and its current text width, so one of them can find it wrapped for another. The mouse
 * and key handlers work on `selection`, a cursor in the same document.
 */
#include "lyrics/widgets/LyricsListLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Past this share of changed blocks (a long seek, new lyrics) one parse of the whole list is
// cheaper than editing block by block.
constexpr double kRebuildShare = 0.3;

} // namespace

LyricsListLabel::LyricsListLabel(QWidget *parent)
    : QLabel(parent)
    , document(new QTextDocument(this))
{
    // As QLabel sets up its own rich-text document.
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(false);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    document->setDefaultFont(font());
}

void LyricsListLabel::showPlainText(const QString &text)
{
    if (blockMode) {
        blockMode = false;
        blocks.clear();
        document->clear();
        selection = QTextCursor();
        // No height is -1, so the next afterEdit reports its height even if it equals the last one
        // before the plain text.
        lastHeight = -1;
    }
    setTextFormat(Qt::PlainText);
    setText(text);
    updateGeometry();
    update();
}

void LyricsListLabel::showBlocks(const QStringList &newBlocks)
{
    if (!blockMode) {
        blockMode = true;
        // Free QLabel's own copy of the last plain text; this widget paints from now on.
        setText(QString());
        blocks = newBlocks;
        rebuildDocument();
        return;
    }
    // Entry i of the list has to be block i of the document for single lines to be replaced. An
    // empty list rebuilds each time, as a document keeps at least one block.
    if (newBlocks.size() != blocks.size() || document->blockCount() != blocks.size()) {
        blocks = newBlocks;
        rebuildDocument();
        return;
    }
    QList<int> changed;
    for (qsizetype i = 0; i < newBlocks.size(); ++i)
        if (newBlocks.at(i) != blocks.at(i))
            changed.append(int(i));
    if (changed.isEmpty())
        return;
    blocks = newBlocks;
    // Two changed blocks of 7 are 2 against 2.1 and are replaced singly; two of 6 are 2 against
    // 1.8, and everything is parsed.
    if (changed.size() > kRebuildShare * double(blocks.size())) {
        rebuildDocument();
        return;
    }
    // One edit block: the document is laid out once for all the changed lines.
    QTextCursor batch(document);
    batch.beginEditBlock();
    for (int i : std::as_const(changed))
        replaceBlock(i, blocks.at(i));
    batch.endEditBlock();
    afterEdit();
}

void LyricsListLabel::rebuildDocument()
{
    // Its positions belong to the text about to go. Replacing single blocks keeps the cursor,
    // which Qt adjusts to the edits.
    selection = QTextCursor();
    document->setHtml(blocks.join(QString()));
    // Keep the shaped glyphs after layout: otherwise every paint shapes the visible lines again.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    afterEdit();
}

// The block's HTML is parsed on its own and its formats and text copied over, so the result
// is what parsing the whole list would give for that block.
void LyricsListLabel::replaceBlock(int index, const QString &blockHtml)
{
    QTextDocument single;
    single.setDefaultFont(document->defaultFont());
    single.setHtml(blockHtml);
    const QTextBlock source = single.firstBlock();

    QTextCursor cursor(document->findBlockByNumber(index));
    cursor.beginEditBlock();
    cursor.setBlockFormat(source.blockFormat());
    cursor.setBlockCharFormat(source.charFormat());
    // EndOfBlock stops before the block separator, so the block itself stays and the later lines
    // keep the numbers that showBlocks goes by.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (auto it = source.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid())
            cursor.insertText(fragment.text(), fragment.charFormat());
    }
    cursor.endEditBlock();
}

// Has to run after the outermost edit block has ended, since it measures the layout. The parent
// lays out again only for a new height; a line that just changed colour costs a repaint.
void LyricsListLabel::afterEdit()
{
    if (!selection.isNull() && selection.document() != document)
        selection = QTextCursor();
    const int height = layoutHeight(documentRect().width());
    if (height != lastHeight) {
        lastHeight = height;
        updateGeometry();
    }
    update();
}

QRect LyricsListLabel::documentRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

// Setting a text width lays the whole document out again, even when it is the same width.
void LyricsListLabel::setLayoutWidth(int textWidth) const
{
    // A label narrower than its margins gives a negative width, and QTextDocument takes -1 as no
    // width at all, which would turn wrapping off.
    const qreal width = std::max(0, textWidth);
    if (document->textWidth() != width)
        document->setTextWidth(width);
}

// Leaves the document wrapped at the width asked about. The height is rounded up, 240.2 to 241, so
// that the last line isn't cut.
int LyricsListLabel::layoutHeight(int textWidth) const
{
    setLayoutWidth(textWidth);
    return qCeil(document->size().height());
}

bool LyricsListLabel::hasHeightForWidth() const
{
    return blockMode || QLabel::hasHeightForWidth();
}

int LyricsListLabel::heightForWidth(int width) const
{
    if (!blockMode)
        return QLabel::heightForWidth(width);
    // Frame and margin take the same space at any size, so the present geometry gives them: 300 x
    // 200 with a margin of 10 and no frame leaves 280 x 180, both extras are 20, and a width of
    // 260 wraps the text at 240.
    const int extraWidth = this->width() - documentRect().width();
    const int extraHeight = this->height() - documentRect().height();
    return layoutHeight(width - extraWidth) + extraHeight;
}

QSize LyricsListLabel::sizeHint() const
{
    if (!blockMode)
        return QLabel::sizeHint();
    const QRect r = documentRect();
    return QSize(width(), layoutHeight(r.width()) + height() - r.height());
}

QSize LyricsListLabel::minimumSizeHint() const
{
    if (!blockMode)
        return QLabel::minimumSizeHint();
    // The height follows heightForWidth; the width never forces a horizontal scroll bar.
    const int m = margin() + frameWidth();
    return QSize(2 * m, 2 * m);
}

void LyricsListLabel::paintEvent(QPaintEvent *event)
{
    if (!blockMode) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect r = documentRect();
    // The parent layout may have asked heightForWidth about another width since the last paint.
    setLayoutWidth(r.width());
    painter.translate(r.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document layout draws uncoloured text in QPalette::Text, while a label's colour is that
    // of its foreground role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    // In document coordinates: with the text area at (10, 10) and 280 wide, an update of 300 x 20
    // at (0, 100) becomes 280 x 20 at (0, 90).
    context.clip = QRectF(event->rect().translated(-r.topLeft()))
                       .intersected(QRectF(0, 0, r.width(), r.height()));
    painter.setClipRect(context.clip);
    if (selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selected;
        selected.cursor = selection;
        selected.format.setBackground(palette().brush(QPalette::Highlight));
        selected.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selected);
    }
    document->documentLayout()->draw(&painter, context);
}

// cursorPositionAt uses the layout as it stands, so a click before the next paint needs the new
// width already.
void LyricsListLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (blockMode)
        setLayoutWidth(documentRect().width());
}

void LyricsListLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        document->setDefaultFont(font());
        if (blockMode)
            rebuildDocument();
    }
}

int LyricsListLabel::cursorPositionAt(const QPoint &widgetPos) const
{
    const QPointF p = widgetPos - documentRect().topLeft();
    return document->documentLayout()->hitTest(p, Qt::FuzzyHit);
}

void LyricsListLabel::mousePressEvent(QMouseEvent *event)
{
    if (!blockMode || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    const int position = cursorPositionAt(event->position().toPoint());
    // A new cursor has anchor and position together, which drops the old selection; the drag then
    // moves only the position.
    selection = QTextCursor(document);
    if (position >= 0)
        selection.setPosition(position);
    selecting = true;
    setFocus(Qt::MouseFocusReason);
    update();
}

void LyricsListLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!blockMode || !selecting) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    const int position = cursorPositionAt(event->position().toPoint());
    if (position >= 0) {
        selection.setPosition(position, QTextCursor::KeepAnchor);
        update();
    }
}

void LyricsListLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!blockMode || !selecting) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    selecting = false;
    if (QApplication::clipboard()->supportsSelection())
        copySelection(QClipboard::Selection);
}

void LyricsListLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!blockMode) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // `selecting` stays false here, so moving the mouse before the second release doesn't change
    // the selected word.
    const int position = cursorPositionAt(event->position().toPoint());
    if (position < 0)
        return;
    selection = QTextCursor(document);
    selection.setPosition(position);
    selection.select(QTextCursor::WordUnderCursor);
    update();
}

void LyricsListLabel::keyPressEvent(QKeyEvent *event)
{
    if (blockMode && event == QKeySequence::Copy) {
        copySelection(QClipboard::Clipboard);
        return;
    }
    if (blockMode && event == QKeySequence::SelectAll) {
        selection = QTextCursor(document);
        selection.select(QTextCursor::Document);
        update();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LyricsListLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!blockMode) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("&Copy"));
    copy->setEnabled(selection.hasSelection());
    QAction *all = menu.addAction(tr("Select All"));
    // exec runs its own event loop, in which showBlocks may replace the text, so the selection is
    // read after it returns. A dismissed menu returns null and matches neither action.
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == copy) {
        copySelection(QClipboard::Clipboard);
    } else if (chosen == all) {
        selection = QTextCursor(document);
        selection.select(QTextCursor::Document);
        update();
    }
}

QString LyricsListLabel::selectedText() const
{
    if (!blockMode)
        return QLabel::selectedText();
    // Taken through the fragment, as QTextCursor::selectedText would separate the lines with
    // U+2029 instead of newlines.
    return selection.hasSelection() ? selection.selection().toPlainText() : QString();
}

void LyricsListLabel::copySelection(QClipboard::Mode mode) const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text, mode);
}
