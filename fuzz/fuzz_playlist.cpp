// M3U/M3U8 text: encoding choice, line splitting, #EXTINF titles, URL parsing, path
// resolution, the refusal of text that is no list, and the note made from what was skipped.
#include "FuzzInput.h"
#include "library/PlaylistFile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = FuzzInput::view(data, size);
    // .m3u tries UTF-8 and falls back to Latin-1; .m3u8 is UTF-8 only.
    for (const char *list : { "/lists/folder/mix.m3u", "/lists/folder/mix.m3u8" }) {
        const PlaylistFileContents contents = parsePlaylistText(text, QString::fromLatin1(list));
        (void)contents.note();
        (void)contents.locations();
        (void)contents.titles();
    }
    return 0;
}
