#pragma once
// Customise page 6: CCD mode per address.
#include "afconsole/pages/CellFamilies.h"

class Cus_Tab06 : public CellSettingPage {
public:
    enum { IDD = IDD_CUS_TAB01 + 5 };
    Cus_Tab06() : CellSettingPage(IDD, kCcdModeCells) {}
};
