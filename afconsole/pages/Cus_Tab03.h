#pragma once
// Customise page 3: gain control per address and observation method.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab03 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 2 };
    Cus_Tab03() : CustomisePage(IDD) {}

    // Builds the page's cell lists (its page fills this in).
    void InitCellLists() {}

    // Gain control per revolver address 1-5 and observation method 1-3 (BF, DF, OP).
    int m_nCell[5][3] = {};
};
