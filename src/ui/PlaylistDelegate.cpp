/*
 * Draws each playlist cell in layers: the style paints the background and selection from an option
 * stripped of text and icon, then a transparent picture with the foreground goes on top, and a
 * selected row gets its accent bar last. The picture comes from the global pixmap cache under a
 * key built from the inputs of the drawing, so a repaint with unchanged inputs is one lookup and
 * one copy. Row flags are read from column 0, whichever column is being painted.
 */
#include "ui/PlaylistDelegate.h"

#include "ui/IconService.h"
#include "ui/PlaylistRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {

constexpr int kIconSize = 16;
// Measured from the icon's left edge, so it covers the 16 px icon and 8 px of space before the
// text.
constexpr int kIconGap = 24;
// A row that failed to play this run: its texts at this alpha, and this symbol instead of its
// file-type icon.
constexpr int kUnplayableAlpha = 120;
const char *const kUnplayableIcon = "music_off";

// Only the nearest item view is asked; a missing or unreadable colour there, or no view at all,
// ends in the default at the bottom.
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

// Widens the hints for what paint adds around the text. The first column never asks for less than
// 42: a base width of 20 gives 36 and becomes 42, while 30 gives 46. The title column's 48 is
// twice kIconGap, for the icon on the left and the heart on the right.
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
    // Text and icon are kept before being cleared, because the style must draw neither; otherwise
    // they would appear twice, once under the cached foreground.
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The cell's foreground (icon, elided text, heart) is drawn once into a
    // picture kept in the pixmap cache: eliding and laying out the text of every visible
    // cell on each repaint was most of the playlist's painting time.
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool favourite
        = index.column() == 1 && index.siblingAtColumn(0).data(kFavouriteRole).toBool();
    const bool unplayable = index.siblingAtColumn(0).data(PlaylistRows::kUnplayableRole).toBool();
    // Left invalid when the cell shows no accent, so a changed accent colour gives new keys only
    // to cells that use it.
    const QColor accent
        = (favourite || (index.column() == 0 && selected)) ? selectionAccent(widget) : QColor();
    QColor pen
        = selected ? QColor(QStringLiteral("#f2e9e7")) : option.palette.color(QPalette::Text);
    if (unplayable)
        pen.setAlpha(kUnplayableAlpha);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QRect cell = option.rect;
    // The text is elided with the option's font and drawn with the painter's, as before.
    const QFont font = painter->font();
    // Whatever changes the foreground's pixels must be part of this key, or a stale picture is
    // shown. The flags form a mask: a selected, enabled favourite gives 1 + 2 + 4 = 7. The text is
    // appended after the arg calls, so a title containing something like "%1" is not taken for a
    // placeholder.
    const QString key = QStringLiteral("playlistCell|%1|%2x%3|%4|%5|%6|%7|%8|%9|%10|")
                            .arg(index.column())
                            .arg(cell.width())
                            .arg(cell.height())
                            .arg((selected ? 1 : 0) | (enabled ? 2 : 0) | (favourite ? 4 : 0)
                                | (unplayable ? 8 : 0))
                            .arg(accent.rgba())
                            .arg(pen.rgba())
                            .arg(ratio)
                            .arg(icon.cacheKey())
                            .arg(option.font.key(), font.key())
        + text;
    QPixmap foreground;
    if (!QPixmapCache::find(key, &foreground)) {
        // Allocated in device pixels but painted in logical ones: a 200 × 24 cell at ratio 1.5
        // gets a 300 × 36 pixmap. It starts transparent to let the style's background show
        // through.
        foreground = QPixmap((QSizeF(cell.size()) * ratio).toSize());
        foreground.setDevicePixelRatio(ratio);
        foreground.fill(Qt::transparent);
        QPainter p(&foreground);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen);
        p.setFont(font);
        const QRect local(QPoint(0, 0), cell.size());
        // For a title cell 200 px wide this spans x 10 to 189. The icon then takes 10 to 25, the
        // text 34 to 165 and the heart 184 to 199.
        QRect textRect = local.adjusted(index.column() == 0 ? 12 : 10, 0, -10, 0);
        if (index.column() == 1) {
            const QRect iconRect(
                textRect.left(), (local.height() - kIconSize) / 2, kIconSize, kIconSize);
            if (unplayable)
                Icons::paintGlyph(&p, iconRect, QString::fromLatin1(kUnplayableIcon), pen);
            else if (!icon.isNull())
                icon.paint(
                    &p, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
            textRect.setLeft(textRect.left() + kIconGap);
            if (favourite) {
                // Flush with the cell's right edge: x = right − 15 with a 16 px square.
                const QRect heartRect(
                    local.right() - 15, (local.height() - kIconSize) / 2, kIconSize, kIconSize);
                Icons::icon(QStringLiteral("heart-filled"), accent).paint(&p, heartRect);
            }
            // Done for non-favourites too, so the text is elided at the same place whether or not
            // the heart is shown.
            textRect.setRight(textRect.right() - kIconGap);
        }
        const QString elided
            = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
        p.end();
        // The cache may evict the picture at any time; this paint does not depend on it, as it
        // draws from the local copy.
        QPixmapCache::insert(key, foreground);
    }
    painter->drawPixmap(cell.topLeft(), foreground);

    if (index.column() == 0 && selected) {
        // The painter is shared with the cells painted after this one, so its pen, brush and
        // render hint are put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(
            QRectF(cell.left() + 1, cell.top() + 3, 2, cell.height() - 6), 1, 1);
        painter->restore();
    }
}
