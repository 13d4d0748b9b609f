// RIFF/WAVE files carrying an ID3 chunk, through the whole extractor (which also dispatches to
// the other containers by the file's head).
#include "library/CoverArt.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Image decoders report broken data through Qt's message handler; at millions of inputs that
// output only slows the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly))
        return 0;
    (void)CoverArt::findWavPicture(device, 4096);
    (void)CoverArt::extractEmbeddedCoverImage(device, QStringLiteral("wav"));
    return 0;
}
