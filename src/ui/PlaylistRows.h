#pragma once

#include "library/PlaylistFileContents.h"
#include "library/TrackMetadata.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The playlist is the list of top-level rows of the "playlist" tree. A row's identity (the
// local path or URL exactly as added) lives in column 0 under Qt::UserRole, its favourite
// flag under Qt::UserRole + 1. These helpers are the only code that knows that layout.
namespace PlaylistRows {

enum Column { Number = 0, Title = 1, Artist = 2, Album = 3, Duration = 4 };

inline constexpr int kIdentityRole = Qt::UserRole;
inline constexpr int kFavouriteRole = Qt::UserRole + 1;
// Set on a row that failed to play during this run (never saved); the delegate dims it.
inline constexpr int kUnplayableRole = Qt::UserRole + 2;
// Screen updates are suspended when more rows than this change at once.
inline constexpr int kBulkThreshold = 4;

// "—": the text of a column whose value is not known yet.
QString unknownText();

QString identity(const QTreeWidgetItem *row);
bool isFavourite(const QTreeWidgetItem *row);
void setFavourite(QTreeWidgetItem *row, bool favourite);
bool isUnplayable(const QTreeWidgetItem *row);
void setUnplayable(QTreeWidgetItem *row, bool unplayable);
bool isWebUrl(const QString &identity);

// A new, unattached row numbered `number` for the path: base name as title, "—" elsewhere,
// the path as tool tip and identity, the file-type icon, draggable but no drop target.
QTreeWidgetItem *makeRow(const QString &path, int number);

// Cached tags from the session's "metadata" object: four texts whose fourth (the duration)
// is known. Returns false when the cache holds nothing usable for the path; a web link then
// still takes its cached title.
bool applyCachedMetadata(QTreeWidgetItem *row, const QJsonObject &metadata);

// Identity -> row for every row; the first row wins for an identity that appears twice.
QHash<QString, QTreeWidgetItem *> lookup(const QTreeWidget *tree);
QStringList allPaths(const QTreeWidget *tree);
// What "Save list" writes: every identity in row order, web links with the row's title (a
// local row's title comes back from its tags, a stream has no other source for it).
QList<PlaylistFileContents::Entry> playlistFileEntries(const QTreeWidget *tree);
// The first row (in row order) with this identity, or -1.
int indexOf(const QTreeWidget *tree, const QString &identity);

// Column 0 becomes 1..n; only numbers that differ are written.
void renumber(QTreeWidget *tree);

// Hides every row none of whose title, artist, album or identity contains the text
// (case-insensitively, as typed); an empty text shows every row.
void filter(QTreeWidget *tree, const QString &text);

// What a save writes for the rows: the "playlist" member (identities in row order) and the
// "metadata" tag cache (identity -> [title, artist, album, duration] for every row), each as
// the text QJsonDocument writes for the member's value in an indented session file.
struct SavedRows
{
    QStringList ids; // in row order
    QStringList favourites; // identities of favourite rows, in row order
    QByteArray playlistText;
    QByteArray tagCacheText;
    bool surrogateInIdentity = false; // such keys need care to keep QJsonObject's order
};
SavedRows savedRows(const QTreeWidget *tree);
// The tag cache object whose indented text is `saved.tagCacheText`, keys in QJsonObject's order.
QJsonObject tagCacheObject(const SavedRows &saved);

// The session's tag cache as an object, as savedRows writes it. Returns `previous` itself when
// it already holds exactly that.
QJsonObject tagCache(const QTreeWidget *tree, const QJsonObject &previous);

// Writes the non-empty texts (and a duration above 0) into the matching rows; results for
// paths that are no longer in the playlist are dropped.
void applyTags(QTreeWidget *tree, const QList<TrackMetadata> &results);

} // namespace PlaylistRows
