#pragma once
// Customise page 4: autofocus depth of field.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab04 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 3 };
    Cus_Tab04() : CConsolePage(IDD) {}
};
