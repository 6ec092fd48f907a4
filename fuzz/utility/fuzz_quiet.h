#pragma once

// Silences Qt's message log for a fuzz target: damaged input makes the code
// under test log on nearly every run, which would drown libFuzzer's output.

#include <QtGlobal>

inline void fuzzQuietMessages(QtMsgType, QMessageLogContext const&, QString const&) {}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(fuzzQuietMessages);
    return 0;
}
