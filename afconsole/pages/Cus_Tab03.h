#pragma once
// Customise page 3: gain control per address and observation method.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab03 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 2 };
    Cus_Tab03() : CConsolePage(IDD) {}

    // Gain control per revolver address 1-5 and observation method 1-3 (BF, DF, OP).
    int m_nCell[5][3] = {};
};
