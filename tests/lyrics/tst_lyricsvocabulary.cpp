// The local recogniser's vocabulary of known lyrics: spellings, dictionary lines and the
// trigram model's probabilities.
#include "lyrics/LyricsVocabulary.h"
#include "lyrics/SpeechRecognizer.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A few lines in the recogniser's dictionary format, alternates and apostrophes included.
const QString kDictionary = QStringLiteral("'cause K AH Z\n"
                                           "heart HH AA R T\n"
                                           "night N AY T\n"
                                           "raven R EY V AH N\n"
                                           "ravens R EY V AH N Z\n"
                                           "shaped SH EY P T\n"
                                           "the DH AH\n"
                                           "the(2) DH IY\n"
                                           "don't D OW N T\n"
                                           "thee DH IY\n");

// An ARPA model read back: log10 probabilities and back-off weights by n-gram text.
struct Arpa
{
    // Keys are the words joined by single spaces, so all orders share one map without clashing:
    // "the" is a unigram, "the raven" a bigram.
    QMap<QString, double> probability, backoff;
    // The start marker is left out because it serves only as history and is not predicted; the
    // sums over all words depend on that.
    QStringList words; // every unigram but <s>
    QMap<int, int> declared; // order -> count in the \data\ section
    QMap<int, int> listed; // order -> entries found

    // Reads the text line by line. Until the first "-grams:" header order stays 0, so nothing is
    // taken for an entry; after it, each line that is neither empty nor starts with a backslash is
    // an entry of the current order.
    explicit Arpa(const QString &text)
    {
        int order = 0;
        for (const QString &raw : text.split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("ngram "))) {
                // "ngram 2=5" leaves "2=5", which stores 5 under order 2.
                const QStringList kv = line.mid(6).split(u'=');
                declared[kv[0].toInt()] = kv[1].toInt();
            } else if (line.endsWith(QLatin1String("-grams:"))) {
                // Takes the single character after the backslash, so "\2-grams:" gives 2; orders
                // above 9 would not be read properly.
                order = line.mid(1, 1).toInt();
            } else if (order > 0 && !line.isEmpty() && !line.startsWith(u'\\')) {
                const QStringList f = line.split(u' ');
                // An entry is probability, words, then an optional back-off weight. For order 2,
                // fields 1 and 2 form the key and the weight, if there is one, is field 3.
                const QString key = f.mid(1, order).join(u' ');
                probability[key] = f[0].toDouble();
                if (f.size() > order + 1)
                    backoff[key] = f[order + 1].toDouble();
                ++listed[order];
                if (order == 1 && key != QLatin1String("<s>"))
                    words << key;
            }
        }
    }

    // P(w | history) with back-off, history of zero to two words.
    double p(const QStringList &history, const QString &w) const
    {
        // The longest match wins; otherwise the oldest history word is dropped and the back-off
        // weight multiplied in. For "night" after "the raven" with no such trigram, the result is
        // the weight of "the raven" times p("night" after "raven").
        const QString key = (history + QStringList { w }).join(u' ');
        if (probability.contains(key))
            return std::pow(10.0, probability[key]);
        // A word without even a unigram gets zero, which also ends the recursion.
        if (history.isEmpty())
            return 0;
        // A history with no stored weight counts as log 0, a factor of 1.
        return std::pow(10.0, backoff.value(history.join(u' '), 0.0)) * p(history.mid(1), w);
    }
};

} // namespace

class TestLyricsVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data();
    void tokens();
    void dictionaryAndCounts_data();
    void dictionaryAndCounts();
    void smallModelByHand();
    void everyHistorySumsToOne();
    void dictionaryBesideTheProgram();
};

void TestLyricsVocabulary::tokens_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("case and punctuation") << "Night," << QStringList { "night" };
    QTest::newRow("hyphen splits") << "Heart-shaped" << QStringList { "heart", "shaped" };
    QTest::newRow("typographic apostrophe")
        << QStringLiteral("Don\u2019t") << QStringList { "don't" };
    QTest::newRow("leading apostrophe kept") << "'Cause" << QStringList { "'cause" };
    QTest::newRow("digits") << "19th" << QStringList { "19th" };
    QTest::newRow("only punctuation") << QStringLiteral("\u2026!") << QStringList {};
    // Pieces made up of apostrophes alone must yield no token, not an empty one.
    QTest::newRow("lone apostrophes") << "' -''- rose" << QStringList { "rose" };
    QTest::newRow("accented letters") << QStringLiteral("Caf\u00e9") << QStringList { "caf\u00e9" };
}

void TestLyricsVocabulary::tokens()
{
    QFETCH(QString, piece);
    QFETCH(QStringList, tokens);
    QCOMPARE(dictionaryTokens(piece), tokens);
}

// Both counts include repeats while the dictionary lists a word once, in order of first
// appearance. In the first row the two lines hold 2 + 4 = 6 words but only three different ones,
// and "the" brings both its pronunciations.
void TestLyricsVocabulary::dictionaryAndCounts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<int>("lyricsWords");
    QTest::addColumn<int>("knownWords");
    QTest::addColumn<bool>("usable");

    QTest::newRow("alternates kept, repeats listed once")
        << QStringList { "The raven", "the night, the raven" }
        << "the DH AH\nthe(2) DH IY\nraven R EY V AH N\nnight N AY T\n"
        << 6 << 6 << true;
    QTest::newRow("apostrophes: 'cause with it, a quoted word without")
        << QStringList { "'Cause 'night'", QStringLiteral("don\u2019t") }
        << "'cause K AH Z\nnight N AY T\ndon't D OW N T\n"
        << 3 << 3 << true;
    QTest::newRow("hyphenated words as their parts")
        << QStringList { "heart-shaped ravens" }
        << "heart HH AA R T\nshaped SH EY P T\nravens R EY V AH N Z\n"
        << 3 << 3 << true;
    // This row and the next bracket the limit: 2 known of 4 passes, 2 of 5 does not.
    QTest::newRow("half the words unknown is still usable")
        << QStringList { "the raven Lenore Nevermore" }
        << "the DH AH\nthe(2) DH IY\nraven R EY V AH N\n"
        << 4 << 2 << true;
    QTest::newRow("mostly unknown words: the general model does better")
        << QStringList { "la noche oscura", "the night" }
        << "the DH AH\nthe(2) DH IY\nnight N AY T\n"
        << 5 << 2 << false;
    QTest::newRow("nothing known") << QStringList { "Lenore" } << "" << 1 << 0 << false;
}

void TestLyricsVocabulary::dictionaryAndCounts()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, dictionary);
    QFETCH(int, lyricsWords);
    QFETCH(int, knownWords);
    QFETCH(bool, usable);
    const LyricsVocabulary v = lyricsVocabulary(lines, kDictionary);
    QCOMPARE(v.dictionary, dictionary);
    QCOMPARE(v.lyricsWords, lyricsWords);
    QCOMPARE(v.knownWords, knownWords);
    QCOMPARE(v.isUsable(), usable);
    // The model is empty exactly when no word is known; vocabularies that are not usable can still
    // carry one, as in the row with 2 of 5.
    QCOMPARE(v.languageModel.isEmpty(), knownWords == 0);
}

void TestLyricsVocabulary::smallModelByHand()
{
    // Counts: the 2, raven 1, night 1, </s> 2; add-one over these four gives a total of 10.
    const Arpa lm(lyricsVocabulary({ "The raven", "the night" }, kDictionary).languageModel);
    QCOMPARE(lm.declared.value(1), 5); // with <s>
    QCOMPARE(lm.declared.value(2), 5); // <s> the, the raven, the night, raven </s>, night </s>
    // The trigrams are <s> the raven, <s> the night, the raven </s> and the night </s>.
    QCOMPARE(lm.declared.value(3), 4);
    QCOMPARE(lm.listed, lm.declared);
    QCOMPARE(lm.probability.value("<s>"), -99.0);
    // (2 + 1) / 10 for "the"; "raven" below is (1 + 1) / 10.
    QVERIFY(qAbs(lm.p({}, "the") - 0.3) < 1e-4);
    QVERIFY(qAbs(lm.p({}, "raven") - 0.2) < 1e-4);
    // Two sightings of "<s> the", each discounted by half.
    QVERIFY(qAbs(lm.p({ "<s>" }, "the") - 0.75) < 1e-4);
    // "the" was seen twice, once before "raven": (1 - 0.5) / 2. "<s> the" above is (2 - 0.5) / 2.
    QVERIFY(qAbs(lm.p({ "the" }, "raven") - 0.25) < 1e-4);
    // What the discount freed (0.5) spread over the words "the" was never seen before.
    QVERIFY(qAbs(std::pow(10.0, lm.backoff.value("the")) - 0.5 / (1 - 0.4)) < 1e-3);
    // One sighting less the half discount, over a history seen once.
    QVERIFY(qAbs(lm.p({ "the", "raven" }, "</s>") - 0.5) < 1e-4);
    // This trigram does not occur in the lines, so a positive value has to come through back-off.
    QVERIFY(lm.p({ "the", "raven" }, "night") > 0);
}

// For each history the probabilities of all predictable words must add up to 1, which holds only
// if the discounts and back-off weights balance. The lines mix repeats, an unknown word and a line
// of a single word.
void TestLyricsVocabulary::everyHistorySumsToOne()
{
    const QStringList lines = { "The raven, the raven", "Heart-shaped night", "the night the raven",
        QStringLiteral("don\u2019t 'cause Lenore"), "the" };
    const Arpa lm(lyricsVocabulary(lines, kDictionary).languageModel);
    // The empty history checks the unigrams on their own.
    QList<QStringList> histories = { {} };
    for (const QString &key : lm.probability.keys()) {
        const QStringList words = key.split(u' ');
        // Histories have at most two words, so trigram keys are passed over, and nothing follows
        // an end marker.
        if (words.size() < 3 && words.last() != QLatin1String("</s>"))
            histories << words;
    }
    // Guards against a nearly empty model, with which the loop below would prove little.
    QVERIFY(histories.size() > 10);
    for (const QStringList &h : histories) {
        double sum = 0;
        for (const QString &w : lm.words)
            sum += lm.p(h, w);
        QVERIFY2(qAbs(sum - 1.0) < 2e-3,
            qPrintable(QStringLiteral("%1: %2").arg(h.join(u' ')).arg(sum)));
    }
}

// Looks for the dictionary from the program's path: the program sits in bin and the model under
// share of the same prefix. The program file itself is not created, so the path alone must be
// enough.
void TestLyricsVocabulary::dictionaryBesideTheProgram()
{
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QString program = prefix.filePath(QStringLiteral("bin/pocketsphinx_continuous"));
    QVERIFY(findSpeechDictionary(program).isEmpty());
    QVERIFY(findSpeechDictionary(QString()).isEmpty());
    const QString models = prefix.filePath(QStringLiteral("share/pocketsphinx/model/en-us"));
    QVERIFY(QDir().mkpath(models));
    QFile dictionary(models + QStringLiteral("/cmudict-en-us.dict"));
    // Opening for writing creates the file; it stays empty, so its existence is what counts.
    QVERIFY(dictionary.open(QIODevice::WriteOnly));
    dictionary.close();
    // The canonical path resolves symbolic links, which temporary directories can contain, and
    // would be empty if the file did not exist.
    QCOMPARE(findSpeechDictionary(program), QFileInfo(dictionary).canonicalFilePath());
}

QTEST_GUILESS_MAIN(TestLyricsVocabulary)
#include "tst_lyricsvocabulary.moc"
