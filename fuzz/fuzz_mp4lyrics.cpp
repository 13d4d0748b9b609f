// readMp4Lyrics on arbitrary bytes: every size read from the input must be checked before use.
#include "lyrics/EmbeddedLyrics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)readMp4Lyrics(bytes);
    return 0;
}
