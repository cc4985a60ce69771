#pragma once
// Customise page 5: indicator depth of field.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab05 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 4 };
    Cus_Tab05() : CustomisePage(IDD) {}

    // Builds the page's cell lists (its page fills this in).
    void InitCellLists() {}
};
