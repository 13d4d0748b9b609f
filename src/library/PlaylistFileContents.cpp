#include "library/PlaylistFileContents.h"

#include <algorithm>
#include <array>

namespace {

using Reason = PlaylistFileContents::SkipReason;

// The status line is one row of a card: a long entry is shown by its two ends.
constexpr qsizetype kNoteEntryChars = 60;

QString shortened(const QString &text)
{
    if (text.size() <= kNoteEntryChars)
        return text;
    const qsizetype half = (kNoteEntryChars - 1) / 2;
    return text.left(half) + u'…' + text.right(half);
}

// What one skipped entry was, alone and counted.
QString oneSkipped(const PlaylistFileContents::Skipped &skip)
{
    switch (skip.reason) {
    case Reason::WindowsPath:
        return QStringLiteral("Skipped a Windows path: ") + shortened(skip.line);
    case Reason::ListItself:
        return QStringLiteral("Skipped an entry naming this list itself");
    case Reason::UnsupportedLink:
        return QStringLiteral("Skipped an unsupported link: ") + shortened(skip.line);
    case Reason::NotALocation:
        break;
    }
    return QStringLiteral("Skipped a line that is no file or link");
}

QString counted(Reason reason, qsizetype n)
{
    const QString count = QString::number(n);
    const bool one = n == 1;
    switch (reason) {
    case Reason::WindowsPath:
        return count + (one ? QStringLiteral(" Windows path") : QStringLiteral(" Windows paths"));
    case Reason::ListItself:
        return count
            + (one ? QStringLiteral(" entry naming the list itself")
                   : QStringLiteral(" entries naming the list itself"));
    case Reason::UnsupportedLink:
        return count
            + (one ? QStringLiteral(" unsupported link") : QStringLiteral(" unsupported links"));
    case Reason::NotALocation:
        break;
    }
    return count
        + (one ? QStringLiteral(" line that is no file or link")
               : QStringLiteral(" lines that are no file or link"));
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
    if (failure == Failure::NotAPlaylist)
        return QStringLiteral("Not a playlist");
    if (skipped.isEmpty())
        return {};
    if (skipped.size() == 1)
        return oneSkipped(skipped.first());
    constexpr std::array order { Reason::WindowsPath, Reason::UnsupportedLink, Reason::ListItself,
        Reason::NotALocation };
    QStringList parts;
    for (const Reason reason : order) {
        const qsizetype n = std::count_if(skipped.begin(), skipped.end(),
            [reason](const Skipped &skip) { return skip.reason == reason; });
        if (n > 0)
            parts.append(counted(reason, n));
    }
    return QStringLiteral("Skipped %1 entries: %2")
        .arg(skipped.size())
        .arg(parts.join(QStringLiteral(", ")));
}
