#pragma once

// What the fuzz targets share: the input seen as Qt bytes (without a copy) or as a read-only
// device, and a quiet Qt message handler for the targets that decode pictures.

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzInput {

inline QByteArrayView view(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A QByteArray over the fuzzer's buffer; it must not outlive the call.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Opens `device` read-only over `bytes`; false when it cannot be opened.
inline bool openDevice(QBuffer &device, const QByteArray &bytes)
{
    device.setData(bytes);
    return device.open(QIODevice::ReadOnly);
}

} // namespace FuzzInput

// Image decoders report broken data through Qt's message handler; at millions of inputs that
// output only slows the run down. Put once in a target that decodes pictures: it defines the
// libFuzzer start-up hook, which installs a handler that drops every message.
#define NOCTYR_FUZZ_QUIET_QT_MESSAGES()                                                            \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                           \
    {                                                                                              \
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});     \
        return 0;                                                                                  \
    }
