#pragma once
// Customise page 3: gain control per address and observation method.
#include "afconsole/pages/CellFamilies.h"

class Cus_Tab03 : public CellSettingPage {
public:
    enum { IDD = IDD_CUS_TAB01 + 2 };
    Cus_Tab03() : CellSettingPage(IDD, kGainControlCells) {}
};
