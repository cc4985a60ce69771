#pragma once
// What a page asks of the console's main dialog: the pages sit below it, so
// they see it through this interface only.
#include "platform/mfc/Mfc.h"

class ConsolePageHost {
public:
    // One exchange of the command, routed for the connection.
    virtual void SendCommand(const CString& command) = 0;

protected:
    ~ConsolePageHost() = default;
};
