#pragma once
// The progress window of recipe copies and transfers.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CPRG02 : public CConsolePage {
public:
    enum { IDD = IDD_CPRG02 };
    CPRG02() : CConsolePage(IDD) {}
};
