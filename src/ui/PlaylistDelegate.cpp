#include "ui/PlaylistDelegate.h"

#include "ui/IconService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 24;

QColor selectionAccent(const QWidget *widget)
{
    // The delegate paints on the view's viewport; the property lives on the view.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w)) {
            const QColor colour(w->property("selectionAccent").toString());
            if (colour.isValid())
                return colour;
            break;
        }
    }
    return QColor(0xef, 0x30, 0x48);
}

} // namespace

PlaylistDelegate::PlaylistDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize PlaylistDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == 0)
        size.setWidth(qMax(42, size.width() + 16));
    else if (index.column() == 1)
        size.setWidth(size.width() + 48);
    return size;
}

void PlaylistDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(
        selected ? QColor(QStringLiteral("#f2e9e7")) : option.palette.color(QPalette::Text));
    QRect textRect = cell.adjusted(index.column() == 0 ? 12 : 10, 0, -10, 0);

    if (index.column() == 1) {
        const QRect iconRect(
            textRect.left(), cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
        if (!icon.isNull()) {
            const bool enabled = option.state & QStyle::State_Enabled;
            icon.paint(
                painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        }
        textRect.setLeft(textRect.left() + kIconGap);
        const bool favourite = index.siblingAtColumn(0).data(kFavouriteRole).toBool();
        if (favourite) {
            // Flush with the cell's right edge: x = right − 15 with a 16 px square.
            const QRect heartRect(cell.right() - 15, cell.top() + (cell.height() - kIconSize) / 2,
                kIconSize, kIconSize);
            Icons::icon(QStringLiteral("heart-filled"), selectionAccent(widget))
                .paint(painter, heartRect);
        }
        textRect.setRight(textRect.right() - kIconGap);
    }

    const QString elided = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);

    if (index.column() == 0 && selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(selectionAccent(widget));
        painter->drawRoundedRect(
            QRectF(cell.left() + 1, cell.top() + 3, 2, cell.height() - 6), 1, 1);
    }
    painter->restore();
}
