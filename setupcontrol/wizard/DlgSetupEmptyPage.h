#pragma once
// A page whose own class is still to come: the base page with its id, its
// guidance and an empty template, so that the frame reaches and leaves it
// like any other page.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupEmptyPage : public CDlgSetupBase {
public:
    explicit CDlgSetupEmptyPage(int pageId);

    BOOL CreatePage(CDlgMainControl* parent) override;
    UINT GetGuidanceId() override;
    int GetPageId() override { return m_nPageId; }

protected:
    BOOL OnInitDialog() override;

private:
    int m_nPageId;
};
