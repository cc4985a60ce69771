#pragma once
// The console's application: runs the main dialog modally and ends.
#include "platform/mfc/Mfc.h"

class CQMRMXApp : public CWinApp {
public:
    CQMRMXApp();
    BOOL InitInstance() override;
};
