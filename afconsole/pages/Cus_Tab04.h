#pragma once
// Customise page 4: autofocus depth of field.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab04 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 3 };
    Cus_Tab04() : CustomisePage(IDD) {}

    // Builds the page's cell lists (its page fills this in).
    void InitCellLists() {}
};
