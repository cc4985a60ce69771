#pragma once
// What the wizard frame needs of the control window that made it: the
// control's events, and being told when the frame is gone.
#include "platform/base/Types.h"

class IMainControlSite {
public:
    virtual void FireEndNotice() = 0;
    virtual void FireErrorNotice(BOOL isSdk, LONG code) = 0;
    virtual void FireWindowStatus(BOOL show) = 0;
    virtual void FireWindowBusy(BOOL busy) = 0;
    // The frame's window is gone and the frame deletes itself.
    virtual void MainControlDestroyed() = 0;

protected:
    ~IMainControlSite() = default;
};
