#include "app/TranscribeTest.h"

#include "lyrics/Transcriber.h"

#include <QFile>

#include <cstdio>

#if __has_include("lyrics/EmbeddedLyrics.h")
#include "lyrics/EmbeddedLyrics.h"
#define NOCTYR_HAVE_EMBEDDED_LYRICS 1
#endif

namespace {

QString embeddedLyricsText(const QString &path)
{
#ifdef NOCTYR_HAVE_EMBEDDED_LYRICS
    return readEmbeddedLyrics(path).text;
#else
    Q_UNUSED(path);
    return {};
#endif
}

} // namespace

int runTranscribeTest(const QString &in, const QString &out, bool pureStt)
{
    const QString known = pureStt ? QString() : embeddedLyricsText(in);
    const LyricsData result = transcribeTrack(in, QString(), QString(), known);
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
