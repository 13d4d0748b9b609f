#pragma once

#include <QClipboard>
#include <QLabel>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

// The lyrics card's list: a QLabel (so the "QLabel#muted" style applies) that shows either
// plain text through QLabel itself, or a list of HTML blocks, one per lyric line, from its own
// text document. A label rebuilds its whole rich text on every change, which for a few hundred
// lines costs tens of milliseconds at each highlighted line; here only the blocks whose HTML
// changed are re-parsed and laid out again, while the rendering (Qt's rich-text engine, the
// margin, word wrap, top-left alignment, mouse selection and copying) stays that of a label.
class LyricsListLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LyricsListLabel(QWidget *parent = nullptr);

    // Plain text through QLabel (leaves block mode).
    void showPlainText(const QString &text);
    // One HTML block (a single <div>) per line; blocks equal to those on show are kept.
    void showBlocks(const QStringList &blocks);
    bool showingBlocks() const { return blockMode; }
    // The blocks on show, joined: what a label would have been given as its rich text.
    QString html() const { return blocks.join(QString()); }
    QString selectedText() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuildDocument();
    void replaceBlock(int index, const QString &blockHtml);
    QRect documentRect() const;
    void setLayoutWidth(int textWidth) const;
    int layoutHeight(int textWidth) const;
    int cursorPositionAt(const QPoint &widgetPos) const;
    void copySelection(QClipboard::Mode mode) const;
    void afterEdit();

    bool blockMode = false;
    QStringList blocks;
    QTextDocument *document;
    QTextCursor selection;
    bool selecting = false;
    int lastHeight = -1;
};
