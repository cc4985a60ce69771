#pragma once
// Customise page 7: contrast ratio.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab07 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 6 };
    Cus_Tab07() : CConsolePage(IDD) {}
};
