// M3U/M3U8 text: decoding, line splitting, URL parsing and path resolution.
#include "library/PlaylistFile.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)parsePlaylistText(text, QStringLiteral("/lists/folder"));
    return 0;
}
