#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one M3U/M3U8 list gave: its entries in file order, each with the title of its #EXTINF
// line when it had one, and the lines that were left out with the reason for each. A plain
// value, made by readPlaylistFile and parsePlaylistText.
struct PlaylistFileContents
{
    enum class Failure {
        None,
        Unreadable, // missing, a folder, or no permission
        TooLarge, // larger than kMaxPlaylistFileBytes
        NotAPlaylist, // NUL bytes, or mostly lines that are no path or link
    };

    struct Entry
    {
        // An http/https URL as written, or an absolute local path.
        QString location;
        // From the #EXTINF line before the entry; empty when there was none.
        QString title;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    enum class SkipReason {
        WindowsPath, // a drive letter (C:/…) or a network share (\\server\…)
        ListItself, // the entry names the list that holds it
        UnsupportedLink, // a URL of a scheme other than http, https and file
        NotALocation, // text that names no file or link
    };

    struct Skipped
    {
        QString line; // as it stood in the file, trimmed
        SkipReason reason = SkipReason::NotALocation;

        friend bool operator==(const Skipped &, const Skipped &) = default;
    };

    Failure failure = Failure::None;
    QList<Entry> entries;
    QList<Skipped> skipped;

    QStringList locations() const;
    // One per entry, in the same order; empty texts where an entry had no title.
    QStringList titles() const;

    // The status-line note a user should see after loading this list: "Not a playlist" for a
    // refused file, how many entries were skipped (and why, when they share a reason), or
    // empty when there is nothing to tell (a file that could not be read or held no entry
    // says nothing).
    QString note() const;
};
