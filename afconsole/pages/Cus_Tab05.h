#pragma once
// Customise page 5: indicator depth of field.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab05 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 4 };
    Cus_Tab05() : CConsolePage(IDD) {}
};
