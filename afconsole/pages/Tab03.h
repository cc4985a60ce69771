#pragma once
// Focus information, step 1: the recipe table.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab03 : public CConsolePage {
public:
    enum { IDD = IDD_TAB03 };
    Tab03() : CConsolePage(IDD) {}

    // Prepares the recipe table once the page exists (its page fills this in).
    void InitRecipeTable() {}
    // Layout hook of the console's arrangement.
    void ArrangeLayout() {}
};
