#pragma once
// Customise page 2: the six autofocus speeds of the current recipe, per
// revolver address. Each slider picks a position of the unit's speed table;
// the unit answers with the speed it stands for.
#include "afconsole/pages/CustomiseRecipePage.h"

class Cus_Tab02 : public CustomiseRecipePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 1 };
    static constexpr int kSpeeds = 6;
    Cus_Tab02() : CustomiseRecipePage(IDD) {}

    // The data of an "aVCR" answer: a value not read, the six slider
    // positions, the six speeds in um/s.
    void SetSpeedValues(CString data);
    void SetJapaneseLabels() override;

    void OnHScroll(UINT code, UINT position, CWnd* bar);
    void OnTcnSelchangeTabs(NMHDR* header, LRESULT* result);

    CSliderCtrl m_sliderSpeed[kSpeeds];
    CString m_strSpeed[kSpeeds];
    CTabCtrl m_tabAddress;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    std::vector<UINT> CommandControls() const override;

    DECLARE_MESSAGE_MAP()

private:
    // The address of the selected tab.
    int Address() const { return m_tabAddress.GetCurSel() + 1; }
    void ReadSpeeds();
};
