#pragma once
// The Illuminator page: halogen or LED for the reflected-light (EPI) and
// transmitted-light (DIA) lamps. A change the controller must hear of is
// handed to the frame, which sends the types and reloads what follows them.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupLamp : public CDlgSetupBase {
public:
    CDlgSetupLamp();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

protected:
    BOOL OnInitDialog() override;
};
