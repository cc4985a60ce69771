#pragma once
// The Filter Cube page: per cassette position from 3 on, a filter block of
// the catalogue or the position's user block. Positions 1 and 2 are fixed.
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupFiltercubes : public CDlgSetupBase {
public:
    CDlgSetupFiltercubes();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    void ShowPosition(int position);
    // Shows the selected row; with none, the position keeps its code, so
    // that a code its list cannot show survives viewing the tab.
    void ShowDetails();

    int m_nCubeCode[kSetupFilterPositions];

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnListChange() { ShowDetails(); }
    DECLARE_MESSAGE_MAP()
};
