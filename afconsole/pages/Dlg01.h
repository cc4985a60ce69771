#pragma once
// The set-up reservation dialog: an owned pop-up holding its two pages and
// the two progress windows.
#include "afconsole/pages/CPRG01.h"
#include "afconsole/pages/CPRG02.h"
#include "afconsole/pages/Dlg01_Tab01.h"
#include "afconsole/pages/Dlg01_Tab02.h"

class Dlg01 : public CConsolePage {
public:
    enum { IDD = IDD_DLG01 };
    Dlg01() : CConsolePage(IDD) {}

    Dlg01_Tab01 m_tab01;
    Dlg01_Tab02 m_tab02;
    CPRG01 m_progress1;
    CPRG02 m_progress2;

protected:
    BOOL OnInitDialog() override;
};
