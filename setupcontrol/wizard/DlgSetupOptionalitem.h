#pragma once
// The Optional Item page: the names of the nine user exciters, dichroic
// mirrors and barrier filters. Applying also puts them into the device
// information's catalogues under the user codes 241 to 249.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupOptionalitem : public CDlgSetupBase {
public:
    CDlgSetupOptionalitem();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

protected:
    BOOL OnInitDialog() override;
};
