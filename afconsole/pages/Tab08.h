#pragma once
// Calibration, step 2.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab08 : public CConsolePage {
public:
    enum { IDD = IDD_TAB08 };
    Tab08() : CConsolePage(IDD) {}
};
