#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/resource.h>

class QTreeWidget;

// Small helpers many tests share.

// Runs the event loop until `condition` holds, checking it every `pollMs`; false when it still
// does not hold after `timeoutMs`.
bool waitFor(const std::function<bool()> &condition, int timeoutMs, int pollMs = 20);

// Writes `bytes` to `path`, replacing what was there; false unless every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes);

// The whole file at `path`, empty when it cannot be read.
QByteArray readFile(const QString &path);

// The texts of one column of every top-level row of `tree`, in row order.
QStringList columnTexts(const QTreeWidget *tree, int column);

// Makes every write past `bytes` fail while it lives, the way a full disk or a process killed
// half-way through a save would; binds root too, unlike a read-only folder. The limit's signal
// is ignored, so a write past it reports the error instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};
