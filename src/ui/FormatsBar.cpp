/*
 * Shows a row of format chips with a side text on a glass card, and passes clicks to a callback
 * the owner sets. The chips are created once; each resize calls arrange(), which moves them
 * between grid shapes, turns the main layout and limits the card's height to what the result
 * needs. Painting copies a cached picture of glass and borders, which is redrawn when cardKey()
 * gives a new key. The chips and labels are child widgets and are not part of that picture.
 */
#include "ui/FormatsBar.h"

#include "ui/Backdrop.h"
#include "ui/IconService.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPushButton>
#include <QResizeEvent>

namespace {

const char *const kChipStyle
    = "QPushButton {outline:0;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #111315,stop:1 "
      "#080a0c);border:1px solid #36393d;border-top:1px solid #484b50;border-radius:8px;padding:0;"
      "color:#c2c4c9;font:13px 'Segoe UI';} QPushButton:hover {background:#202126;"
      "border-color:#7d7f84;color:#ffffff;} QPushButton:pressed {background:#32131b;"
      "border-color:#ef3048;}";

} // namespace

// The order here is the order of the chips. Each name also serves as the chip's text, the end of
// its object name and the callback's argument.
QStringList FormatsBar::formats()
{
    return { QStringLiteral("MP3"), QStringLiteral("WAV"), QStringLiteral("OGG"),
        QStringLiteral("MP4"), QStringLiteral("M4A"), QStringLiteral("AVI") };
}

FormatsBar::FormatsBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("supportedFormatsBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_mainLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_mainLayout->setContentsMargins(24, 12, 24, 14);
    m_mainLayout->setSpacing(30);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("SUPPORTED FORMATS"));
    title->setStyleSheet(QStringLiteral(
        "font:12px 'Georgia';letter-spacing:1.3px;color:#82848a;background:transparent;"));
    column->addWidget(title);
    m_grid = new QGridLayout;
    m_grid->setSpacing(18);
    column->addLayout(m_grid);
    // When the side text stacks below, the column spans the card; keep the chips together.
    column->setAlignment(m_grid, Qt::AlignLeft);
    m_mainLayout->addLayout(column);
    m_mainLayout->addStretch(1);

    m_side = new QLabel(QStringLiteral("<div style='line-height:160%'>MUSIC WITHOUT "
                                       "BOUNDARIES.<br>ALL FORMATS. ALL SOULS.</div>"));
    m_side->setStyleSheet(QStringLiteral(
        "font:11px 'Georgia';letter-spacing:1.8px;color:#81838a;background:transparent;"));
    m_side->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_mainLayout->addWidget(m_side);

    for (const QString &format : formats()) {
        auto *button = new QPushButton(QStringLiteral("  ") + format, this);
        button->setObjectName(QStringLiteral("format") + format);
        button->setFixedSize(96, 38);
        button->setIcon(Icons::suffixIcon(format));
        button->setIconSize(QSize(21, 21));
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QStringLiteral("Open ") + format + QStringLiteral(" files"));
        button->setStyleSheet(QString::fromLatin1(kChipStyle));
        // The callback is looked up at the click, so it may be set after construction, and an
        // empty one is skipped. The format is captured by value because the loop variable is gone
        // by then.
        connect(button, &QPushButton::clicked, this, [this, format] {
            if (onFormatClicked)
                onFormatClicked(format);
        });
        m_buttons.append(button);
    }
    // Places the chips in the grid for the first time: m_columns starts at 0, which matches
    // neither column count.
    arrange(width());
}

// A width of 700 gives three columns with the text below, 800 gives six with the text still below,
// and 1000 gives six with the text beside them.
void FormatsBar::arrange(int w)
{
    const int columns = w < kWrapWidth ? 3 : 6;
    if (columns != m_columns) {
        m_columns = columns;
        // Taking a button out of the grid neither deletes nor hides it. All are removed before any
        // is added, so no cell holds two. With three columns, chip 4 goes to row 1, column 1.
        for (QPushButton *button : std::as_const(m_buttons))
            m_grid->removeWidget(button);
        for (int i = 0; i < m_buttons.size(); ++i)
            m_grid->addWidget(m_buttons.at(i), i / columns, i % columns);
    }
    const bool stacked = w < kStackWidth;
    m_mainLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_mainLayout->setSpacing(stacked ? 10 : 30);
    // Fixed vertically: a card splitter honours only a maximum, so without one the bar takes
    // a share of any spare height and leaves the playlist above it fewer rows. The layouts
    // cache their hints until the next activation, so they are refreshed first.
    for (QLayout *layout = m_grid; layout; layout = qobject_cast<QLayout *>(layout->parent()))
        layout->invalidate();
    setMaximumHeight(m_mainLayout->sizeHint().height());
}

void FormatsBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void FormatsBar::paintEvent(QPaintEvent *event)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    if (cardKey(this, ratio) != m_fillKey || m_fill.isNull()) {
        CardCanvas canvas = newCardCanvas(this, ratio);
        m_fillKey = canvas.key;
        m_fill = canvas.pixmap;
        QPainter painter(&m_fill);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Insets the outline by half a device pixel so that its one-device-pixel pen stays inside
        // the widget: at ratio 2 the inset is 0.25 and the pen 0.5.
        const qreal half = 0.5 / ratio;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        QPainterPath shape;
        shape.addRoundedRect(r, 12, 12);
        // The glass goes in first, as the border lines drawn after it must lie on top.
        paintGlass(&painter, this, shape);

        QLinearGradient edge(r.topLeft(), r.bottomLeft());
        edge.setColorAt(0.0, QColor(255, 255, 255, 70));
        edge.setColorAt(0.5, QColor(255, 255, 255, 25));
        edge.setColorAt(1.0, QColor(255, 255, 255, 60));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(edge), 1.0 / ratio));
        painter.drawPath(shape);

        // A faint inner line, 3 px in, gives the card a bevelled edge.
        painter.setPen(QPen(QColor(255, 255, 255, 9), 1.0 / ratio));
        painter.drawRoundedRect(r.adjusted(3, 3, -3, -3), 9, 9);
    }
    QPainter painter(this);
    // Only the exposed region is copied, so a small update such as a chip's hover does not redraw
    // the whole card.
    drawCard(&painter, m_fill, event->region());
}

void FormatsBar::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    refreshMovedCard(this);
}
