// ID3v2 tags: the header check, unsynchronisation, extended headers, the frame walk with the
// v2.4 size heuristic and frame flags, and the picture payload decoding with its signature scan;
// every picture is decoded through PictureDecoder (run with -malloc_limit_mb=300).
#include "FuzzInput.h"
#include "library/CoverArt.h"

NOCTYR_FUZZ_QUIET_QT_MESSAGES()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    QBuffer device;
    if (FuzzInput::openDevice(device, bytes))
        (void)CoverArt::findId3Picture(device, 0);
    // The frame walk and the payload decoder straight on the bytes, past the header check.
    if (size > 10) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(10);
        (void)CoverArt::findId3PictureInTag(body, 2 + data[3] % 3, data[5]);
        int type = 0;
        (void)CoverArt::decodePicturePayload(
            body, data[4] & 1 ? CoverArt::PictureFrame::Pic : CoverArt::PictureFrame::Apic, &type);
    }
    return 0;
}
