#pragma once
// Customise page 1: the soft limits and the auto lower limit.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab01 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 };
    Cus_Tab01() : CustomisePage(IDD) {}
};
