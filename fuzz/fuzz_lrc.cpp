// parseLrc on arbitrary text, then the writer on what it found and the parser once more.
#include "FuzzInput.h"
#include "lyrics/LyricsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzInput::view(data, size));
    const LyricsData parsed = parseLrc(text, QStringLiteral("fuzz"));
    // The writer's tags keep the parser's three-digit minutes only below 1000 minutes.
    bool writable = parsed.synced;
    for (const LyricLine &line : parsed.lines)
        writable = writable && line.timeMs < 60000000;
    if (writable) {
        const LyricsData again
            = parseLrc(buildLrc(parsed.lines, QStringLiteral("t"), QStringLiteral("a")),
                QStringLiteral("fuzz"));
        if (again.lines.size() != parsed.lines.size())
            __builtin_trap();
    }
    return 0;
}
