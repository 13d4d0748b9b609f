/*
 * Turns LRC text into lyrics lines and writes lines back as LRC text. Parsing reads the offset tag
 * from the whole text first, then goes line by line: a line is skipped as a header, gives one
 * entry per time tag, or is kept as untimed text. If a time tag was found, the sorted timed
 * entries become the result, otherwise the untimed ones do. The patterns are built once, on first
 * use, and are not changed afterwards.
 */
#include "lyrics/LyricsData.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Compiling inside the static initialiser means pool threads only ever read the patterns.
QRegularExpression compiled(QRegularExpression pattern)
{
    pattern.optimize();
    return pattern;
}

// Seconds need exactly two digits, while the fraction after a dot or colon is optional, so [3:07],
// [03:07.5] and [03:07:50] match.
const QRegularExpression &timeTagPattern()
{
    static const QRegularExpression pattern = compiled(
        QRegularExpression(QStringLiteral(R"(\[(\d{1,3}):(\d{2})(?:[.:](\d{1,3}))?\])")));
    return pattern;
}

const QRegularExpression &offsetTagPattern()
{
    static const QRegularExpression pattern
        = compiled(QRegularExpression(QStringLiteral(R"(\[offset:\s*([+-]?\d+)\s*\])"),
            QRegularExpression::CaseInsensitiveOption));
    return pattern;
}

const QRegularExpression &headerLinePattern()
{
    static const QRegularExpression pattern = compiled(
        QRegularExpression(QStringLiteral(R"(^\s*\[(?:ti|ar|al|au|by|length|re|ve):.*\]\s*$)"),
            QRegularExpression::CaseInsensitiveOption));
    return pattern;
}

// Scales by the number of digits, since the fraction is decimal: "5" gives 500 ms, "05" gives 50
// and "005" gives 5.
qint64 fractionMs(QStringView digits)
{
    if (digits.isEmpty())
        return 0;
    const qint64 value = digits.toLongLong();
    switch (digits.size()) {
    case 1:
        return value * 100;
    case 2:
        return value * 10;
    default:
        return value;
    }
}

} // namespace

LyricsData parseLrc(const QString &text, const QString &source)
{
    LyricsData result;
    result.source = source;
    result.text = text;
    if (text.trimmed().isEmpty())
        return result;

    qint64 offset = 0;
    const QRegularExpressionMatch offsetMatch = offsetTagPattern().match(text);
    if (offsetMatch.hasMatch())
        offset = offsetMatch.captured(1).toLongLong();

    QList<LyricLine> timed;
    QList<LyricLine> plain;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    for (QString piece : pieces) {
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        // Header, offset and time tags all start with a bracket.
        if (!piece.contains(QLatin1Char('['))) {
            plain.append(LyricLine { -1, piece.trimmed() });
            continue;
        }
        if (headerLinePattern().match(piece).hasMatch()
            || offsetTagPattern().match(piece).hasMatch())
            continue;

        QVarLengthArray<qint64, 4> times;
        qsizetype lastEnd = -1;
        QRegularExpressionMatchIterator it = timeTagPattern().globalMatch(piece);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qint64 stamp = m.capturedView(1).toLongLong() * 60000
                + m.capturedView(2).toLongLong() * 1000 + fractionMs(m.capturedView(3));
            // The offset is any number of digits from the file: saturate instead of wrapping.
            qint64 time = 0;
            if (__builtin_sub_overflow(stamp, offset, &time))
                time = std::numeric_limits<qint64>::max();
            // Clamped at zero because a negative time would mark the line as untimed: with offset
            // 2000, a tag at 1500 gives 0, not -500.
            if (time < 1)
                time = 0;
            times.append(time);
            lastEnd = std::max(lastEnd, m.capturedEnd(0));
        }

        if (!times.isEmpty()) {
            // The text after the last tag belongs to all tags of the line:
            // "[00:10.00][01:20.50]Chorus" gives Chorus at 10000 and at 80500.
            const QString lineText = piece.mid(lastEnd).trimmed();
            for (qint64 time : std::as_const(times))
                timed.append(LyricLine { time, lineText });
        } else {
            plain.append(LyricLine { -1, piece.trimmed() });
        }
    }

    // One time tag is enough to make the result synced; untimed lines then remain in result.text
    // but not in result.lines.
    if (!timed.isEmpty()) {
        // Lines with several tags append their later times out of order; the stable sort keeps
        // file order for equal times.
        std::stable_sort(timed.begin(), timed.end(),
            [](const LyricLine &a, const LyricLine &b) { return a.timeMs < b.timeMs; });
        result.lines = timed;
        result.synced = true;
    } else {
        result.lines = plain;
        result.synced = false;
    }
    return result;
}

QString formatLrcTimestamp(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    // Even the largest qint64 needs 15 digits of minutes, 23 characters in all, so the tag fits.
    char tag[40];
    // Hundredths are cut, not rounded: 83456 ms becomes [01:23.45].
    const int n = std::snprintf(tag, sizeof tag, "[%02lld:%02d.%02d]",
        static_cast<long long>(ms / 60000), int((ms / 1000) % 60), int((ms % 1000) / 10));
    return QString::fromLatin1(tag, n);
}

QString buildLrc(const QList<LyricLine> &lines, const QString &title, const QString &artist)
{
    QStringList out;
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty())
        out.append(QStringLiteral("[ti:") + trimmedTitle + QLatin1Char(']'));
    const QString trimmedArtist = artist.trimmed();
    if (!trimmedArtist.isEmpty() && artist != QStringLiteral("\u2014")
        && artist != QStringLiteral("Local audio"))
        out.append(QStringLiteral("[ar:") + trimmedArtist + QLatin1Char(']'));
    out.append(QStringLiteral("[by:Noctyr Player Whisper AI]"));
    for (const LyricLine &line : lines) {
        // Negative times mean untimed text, so the line goes out without a tag.
        if (line.timeMs < 0)
            out.append(line.text);
        else
            out.append(formatLrcTimestamp(line.timeMs) + QLatin1Char(' ') + line.text);
    }
    return out.join(QLatin1Char('\n'));
}
