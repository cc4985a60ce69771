#pragma once
// The Optional Obj. page: the user objective of each nosepiece position
// (name, series, type, magnification, working distance, numerical
// aperture). The autofocus controller (type 3) sets only the magnification.
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupOptionalobj : public CDlgSetupBase {
public:
    CDlgSetupOptionalobj();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    void ShowTab(int position);
    // Checks the fields of the tab shown and keeps them in its working
    // entry; FALSE at the first refused field.
    BOOL StoreTab();

    int m_nChanged[kSetupNosepiecePositions];
    OptionalObjective m_Working[kSetupNosepiecePositions];
    int m_nCurrentTab;

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnSeriesChange();
    void OnTypeChange();
    void OnMagnificationChange();
    DECLARE_MESSAGE_MAP()
};
