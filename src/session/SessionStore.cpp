#include "session/SessionStore.h"

#include "base/SaveFile.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentMap>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("session.json");
const QString kBackupSuffix = QStringLiteral(".corrupt-backup");
const QString kUnsavedSuffix = QStringLiteral(".unsaved");

// A file on disk that holds no session and could not be set aside is treated like one of a
// newer schema: it is never replaced, so that nothing of it is lost.
constexpr int kKeepFileSchema = std::numeric_limits<int>::max();

QString backupPath(const QString &path, int number)
{
    if (number == 1)
        return path + kBackupSuffix;
    return path + kBackupSuffix + QLatin1Char('.') + QString::number(number);
}

bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// Keeps the bytes of an unreadable session file under a backup name and returns that name, or
// the name of a backup that holds them already; empty when no copy could be made.
QString keepCorruptCopy(const QString &path, const QByteArray &bytes)
{
    QString freeName;
    for (int number = 1; number <= kCorruptBackups; ++number) {
        const QString name = backupPath(path, number);
        if (!QFileInfo::exists(name)) {
            if (freeName.isEmpty())
                freeName = name;
        } else if (holdsBytes(name, bytes)) {
            return name;
        }
    }
    if (!freeName.isEmpty())
        return saveFileWhole(freeName, bytes) ? freeName : QString();

    // Every name is taken: the first backup stays, the numbered ones move down by one and the
    // oldest of them goes. The new copy is complete before anything moves.
    const QString incoming = path + kBackupSuffix + QStringLiteral(".new");
    if (!saveFileWhole(incoming, bytes))
        return {};
    QFile::remove(backupPath(path, 2));
    for (int number = 3; number <= kCorruptBackups; ++number)
        QFile::rename(backupPath(path, number), backupPath(path, number - 1));
    const QString newest = backupPath(path, kCorruptBackups);
    return QFile::rename(incoming, newest) ? newest : QString();
}

// What the file on disk held when this process last read or wrote it. A save checks the
// schema of the file it is about to replace; when size and modification time are still the
// ones seen then, the file is the one known and a large session need not be parsed again.
struct KnownFile
{
    qint64 size = -1;
    QDateTime modified;
    int schema = 0;
};

QHash<QString, KnownFile> &knownFiles()
{
    static QHash<QString, KnownFile> files;
    return files;
}

void remember(const QString &path, int schema)
{
    const QFileInfo info(path);
    if (info.exists())
        knownFiles().insert(path, { info.size(), info.lastModified(), schema });
    else
        knownFiles().remove(path);
}

// Whether a parsed file is a session the player can start from without losing its playlist
// (the rule is spelt out at loadSession). A newer schema may store things otherwise; its file
// is never replaced anyway.
bool isSessionShape(const QJsonDocument &document)
{
    if (!document.isObject())
        return false;
    const QJsonObject session = document.object();
    if (session.value(QStringLiteral("schema")).toInt(0) > kSessionSchema)
        return true;
    const QJsonValue playlist = session.value(QStringLiteral("playlist"));
    if (playlist.isUndefined() || playlist.isNull())
        return true;
    if (!playlist.isArray())
        return false;
    // Entries that are no text are skipped at start; a list of nothing but such entries
    // would start the player empty.
    const QJsonArray entries = playlist.toArray();
    return entries.isEmpty()
        || std::any_of(entries.begin(), entries.end(),
            [](const QJsonValue &entry) { return entry.isString(); });
}

struct ReadSession
{
    QJsonObject session;
    bool unreadable = false; // the file held no session
    QString backup; // where an unreadable file was set aside
};

ReadSession readSession(const QString &path)
{
    ReadSession read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !isSessionShape(document)) {
        read.unreadable = true;
        read.backup = keepCorruptCopy(path, bytes);
        knownFiles().remove(path);
        return read;
    }
    read.session = document.object();
    remember(path, read.session.value(QStringLiteral("schema")).toInt(0));
    return read;
}

int schemaOnDisk(const QString &path)
{
    const QFileInfo info(path);
    const auto known = knownFiles().constFind(path);
    if (known != knownFiles().constEnd() && info.exists() && info.size() == known->size
        && info.lastModified() == known->modified)
        return known->schema;
    const ReadSession read = readSession(path);
    if (read.unreadable && read.backup.isEmpty())
        return kKeepFileSchema;
    return read.session.value(QStringLiteral("schema")).toInt(0);
}

// Serialising a session of 50,000 rows as one document takes about 100 ms on one core, and
// most saves write the same large playlist and tag cache as the save before. So every
// top-level member is serialised on its own (a large array or object in slices, on the thread
// pool) and the pieces are joined exactly as QJsonDocument joins them; the text of a large
// member is kept and written again while its value is unchanged.
constexpr qsizetype kSliceElements = 4096; // a member with more elements is split
constexpr qsizetype kKeptFragmentBytes = 64 * 1024; // smaller members are cheap to redo

struct Piece
{
    QString key;
    QJsonValue value;
    qsizetype begin = 0; // the slice of a split array or object
    qsizetype end = 0;
    bool whole = true;
};

// "{\n" + the member's lines + "\n}\n": QJsonDocument's indented form of a one-member object.
QByteArray memberText(const QString &key, const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonObject { { key, value } }).toJson();
    return text.mid(2, text.size() - 5);
}

// The element lines of one slice of a split member, without the lines that open and close it.
QByteArray sliceText(const Piece &piece)
{
    QJsonValue slice;
    if (piece.value.isArray()) {
        const QJsonArray all = piece.value.toArray();
        QJsonArray part;
        for (qsizetype i = piece.begin; i < piece.end; ++i)
            part.append(all.at(i));
        slice = part;
    } else {
        const QJsonObject all = piece.value.toObject();
        QJsonObject part;
        for (auto it = all.constBegin() + piece.begin; it != all.constBegin() + piece.end; ++it)
            part.insert(it.key(), it.value());
        slice = part;
    }
    return jsonElementLines(slice);
}

// "    \"key\": ", which a member's value follows.
QByteArray memberPrefix(const QString &key)
{
    QByteArray text = memberText(key, QJsonValue());
    text.chop(4); // "null"
    return text;
}

QByteArray pieceText(const Piece &piece)
{
    return piece.whole ? memberText(piece.key, piece.value) : sliceText(piece);
}

qsizetype elementCount(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray().size();
    if (value.isObject())
        return value.toObject().size();
    return 0;
}

struct KeptFragment
{
    QJsonValue value;
    QByteArray text;
};

QHash<QString, QHash<QString, KeptFragment>> &keptFragments()
{
    static QHash<QString, QHash<QString, KeptFragment>> fragments;
    return fragments;
}

} // namespace

QThreadPool *saveThreads()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool(QCoreApplication::instance());
        threads->setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 8));
        return threads;
    }();
    return pool;
}

QByteArray jsonElementLines(const QJsonValue &part)
{
    if (elementCount(part) == 0)
        return {};
    // "    \"key\": [" or "{" on the first line, "    ]" or "}" on the last one.
    const QByteArray text = memberText(QStringLiteral("x"), part);
    const qsizetype first = text.indexOf('\n') + 1;
    return text.mid(first, text.size() - first - 6);
}

QByteArray jsonMemberValue(bool array, const QByteArrayList &elementLines)
{
    // The opening and closing lines come from the member with no elements.
    const QByteArray shell = memberText(
        QStringLiteral("x"), array ? QJsonValue(QJsonArray()) : QJsonValue(QJsonObject()));
    const qsizetype valueAt = shell.indexOf(':') + 2;
    const qsizetype openEnd = shell.indexOf('\n') + 1;
    QByteArray text = shell.mid(valueAt, openEnd - valueAt);
    bool any = false;
    for (const QByteArray &lines : elementLines) {
        if (lines.isEmpty())
            continue;
        if (any)
            text += ",\n";
        text += lines;
        any = true;
    }
    if (any)
        text += '\n';
    text += shell.mid(openEnd);
    return text;
}

namespace {

// The document in pieces, in order: joined they are the file. Large members stay pieces of
// their own so that the file can be written from them without copying 13 MB once more.
QByteArrayList sessionJsonPieces(
    const QJsonObject &session, const QString &keepFor, const MemberTexts &made)
{
    QHash<QString, KeptFragment> *kept = keepFor.isEmpty() ? nullptr : &keptFragments()[keepFor];
    QHash<QString, KeptFragment> nowKept;

    // Members in the document's order; empty texts are the ones still to serialise.
    std::vector<QByteArray> texts;
    std::vector<Piece> pieces;
    std::vector<std::pair<std::size_t, std::size_t>> pieceRanges; // per member: pieces [a, b)
    std::vector<const QByteArray *> madeTexts; // per member: the caller's text, if any
    const int slices = qBound(1, QThread::idealThreadCount(), 8);
    for (auto it = session.constBegin(); it != session.constEnd(); ++it) {
        const QString key = it.key();
        const std::size_t firstPiece = pieces.size();
        const auto given = made.constFind(key);
        madeTexts.push_back(given != made.constEnd() ? &*given : nullptr);
        if (madeTexts.back()) {
            texts.push_back(memberPrefix(key)); // followed by the caller's text
            pieceRanges.emplace_back(firstPiece, firstPiece);
            continue;
        }
        const QJsonValue value = it.value();
        if (kept) {
            const auto found = kept->constFind(key);
            if (found != kept->constEnd() && found->value == value) {
                texts.push_back(found->text);
                nowKept.insert(key, *found);
                pieceRanges.emplace_back(firstPiece, firstPiece);
                continue;
            }
        }
        texts.emplace_back();
        const qsizetype n = elementCount(value);
        if (n > kSliceElements) {
            const qsizetype step = (n + slices - 1) / slices;
            for (qsizetype begin = 0; begin < n; begin += step)
                pieces.push_back({ key, value, begin, qMin(n, begin + step), false });
        } else {
            pieces.push_back({ key, value });
        }
        pieceRanges.emplace_back(firstPiece, pieces.size());
    }

    const QList<QByteArray> done = QtConcurrent::blockingMapped<QList<QByteArray>>(
        saveThreads(), pieces, [](const Piece &piece) { return pieceText(piece); });

    QByteArrayList json;
    QByteArray glue("{\n"); // the small texts between large members
    std::size_t member = 0;
    for (auto it = session.constBegin(); it != session.constEnd(); ++it, ++member) {
        QByteArray &text = texts[member];
        const auto [a, b] = pieceRanges[member];
        if (b > a) {
            const Piece &first = pieces[a];
            if (first.whole) {
                text = done.at(qsizetype(a));
            } else {
                text = memberPrefix(first.key)
                    + jsonMemberValue(
                        first.value.isArray(), done.mid(qsizetype(a), qsizetype(b - a)));
            }
            if (kept && text.size() >= kKeptFragmentBytes)
                nowKept.insert(first.key, { first.value, text });
        }
        if (member > 0)
            glue += ",\n";
        if (const QByteArray *given = madeTexts[member]) {
            glue += text;
            json.append(glue);
            json.append(*given);
            glue.clear();
        } else if (text.size() < kKeptFragmentBytes) {
            glue += text;
        } else {
            json.append(glue);
            json.append(text);
            glue.clear();
        }
    }
    glue += session.isEmpty() ? "}\n" : "\n}\n";
    json.append(glue);
    if (kept)
        *kept = std::move(nowKept);
    return json;
}

} // namespace

QByteArray sessionJson(const QJsonObject &session, const QString &keepFor, const MemberTexts &made)
{
    return sessionJsonPieces(session, keepFor, made).join();
}

QString sessionPath()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--smoke-test")))
        return QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("ui-test/") + kFileName);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(kFileName);
}

QJsonObject loadSession(const QString &path, QString *setAsideAs)
{
    ReadSession read = readSession(path);
    if (setAsideAs)
        *setAsideAs = read.backup;
    return std::move(read.session);
}

QJsonObject loadSession()
{
    return loadSession(sessionPath());
}

bool writeSession(const QJsonObject &session, const QString &path, const MemberTexts &made)
{
    if (schemaOnDisk(path) > kSessionSchema)
        return false;

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    QSaveFile file(path);
    if (!file.open(kSaveFileMode))
        return false;
    for (const QByteArray &piece : sessionJsonPieces(session, path, made)) {
        if (file.write(piece) != piece.size()) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit())
        return false;
    remember(path, session.value(QStringLiteral("schema")).toInt(0));
    return true;
}

bool writeSession(const QJsonObject &session)
{
    return writeSession(session, sessionPath());
}

bool recordUnsavedExit(const QString &path)
{
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1()
        + " the session could not be saved\n";
    return saveFileWhole(path + kUnsavedSuffix, line);
}

bool takeUnsavedExit(const QString &path)
{
    const QString record = path + kUnsavedSuffix;
    if (!QFileInfo::exists(record))
        return false;
    QFile::remove(record);
    return true;
}
