// The picture decoder on its own: header checks and chunk, segment and block walks of PNG,
// JPEG, GIF, BMP and WebP, the memory estimate, and the decode of whatever passes, at the cover
// size the player uses and at a small size that takes the scaled paths. Run with
// -malloc_limit_mb=300: a picture that makes a decoder allocate more is a finding.
#include "FuzzInput.h"
#include "library/PictureDecoder.h"

NOCTYR_FUZZ_QUIET_QT_MESSAGES()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = FuzzInput::view(data, size);
    if (const std::optional<PictureDecoder::Header> header = PictureDecoder::inspect(bytes)) {
        (void)PictureDecoder::plan(*header, PictureDecoder::kCoverSide);
        (void)PictureDecoder::decode(bytes, PictureDecoder::kCoverSide);
        (void)PictureDecoder::decode(bytes, 64);
    }
    return 0;
}
