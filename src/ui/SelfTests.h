#pragma once

struct CommandLine;
class MainWindow;

// Arms the one self-test timer that the command line asks for.
void armSelfTests(const CommandLine &cl, MainWindow &window);
