#pragma once

#include <QString>

// Headless transcription of `in` into the LRC file `out`; returns the process exit code
// (0 written, 2 no timed result, 3 output not writable).
int runTranscribeTest(const QString &in, const QString &out, bool pureStt);
