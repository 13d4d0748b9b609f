/*
 * Derives plain views of a loaded list: its locations and titles as two string lists matched by
 * index, and a short note on what went wrong. note() looks at the failure first, then at the
 * skipped lines, and leaves the wording to countedReason when they share one reason. Nothing here
 * changes the contents.
 */
#include "library/PlaylistFileContents.h"

#include <algorithm>

namespace {

using Reason = PlaylistFileContents::SkipReason;

// The status line holds a couple of words: the note says how many entries were skipped and,
// when they share one, the reason.
QString countedReason(Reason reason, qsizetype n)
{
    const bool one = n == 1;
    switch (reason) {
    case Reason::WindowsPath:
        return one ? QStringLiteral("Skipped 1 Windows path")
                   : QStringLiteral("Skipped %1 Windows paths").arg(n);
    // Ignores n, so two entries naming the list read the same as one.
    case Reason::ListItself:
        return QStringLiteral("Skipped the list itself");
    case Reason::UnsupportedLink:
        return one ? QStringLiteral("Skipped 1 unsupported link")
                   : QStringLiteral("Skipped %1 unsupported links").arg(n);
    case Reason::NotALocation:
        break;
    }
    return one ? QStringLiteral("Skipped 1 stray line")
               : QStringLiteral("Skipped %1 stray lines").arg(n);
}

} // namespace

QStringList PlaylistFileContents::locations() const
{
    QStringList out;
    out.reserve(entries.size());
    for (const Entry &entry : entries)
        out.append(entry.location);
    return out;
}

QStringList PlaylistFileContents::titles() const
{
    QStringList out;
    out.reserve(entries.size());
    for (const Entry &entry : entries)
        out.append(entry.title);
    return out;
}

QString PlaylistFileContents::note() const
{
    // Comes before the skipped lines, so a refused file gets no count.
    if (failure == Failure::NotAPlaylist)
        return QStringLiteral("Not a playlist");
    if (skipped.isEmpty())
        return {};
    const Reason reason = skipped.first().reason;
    // Two Windows paths give "Skipped 2 Windows paths"; adding an unsupported link gives "Skipped
    // 3 entries".
    const bool shared = std::all_of(skipped.begin(), skipped.end(),
        [reason](const Skipped &skip) { return skip.reason == reason; });
    if (!shared)
        return QStringLiteral("Skipped %1 entries").arg(skipped.size());
    return countedReason(reason, skipped.size());
}
