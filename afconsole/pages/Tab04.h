#pragma once
// Focus information, step 2: observation method and revolver address.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab04 : public CConsolePage {
public:
    enum { IDD = IDD_TAB04 };
    Tab04() : CConsolePage(IDD) {}

    // Layout hook of the console's arrangement.
    void ArrangeLayout() {}
};
