#pragma once
// Customise page 5: indicator depth of field.
#include "afconsole/pages/CellFamilies.h"

class Cus_Tab05 : public CellSettingPage {
public:
    enum { IDD = IDD_CUS_TAB01 + 4 };
    Cus_Tab05() : CellSettingPage(IDD, kIndicatorDepthOfFieldCells) {}
};
