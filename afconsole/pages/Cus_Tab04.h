#pragma once
// Customise page 4: autofocus depth of field.
#include "afconsole/pages/CellFamilies.h"

class Cus_Tab04 : public CellSettingPage {
public:
    enum { IDD = IDD_CUS_TAB01 + 3 };
    Cus_Tab04() : CellSettingPage(IDD, kAfDepthOfFieldCells) {}
};
