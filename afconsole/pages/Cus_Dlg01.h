#pragma once
// The customise dialog: an owned pop-up holding the eight customise pages.
#include "afconsole/pages/Cus_Tab01.h"
#include "afconsole/pages/Cus_Tab02.h"
#include "afconsole/pages/Cus_Tab03.h"
#include "afconsole/pages/Cus_Tab04.h"
#include "afconsole/pages/Cus_Tab05.h"
#include "afconsole/pages/Cus_Tab06.h"
#include "afconsole/pages/Cus_Tab07.h"
#include "afconsole/pages/Cus_Tab08.h"

class Cus_Dlg01 : public CConsolePage {
public:
    enum { IDD = IDD_CUS_DLG01 };
    Cus_Dlg01() : CConsolePage(IDD) {}

    Cus_Tab01 m_tab01;
    Cus_Tab02 m_tab02;
    Cus_Tab03 m_tab03;
    Cus_Tab04 m_tab04;
    Cus_Tab05 m_tab05;
    Cus_Tab06 m_tab06;
    Cus_Tab07 m_tab07;
    Cus_Tab08 m_tab08;

    // Asks about pending changes (its dialog fills this in).
    void ConfirmSaveChanges() {}

protected:
    BOOL OnInitDialog() override;
};
