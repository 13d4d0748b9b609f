#pragma once

#include <QString>
#include <QStringList>

// What the local recogniser may hear when the lyrics are known: the pronunciations of the
// lyrics' words and a trigram language model of their lines. Searching a few dozen words in
// their sung order instead of the 130 000 words of the general English model makes recognition
// about eight times faster and hears the sung words far more often.
struct LyricsVocabulary
{
    QString dictionary; // the pronunciation lines of every known lyrics word, alternates too
    QString languageModel; // ARPA text
    int lyricsWords = 0; // words in the lyrics, repeats counted
    int knownWords = 0; // of those, the ones the pronunciation dictionary has

    // Worth using only when the dictionary knows at least half of the sung words: lyrics in
    // another language or full of names would leave too few words to hear, and the general
    // model then does better.
    bool isUsable() const { return knownWords > 0 && knownWords * 2 >= lyricsWords; }
};

// The recogniser's spellings of one lyrics piece: lower case, typographic apostrophes made
// plain, split at anything but letters, digits and apostrophes ("Heart-shaped," gives "heart",
// "shaped").
QStringList dictionaryTokens(const QString &piece);

// Builds the vocabulary of `lines` (lyrics lines as lyricsLinesOf gives them) from
// `pronunciations`, a dictionary in the recogniser's format ("word PH O NES" lines, alternates
// as "word(2) ..."). Words the dictionary lacks are left out of the model. The model gives each
// line the sentence marks <s> and </s>, unigrams add-one smoothed, bigrams and trigrams with an
// absolute discount of 0.5 and back-off weights that keep every distribution summing to one.
LyricsVocabulary lyricsVocabulary(const QStringList &lines, const QString &pronunciations);
