#pragma once
// The Optional Cube page: the user block of each cassette position from 3
// on, a name with an exciter, a dichroic mirror and a barrier filter.
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupOptionalcube : public CDlgSetupBase {
public:
    CDlgSetupOptionalcube();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    void ShowTab(int position);
    BOOL StoreTab();

    int m_nChanged[kSetupFilterPositions];
    FilterBlockEntry m_Working[kSetupFilterPositions];
    int m_nCurrentTab;

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnExciterChange() { ShowListChoice(0); }
    void OnDichroicChange() { ShowListChoice(1); }
    void OnBarrierChange() { ShowListChoice(2); }
    void ShowListChoice(int kind);
    DECLARE_MESSAGE_MAP()
};
