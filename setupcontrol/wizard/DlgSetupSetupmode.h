#pragma once
// The Setup Mode page: keep the set-up read from the microscope ("Normal"),
// or take chosen sections of a set-up file ("File") when the user presses
// Next.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CSetupData;

class CDlgSetupSetupmode : public CDlgSetupBase {
public:
    CDlgSetupSetupmode();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL CanGoNext() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    // The sections a set-up offers, in list order.
    void SectionNames(const CSetupData& data, CStringArray& names) const;
    // The section flags of chosen section names.
    int SectionFlags(const CStringArray& names) const;

    // Objective, Filter Cube, Illuminator, Interlock, Control.
    static constexpr int kSectionCount = 5;
    CString m_strSections[kSectionCount];
    CListBox m_listSections;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnMode();
    DECLARE_MESSAGE_MAP()
};
