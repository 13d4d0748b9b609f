// MP4 "covr" atom search, with the head and tail windows shrunk so that small inputs reach
// the tail scan too. Every picture found is decoded through PictureDecoder (run with
// -malloc_limit_mb=300).
#include "FuzzInput.h"
#include "library/CoverArt.h"

NOCTYR_FUZZ_QUIET_QT_MESSAGES()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    (void)CoverArt::findCovrPicture(bytes);
    if (size > 0) {
        QBuffer device;
        if (FuzzInput::openDevice(device, bytes))
            (void)CoverArt::findMp4Picture(device, 16 + qint64(data[0]) * 8);
    }
    return 0;
}
