// readVorbisLyrics on arbitrary bytes: every size read from the input must be checked before use.
#include "FuzzInput.h"
#include "lyrics/EmbeddedLyrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = FuzzInput::view(data, size);
    (void)readVorbisLyrics(bytes);
    return 0;
}
