#pragma once
// The progress window of a set-up reservation run.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CPRG01 : public CConsolePage {
public:
    enum { IDD = IDD_CPRG01 };
    CPRG01() : CConsolePage(IDD) {}
};
