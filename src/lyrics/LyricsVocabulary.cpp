#include "lyrics/LyricsVocabulary.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Absolute discount of every seen bigram and trigram: half a sighting is moved to the
// lower-order model, so a word sung once after another is still the likely next word while any
// other lyrics word remains possible (singers repeat, skip and reorder).
constexpr double kDiscount = 0.5;
// log10 of "never": the ARPA convention for the probability of the start mark <s>.
constexpr double kNeverLog10 = -99.0;

constexpr int kStart = 0, kEnd = 1; // ids of <s> and </s>

using Bigram = std::array<int, 2>;
using Trigram = std::array<int, 3>;

double log10Of(double p)
{
    return p > 0 ? std::log10(p) : kNeverLog10;
}

QString arpaNumber(double v)
{
    return QString::number(v, 'f', 4);
}

// The dictionary's head word of a line ("word(2) W ER D" gives "word"), or empty.
QStringView headWord(QStringView line)
{
    const qsizetype space = line.indexOf(u' ');
    if (space <= 0)
        return {};
    QStringView word = line.first(space);
    if (word.endsWith(u')')) {
        const qsizetype open = word.lastIndexOf(u'(');
        if (open > 0)
            word = word.first(open);
    }
    return word;
}

// "'night'" as "night": quotes around a word. "'cause" and "'bout" are in the dictionary with
// their apostrophe, so this form is only the second choice.
QString withoutOuterApostrophes(QString token)
{
    while (token.startsWith(u'\''))
        token.remove(0, 1);
    while (token.endsWith(u'\''))
        token.chop(1);
    return token;
}

} // namespace

QStringList dictionaryTokens(const QString &piece)
{
    QStringList tokens;
    QString current;
    bool spelled = false; // a letter or digit, not only apostrophes
    auto finish = [&] {
        if (spelled)
            tokens.append(current);
        current.clear();
        spelled = false;
    };
    for (QChar c : piece) {
        if (c == u'\u2019' || c == u'\u2018')
            c = u'\'';
        if (c.isLetterOrNumber() || c == u'\'') {
            current.append(c.toLower());
            spelled = spelled || c != u'\'';
        } else {
            finish();
        }
    }
    finish();
    return tokens;
}

LyricsVocabulary lyricsVocabulary(const QStringList &lines, const QString &pronunciations)
{
    LyricsVocabulary v;
    // Each line as dictionary tokens, before the dictionary is consulted.
    QList<QStringList> tokenLines;
    QSet<QString> wanted;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    for (const QString &line : lines) {
        QStringList tokens;
        for (const QString &piece : line.split(whiteSpace, Qt::SkipEmptyParts)) {
            for (const QString &t : dictionaryTokens(piece)) {
                tokens.append(t);
                wanted.insert(t);
                wanted.insert(withoutOuterApostrophes(t));
            }
        }
        tokenLines.append(tokens);
    }

    QHash<QString, QStringList> entries;
    for (QStringView line : QStringView(pronunciations).split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        const QStringView word = headWord(line);
        if (!word.isEmpty() && wanted.contains(word.toString()))
            entries[word.toString()].append(line.toString());
    }

    // Word ids: 0 and 1 are the sentence marks, then the known words in order of appearance.
    QStringList names = { QStringLiteral("<s>"), QStringLiteral("</s>") };
    QHash<QString, int> ids;
    std::vector<std::vector<int>> sentences;
    for (const QStringList &tokens : tokenLines) {
        std::vector<int> sentence;
        for (const QString &t : tokens) {
            ++v.lyricsWords;
            const QString word = entries.contains(t) ? t : withoutOuterApostrophes(t);
            if (!entries.contains(word))
                continue;
            ++v.knownWords;
            auto it = ids.find(word);
            if (it == ids.end()) {
                it = ids.insert(word, int(names.size()));
                names.append(word);
                v.dictionary += entries.value(word).join(u'\n') + u'\n';
            }
            sentence.push_back(*it);
        }
        if (!sentence.empty())
            sentences.push_back(sentence);
    }
    if (sentences.empty())
        return v;

    const int vocabulary = int(names.size());
    std::vector<double> unigramCount(vocabulary, 0);
    std::map<Bigram, double> bigramCount;
    std::map<Trigram, double> trigramCount;
    for (const std::vector<int> &sentence : sentences) {
        std::vector<int> s = { kStart };
        s.insert(s.end(), sentence.begin(), sentence.end());
        s.push_back(kEnd);
        for (size_t i = 1; i < s.size(); ++i) {
            unigramCount[s[i]] += 1;
            bigramCount[{ s[i - 1], s[i] }] += 1;
            if (i >= 2)
                trigramCount[{ s[i - 2], s[i - 1], s[i] }] += 1;
        }
    }

    // Unigrams: add-one over every word and </s>; <s> is never predicted.
    double total = 0;
    for (int w = kEnd; w < vocabulary; ++w)
        total += unigramCount[w] + 1;
    std::vector<double> unigram(vocabulary, 0);
    for (int w = kEnd; w < vocabulary; ++w)
        unigram[w] = (unigramCount[w] + 1) / total;

    // Bigrams and the back-off weight of each context word.
    std::vector<double> contextTotal(vocabulary, 0);
    for (const auto &[key, count] : bigramCount)
        contextTotal[key[0]] += count;
    std::map<Bigram, double> bigram;
    std::vector<double> seenMass(vocabulary, 0), seenLower(vocabulary, 0);
    for (const auto &[key, count] : bigramCount) {
        const double p = (count - kDiscount) / contextTotal[key[0]];
        bigram[key] = p;
        seenMass[key[0]] += p;
        seenLower[key[0]] += unigram[key[1]];
    }
    std::vector<double> unigramBackoff(vocabulary, 1.0);
    for (int w = 0; w < vocabulary; ++w) {
        if (contextTotal[w] > 0 && 1.0 - seenLower[w] > 1e-9)
            unigramBackoff[w] = (1.0 - seenMass[w]) / (1.0 - seenLower[w]);
    }
    auto bigramProbability = [&](int context, int w) {
        const auto it = bigram.find({ context, w });
        return it != bigram.end() ? it->second : unigramBackoff[context] * unigram[w];
    };

    std::map<Bigram, double> pairTotal;
    for (const auto &[key, count] : trigramCount)
        pairTotal[{ key[0], key[1] }] += count;
    std::map<Trigram, double> trigram;
    std::map<Bigram, double> pairMass, pairLower;
    for (const auto &[key, count] : trigramCount) {
        const Bigram context = { key[0], key[1] };
        const double p = (count - kDiscount) / pairTotal[context];
        trigram[key] = p;
        pairMass[context] += p;
        pairLower[context] += bigramProbability(key[1], key[2]);
    }
    std::map<Bigram, double> bigramBackoff;
    for (const auto &[context, mass] : pairMass) {
        const double lower = pairLower[context];
        bigramBackoff[context] = 1.0 - lower > 1e-9 ? (1.0 - mass) / (1.0 - lower) : 1.0;
    }

    QString &lm = v.languageModel;
    lm = QStringLiteral("\\data\\\nngram 1=%1\nngram 2=%2\nngram 3=%3\n\n\\1-grams:\n")
             .arg(vocabulary)
             .arg(bigram.size())
             .arg(trigram.size());
    for (int w = 0; w < vocabulary; ++w) {
        lm += arpaNumber(w == kStart ? kNeverLog10 : log10Of(unigram[w])) + u' ' + names[w] + u' '
            + arpaNumber(log10Of(unigramBackoff[w])) + u'\n';
    }
    lm += QStringLiteral("\n\\2-grams:\n");
    for (const auto &[key, p] : bigram) {
        const auto backoff = bigramBackoff.find(key);
        lm += arpaNumber(log10Of(p)) + u' ' + names[key[0]] + u' ' + names[key[1]] + u' '
            + arpaNumber(backoff != bigramBackoff.end() ? log10Of(backoff->second) : 0.0) + u'\n';
    }
    lm += QStringLiteral("\n\\3-grams:\n");
    for (const auto &[key, p] : trigram) {
        lm += arpaNumber(log10Of(p)) + u' ' + names[key[0]] + u' ' + names[key[1]] + u' '
            + names[key[2]] + u'\n';
    }
    lm += QStringLiteral("\n\\end\\\n");
    return v;
}
