// M3U/M3U8 text: decoding, line splitting, URL parsing and path resolution.
#include "FuzzInput.h"
#include "library/PlaylistFile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = FuzzInput::view(data, size);
    (void)parsePlaylistText(text, QStringLiteral("/lists/folder"));
    return 0;
}
