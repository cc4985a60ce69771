#pragma once
// Focus information, step 3.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab05 : public CConsolePage {
public:
    enum { IDD = IDD_TAB05 };
    Tab05() : CConsolePage(IDD) {}
};
