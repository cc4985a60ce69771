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

// The program QMSet-up run to its end.
inline ProgramRun RunHostProgram() { return RunProgram((BinDir() / "QMSet-up").string()); }

}  // namespace qm::test
