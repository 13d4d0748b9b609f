/*
 * Gives known lyrics a time for each line by comparing them with the track's audio. alignLyrics
 * falls through three methods: words from runWhisperWordStream, then the local recogniser's words
 * combined with vocal onsets, then an even spread over the vocal segments or the duration.
 * wordLineStarts aligns the lyrics words with the recognised ones and derives line starts;
 * alignLinesToWords fills the gaps between them, while placeLinesOnOnsets uses the well-heard ones
 * as hints in a search over onsets. The methods keep the order of the lines and make the times
 * strictly increasing. Cancelling gives an empty result at the points where it is checked.
 */
#include "lyrics/LyricsAligner.h"

#include "lyrics/Pcm16kDecoder.h"
#include "lyrics/SpeechRecognizer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Alignment scores: skipping a word on either side costs 0.35, so a weak match (0.25) is still
// taken over two skips, while a mismatch (-0.65) is not.
constexpr double kSkipPenalty = 0.35;
// Lies below 0.25, the weakest positive score of wordSimilarity, so a weak resemblance still
// counts as a match and the negative scores do not.
constexpr double kMinMatchScore = 0.2;
// A match at least this good (an equal word, or a close one of four letters or more) is
// evidence that the recognised words are the sung lyrics and not noise taken for words.
constexpr double kStrongMatchScore = 1.5;
// The local recogniser's words time the lyrics only when at least this share of the lyrics
// words (and never fewer than three) found a strong match; below that they are mostly
// hallucinated from the backing and the vocal-segment spread is the better guess.
constexpr int kMinStrongMatches = 3;
constexpr double kMinStrongMatchShare = 0.15;
// A line's first matched word that lies this far before its second is a stray match.
constexpr qint64 kStrayFirstMatchMs = 2500;
// A line's last matched word that lies this far after the one before it belongs to a later line.
constexpr qint64 kStrayLastMatchMs = 2800;
// How far back (per unmatched leading word) the start may move over unmatched recognised words.
constexpr qint64 kLeadingWordMs = 950;
// Spacing for lines that lie beyond every timed line.
constexpr qint64 kExtrapolatedLineMs = 3200;
constexpr qint64 kUntimedLineMs = 3500;
// Step after the previous line for a line that would otherwise start no later than it.
constexpr qint64 kMinAlignedGapMs = 250;
constexpr qint64 kMinSpreadGapMs = 400;

// Placing lines on vocal onsets (costs in seconds of misfit). A line takes its syllables times
// the singing rate, then a pause of about half a second; a next line much closer than that is
// impossible, one further away is a pause of the song, which costs once. Singing that no line
// covers costs per second, so that no line is left on a stretch of band while a sung stretch
// goes without one.
constexpr double kMinSyllableSec = 0.14;
constexpr double kMaxSyllableSec = 0.40;
constexpr double kSyllableSecStep = 0.02;
constexpr double kTypicalGapSec = 0.45;
// The next line may not start before this share of the line's expected time has passed: 1.2 s for
// a line expected to take 2 s.
constexpr double kShortestLineShare = 0.6;
// How far beyond the typical distance the next line may lie before the gap is charged as a pause
// instead of as uneven rhythm.
constexpr double kBreakSec = 1.2;
constexpr double kLongestBreakSec = 60.0;
constexpr double kRhythmCost = 6.0;
constexpr double kBreakCost = 1.0;
constexpr double kUncoveredCost = 1.5;
// A line may run 15 percent over its expected time, plus the reverb tail, before the singing after
// it counts as uncovered.
constexpr double kLineSpanSlack = 1.15;
constexpr qint64 kReverbTailMs = 300;
constexpr double kSilentSpanCost = 2.0;
constexpr double kSegmentStartBonus = 0.3;
constexpr double kHeardCost = 1.0;
// The distance from a heard start is charged up to this many seconds, so that a wrongly heard line
// cannot pull the whole placement with it.
constexpr double kHeardReachSec = 3.0;
constexpr qint64 kKeepHeardStartMs = 700;
// Lines times onsets the placement takes on: a seven-minute song of 150 lines has about 1,000
// onsets. Beyond that (lyrics pasted many times over, hours of audio) it would take seconds and
// the word alignment alone times the lines.
constexpr qsizetype kMaxPlacementCells = 150000;

// Matches a complete time tag such as "[1:02]" or "[01:23.45]"; tags like "[ar:...]" do not match.
const QRegularExpression &timeTagPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\[\d{1,3}:\d{2}(?:[.:]\d{1,3})?\])"));
    return re;
}

// One word of the lyrics: the index of its line, its place among the line's words that survive
// normalising, and the normalised form used for comparing.
struct LyricsWord
{
    int line = 0;
    int position = 0;
    QString norm;
};

// Steps of the alignment: diagonal pairs a lyrics word with a recognised one, up skips a lyrics
// word, left skips a recognised one.
constexpr quint8 kDiagonal = 0, kUp = 1, kLeft = 2;

// The lyrics' own words for the local recogniser, or an empty vocabulary (the general model)
// when its dictionary cannot be read.
LyricsVocabulary vocabularyFor(const QStringList &lines)
{
    QFile file(findSpeechDictionary(findSpeechRecognizer()));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return lyricsVocabulary(lines, QString::fromUtf8(file.readAll()));
}

} // namespace

// Time tags are removed wherever they stand, so lyrics that already have times are reduced to
// their words.
QStringList lyricsLinesOf(const QString &knownText)
{
    QStringList lines;
    for (const QString &raw : knownText.split(u'\n')) {
        QString line = raw;
        line.remove(timeTagPattern());
        line = line.trimmed();
        // What still starts with "[" is a tag or a section name such as "[Chorus]", which nobody
        // sings.
        if (line.isEmpty() || line.startsWith(u'['))
            continue;
        lines.append(line);
    }
    return lines;
}

// Levenshtein distance with two rows in place of the full table; each row needs just the one above
// it.
int editDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size(), m = b.size();
    std::vector<int> prev(m + 1), cur(m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        prev[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int subst = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({ subst, prev[j] + 1, cur[j - 1] + 1 });
        }
        // After the swap the finished row is in `prev`, which is why the result is read from
        // there; with an empty `a` that is the first row, the length of `b`.
        std::swap(prev, cur);
    }
    return prev[m];
}

// Rough consonant skeleton for comparing words by sound: "phone" becomes "fone" and then "fn",
// "school" becomes "scool" and then "skl". The replacements match lower-case letters, so the word
// must be normalised before.
QString phoneticKey(const QString &word)
{
    if (word.isEmpty())
        return {};
    QString w = word;
    w.replace(QLatin1String("ph"), QLatin1String("f"));
    w.replace(QLatin1String("th"), QLatin1String("t"));
    w.replace(QLatin1String("sh"), QLatin1String("s"));
    w.replace(QLatin1String("ch"), QLatin1String("c"));
    w.replace(QLatin1String("ck"), QLatin1String("k"));
    w.replace(QLatin1String("gh"), QString());
    w.replace(QLatin1String("wh"), QLatin1String("w"));
    static const QString vowels = QStringLiteral("aeiouy");
    QString key;
    for (qsizetype i = 0; i < w.size(); ++i) {
        QChar c = w[i];
        if (c == u'c')
            c = u'k';
        else if (c == u'z')
            c = u's';
        // A vowel is kept at the start of the word alone. A letter equal to the last one kept is
        // dropped, even with vowels between them, so "mama" gives "m".
        const bool retained = !vowels.contains(c) || i == 0;
        if (retained && (key.isEmpty() || key.back() != c))
            key.append(c);
    }
    return key;
}

// Scores a pair of normalised words for the alignment. The best of spelling, sound and shared
// beginning or end picks a class; the upper classes are scaled by word length, as a long match is
// less likely to be chance.
double wordSimilarity(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return -0.6;
    const qsizetype longest = std::max(a.size(), b.size());
    // The weight runs from 0.89 for one letter to 1.66 for eight or more, so an equal word scores
    // between 2.67 and 4.98.
    const double w = double(std::min<qsizetype>(longest, 8)) * 0.11 + 0.78;
    if (a == b)
        return 3 * w;
    const double s1 = 1.0 - double(editDistance(a, b)) / double(longest);
    const QString ka = phoneticKey(a), kb = phoneticKey(b);
    double s2 = 0;
    if (!ka.isEmpty() && !kb.isEmpty())
        s2 = 1.0 - double(editDistance(ka, kb)) / double(std::max(ka.size(), kb.size()));
    // Equal sound alone gives 0.85, just enough for the top class below. "night" and "nite" have a
    // spelling score of 0.4 but share the key "nt", so they score 2.5 * 1.33 = 3.325.
    s2 *= 0.85;
    double e = std::max(s1, s2);
    // One word beginning or ending with the other counts as close: "love" and "loved" rise from
    // 0.8 to 0.82 and score 1.7 * 1.33. Words of one or two letters are left out, since they begin
    // or end too many others.
    if (a.size() > 2 && b.size() > 2
        && (a.startsWith(b) || b.startsWith(a) || a.endsWith(b) || b.endsWith(a)))
        e = std::max(e, 0.82);
    if (e >= 0.84)
        return 2.5 * w;
    if (e >= 0.66)
        return 1.7 * w;
    // This class reaches kStrongMatchScore from eight letters on: 0.95 * 1.66 is 1.577, while
    // seven letters give 1.4725.
    if (e >= 0.5)
        return 0.95 * w;
    if (e >= 0.34)
        return 0.25;
    return -0.65;
}

// Aligns all lyrics words with all recognised words at once, keeping both in order, and then takes
// each line's start from its matched words. A line without a match keeps an empty start. The words
// must be in time order.
WordLineStarts wordLineStarts(const QStringList &lines, const QList<WhisperWord> &words)
{
    std::vector<LyricsWord> lyricsWords;
    // A first word of -1 marks a line with nothing to compare, such as one of punctuation; it is
    // passed over below.
    std::vector<int> lineFirst(lines.size(), -1), lineCount(lines.size(), 0);
    for (int k = 0; k < lines.size(); ++k) {
        int position = 0;
        for (const QString &piece :
            lines[k].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const QString norm = normalizeWord(piece);
            if (norm.isEmpty())
                continue;
            if (lineFirst[k] < 0)
                lineFirst[k] = int(lyricsWords.size());
            ++lineCount[k];
            lyricsWords.push_back({ k, position++, norm });
        }
    }

    const size_t p = lyricsWords.size(), q = size_t(words.size());
    // Songs repeat their words: a few dozen different ones on either side, so each pair's
    // similarity is computed once instead of in every one of the P x Q cells.
    std::vector<int> lyricsId(p), heardId(q);
    QHash<QString, int> lyricsIds, heardIds;
    QStringList lyricsDistinct, heardDistinct;
    for (size_t i = 0; i < p; ++i) {
        const auto it = lyricsIds.constFind(lyricsWords[i].norm);
        lyricsId[i] = it != lyricsIds.cend() ? *it : int(lyricsDistinct.size());
        if (it == lyricsIds.cend()) {
            lyricsIds.insert(lyricsWords[i].norm, lyricsId[i]);
            lyricsDistinct.append(lyricsWords[i].norm);
        }
    }
    for (size_t j = 0; j < q; ++j) {
        const QString &norm = words[qsizetype(j)].norm;
        const auto it = heardIds.constFind(norm);
        heardId[j] = it != heardIds.cend() ? *it : int(heardDistinct.size());
        if (it == heardIds.cend()) {
            heardIds.insert(norm, heardId[j]);
            heardDistinct.append(norm);
        }
    }
    const size_t heardCount = size_t(heardDistinct.size());
    // One row for each distinct lyrics word, one column for each distinct recognised word.
    std::vector<double> pairScore(size_t(lyricsDistinct.size()) * heardCount);
    for (qsizetype a = 0; a < lyricsDistinct.size(); ++a) {
        for (qsizetype b = 0; b < heardDistinct.size(); ++b)
            pairScore[size_t(a) * heardCount + size_t(b)]
                = wordSimilarity(lyricsDistinct[a], heardDistinct[b]);
    }
    auto similarity = [&](size_t i, size_t j) {
        return pairScore[size_t(lyricsId[i]) * heardCount + size_t(heardId[j])];
    };
    const size_t cols = q + 1;
    // Row i and column j hold the best score for the first i lyrics words against the first j
    // recognised ones. The first row and column are pure skips.
    std::vector<double> score((p + 1) * cols);
    std::vector<quint8> direction((p + 1) * cols, kDiagonal);
    for (size_t i = 1; i <= p; ++i) {
        score[i * cols] = -kSkipPenalty * double(i);
        direction[i * cols] = kUp;
    }
    for (size_t j = 1; j <= q; ++j) {
        score[j] = -kSkipPenalty * double(j);
        direction[j] = kLeft;
    }
    for (size_t i = 1; i <= p; ++i) {
        for (size_t j = 1; j <= q; ++j) {
            const double diagonal = score[(i - 1) * cols + j - 1] + similarity(i - 1, j - 1);
            const double up = score[(i - 1) * cols + j] - kSkipPenalty;
            const double left = score[i * cols + j - 1] - kSkipPenalty;
            double best = diagonal;
            quint8 dir = kDiagonal;
            // On equal scores pairing wins over skipping, and skipping a lyrics word wins over
            // skipping a recognised one.
            if (!(diagonal >= up && diagonal >= left)) {
                if (up >= left) {
                    best = up;
                    dir = kUp;
                } else {
                    best = left;
                    dir = kLeft;
                }
            }
            score[i * cols + j] = best;
            direction[i * cols + j] = dir;
        }
    }

    std::vector<int> match(p, -1);
    int strong = 0;
    size_t i = p, j = q;
    while (i > 0 || j > 0) {
        // At the edge of the table one side is used up, so the other can only be skipped.
        const quint8 dir = i == 0 ? kLeft : j == 0 ? kUp : direction[i * cols + j];
        if (dir == kDiagonal) {
            const double pair = similarity(i - 1, j - 1);
            // A diagonal step is no proof of a match: pairing two unlike words costs 0.65, less
            // than the 0.70 of skipping both, so the path may run through such pairs. They are
            // left unmatched here.
            if (pair >= kMinMatchScore)
                match[i - 1] = int(j - 1);
            if (pair >= kStrongMatchScore)
                ++strong;
            --i;
            --j;
        } else if (dir == kUp) {
            --i;
        } else {
            --j;
        }
    }

    WordLineStarts result;
    result.strongMatches = strong;
    const qsizetype n = lines.size();
    std::vector<std::optional<qint64>> &starts = result.starts;
    starts.resize(n);
    result.heard.assign(n, false);
    int lastUsed = -1;
    for (qsizetype k = 0; k < n; ++k) {
        if (lineFirst[k] < 0)
            continue;
        struct Matched
        {
            int position;
            int recognised;
        };
        std::vector<Matched> matched;
        for (int w = lineFirst[k]; w < lineFirst[k] + lineCount[k]; ++w) {
            if (match[w] >= 0)
                matched.push_back({ lyricsWords[w].position, match[w] });
        }
        if (matched.empty())
            continue;
        Matched anchor = matched[0];
        // The first match is dropped when the second is among the line's first three words and
        // starts too long after it. With the first ending at 10000 ms, a second starting at 12600
        // ms becomes the anchor.
        if (matched.size() >= 2 && matched[1].position <= 2
            && words[matched[1].recognised].startMs
                > words[matched[0].recognised].endMs + kStrayFirstMatchMs)
            anchor = matched[1];
        int startWord = anchor.recognised;
        const WhisperWord &anchorWord = words[anchor.recognised];
        // The line's words before the anchor were probably sung but misheard, so the start moves
        // back by up to one recognised word for each. With the anchor at position 2 that is two
        // words, within 1900 ms of the anchor's start.
        for (int m = 1; m <= anchor.position; ++m) {
            const int c = anchor.recognised - m;
            // Words up to lastUsed belong to earlier lines. As lastUsed starts at -1, this test
            // also stops before index -1 is read, so it must come first.
            if (c <= lastUsed || words[c].segment != anchorWord.segment
                || anchorWord.startMs - words[c].startMs > qint64(anchor.position) * kLeadingWordMs)
                break;
            startWord = c;
        }
        starts[k] = words[startWord].startMs;
        // Heard: the line's first or second word was recognised as itself or a close word.
        for (int w = lineFirst[k]; w < lineFirst[k] + std::min(2, lineCount[k]); ++w) {
            // The word must also be the anchor, because the heard flag vouches for the start; a
            // first match dropped as stray does not count.
            if (match[w] >= 0 && similarity(size_t(w), size_t(match[w])) >= kStrongMatchScore
                && match[w] == anchor.recognised)
                result.heard[k] = true;
        }
        // A last match far behind the one before it is not claimed for this line, so a later line
        // may still move its start back over it.
        int lastIndex = matched.back().recognised;
        if (matched.size() >= 2) {
            const WhisperWord &secondLast = words[matched[matched.size() - 2].recognised];
            if (words[lastIndex].startMs > secondLast.endMs + kStrayLastMatchMs)
                lastIndex = matched[matched.size() - 2].recognised;
        }
        // Taking the maximum keeps the border from moving backwards.
        lastUsed = std::max(lastUsed, lastIndex);
    }
    return result;
}

// Times every line from the recognised words alone: lines with a match use their own start, the
// others are placed from their timed neighbours. `strongMatches` may be null.
QList<LyricLine> alignLinesToWords(
    const QStringList &lines, const QList<WhisperWord> &words, int *strongMatches)
{
    WordLineStarts found = wordLineStarts(lines, words);
    if (strongMatches)
        *strongMatches = found.strongMatches;
    std::vector<std::optional<qint64>> &starts = found.starts;
    const qsizetype n = lines.size();
    // Runs upwards and fills the starts in place, so a line filled here serves as the left
    // neighbour of the next one.
    for (qsizetype k = 0; k < n; ++k) {
        if (starts[k])
            continue;
        qsizetype l = -1, m = -1;
        for (qsizetype e = k - 1; e >= 0; --e) {
            if (starts[e]) {
                l = e;
                break;
            }
        }
        for (qsizetype e = k + 1; e < n; ++e) {
            if (starts[e]) {
                m = e;
                break;
            }
        }
        if (l >= 0 && m >= 0) {
            const qint64 u = *starts[l];
            const qint64 v = std::max(u + 500, *starts[m]);
            starts[k] = u + qint64(k - l) * (v - u) / qint64(m - l);
        } else if (l >= 0) {
            starts[k] = *starts[l] + qint64(k - l) * kExtrapolatedLineMs;
        } else if (m >= 0) {
            starts[k] = std::max<qint64>(0, *starts[m] - qint64(m - k) * kExtrapolatedLineMs);
        } else {
            starts[k] = qint64(k) * kUntimedLineMs;
        }
    }

    QList<LyricLine> out;
    out.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        qint64 t = *starts[k] < 1 ? 0 : *starts[k];
        // Starts taken from matches need not increase; each line must still begin after the one
        // before it.
        if (!out.isEmpty() && t <= out.back().timeMs)
            t = out.back().timeMs + kMinAlignedGapMs;
        out.append({ t, lines[k] });
    }
    return out;
}

// Estimates the syllables of a line by counting groups of vowels in each word: "beautiful" has
// three, "eau", "i" and "u". A line without words gives 0, which the caller has to handle.
int syllableCount(const QString &line)
{
    static const QString vowels = QStringLiteral("aeiouy");
    int total = 0;
    for (const QString &piece : line.split(u' ', Qt::SkipEmptyParts)) {
        const QString word = normalizeWord(piece);
        if (word.isEmpty())
            continue;
        int groups = 0;
        bool inVowel = false;
        for (QChar c : word) {
            const bool vowel = vowels.contains(c);
            if (vowel && !inVowel)
                ++groups;
            inVowel = vowel;
        }
        // A silent final "e" ("fade", "stone", "fades", "burned") is no syllable of its own;
        // "candle", "roses" and "folded" keep theirs.
        const qsizetype len = word.size();
        // The index check comes first, as words of two letters lead to len - 3 = -1.
        auto consonantAt = [&](qsizetype i) { return i >= 0 && !vowels.contains(word[i]); };
        if (groups > 1
            && ((word.endsWith(u'e') && !word.endsWith(QLatin1String("le")) && consonantAt(len - 2))
                || (word.endsWith(QLatin1String("es")) && consonantAt(len - 3)
                    && !QStringLiteral("sxzcg").contains(word[len - 3]))
                || (word.endsWith(QLatin1String("ed")) && consonantAt(len - 3)
                    && !QStringLiteral("td").contains(word[len - 3]))))
            --groups;
        // A word without vowels, such as "hmm", still takes time to sing and counts as one.
        total += std::max(1, groups);
    }
    return total;
}

// Chooses an onset for each line, in order, by dynamic programming over lines and onsets, repeated
// for a range of singing rates; the cheapest placement of all rates wins. Onsets must be ascending
// and the segments sorted without overlap. `heard` holds starts known from recognised words and
// may be shorter than `lines`. An empty result means that no placement was found or tried, and the
// caller needs another method.
QList<LyricLine> placeLinesOnOnsets(const QStringList &lines, const QList<qint64> &onsets,
    const QList<VocalSegment> &segments, const std::vector<std::optional<qint64>> &heard)
{
    const qsizetype n = lines.size(), m = onsets.size();
    // Each line takes an onset of its own, so fewer onsets than lines cannot work.
    if (n == 0 || m < n || n * m > kMaxPlacementCells)
        return {};
    // Vocal time before t, from the segments: uncovered singing is what a wrong placement leaves.
    std::vector<qint64> segmentPrefix(size_t(segments.size()) + 1, 0);
    // Running sums let the search ask for the vocal time between two points without walking the
    // segments each time.
    for (qsizetype i = 0; i < segments.size(); ++i)
        segmentPrefix[size_t(i) + 1]
            = segmentPrefix[size_t(i)] + segments[i].endMs - segments[i].startMs;
    // With segments 1000 to 3000 and 5000 to 6000, t = 5500 gives 2000 + 500 = 2500 ms; t = 4000,
    // in the pause, gives 2000.
    auto vocalBefore = [&](qint64 t) {
        const auto it = std::upper_bound(segments.cbegin(), segments.cend(), t,
            [](qint64 v, const VocalSegment &seg) { return v < seg.startMs; });
        const qsizetype i = it - segments.cbegin(); // segments starting at or before t
        if (i == 0)
            return qint64(0);
        const VocalSegment &last = segments[i - 1];
        return segmentPrefix[size_t(i) - 1] + std::min(t, last.endMs) - last.startMs;
    };
    auto vocalBetween = [&](qint64 a, qint64 b) {
        return b <= a ? 0.0 : double(vocalBefore(b) - vocalBefore(a)) / 1000.0;
    };
    std::vector<bool> segmentStart(static_cast<size_t>(m), false);
    // Onsets and segments are both ascending, so one pass with a shared position finds the onsets
    // that open a segment.
    for (qsizetype j = 0, s = 0; j < m; ++j) {
        while (s < segments.size() && segments[s].startMs < onsets[j])
            ++s;
        segmentStart[size_t(j)] = s < segments.size() && segments[s].startMs == onsets[j];
    }
    std::vector<int> syllables(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k)
        syllables[size_t(k)] = std::max(1, syllableCount(lines[k]));

    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    double bestTotal = kInfinite;
    std::vector<int> bestChoice;
    const size_t cols = size_t(m);
    // cost holds the cheapest placement of the lines up to k with line k on onset j, and from the
    // onset of line k - 1 in it. Infinity marks a combination that cannot be reached.
    std::vector<double> cost(size_t(n) * cols);
    std::vector<int> from(size_t(n) * cols);
    // The singing rate is unknown, so the whole placement is worked out for each candidate. The
    // small addition keeps the last rate in despite rounding in the repeated sum.
    for (double rate = kMinSyllableSec; rate <= kMaxSyllableSec + 1e-9; rate += kSyllableSecStep) {
        auto expected = [&](qsizetype k) { return rate * double(syllables[size_t(k)]); };
        // The singing a line at `at` leaves unexplained after it, up to `next` (ms).
        auto after = [&](qsizetype k, qint64 at, qint64 next) {
            // Ten syllables at 0.2 s take 2 s; with the slack and the reverb tail the line covers
            // 2600 ms from its start.
            const qint64 lineEnd
                = at + qint64(1000.0 * (kLineSpanSlack * expected(k))) + kReverbTailMs;
            return kUncoveredCost * vocalBetween(lineEnd, next);
        };
        // The cost of line k on onset j by itself, whatever its neighbours do: a bonus for opening
        // a segment, the distance from a heard start, and silence where singing is expected.
        auto unary = [&](qsizetype k, qsizetype j) {
            double c = segmentStart[size_t(j)] ? -kSegmentStartBonus : 0.0;
            if (size_t(k) < heard.size() && heard[size_t(k)])
                c += kHeardCost
                    * std::min(
                        kHeardReachSec, double(std::llabs(onsets[j] - *heard[size_t(k)])) / 1000.0);
            // A line is sung: the time it takes should be vocal.
            const double span = expected(k);
            const qint64 at = onsets[j];
            // A line whose expected time is half silent costs 2.0 * 0.5 = 1.0, a fully vocal one
            // nothing.
            c += kSilentSpanCost
                * std::max(0.0, 1.0 - vocalBetween(at, at + qint64(span * 1000.0)) / span);
            return c;
        };
        for (qsizetype j = 0; j < m; ++j) {
            // Singing before the first line is uncovered too, which keeps that line from starting
            // late without reason.
            cost[size_t(j)] = kUncoveredCost * vocalBetween(0, onsets[j]) + unary(0, j);
            from[size_t(j)] = -1;
        }
        for (qsizetype k = 1; k < n; ++k) {
            const double e = expected(k - 1);
            const double typical = e + kTypicalGapSec;
            for (qsizetype j = 0; j < m; ++j) {
                double best = kInfinite;
                int bestFrom = -1;
                // Walks back from onset j, so the distance d grows. Too short a distance may still
                // become long enough, hence continue; too long a one can just get longer, hence
                // break.
                for (qsizetype i = j - 1; i >= 0; --i) {
                    const double prev = cost[size_t(k - 1) * cols + size_t(i)];
                    const double d = double(onsets[j] - onsets[i]) / 1000.0;
                    if (d < kShortestLineShare * e)
                        continue;
                    if (d > typical + kLongestBreakSec)
                        break;
                    if (prev == kInfinite)
                        continue;
                    double c = prev;
                    if (d <= typical + kBreakSec) {
                        // The logarithm charges half the typical distance as much as twice the
                        // distance, and the square forgives small deviations.
                        const double r = std::log(d / typical);
                        c += kRhythmCost * r * r;
                    } else {
                        // Beyond the limit the rhythm cost stays at its value there and the pause
                        // is added once. With e = 2 s the typical distance is 2.45 s and the limit
                        // 3.65 s; any longer gap costs about 0.95 + 1.0, however long the pause.
                        const double r = std::log((typical + kBreakSec) / typical);
                        c += kRhythmCost * r * r + kBreakCost;
                    }
                    c += after(k - 1, onsets[i], onsets[j]);
                    if (c < best) {
                        best = c;
                        bestFrom = int(i);
                    }
                }
                // Without a possible predecessor the combination stays unreachable, and later
                // lines pass over it.
                cost[size_t(k) * cols + size_t(j)] = bestFrom < 0 ? kInfinite : best + unary(k, j);
                from[size_t(k) * cols + size_t(j)] = bestFrom;
            }
        }
        const qint64 end = segments.isEmpty() ? 0 : segments.back().endMs;
        for (qsizetype j = 0; j < m; ++j) {
            const double c = cost[size_t(n - 1) * cols + size_t(j)];
            if (c == kInfinite)
                continue;
            // The last line has no successor, so the singing left after it is counted up to the
            // end of the last segment. Without this the lines could all crowd into the first part
            // of the song.
            const double total = c + after(n - 1, onsets[j], end + 1);
            if (total < bestTotal) {
                bestTotal = total;
                bestChoice.assign(size_t(n), -1);
                int at = int(j);
                // Follows the stored predecessors from the last line to the first. This must
                // happen before the next rate overwrites the tables.
                for (qsizetype k = n - 1; k >= 0; --k) {
                    bestChoice[size_t(k)] = at;
                    at = from[size_t(k) * cols + size_t(at)];
                }
            }
        }
    }
    if (bestChoice.empty())
        return {};
    QList<LyricLine> out;
    for (qsizetype k = 0; k < n; ++k) {
        qint64 t = onsets[bestChoice[size_t(k)]];
        // An onset close to the heard start confirms it, and the heard time is then the one used:
        // with the onset at 12000 ms and the word at 12400 ms the line starts at 12400.
        if (size_t(k) < heard.size() && heard[size_t(k)]
            && std::llabs(*heard[size_t(k)] - t) <= kKeepHeardStartMs)
            t = *heard[size_t(k)];
        if (!out.isEmpty() && t <= out.back().timeMs)
            t = out.back().timeMs + kMinAlignedGapMs;
        out.append({ t, lines[k] });
    }
    return out;
}

// Guesses the times without recognised words. With vocal segments the lines follow the singing,
// otherwise they are spaced evenly over the duration. No lines give an empty list.
QList<LyricLine> spreadLines(
    const QStringList &lines, const QList<VocalSegment> &segments, qint64 durationMs)
{
    QList<LyricLine> out;
    const qsizetype n = lines.size();
    const qsizetype s = segments.size();
    for (qsizetype i = 0; i < n; ++i) {
        qint64 t = 0;
        if (s >= 1) {
            const qint64 first = segments.front().startMs;
            // At least two seconds of range, so that lines do not all fall on one point when the
            // vocals are very short.
            const qint64 last = std::max(first + 2000, segments.back().endMs);
            // A single line goes to the start; the formula would divide by zero.
            const double f = n == 1 ? 0.0 : double(i) / double(n - 1);
            const qsizetype idx
                = std::clamp<qsizetype>(qsizetype(std::lround(f * double(s - 1))), 0, s - 1);
            // One third linear spread, two thirds the proportionally placed segment's start.
            t = (first + qint64(f * double(last - first)) + 2 * segments[idx].startMs) / 3;
        } else {
            // An unknown duration is taken as three minutes. That gives a lead of 3000 ms and a
            // span of 175000, so ten lines stand 17500 ms apart.
            const qint64 d = durationMs < 1 ? 180000 : durationMs;
            const qint64 lead = std::min<qint64>(d / 10, 3000);
            const qint64 span = std::max<qint64>(1000, d - lead - 2000);
            t = lead + qint64(i) * span / qint64(n);
        }
        if (!out.isEmpty() && t <= out.back().timeMs)
            t = out.back().timeMs + kMinSpreadGapMs;
        out.append({ t, lines[i] });
    }
    return out;
}

// Returns an empty result for lyrics without usable lines and on cancellation; otherwise some
// method gives times, and the source label tells which one it was.
LyricsData alignLyrics(const QString &knownText, const QString &path, qint64 durationHintMs,
    const TranscriptionControl &control)
{
    const QStringList lines = lyricsLinesOf(knownText);
    if (lines.isEmpty())
        return {};
    // Lines whose words all normalise to nothing cannot be matched to recognised words, so both
    // recognition steps are skipped for them.
    bool anyWord = false;
    for (const QString &line : lines)
        anyWord = anyWord || !normalizeWord(line).isEmpty();
    const bool haveAudio = QFileInfo(path).isFile();

    // The LRC text is built from the same timed lines that are returned, which keeps `text` and
    // `lines` in agreement.
    auto result = [](const QString &source, const QList<LyricLine> &timed) {
        LyricsData data;
        data.source = source;
        data.lines = timed;
        data.synced = true;
        data.text = buildLrc(timed, QString(), QString());
        return data;
    };

    if (haveAudio && anyWord) {
        // Any words from this recogniser are accepted; the share of strong matches is demanded of
        // the local one alone.
        const QList<WhisperWord> words = runWhisperWordStream(path, control);
        if (!words.isEmpty())
            return result(
                QString::fromLatin1(kSourceWhisperSynced), alignLinesToWords(lines, words));
    }
    if (control.isCancelled())
        return {};

    // Decode once: the vocal file feeds the local recogniser, the segments the fallback.
    QList<VocalSegment> segments;
    QList<double> levels;
    qint64 duration = durationHintMs;
    // Deleted with its content when the function returns, so the vocal file lives as long as the
    // recognition that reads it. If it cannot be created, the empty path later rules out local
    // recognition.
    QTemporaryDir dir;
    const QString vocalFile
        = dir.isValid() ? dir.filePath(QStringLiteral("vocal16k.wav")) : QString();
    qint64 audioMs = 0;
    if (haveAudio) {
        QList<qint16> samples;
        if (decodeToPcm16k(path, samples)) {
            // Without words to match no recognition follows, so no path for a vocal file is
            // passed; the segments are still needed for the spread.
            segments = analyzeVocals(samples, anyWord ? vocalFile : QString(), &levels);
            // The sample count is halved because a moment in time takes two samples. Widening to
            // 64 bits comes before the multiplication, which could overflow 32 bits on long audio.
            audioMs = qint64(samples.size() / 2) * 1000 / kPcmSampleRate;
            // If decoding fails, the caller's hint stays in use.
            duration = std::max<qint64>(durationHintMs, audioMs);
        }
    }
    if (control.isCancelled())
        return {};

    if (anyWord && !segments.isEmpty() && QFileInfo(vocalFile).isFile()
        && !findSpeechRecognizer().isEmpty()) {
        control.report(QStringLiteral("timing lyrics to the vocals\u2026"));
        const QList<WhisperWord> words = wordsInVocalSegments(
            recognizeSpeechWords(vocalFile,
                planSpeechChunks(segments, audioMs, speechWorkerCount()),
                speechRecognitionBoundMs(audioMs), control, vocabularyFor(lines)),
            segments);
        // Words from an interrupted recognition may cover just part of the song and must not be
        // used for timing.
        if (control.isCancelled())
            return {};
        if (!words.isEmpty()) {
            const WordLineStarts found = wordLineStarts(lines, words);
            qsizetype lyricsWords = 0;
            for (const QString &line : lines) {
                for (const QString &piece : line.split(u' ', Qt::SkipEmptyParts))
                    lyricsWords += normalizeWord(piece).isEmpty() ? 0 : 1;
            }
            // The share is rounded up and has a floor: 50 lyrics words need 8 strong matches, 12
            // words would need 2 and are held to 3.
            if (found.strongMatches >= std::max<qsizetype>(kMinStrongMatches,
                    qsizetype(std::ceil(double(lyricsWords) * kMinStrongMatchShare)))) {
                // The recogniser hears only some lines under a loud band, and a repeated line
                // may match another repetition: the lines go onto the vocal onsets in order,
                // near the starts it heard.
                std::vector<std::optional<qint64>> heard(size_t(lines.size()));
                for (qsizetype k = 0; k < lines.size(); ++k) {
                    // Weakly matched starts are withheld, since a wrong hint would cost the right
                    // onset more than no hint.
                    if (found.heard[size_t(k)])
                        heard[size_t(k)] = found.starts[size_t(k)];
                }
                QList<LyricLine> timed
                    = placeLinesOnOnsets(lines, vocalOnsets(levels, segments), segments, heard);
                // Too many onsets, or fewer than there are lines, leave the placement empty; the
                // words then time the lines alone.
                if (timed.isEmpty())
                    timed = alignLinesToWords(lines, words);
                return result(QString::fromLatin1(kSourceLocalSttSynced), timed);
            }
        }
    }
    // Reached when there is no audio or no recogniser, or when too little was recognised. Missing
    // segments are fine here, as spreadLines then works from the duration.
    return result(QString::fromLatin1(kSourceAudioSynced), spreadLines(lines, segments, duration));
}
