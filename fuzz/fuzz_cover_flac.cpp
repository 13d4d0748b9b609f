// FLAC metadata block walk and picture block parsing, and the decoding of every picture found
// through PictureDecoder (run with -malloc_limit_mb=300: the PNG memory bomb came from here).
#include "FuzzInput.h"
#include "library/CoverArt.h"

NOCTYR_FUZZ_QUIET_QT_MESSAGES()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    QBuffer device;
    if (FuzzInput::openDevice(device, bytes))
        (void)CoverArt::findFlacPicture(device);
    (void)CoverArt::decodeFlacPictureBlock(bytes);
    return 0;
}
