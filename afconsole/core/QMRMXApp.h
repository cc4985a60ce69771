#pragma once
// The console's application: runs the main dialog modally and ends. Without
// a display it connects, prints what it read and ends by the normal exit.
#include "platform/mfc/Mfc.h"

class CQMRMXApp : public CWinApp {
public:
    CQMRMXApp();
    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

private:
    int m_nExitCode = 0;
};
