#pragma once

#include <QByteArrayList>
#include <QHash>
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

// Threads for short work the user waits for (a save, a keystroke in the playlist search),
// apart from the global pool, which tag reading and folder scans can keep busy for seconds.
QThreadPool *saveThreads();

// The element lines of an array or object that is the value of a top-level member, as
// QJsonDocument indents them in a session file, joined by ",\n" and without the lines that
// open and close the value; empty for no elements. Slices made on several threads are joined
// into the member's text by jsonMemberValue.
QByteArray jsonElementLines(const QJsonValue &part);
// A top-level member's value (an array, or else an object) as QJsonDocument writes it after
// "key": , made of element lines in order.
QByteArray jsonMemberValue(bool array, const QByteArrayList &elementLines);

// Texts of top-level members that the caller made itself, by key: the member's value exactly as
// QJsonDocument::toJson writes it after "key": in an indented document. The session still holds
// each such key (its value is not read), so that the member keeps its place.
using MemberTexts = QHash<QString, QByteArray>;

// The object as indented JSON, byte for byte what QJsonDocument::toJson writes. With a path,
// the texts of large members are kept for that path and reused while they stay unchanged.
QByteArray sessionJson(
    const QJsonObject &session, const QString &keepFor = {}, const MemberTexts &made = {});

// Writes the object as indented JSON through a temporary file that replaces the old one only
// when complete. Returns false, leaving the old file as it was, when the folder cannot be
// created, the commit fails, or the file on disk was written by a newer schema.
bool writeSession(const QJsonObject &session, const QString &path, const MemberTexts &made = {});
bool writeSession(const QJsonObject &session);
