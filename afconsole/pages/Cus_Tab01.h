#pragma once
// Customise page 1: the soft limits and the auto lower limit.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab01 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 };
    Cus_Tab01() : CConsolePage(IDD) {}
};
