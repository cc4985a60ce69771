#pragma once
// The Limit Control page, a sub-page of the Objective page: the safety lock
// of the motorised nosepiece.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupLimitcontrol : public CDlgSetupBase {
public:
    CDlgSetupLimitcontrol();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

protected:
    BOOL OnInitDialog() override;
};
