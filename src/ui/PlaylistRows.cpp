#include "ui/PlaylistRows.h"

#include "session/SessionStore.h"
#include "ui/IconService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalBlocker>
#include <QStringMatcher>
#include <QtConcurrent/QtConcurrentMap>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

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
char16_t foldedUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    return QChar::isSurrogate(unit) ? unit : char16_t(QChar::toCaseFolded(char32_t(unit)));
}

QString foldedText(const QString &text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && foldedUnit(units[i]) == units[i])
        ++i;
    if (i == n)
        return text;
    QString folded = text;
    auto *out = reinterpret_cast<char16_t *>(folded.data());
    for (; i < n; ++i)
        out[i] = foldedUnit(out[i]);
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

// Counts every change to a searched text of any row, and every row made or destroyed: the
// search index below is rebuilt when the count moved since it was made.
std::atomic<quint64> searchedTextChanges { 0 };
// Numbers every row ever made, so that a row is told apart from one made later at its address.
std::atomic<quint64> rowsMade { 0 };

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
    {
        searchedTextChanges.fetch_add(1, std::memory_order_relaxed);
    }
    ~Row() override { searchedTextChanges.fetch_add(1, std::memory_order_relaxed); }
    Q_DISABLE_COPY_MOVE(Row)

    void setData(int column, int role, const QVariant &value) override
    {
        QTreeWidgetItem::setData(column, role, value);
        const int field = searchField(column, role);
        if (field >= 0) {
            m_folded[field] = foldedText(value.toString());
            searchedTextChanges.fetch_add(1, std::memory_order_relaxed);
        }
    }

    quint64 serial() const { return m_serial; }

    bool contains(const QStringMatcher &matcher) const
    {
        for (const QString &text : m_folded) {
            if (matcher.indexIn(QStringView(text)) >= 0)
                return true;
        }
        return false;
    }

    // The folded texts, each followed by `end`.
    void appendFoldedTo(std::u16string &out, char16_t end) const
    {
        for (const QString &text : m_folded) {
            out.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
            out += end;
        }
    }

private:
    QString m_folded[SearchFieldCount];
    const quint64 m_serial = rowsMade.fetch_add(1, std::memory_order_relaxed);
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

bool isUnplayable(const QTreeWidgetItem *row)
{
    return row && row->data(Number, kUnplayableRole).toBool();
}

void setUnplayable(QTreeWidgetItem *row, bool unplayable)
{
    if (row && isUnplayable(row) != unplayable)
        row->setData(Number, kUnplayableRole, unplayable ? QVariant(true) : QVariant());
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
    if (duration.isEmpty() || duration == unknownText()) {
        // A stream has no tags to read: the title it showed (a list's #EXTINF title, or the
        // engine's while it played) is the only one it will have.
        const QString title = cached.at(0).toString();
        if (isWebUrl(identity(row)) && !title.isEmpty())
            row->setText(Title, title);
        return false;
    }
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

QList<PlaylistFileContents::Entry> playlistFileEntries(const QTreeWidget *tree)
{
    QList<PlaylistFileContents::Entry> entries;
    const int n = tree->topLevelItemCount();
    entries.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString id = identity(row);
        entries.append({ id, isWebUrl(id) ? row->text(Title) : QString() });
    }
    return entries;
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

// A row made elsewhere (a copy through Qt's own item code, say) is searched directly.
bool plainRowMatches(const QTreeWidgetItem *row, const QString &text)
{
    return row->text(Title).contains(text, Qt::CaseInsensitive)
        || row->text(Artist).contains(text, Qt::CaseInsensitive)
        || row->text(Album).contains(text, Qt::CaseInsensitive)
        || identity(row).contains(text, Qt::CaseInsensitive);
}

// The folded texts of the rows in a few large buffers, in row order. Searching 50,000 rows
// through their own four strings each costs a cache miss per string, about 25 ms per
// keystroke; one pass over contiguous buffers costs a few. The index belongs to its tree (a
// child object) and is made again, in slices on the save threads, on the first keystroke
// after a row was added, removed, moved or rewritten.
class SearchIndex final : public QObject
{
public:
    // Ends every field, so that a text without it is only ever found inside one field.
    static constexpr char16_t kFieldEnd = 0xFFFF;

    explicit SearchIndex(QTreeWidget *tree)
        : QObject(tree)
    { }

    static SearchIndex *of(QTreeWidget *tree)
    {
        for (QObject *child : tree->children()) {
            if (auto *index = dynamic_cast<SearchIndex *>(child))
                return index;
        }
        return new SearchIndex(tree);
    }

    // Brings the index up to the rows the tree holds now.
    void update(QTreeWidget *tree)
    {
        const int n = tree->topLevelItemCount();
        const quint64 changes = searchedTextChanges.load(std::memory_order_relaxed);
        if (changes == m_changes && qsizetype(m_rows.size()) == n) {
            bool same = true;
            for (int i = 0; i < n && same; ++i)
                same = tree->topLevelItem(i) == m_rows[std::size_t(i)];
            if (same)
                return;
        }
        m_changes = changes;
        // Which rows the search hid, by row: asking the view costs two hash look-ups per row
        // once most rows are hidden, and writing it into each row on every keystroke a cache
        // miss per row shown or hidden. The search is the only thing that hides rows, and a
        // row taken out and put back by a drag is one the user could see.
        m_hiddenSerials.clear();
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_filteredOut[i] && !m_plain[i])
                m_hiddenSerials.push_back(m_serials[i]);
        }
        std::sort(m_hiddenSerials.begin(), m_hiddenSerials.end());
        m_rows.resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            m_rows[std::size_t(i)] = tree->topLevelItem(i);
        m_filteredOut.assign(std::size_t(n), false);
        m_plain.assign(std::size_t(n), false);
        m_serials.assign(std::size_t(n), 0);
        m_slices.resize(std::size_t((n + kSliceRows - 1) / kSliceRows));
        for (std::size_t i = 0; i < m_slices.size(); ++i)
            m_slices[i].first = int(i) * kSliceRows;
        // Reading the rows costs a cache miss per text, so the slices are made side by side;
        // the GUI thread waits, and nothing writes to a row meanwhile.
        QtConcurrent::blockingMap(saveThreads(), m_slices,
            [this, n](Slice &slice) { make(slice, qMin(n, slice.first + kSliceRows)); });
    }

    // Marks the rows (other than plain ones) with a field that contains the folded text.
    void findRows(const QString &folded, std::vector<char> &found) const
    {
        found.assign(m_rows.size(), false);
        const QStringMatcher matcher(folded, Qt::CaseSensitive);
        if (folded.contains(QChar(kFieldEnd))) {
            // Such a text could run from one field into the next: each row on its own.
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                if (!m_plain[i])
                    found[i] = static_cast<const Row *>(m_rows[i])->contains(matcher);
            }
            return;
        }
        // The slices are searched side by side, each marking only its own rows.
        QtConcurrent::blockingMap(saveThreads(), m_slices, [&matcher, &found](const Slice &slice) {
            const QStringView text(slice.text.data(), qsizetype(slice.text.size()));
            auto row = slice.starts.cbegin();
            qsizetype at = 0;
            while ((at = matcher.indexIn(text, at)) >= 0) {
                // The row whose fields hold the match; the search goes on after that row.
                row = std::upper_bound(row, slice.starts.cend(), at) - 1;
                found[std::size_t(slice.first + (row - slice.starts.cbegin()))] = true;
                at = *(row + 1);
            }
        });
    }

    int rowCount() const { return int(m_rows.size()); }
    QTreeWidgetItem *row(int i) const { return m_rows[std::size_t(i)]; }
    bool isPlain(int i) const { return m_plain[std::size_t(i)]; }
    bool filteredOut(int i) const { return m_filteredOut[std::size_t(i)]; }
    void setFilteredOut(int i, bool out) { m_filteredOut[std::size_t(i)] = out; }

private:
    static constexpr int kSliceRows = 2048;

    struct Slice
    {
        int first = 0;
        std::u16string text; // the rows' folded fields, each followed by kFieldEnd
        std::vector<qsizetype> starts; // where each row's fields begin; one more at the end
    };

    void make(Slice &slice, int end)
    {
        slice.text.clear();
        slice.starts.clear();
        for (int i = slice.first; i < end; ++i) {
            slice.starts.push_back(qsizetype(slice.text.size()));
            const QTreeWidgetItem *row = m_rows[std::size_t(i)];
            if (row->type() != Row::kType) {
                m_plain[std::size_t(i)] = true;
                continue;
            }
            const auto *known = static_cast<const Row *>(row);
            m_serials[std::size_t(i)] = known->serial();
            m_filteredOut[std::size_t(i)] = std::binary_search(
                m_hiddenSerials.cbegin(), m_hiddenSerials.cend(), known->serial());
            known->appendFoldedTo(slice.text, kFieldEnd);
        }
        slice.starts.push_back(qsizetype(slice.text.size()));
    }

    quint64 m_changes = ~quint64(0);
    std::vector<QTreeWidgetItem *> m_rows;
    // Bytes rather than bits: the slices are made on several threads at once.
    std::vector<char> m_filteredOut; // whether the search hid the row (not for plain rows)
    std::vector<char> m_plain; // rows made elsewhere, searched through their own texts
    std::vector<quint64> m_serials; // of each row (not for plain rows)
    std::vector<quint64> m_hiddenSerials; // sorted, while the index is made again
    std::vector<Slice> m_slices;
};

} // namespace

void filter(QTreeWidget *tree, const QString &text)
{
    SearchIndex *index = SearchIndex::of(tree);
    index->update(tree);
    std::vector<char> found;
    if (!text.isEmpty())
        index->findRows(foldedText(text), found);

    // Rows are hidden by number, not through the item: finding an item's row from the item
    // is a linear search the first time, which made hiding most of a large playlist
    // quadratic.
    const QModelIndex top;
    const int n = index->rowCount();
    for (int i = 0; i < n; ++i) {
        if (index->isPlain(i)) {
            // A row made elsewhere is rare: it is searched directly and the view is asked.
            const bool hide = !text.isEmpty() && !plainRowMatches(index->row(i), text);
            if (tree->isRowHidden(i, top) != hide)
                tree->setRowHidden(i, top, hide);
            continue;
        }
        const bool hide = !text.isEmpty() && !found[std::size_t(i)];
        if (index->filteredOut(i) == hide)
            continue;
        index->setFilteredOut(i, hide);
        tree->setRowHidden(i, top, hide);
    }
}

namespace {

// Sorting 50,000 identities that share long folder prefixes takes about 30 ms on one core:
// slices are sorted on the pool and neighbours merged, which keeps equal elements in order.
template<typename It, typename Less>
void parallelStableSort(It begin, It end, Less less)
{
    constexpr std::ptrdiff_t kParallelFrom = 8192;
    const std::ptrdiff_t n = end - begin;
    const int parts = qBound(1, QThread::idealThreadCount(), 8);
    if (n < kParallelFrom || parts == 1) {
        std::stable_sort(begin, end, less);
        return;
    }
    struct Range
    {
        It first;
        It middle;
        It last;
    };
    std::vector<Range> ranges;
    const std::ptrdiff_t step = (n + parts - 1) / parts;
    for (std::ptrdiff_t at = 0; at < n; at += step)
        ranges.push_back({ begin + at, begin + at, begin + qMin(n, at + step) });
    QtConcurrent::blockingMap(saveThreads(), ranges,
        [&less](const Range &r) { std::stable_sort(r.first, r.last, less); });
    while (ranges.size() > 1) {
        std::vector<Range> merged;
        for (std::size_t i = 0; i + 1 < ranges.size(); i += 2)
            merged.push_back({ ranges[i].first, ranges[i].last, ranges[i + 1].last });
        QtConcurrent::blockingMap(saveThreads(), merged,
            [&less](const Range &r) { std::inplace_merge(r.first, r.middle, r.last, less); });
        if (ranges.size() % 2)
            merged.push_back(ranges.back());
        for (Range &r : merged)
            r.middle = r.first;
        ranges = std::move(merged);
    }
}

} // namespace

SavedRows savedRows(const QTreeWidget *tree)
{
    const int n = tree->topLevelItemCount();
    std::vector<const QTreeWidgetItem *> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[std::size_t(i)] = tree->topLevelItem(i);

    // Reading a row costs a cache miss per text, and building and writing its JSON values (a
    // QJsonArray of four strings in an object, then its text) about 3 us, most of a save: both
    // run in slices on the save threads, each slice written by QJsonDocument on its own and the
    // slices' lines joined as one document would join them. The GUI thread waits, and nothing
    // writes to a row meanwhile.
    struct Entry
    {
        QString id;
        const QTreeWidgetItem *row = nullptr;
    };
    struct Slice
    {
        std::size_t first = 0;
        std::size_t end = 0;
        QByteArray lines;
    };
    constexpr std::size_t kSliceRows = 2048;
    const auto slicesOf = [](std::size_t count) {
        std::vector<Slice> slices;
        for (std::size_t first = 0; first < count; first += kSliceRows)
            slices.push_back({ first, qMin(count, first + kSliceRows), {} });
        return slices;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(n));
    std::vector<char> favourite(static_cast<std::size_t>(n), false);
    std::atomic<bool> surrogate { false };
    std::vector<Slice> playlist = slicesOf(entries.size());
    QtConcurrent::blockingMap(saveThreads(), playlist, [&](Slice &slice) {
        QJsonArray ids;
        for (std::size_t i = slice.first; i < slice.end; ++i) {
            Entry &entry = entries[i];
            entry.row = rows[i];
            entry.id = identity(entry.row);
            if (std::any_of(
                    entry.id.cbegin(), entry.id.cend(), [](QChar c) { return c.isSurrogate(); }))
                surrogate.store(true, std::memory_order_relaxed);
            favourite[i] = isFavourite(entry.row);
            ids.append(entry.id);
        }
        slice.lines = jsonElementLines(ids);
    });

    SavedRows saved;
    saved.surrogateInIdentity = surrogate.load();
    saved.ids.reserve(n);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        saved.ids.append(entries[i].id);
        if (favourite[i])
            saved.favourites.append(saved.ids.constLast());
    }
    const auto joined = [](const std::vector<Slice> &slices, bool array) {
        QByteArrayList lines;
        lines.reserve(qsizetype(slices.size()));
        for (const Slice &slice : slices)
            lines.append(slice.lines);
        return jsonMemberValue(array, lines);
    };
    saved.playlistText = joined(playlist, true);

    // The cache is an object: entries sorted by identity, the way QJsonObject orders its keys
    // (by UTF-16 code units), and for an identity on two rows only the later row's entry, as
    // inserts in row order would leave it. Each slice of sorted entries is an object of its own
    // whose keys all sort before the next slice's, so its lines are the document's lines.
    parallelStableSort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
    std::vector<const Entry *> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].id == entries[i].id)
            continue;
        kept.push_back(&entries[i]);
    }
    std::vector<Slice> cache = slicesOf(kept.size());
    QtConcurrent::blockingMap(saveThreads(), cache, [&kept](Slice &slice) {
        QJsonObject part;
        for (std::size_t i = slice.first; i < slice.end; ++i) {
            const QTreeWidgetItem *row = kept[i]->row;
            part.insert(kept[i]->id,
                QJsonArray {
                    row->text(Title), row->text(Artist), row->text(Album), row->text(Duration) });
        }
        slice.lines = jsonElementLines(part);
    });
    saved.tagCacheText = joined(cache, false);
    return saved;
}

QJsonObject tagCacheObject(const SavedRows &saved)
{
    // Parsing is quicker than building. The parser orders keys by code point, inserts (and so
    // QJsonDocument's text of an object built by inserts) by UTF-16 unit; the two differ only
    // for keys with surrogates, whose object is put in order by inserting its entries again.
    const QJsonObject parsed = QJsonDocument::fromJson(saved.tagCacheText).object();
    if (!saved.surrogateInIdentity)
        return parsed;
    QJsonObject ordered;
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
        ordered.insert(it.key(), it.value());
    return ordered;
}

QJsonObject tagCache(const QTreeWidget *tree, const QJsonObject &previous)
{
    const QJsonObject made = tagCacheObject(savedRows(tree));
    return made == previous ? previous : made;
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
