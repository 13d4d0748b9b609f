#include "app/TranscribeTest.h"

int runTranscribeTest(const QString &in, const QString &out, bool pureStt)
{
    // The transcription pipeline lands with the lyrics-from-audio work.
    Q_UNUSED(in);
    Q_UNUSED(out);
    Q_UNUSED(pureStt);
    return 2;
}
