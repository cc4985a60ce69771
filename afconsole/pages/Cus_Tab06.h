#pragma once
// Customise page 6: CCD mode.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab06 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 5 };
    Cus_Tab06() : CConsolePage(IDD) {}
};
