#pragma once
// Customise page 6: CCD mode.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab06 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 5 };
    Cus_Tab06() : CustomisePage(IDD) {}

    // Builds the page's cell lists (its page fills this in).
    void InitCellLists() {}
};
