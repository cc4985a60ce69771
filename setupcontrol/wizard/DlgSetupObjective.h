#pragma once
// The Objective page: per nosepiece position, an objective of the
// catalogue, the position's user objective or none.
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupObjective : public CDlgSetupBase {
public:
    CDlgSetupObjective();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    void ShowPosition(int position);
    void ShowDetails();

    int m_nObjectiveCode[kSetupNosepiecePositions];

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnListChange() { ShowDetails(); }
    DECLARE_MESSAGE_MAP()
};
