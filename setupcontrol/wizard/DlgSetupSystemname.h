#pragma once
// The System Name page: the set-up's system name, editable on the
// controller types that carry one, and the accessories connected.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupSystemname : public CDlgSetupBase {
public:
    CDlgSetupSystemname();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    CEdit m_editName;
    CListBox m_listConnected;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void FocusName();
    LRESULT OnRefocusName(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
