#pragma once
// Customise page 1: the focus position, the unit's upper and lower soft
// limits and its auto lower soft limit, each set or cancelled on the unit
// and read back at once; and clearing a recipe back to a sample name.
// The unit counts 20 device units per micrometre; the page shows and takes
// whole micrometres.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab01 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 };
    Cus_Tab01() : CustomisePage(IDD) {}

    static constexpr int kUnitsPerMicrometre = 20;
    static constexpr int kMinLimit = -1000;
    static constexpr int kMaxLimit = 20000;

    // Reads both soft limits from the unit and shows them.
    void ReadSoftLimits();
    // Reads the auto lower soft limit from the unit and shows it.
    void ReadAutoLowerLimit();

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

    void OnBnClickedLowerCancel();
    void OnBnClickedLowerCurrent();
    void OnBnClickedLowerSet();
    void OnBnClickedUpperSet();
    void OnBnClickedRecipeClear();
    void OnBnClickedAutoCancel();
    void OnBnClickedAutoSet();
    void OnBnClickedUpperCancel();
    void OnBnClickedUpperCurrent();

    CStatic m_values[7];  // 1057-1063
    CSliderCtrl m_lowerSlider;
    CSliderCtrl m_upperSlider;
    CEdit m_lowerEdit;
    CEdit m_upperEdit;
    int m_nLowerLimit = 0;
    int m_nUpperLimit = 0;
    CListBox m_recipeList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    struct ConfirmedCommand;
    // Asks; on Yes sends the command and reads back what it changed.
    void RunConfirmed(const ConfirmedCommand& command);
    // Takes the typed limit (checked) and, on Yes, sets it on the unit.
    void SetLimitFromEdit(bool lower);
};
