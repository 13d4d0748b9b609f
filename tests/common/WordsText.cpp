/*
 * Formats each word's fields into one string: "Hi" from 0 to 500 in segment 2 gives
 * "Hi[0-500|hi|s2]" when its norm is "hi".
 */
#include "WordsText.h"

#include <QStringList>

QString describe(const QList<WhisperWord> &words)
{
    QStringList parts;
    for (const WhisperWord &x : words)
        parts << QStringLiteral("%1[%2-%3|%4|s%5]")
                     .arg(x.text)
                     .arg(x.startMs)
                     .arg(x.endMs)
                     .arg(x.norm)
                     .arg(x.segment);
    return parts.join(u' ');
}
