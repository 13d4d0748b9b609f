#pragma once

// Paints the playlist rows: elided text with the player's padding, the entry's icon and a
// filled heart for favourites in the title column, and a 2 px accent bar at the left of the
// selected row. The accent is the view's `selectionAccent` property (colour text; "#ef3048"
// when unset). The favourite flag is a bool stored with column 0 under kFavouriteRole; a row
// marked with PlaylistRows::kUnplayableRole (it failed to play this run) is drawn dimmed, with
// a crossed-out note in place of its file-type icon.
//
//   playlist->setItemDelegate(new PlaylistDelegate(playlist));

#include <QStyledItemDelegate>

class PlaylistDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Column 0's path lives under Qt::UserRole, the favourite flag one role further.
    static constexpr int kFavouriteRole = Qt::UserRole + 1;

    explicit PlaylistDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
