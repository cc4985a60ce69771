#pragma once
// The set-up reservation dialog's form: the position recorded last, and
// Reserve to make it a job of the kind the console's page buttons choose.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"
#include "afconsole/pages/SetupReservation.h"

class Dlg01_Tab01 : public CConsolePage {
public:
    enum { IDD = IDD_DLG01_TAB01 };
    Dlg01_Tab01() : CConsolePage(IDD) {}

    // The recorded position into the value statics 1057-1062.
    void ShowPosition(const SetupReservation& reservation);
    void OnBnClickedReserve();
    void OnBnClickedExit();

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

protected:
    DECLARE_MESSAGE_MAP()
};
