#pragma once
// The set-up reservation dialog's conditions page.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Dlg01_Tab01 : public CConsolePage {
public:
    enum { IDD = IDD_DLG01_TAB01 };
    Dlg01_Tab01() : CConsolePage(IDD) {}
};
