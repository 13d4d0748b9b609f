#include "ui/PlaylistRows.h"

#include "ui/IconService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSignalBlocker>
#include <QStringMatcher>
#include <QTreeWidget>
#include <QUrl>

namespace PlaylistRows {

namespace {

// One icon per suffix: a playlist of thousands of rows shares a handful of icons.
QIcon fileTypeIcon(const QString &path)
{
    static QHash<QString, QIcon> cache;
    const QString suffix = QFileInfo(isWebUrl(path) ? QUrl(path).path() : path).suffix().toLower();
    const auto found = cache.constFind(suffix);
    if (found != cache.constEnd())
        return *found;
    const QIcon icon = Icons::suffixIcon(suffix);
    cache.insert(suffix, icon);
    return icon;
}

// Folds each UTF-16 unit the way Qt's case-insensitive search compares them (a surrogate is
// left as it is), so that a plain search in folded texts finds exactly what a case-insensitive
// search in the originals finds. Texts with nothing to fold are shared, not copied.
QString foldedText(const QString &text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && units[i] < 0x80 && !(units[i] >= u'A' && units[i] <= u'Z'))
        ++i;
    if (i == n)
        return text;
    QString folded = text;
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (; i < n; ++i) {
        const char16_t unit = out[i];
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                out[i] = unit + (u'a' - u'A');
        } else if (!QChar::isSurrogate(unit)) {
            out[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
        }
    }
    return folded;
}

// The searched texts (title, artist, album, identity) in folded form.
enum SearchField { TitleText, ArtistText, AlbumText, IdentityText, SearchFieldCount };

int searchField(int column, int role)
{
    if (column == Number)
        return role == kIdentityRole ? IdentityText : -1;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return -1;
    switch (column) {
    case Title:
        return TitleText;
    case Artist:
        return ArtistText;
    case Album:
        return AlbumText;
    default:
        return -1;
    }
}

// A playlist row that keeps its searched texts folded as they are written. Case-insensitive
// matching and reading four texts through the item's variants cost about a microsecond per
// row, which made one keystroke on 50,000 rows take 60 ms; with the folded copies at hand the
// search is a plain substring match.
class Row final : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    Row()
        : QTreeWidgetItem(kType)
    { }

    void setData(int column, int role, const QVariant &value) override
    {
        QTreeWidgetItem::setData(column, role, value);
        const int field = searchField(column, role);
        if (field >= 0)
            m_folded[field] = foldedText(value.toString());
    }

    bool contains(const QStringMatcher &matcher) const
    {
        for (const QString &text : m_folded) {
            if (matcher.indexIn(QStringView(text)) >= 0)
                return true;
        }
        return false;
    }

private:
    QString m_folded[SearchFieldCount];
};

QString completeBaseName(const QString &path)
{
    if (isWebUrl(path))
        return QFileInfo(QUrl(path).path()).completeBaseName();
    return QFileInfo(path).completeBaseName();
}

} // namespace

QString unknownText()
{
    return QStringLiteral("—");
}

QString identity(const QTreeWidgetItem *row)
{
    return row ? row->data(Number, kIdentityRole).toString() : QString();
}

bool isFavourite(const QTreeWidgetItem *row)
{
    return row && row->data(Number, kFavouriteRole).toBool();
}

void setFavourite(QTreeWidgetItem *row, bool favourite)
{
    if (row && isFavourite(row) != favourite)
        row->setData(Number, kFavouriteRole, favourite);
}

bool isWebUrl(const QString &identity)
{
    return identity.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || identity.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QTreeWidgetItem *makeRow(const QString &path, int number)
{
    auto *row = new Row;
    const QString unknown = unknownText();
    row->setText(Number, QString::number(number));
    row->setText(Title, completeBaseName(path));
    row->setText(Artist, unknown);
    row->setText(Album, unknown);
    row->setText(Duration, unknown);
    row->setData(Number, kIdentityRole, path);
    row->setToolTip(Title, path);
    row->setIcon(Title, fileTypeIcon(path));
    row->setFlags((row->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    return row;
}

bool applyCachedMetadata(QTreeWidgetItem *row, const QJsonObject &metadata)
{
    const auto found = metadata.constFind(identity(row));
    if (found == metadata.constEnd())
        return false;
    const QJsonArray cached = found->toArray();
    if (cached.size() < 4)
        return false;
    const QString duration = cached.at(3).toString();
    if (duration.isEmpty() || duration == unknownText())
        return false;
    row->setText(Title, cached.at(0).toString());
    row->setText(Artist, cached.at(1).toString());
    row->setText(Album, cached.at(2).toString());
    row->setText(Duration, duration);
    return true;
}

QHash<QString, QTreeWidgetItem *> lookup(const QTreeWidget *tree)
{
    QHash<QString, QTreeWidgetItem *> rows;
    const int n = tree->topLevelItemCount();
    rows.reserve(n);
    // Backwards, so that the first row of an identity is the one that stays.
    for (int i = n - 1; i >= 0; --i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        rows.insert(identity(row), row);
    }
    return rows;
}

QStringList allPaths(const QTreeWidget *tree)
{
    QStringList paths;
    const int n = tree->topLevelItemCount();
    paths.reserve(n);
    for (int i = 0; i < n; ++i)
        paths.append(identity(tree->topLevelItem(i)));
    return paths;
}

int indexOf(const QTreeWidget *tree, const QString &id)
{
    const int n = tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        if (identity(tree->topLevelItem(i)) == id)
            return i;
    }
    return -1;
}

namespace {

// Writing a row's text makes the model look the row up by item, which after a removal is a
// linear search per row: renumbering or tagging a large playlist became quadratic. While many
// rows change, the model keeps quiet and the view is repainted once afterwards.
class QuietRows
{
public:
    explicit QuietRows(QTreeWidget *tree)
        : m_tree(tree)
        , m_blocker(tree->model())
    { }
    ~QuietRows()
    {
        m_blocker.unblock();
        m_tree->viewport()->update();
    }

private:
    QTreeWidget *m_tree;
    QSignalBlocker m_blocker;
};

} // namespace

void renumber(QTreeWidget *tree)
{
    const QuietRows quiet(tree);
    const int n = tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString number = QString::number(i + 1);
        if (row->text(Number) != number)
            row->setText(Number, number);
    }
}

namespace {

bool matches(const QTreeWidgetItem *row, const QString &text, const QStringMatcher &folded)
{
    if (row->type() == Row::kType)
        return static_cast<const Row *>(row)->contains(folded);
    // A row made elsewhere (a copy through Qt's own item code, say) is searched directly.
    return row->text(Title).contains(text, Qt::CaseInsensitive)
        || row->text(Artist).contains(text, Qt::CaseInsensitive)
        || row->text(Album).contains(text, Qt::CaseInsensitive)
        || identity(row).contains(text, Qt::CaseInsensitive);
}

} // namespace

void filter(QTreeWidget *tree, const QString &text)
{
    // Rows are hidden by number, not through the item: finding an item's row from the item
    // is a linear search the first time, which made hiding most of a large playlist
    // quadratic.
    const QModelIndex top;
    const QStringMatcher matcher(foldedText(text), Qt::CaseSensitive);
    const int n = tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        const bool hide = !text.isEmpty() && !matches(row, text, matcher);
        if (tree->isRowHidden(i, top) != hide)
            tree->setRowHidden(i, top, hide);
    }
}

void applyTags(QTreeWidget *tree, const QList<TrackMetadata> &results)
{
    if (results.isEmpty())
        return;
    const QHash<QString, QTreeWidgetItem *> rows = lookup(tree);
    const QuietRows quiet(tree);
    for (const TrackMetadata &tags : results) {
        QTreeWidgetItem *row = rows.value(tags.path);
        if (!row)
            continue;
        if (!tags.title.isEmpty() && row->text(Title) != tags.title)
            row->setText(Title, tags.title);
        if (!tags.artist.isEmpty() && row->text(Artist) != tags.artist)
            row->setText(Artist, tags.artist);
        if (!tags.album.isEmpty() && row->text(Album) != tags.album)
            row->setText(Album, tags.album);
        if (tags.durationMs > 0) {
            const QString duration = formatDuration(tags.durationMs);
            if (row->text(Duration) != duration)
                row->setText(Duration, duration);
        }
    }
}

} // namespace PlaylistRows
