#pragma once

// The player's push button. With the dynamic property `smoothBorder` true (the transport
// row) it paints itself: a dark vertical gradient, a one-device-pixel outline, and for the
// round buttons named "play" or "videoPlay" an accent-tinted fill and accent ring. The accent
// is read from the `controlAccent` property (a QColor; "#ef3048" when unset), which the
// accent application sets. Without `smoothBorder` the style sheet draws it.

#include <QPushButton>
#include <QString>

class QLayout;

class SmoothButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SmoothButton(const QString &text = QString(), QWidget *parent = nullptr);

    // Corner radius used for `rect` (the button rectangle shrunk by half a device pixel):
    // half the shorter side for the round buttons, else 7.
    qreal cornerRadius(const QRectF &rect) const;

    // The accent the button paints with.
    QColor accent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The icon a leading glyph of a button text stands for ("▶" → "play", "⚙" → "settings"...),
// or an empty text; `rest` receives the text without the glyph, trimmed.
QString iconForButtonGlyph(const QString &text, QString *rest);

// The body of the main window's button factory (makeButton): a SmoothButton for `text`
// added to `layout`. A leading glyph becomes its icon in "#d9d6d5" (20 × 20); `smoothBorder`
// is true exactly when the layout is named "transport"; pointing-hand cursor, minimum height
// 34.
SmoothButton *makeSmoothButton(const QString &text, QLayout *layout);
