#pragma once
// Chooses which sections of a set-up file to take: every offered line is
// chosen at first.
#include "platform/mfc/Mfc.h"

class CDlgSelectSetup : public CDialog {
public:
    explicit CDlgSelectSetup(CWnd* parent = nullptr);
    void SetItems(const CStringArray& items);

    // The chosen lines after OK, in list order.
    CStringArray m_strSelected;
    CStringArray m_strItems;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
