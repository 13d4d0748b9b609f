/*
 * Inspects and edits the environment that Qt WebEngine starts from. The functions taking arguments
 * hold the rules, and the two without read or change the process's real variables through them,
 * which must happen before the first web profile.
 */
#include "platform/WebEngineEnvironment.h"

#include <QList>
#include <QtGlobal>

#include <unistd.h>

namespace {

constexpr const char *kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

// Chromium takes a switch with one dash as well as with two.
QByteArray switchName(const QByteArray &flag)
{
    // Strips at most two dashes, so "-no-sandbox" and "--no-sandbox" compare equal. A word without
    // a dash gives an empty name and matches no switch.
    qsizetype dashes = 0;
    while (dashes < 2 && dashes < flag.size() && flag[dashes] == '-')
        ++dashes;
    return dashes == 0 ? QByteArray() : flag.mid(dashes);
}

bool opensDevTools(const QByteArray &flag)
{
    const QByteArray name = switchName(flag);
    // Prefixes also catch switches with a value, such as "remote-debugging-port=9222".
    return name.startsWith("remote-debugging") || name.startsWith("auto-open-devtools");
}

} // namespace

bool webEngineCanStart(bool runsAsRoot, bool disableSandboxSet, const QByteArray &chromiumFlags)
{
    if (!runsAsRoot || disableSandboxSet)
        return true;
    for (const QByteArray &flag : chromiumFlags.split(' ')) {
        if (switchName(flag) == "no-sandbox")
            return true;
    }
    return false;
}

bool webEngineCanStart()
{
    return webEngineCanStart(geteuid() == 0,
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), qgetenv(kFlagsVariable));
}

QByteArray chromiumFlagsWithoutDevTools(const QByteArray &flags)
{
    QList<QByteArray> kept;
    for (const QByteArray &flag : flags.split(' ')) {
        // Repeated spaces split into empty pieces, which are dropped.
        if (!flag.isEmpty() && !opensDevTools(flag))
            kept.append(flag);
    }
    return kept.join(' ');
}

void keepWebEngineDevToolsClosed()
{
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    if (!qEnvironmentVariableIsSet(kFlagsVariable))
        return;
    const QByteArray flags = chromiumFlagsWithoutDevTools(qgetenv(kFlagsVariable));
    if (flags.isEmpty())
        qunsetenv(kFlagsVariable);
    else
        qputenv(kFlagsVariable, flags);
}
