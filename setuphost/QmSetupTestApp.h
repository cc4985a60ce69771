#pragma once
// The set-up host's application: runs the host dialog modally and ends.
#include "platform/mfc/Mfc.h"

class CQmSetupTestApp : public CWinApp {
public:
    CQmSetupTestApp();

    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

private:
    int m_nExitCode = 0;
};
