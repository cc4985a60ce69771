#pragma once
// Customise page 7: contrast ratio.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab07 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 6 };
    Cus_Tab07() : CustomisePage(IDD) {}

    // Builds the page's cell lists (its page fills this in).
    void InitCellLists() {}
};
