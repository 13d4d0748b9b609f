#pragma once

#include "lyrics/WhisperRunner.h"

#include <QList>
#include <QString>

// Recognised words as one comparable line: "text[start-end|norm|sSegment]" per word, joined
// by spaces, so a failing comparison shows every field of every word.
QString describe(const QList<WhisperWord> &words);
