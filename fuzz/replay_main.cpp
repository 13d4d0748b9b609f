// Runs a fuzz target once over every file of the folders (or files) named on the command line.
// An input that raises the peak resident memory by more than the fuzzers' malloc limit fails,
// as it would under -malloc_limit_mb=300.
#include "PeakMemory.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static constexpr qint64 kPeakLimitKiB = 300 * 1024;

static int replayFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const qint64 riseKiB = PeakMemory::peakRiseKiB([&] {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
            static_cast<size_t>(bytes.size()));
    });
    if (riseKiB > kPeakLimitKiB) {
        std::fprintf(stderr, "%s raised the peak memory by %lld MiB\n", qPrintable(path),
            static_cast<long long>(riseKiB / 1024));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    // Some parsers decode pictures, which needs a GUI application object.
    QGuiApplication app(argc, argv);
    int failures = 0;
    int inputs = 0;
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                failures += replayFile(it.next());
                ++inputs;
            }
        } else {
            failures += replayFile(arg);
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    return failures == 0 ? 0 : 1;
}
