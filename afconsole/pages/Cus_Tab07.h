#pragma once
// Customise page 7: contrast ratio, set as a number from the edit.
#include "afconsole/pages/CellFamilies.h"

class Cus_Tab07 : public CellSettingPage {
public:
    enum { IDD = IDD_CUS_TAB01 + 6 };
    Cus_Tab07() : CellSettingPage(IDD, kContrastRatioCells) {}

    // Shows the selected cell's value in the edit.
    void ShowSelectedValue();
    // Set, and Enter in the edit: writes the edit's number when it lies in 0-100.
    void OnBnClickedSet();
    BOOL PreTranslateMessage(MSG* msg) override;

    CSpinButtonCtrl m_spinContrast;
    CEdit m_edtContrast;
    int m_nContrast = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnValueButton(int) override { OnBnClickedSet(); }
};
