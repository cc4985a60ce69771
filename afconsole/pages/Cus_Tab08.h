#pragma once
// Customise page 8: recipe copy and transfer.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab08 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 7 };
    Cus_Tab08() : CustomisePage(IDD) {}
};
