#pragma once
// The progress window of recipe copies and transfers: shows the device's
// progress under the title its user set, and closes when procedure 11 ends.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CPRG02 : public CConsolePage {
public:
    enum { IDD = IDD_CPRG02 };
    CPRG02() : CConsolePage(IDD) {}

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
