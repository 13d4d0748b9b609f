// RIFF/WAVE files carrying an ID3 chunk, through the whole extractor (which also dispatches to
// the other containers by the file's head). Every picture found is decoded through
// PictureDecoder (run with -malloc_limit_mb=300).
#include "FuzzInput.h"
#include "library/CoverArt.h"

#include <QString>

NOCTYR_FUZZ_QUIET_QT_MESSAGES()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    QBuffer device;
    if (!FuzzInput::openDevice(device, bytes))
        return 0;
    (void)CoverArt::findWavPicture(device, 4096);
    (void)CoverArt::extractEmbeddedCoverImage(device, QStringLiteral("wav"));
    return 0;
}
