#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real player executable headless: a copy of it in a temporary folder, so that a test
// can place stand-in programs (a "whisper/" folder) beside it without touching the build.
class PlayerCopy
{
public:
    // Copies build/noctyr to <temp>/bin/noctyr. False when the copy failed.
    bool make();

    QString binDir() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString exe() const { return binDir() + QStringLiteral("/noctyr"); }
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

    struct Result
    {
        int exitCode = -1;
        bool finished = false;
        QString standardOutput;
        qint64 elapsedMs = 0;
    };
    // Runs the copy with `arguments` (and `environment`, default: ours), waiting up to
    // `timeoutMs`.
    Result run(const QStringList &arguments, int timeoutMs,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;

private:
    QTemporaryDir m_dir;
};

// Writes a POSIX shell script and makes it executable.
bool writeScript(const QString &path, const QString &body);

// Line starts and texts of LRC text (header lines skipped).
struct TimedText
{
    qint64 timeMs = 0;
    QString text;
};
QList<TimedText> timedLinesOf(const QString &lrc);

// The lines of a transcription fixture and where their sound begins ("start ms<TAB>text" rows
// of a .times file in the fixtures folder; by default the four lines of transcribe4.times).
QList<TimedText> fixtureLineTimes(const QString &timesFile = QStringLiteral("transcribe4.times"));
