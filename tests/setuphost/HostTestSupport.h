#pragma once
// What the host's tests share: registering a module of this build as an
// installation does, waiting for the host's load, and running the program as
// a person runs it.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/com/Com.h"
#include "platform/ui/QuiescencePump.h"
#include "setuphost/LoadedSetupReport.h"
#include "setuphost/QmSetupTestDlg.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ModuleRegistration.h"

namespace qm::test {

// The host's wizard has taken a load in: the control is not busy, a page
// shows, and nothing is left to do.
inline bool WaitForLoad(CQmSetupTestDlg& dlg) {
    HWND control = dlg.m_qmsetupctrl1.m_hWnd;
    return ui::PumpUntil([&] { return !dlg.m_bBusy && WizardShowsPage(control); }) && ui::PumpUntilQuiescent();
}

// The program QMSet-up run to its end: its output (standard output and
// error together) and exit code (-1 when it did not exit).
struct ProgramRun {
    std::string output;
    int exitCode = -1;
};
inline ProgramRun RunHostProgram() {
    const std::string command = (BinDir() / "QMSet-up").string() + " 2>&1";
    ProgramRun run;
    std::fflush(nullptr);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace qm::test
