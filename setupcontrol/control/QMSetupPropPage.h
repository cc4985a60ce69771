#pragma once
// The set-up control's property page: one placeholder text and nothing to set.
#include "platform/mfc/PropertyPage.h"
#include "setupcontrol/core/QMSetupIds.h"

class CQMSetupPropPage : public COlePropertyPage {
public:
    CQMSetupPropPage() : COlePropertyPage(IDD_PROPPAGE_QMSETUP, IDS_QMSETUP_PPG_CAPTION) {}

protected:
    // Only the framework's post-processing.
    void DoDataExchange(CDataExchange* dx) override { COlePropertyPage::DoDataExchange(dx); }
};
