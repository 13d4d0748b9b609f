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

// Copies of unreadable session files kept beside the session: the first one ever met as
// "<path>.corrupt-backup", then the newest ones as "<path>.corrupt-backup.2" up to ".5"; when
// all are taken, the oldest numbered copy goes. A copy equal to one already kept is not made
// again.
inline constexpr int kCorruptBackups = 5;

// The stored object, or an empty one when the file is missing or unreadable. A file that holds
// no session is set aside as a corrupt backup first, and `setAsideAs` then receives the
// backup's path (it is empty for a readable file, and when the copy could not be made). No
// session is: a file that is not valid JSON, JSON that is not an object, or an object whose
// "playlist" is not an array (nor null), or is one with entries but none of them text, since
// the player would start empty and overwrite it. Other members of the wrong type take their
// defaults and are no reason to set a file aside; a file of a newer schema is read as far as
// it is understood.
QJsonObject loadSession(const QString &path, QString *setAsideAs = nullptr);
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
// created, the commit fails, the file on disk was written by a newer schema, or it holds no
// session and could not be set aside.
bool writeSession(const QJsonObject &session, const QString &path, const MemberTexts &made = {});
bool writeSession(const QJsonObject &session);

// A save that failed while nobody was there to be told (a signal or the desktop's logout ended
// the player) is recorded beside the session file, so that the next start can say so.
bool recordUnsavedExit(const QString &path);
// True once after recordUnsavedExit for the same session path: the record is removed.
bool takeUnsavedExit(const QString &path);
