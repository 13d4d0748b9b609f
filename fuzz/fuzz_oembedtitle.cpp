// Answer bodies of the YouTube title service: whatever comes, the title is at most 500
// characters and simplified (that a cut keeps surrogate pairs whole is a unit test: a lone
// half may come escaped in the JSON itself).
#include "FuzzInput.h"
#include "services/YouTubeTitleLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString title = YouTubeTitleLookup::titleFromAnswer(FuzzInput::bytes(data, size));
    if (title.size() > kMaxTitleLength || title != title.simplified())
        __builtin_trap();
    return 0;
}
