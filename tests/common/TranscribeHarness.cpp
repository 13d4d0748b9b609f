/*
 * Copies the player into a temporary folder, runs it with a time limit, and turns LRC text and
 * fixture rows into the same timed-line type so a test can compare them. make() must succeed
 * before run(), which starts the copy.
 */
#include "TranscribeHarness.h"

#include "lyrics/LyricsData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

bool PlayerCopy::make()
{
    if (!m_dir.isValid() || !QDir().mkpath(binDir()))
        return false;
    // QFile::copy does not overwrite, so a second make() on the same object returns false.
    if (!QFile::copy(QStringLiteral(NOCTYR_BINARY_DIR "/noctyr"), exe()))
        return false;
    return QFile::setPermissions(exe(), QFile::permissions(exe()) | QFileDevice::ExeOwner);
}

PlayerCopy::Result PlayerCopy::run(
    const QStringList &arguments, int timeoutMs, const QProcessEnvironment &environment) const
{
    Result r;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(exe(), arguments);
    r.finished = process.waitForFinished(timeoutMs);
    r.elapsedMs = clock.elapsed();
    // Also taken when the program could not start; the exit code stays -1 and the output empty.
    if (!r.finished) {
        process.kill();
        process.waitForFinished(5000);
        return r;
    }
    // A crash reports -1, apart from a normal exit's code.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.standardOutput = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return r;
}

bool writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n" + body.toUtf8());
    // Closed before use, since Linux refuses to execute a file still open for writing.
    file.close();
    return file.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QList<TimedText> timedLinesOf(const QString &lrc)
{
    QList<TimedText> out;
    const LyricsData data = parseLrc(lrc, QString());
    for (const LyricLine &l : data.lines)
        out.append({ l.timeMs, l.text });
    return out;
}

QList<TimedText> fixtureLineTimes(const QString &timesFile)
{
    QList<TimedText> out;
    QFile file(QStringLiteral(NOCTYR_FIXTURE_DIR "/") + timesFile);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // A row needs exactly one tab: "1500<TAB>Hello" gives 1500 and "Hello", and other rows are
        // skipped.
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 2)
            out.append({ parts[0].toLongLong(), parts[1] });
    }
    return out;
}
