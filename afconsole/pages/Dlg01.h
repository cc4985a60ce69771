#pragma once
// The set-up reservation dialog: an owned pop-up holding its two pages (the
// reservation form and the reservation table) and the two progress windows.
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

    // After a step page recorded a position: the dialog centred on its
    // owner and on top, the form in its client area.
    void ShowReservationForm();
    // One of the two pages alone at the top-left of the client area, on top.
    void ShowPage(CConsolePage& page);
    // Hides the dialog and both pages; the reservations stay.
    void HideAll();

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

protected:
    BOOL OnInitDialog() override;
    void OnClose();
    void OnBnClickedNothing() {}

    DECLARE_MESSAGE_MAP()
};
