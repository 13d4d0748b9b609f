#include "library/PlaylistFile.h"

#include "base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Contents = PlaylistFileContents;
using Reason = PlaylistFileContents::SkipReason;

bool isControl(QChar c)
{
    // Tabs do occur in names; every other C0 control and DEL is a sign of binary data.
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f;
}

bool hasControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// "C:/music/a.mp3", "C:" and the drive-relative "C:a.mp3".
bool startsWithDriveLetter(QStringView text)
{
    return text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == u':';
}

// "rtsp://…", "smb://…": a scheme of two or more characters (one letter is a drive) followed
// by "://". A colon alone is no scheme: "Artist: Title.mp3" is a file name.
bool startsWithUrlScheme(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text[0]))
        return false;
    qsizetype i = 1;
    while (i < text.size()
        && (isAsciiLetterOrDigit(text[i]) || text[i] == u'+' || text[i] == u'-' || text[i] == u'.'))
        ++i;
    return i >= 2 && text.mid(i).startsWith(u"://");
}

bool isWebLink(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive)
        || text.startsWith(u"https://", Qt::CaseInsensitive);
}

bool isPlaylistName(const QString &path)
{
    return path.endsWith(u".m3u", Qt::CaseInsensitive)
        || path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

// A relative line that names no existing file is taken for a path only when it looks like
// one: a folder separator, or a suffix of one to six letters and digits (mp3, flac, opus…).
// A line of prose has neither.
bool looksLikeRelativePath(QStringView text)
{
    if (text.contains(u'/'))
        return true;
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView suffix = text.mid(dot + 1);
    return !suffix.isEmpty() && suffix.size() <= 6
        && std::all_of(suffix.begin(), suffix.end(), isAsciiLetterOrDigit);
}

// The title of "#EXTINF:<seconds> [key="value" …],<title>": the text after the first comma
// outside quotes (attribute values may hold commas). Control characters become spaces.
QString extinfTitle(QStringView line)
{
    const QStringView rest = line.mid(qsizetype(sizeof("#EXTINF:") - 1));
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'"') {
            quoted = !quoted;
        } else if (rest[i] == u',' && !quoted) {
            QString title = rest.mid(i + 1).toString();
            for (QChar &c : title) {
                if (isControl(c))
                    c = u' ';
            }
            return title.trimmed();
        }
    }
    return {};
}

// The list's text, or nothing for bytes that are no text (NUL bytes). A byte-order mark, or
// UTF-16 without one whose first character is the "#" of "#EXTM3U", wins; .m3u8 is UTF-8 by
// definition; a plain .m3u was written in whatever the writer's system used, which for the
// lists that are not valid UTF-8 is nearly always Latin-1 or Windows-1252 (the two differ only
// in the punctuation at 0x80-0x9f).
std::optional<QString> decodeList(QByteArrayView bytes, bool utf8ByName)
{
    const std::optional<QStringConverter::Encoding> marked
        = QStringConverter::encodingForData(bytes, u'#');
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        QString text = decoder.decode(bytes);
        if (text.contains(QChar(u'\0')))
            return std::nullopt;
        return text;
    }
    if (bytes.contains('\0'))
        return std::nullopt;
    // The decoder drops a leading byte-order mark, which Windows editors put at the start of
    // .m3u8 files; left in, it would turn the "#EXTM3U" line into an entry.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() && !utf8ByName && !marked)
        return QString::fromLatin1(bytes);
    return text;
}

// Where one entry line leads: a location, or the reason it is left out.
struct Reading
{
    QString location;
    std::optional<Reason> skip;
    bool local = false;
};

Reading skipped(Reason reason)
{
    return { {}, reason, false };
}

// A file: URI with its %-escapes decoded. "file:///C:/…" is a Windows drive, a host other
// than localhost a network share; neither can be opened here.
Reading readFileUri(QStringView line, const QDir &base)
{
    const QUrl url(line.toString(), QUrl::TolerantMode);
    if (!url.isValid())
        return skipped(Reason::NotALocation);
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return skipped(Reason::WindowsPath);
    QString path = url.path(QUrl::FullyDecoded);
    // A local file has no query or fragment: a "?" or "#" that a writer left unescaped was
    // part of the name.
    if (url.hasQuery())
        path += u'?' + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        path += u'#' + url.fragment(QUrl::FullyDecoded);
    if (path.isEmpty())
        return skipped(Reason::NotALocation);
    if (path.startsWith(u'/') && startsWithDriveLetter(QStringView(path).mid(1)))
        return skipped(Reason::WindowsPath);
    return { QDir::cleanPath(base.absoluteFilePath(path)), std::nullopt, true };
}

Reading readLine(QStringView line, const QDir &base)
{
    if (hasControl(line))
        return skipped(Reason::NotALocation);
    if (isWebLink(line))
        return { line.toString(), std::nullopt, false };
    if (line.startsWith(u"file:", Qt::CaseInsensitive))
        return readFileUri(line, base);
    if (line.startsWith(u"\\\\"))
        return skipped(Reason::WindowsPath);
    QString path = line.toString();
    path.replace(u'\\', u'/');
    if (startsWithDriveLetter(path))
        return skipped(Reason::WindowsPath);
    if (startsWithUrlScheme(path))
        return skipped(Reason::UnsupportedLink);
    if (path.startsWith(u'/'))
        return { path, std::nullopt, true };
    const QString resolved = QDir::cleanPath(base.absoluteFilePath(path));
    if (!looksLikeRelativePath(path) && !QFileInfo::exists(resolved))
        return skipped(Reason::NotALocation);
    return { resolved, std::nullopt, true };
}

// The list names itself: by its own path, or (for an entry that is a list) through a link.
class SelfCheck
{
public:
    explicit SelfCheck(const QFileInfo &list)
        : m_list(list)
        , m_path(QDir::cleanPath(list.absoluteFilePath()))
    { }

    bool isList(const QString &location)
    {
        if (QDir::cleanPath(location) == m_path)
            return true;
        if (!isPlaylistName(location))
            return false;
        if (!m_canonical)
            m_canonical = m_list.canonicalFilePath();
        return !m_canonical->isEmpty() && QFileInfo(location).canonicalFilePath() == *m_canonical;
    }

private:
    QFileInfo m_list;
    QString m_path;
    std::optional<QString> m_canonical;
};

} // namespace

PlaylistFileContents parsePlaylistText(QByteArrayView bytes, const QString &listPath)
{
    Contents contents;
    const QFileInfo list(listPath);
    const std::optional<QString> text
        = decodeList(bytes, list.suffix().compare(u"m3u8", Qt::CaseInsensitive) == 0);
    if (!text) {
        contents.failure = Contents::Failure::NotAPlaylist;
        return contents;
    }
    const QDir base(list.absolutePath());
    SelfCheck self(list);
    QString title;
    qsizetype lines = 0;
    qsizetype junk = 0;
    // Carriage returns end lines too: CRLF lists read as LF ones, and lists from old Macs use
    // them alone.
    for (const QStringView raw : QStringTokenizer(*text, u'\n')) {
        for (const QStringView part : QStringTokenizer(raw, u'\r')) {
            const QStringView line = part.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(u'#')) {
                if (line.startsWith(u"#EXTINF:", Qt::CaseInsensitive))
                    title = extinfTitle(line);
                continue;
            }
            ++lines;
            Reading reading = readLine(line, base);
            if (!reading.skip && reading.local && self.isList(reading.location))
                reading.skip = Reason::ListItself;
            if (reading.skip) {
                if (*reading.skip == Reason::NotALocation)
                    ++junk;
                contents.skipped.append({ line.toString(), *reading.skip });
            } else {
                contents.entries.append({ std::move(reading.location), title });
            }
            title.clear();
        }
    }
    // A text that is mostly no list (a renamed document, a log) would otherwise become as many
    // rows as it has lines.
    if (junk * 2 > lines) {
        contents.failure = Contents::Failure::NotAPlaylist;
        contents.entries.clear();
        contents.skipped.clear();
    }
    return contents;
}

PlaylistFileContents readPlaylistFile(const QString &path)
{
    Contents contents;
    // Only a regular file: opening a named pipe would wait for a writer, a device never ends.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        contents.failure = Contents::Failure::Unreadable;
        return contents;
    }
    if (file.size() > kMaxPlaylistFileBytes) {
        contents.failure = Contents::Failure::TooLarge;
        return contents;
    }
    // Read one byte past the limit so a file that grows between the check and the read is
    // still refused.
    const QByteArray bytes = file.read(kMaxPlaylistFileBytes + 1);
    if (bytes.size() > kMaxPlaylistFileBytes) {
        contents.failure = Contents::Failure::TooLarge;
        return contents;
    }
    return parsePlaylistText(bytes, path);
}

namespace {

bool hasLineBreak(const QString &location)
{
    return location.contains(u'\n') || location.contains(u'\r') || location.contains(QChar(u'\0'));
}

// The line that reads back as `location`. A local path with a backslash (read as a
// separator), white space at an end (trimmed) or a control character (taken for binary) goes
// as a file:// URI, whose %-escapes keep every character.
QByteArray locationLine(const QString &location)
{
    const bool plain = !location.startsWith(u'/')
        || (!location.contains(u'\\') && !location.back().isSpace() && !hasControl(location));
    return plain ? location.toUtf8() : QUrl::fromLocalFile(location).toEncoded();
}

QByteArray extinfLine(const QString &title)
{
    QString text = title;
    for (QChar &c : text) {
        if (isControl(c))
            c = u' ';
    }
    text = text.trimmed();
    return text.isEmpty() ? QByteArray() : "#EXTINF:-1," + text.toUtf8() + '\n';
}

} // namespace

bool writePlaylistFile(
    const QString &path, const QList<PlaylistFileContents::Entry> &entries, QStringList *skipped)
{
    QByteArray out("#EXTM3U\n");
    for (const PlaylistFileContents::Entry &entry : entries) {
        if (entry.location.isEmpty())
            continue;
        // One entry per line: a line break would turn the rest of the name into entries of
        // their own.
        if (hasLineBreak(entry.location)) {
            if (skipped)
                skipped->append(entry.location);
            continue;
        }
        out += extinfLine(entry.title);
        out += locationLine(entry.location);
        out += '\n';
    }
    return saveFileWhole(path, out);
}
