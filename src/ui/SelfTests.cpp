/*
 * Accepts the command line and main window, leaving both untouched.
 */
#include "ui/SelfTests.h"

#include "app/CommandLine.h"
#include "ui/MainWindow.h"

void armSelfTests(const CommandLine &cl, MainWindow &window)
{
    Q_UNUSED(cl);
    Q_UNUSED(window);
}
