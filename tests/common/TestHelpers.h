#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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
