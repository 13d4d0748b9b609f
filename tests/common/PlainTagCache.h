#pragma once

// The playlist's tag cache built the plain way, one insert per row in row order: what the
// player's own (sliced, parallel) save must produce.
#include "ui/PlaylistRows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTreeWidget>

inline QJsonObject plainCache(const QTreeWidget *tree)
{
    using namespace PlaylistRows;
    QJsonObject cache;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        cache.insert(identity(row),
            QJsonArray {
                row->text(Title), row->text(Artist), row->text(Album), row->text(Duration) });
    }
    return cache;
}
