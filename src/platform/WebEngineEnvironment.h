#pragma once

#include <QByteArray>

// Qt WebEngine (Chromium) takes two settings that matter to the player from the environment,
// read once, when the process makes its first web profile.

// Whether Qt WebEngine can start in this process. As root, Chromium will not run its sandbox
// and ends the whole process the moment the first web profile is made (Qt 6.4: "Running as
// root without --no-sandbox is not supported", exit code 1), unless QTWEBENGINE_DISABLE_SANDBOX
// is set (to any value, even "0") or QTWEBENGINE_CHROMIUM_FLAGS holds "--no-sandbox"; the
// player's own command line does not count. False in that case: show a failure text instead of
// making a web view. The sandbox puts each page's process in user, process and network
// namespaces of its own under a system-call filter; without it a page that breaks its renderer
// runs with the player's rights, as root all of them.
bool webEngineCanStart(bool runsAsRoot, bool disableSandboxSet, const QByteArray &chromiumFlags);
// The same for this process: its effective user and environment.
bool webEngineCanStart();

// `flags` (QTWEBENGINE_CHROMIUM_FLAGS, switches split at spaces as Qt splits them) without the
// switches that open Chromium's developer tools to anyone who connects: "--remote-debugging-*"
// and "--auto-open-devtools-for-tabs", with one dash or two. The other switches stay, in order.
QByteArray chromiumFlagsWithoutDevTools(const QByteArray &flags);

// Keeps the developer tools of every web view closed whatever the environment says: removes
// QTWEBENGINE_REMOTE_DEBUGGING (a debugging port on the address it names) and the switches
// above from QTWEBENGINE_CHROMIUM_FLAGS. Call before the first web profile is made.
void keepWebEngineDevToolsClosed();
