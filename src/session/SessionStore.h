#pragma once

#include <QJsonObject>
#include <QString>

class QThreadPool;

// The one file in which the player remembers everything between runs.

// The newest session layout this build writes; a file claiming a newer one is never replaced.
inline constexpr int kSessionSchema = 1;

// "session.json" in the per-user application data folder (derived from the organisation and
// application names), or "ui-test/session.json" beside the executable with --smoke-test.
QString sessionPath();

// The stored object, or an empty one when the file is missing or unreadable. A file that is
// not valid JSON is copied once to "<path>.corrupt-backup" (an older backup is kept).
QJsonObject loadSession(const QString &path);
QJsonObject loadSession();

// Threads for the work of a save, apart from the global pool, which tag reading and folder
// scans can keep busy for seconds while the user closes the window.
QThreadPool *saveThreads();

// The object as indented JSON, byte for byte what QJsonDocument::toJson writes. With a path,
// the texts of large members are kept for that path and reused while they stay unchanged.
QByteArray sessionJson(const QJsonObject &session, const QString &keepFor = {});

// Writes the object as indented JSON through a temporary file that replaces the old one only
// when complete. Returns false, leaving the old file as it was, when the folder cannot be
// created, the commit fails, or the file on disk was written by a newer schema.
bool writeSession(const QJsonObject &session, const QString &path);
bool writeSession(const QJsonObject &session);
