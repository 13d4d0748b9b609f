// readId3Lyrics on arbitrary bytes: every size read from the input must be checked before use.
#include "FuzzInput.h"
#include "lyrics/EmbeddedLyrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = FuzzInput::view(data, size);
    (void)readId3Lyrics(bytes);
    if (size > 1)
        (void)decodeId3Text(bytes.sliced(1), qsizetype(size), data[0] & 3);
    return 0;
}
