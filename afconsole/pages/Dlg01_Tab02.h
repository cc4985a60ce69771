#pragma once
// The set-up reservation table; statics 1163-1167 show the objective labels of addresses 1-5.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Dlg01_Tab02 : public CConsolePage {
public:
    enum { IDD = IDD_DLG01_TAB02 };
    Dlg01_Tab02() : CConsolePage(IDD) {}
};
