/*
 * Transcribes one media file without a window, taking embedded lyrics as a starting text unless
 * pureStt drops them, and reports the outcome as an exit code.
 */
#include "app/TranscribeTest.h"

#include "lyrics/EmbeddedLyrics.h"
#include "lyrics/Transcriber.h"

#include <QFile>

#include <cstdio>

int runTranscribeTest(const QString &in, const QString &out, bool pureStt)
{
    const QString known = pureStt ? QString() : readEmbeddedLyrics(in).text;
    const LyricsData result = transcribeTrack(in, QString(), QString(), known);
    // Checked before OUT is opened, because Truncate would empty an existing file even when there
    // is nothing to write.
    if (result.isEmpty() || !result.synced)
        return 2;
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    file.write(result.text.toUtf8());
    file.close();
    // Scripts and tests read which method produced the timing from here.
    std::printf("%s\n", qPrintable(result.source));
    return 0;
}
