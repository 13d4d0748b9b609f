// MP4 "covr" atom search, with the head and tail windows shrunk so that small inputs reach
// the tail scan too.
#include "library/CoverArt.h"

#include <QBuffer>
#include <QByteArray>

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
    (void)CoverArt::findCovrPicture(bytes);
    if (size > 0) {
        QBuffer device;
        device.setData(bytes);
        if (device.open(QIODevice::ReadOnly))
            (void)CoverArt::findMp4Picture(device, 16 + qint64(data[0]) * 8);
    }
    return 0;
}
