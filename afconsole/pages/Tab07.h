#pragma once
// Calibration, step 1: observation method, revolver address and the objective labels of parameter block 19.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab07 : public CConsolePage {
public:
    enum { IDD = IDD_TAB07 };
    Tab07() : CConsolePage(IDD) {}

    // Layout hook of the console's arrangement.
    void ArrangeLayout() {}
};
