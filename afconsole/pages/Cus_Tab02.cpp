/*
 * Shows and changes six speeds for the current recipe at the address of the selected tab. A
 * finished slider gesture or a tab change sends a read, and SetSpeedValues puts an answer's data
 * into the sliders and speed texts.
 */
#include "afconsole/pages/Cus_Tab02.h"

#include "afconsole/rules/ReplyFields.h"

BEGIN_MESSAGE_MAP(Cus_Tab02, CustomiseRecipePage)
    ON_WM_HSCROLL()
    ON_NOTIFY(TCN_SELCHANGE, IDC_CUS_TAB02_TABS, &Cus_Tab02::OnTcnSelchangeTabs)
END_MESSAGE_MAP()

void Cus_Tab02::DoDataExchange(CDataExchange* dx) {
    CustomiseRecipePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CUS_TAB02_TABS, m_tabAddress);
    for (int i = 0; i < kSpeeds; ++i) {
        DDX_Control(dx, static_cast<int>(IDC_CUS_TAB02_SLIDER1) + i, m_sliderSpeed[i]);
        DDX_Text(dx, static_cast<int>(IDC_CUS_TAB02_SPEEDS[i]), m_strSpeed[i]);
    }
}

// Counts the slider ids up from IDC_CUS_TAB02_SLIDER1, as DoDataExchange does, so they must stay
// consecutive.
std::vector<UINT> Cus_Tab02::CommandControls() const {
    std::vector<UINT> ids{IDC_CUS_TAB02_TABS};
    for (int i = 0; i < kSpeeds; ++i) ids.push_back(IDC_CUS_TAB02_SLIDER1 + i);
    return ids;
}

void Cus_Tab02::SetSpeedValues(CString data) {
    // A short answer moves only what it carries: the rest keeps what it showed.
    const std::vector<int> values = qm::console::ScanInts(data.Utf8(), 1 + 2 * kSpeeds);
    for (int i = 0; i < kSpeeds; ++i) {
        // Positions sit at 1 to 6 and speeds at 7 to 12. With nine values, all six sliders move
        // but only the first two speeds change.
        const std::size_t position = 1 + static_cast<std::size_t>(i);
        const std::size_t speed = position + kSpeeds;
        if (position < values.size() && m_sliderSpeed[i].m_hWnd) m_sliderSpeed[i].SetPos(values[position]);
        if (speed < values.size()) m_strSpeed[i].Format(u"%d", values[speed]);
    }
    // Before the window exists the speeds just wait in m_strSpeed for a later exchange.
    if (m_hWnd) UpdateData(FALSE);
}

void Cus_Tab02::SetJapaneseLabels() {
    SetTexts({{IDC_CUS_STEP1, kStep1Japanese},
              {IDC_CUS_STEP1 + 1, u"STEP2 レボ番地を選択してください"},
              {IDC_CUS_STEP1 + 2, u"STEP3 保存する場合は[Save]ボタンを押してください"}});
}

void Cus_Tab02::ReadSpeeds() {
    CString command;
    command.Format(u"rVCR%d,%d", CurrentRecipe(), Address());
    SendCommand(command);
}

void Cus_Tab02::OnHScroll(UINT code, UINT, CWnd* bar) {
    // Once per gesture: the end of the scroll, by mouse or keyboard.
    if (code == TB_ENDTRACK && bar != nullptr) {
        for (int i = 0; i < kSpeeds; ++i) {
            if (m_sliderSpeed[i].m_hWnd != bar->m_hWnd) continue;
            CString command;
            // The slider number counts from 0 but the address from 1: recipe 3, second tab, third
            // slider at 5 gives cI4S3,2,2,5.
            command.Format(u"cI4S%d,%d,%d,%d", CurrentRecipe(), Address(), i, m_sliderSpeed[i].GetPos());
            SendCommand(command);
            MarkChanged();
            // The answer settles the slider where the unit stored it.
            ReadSpeeds();
        }
    }
    Default();
}

// TCN_SELCHANGE arrives after the switch, so Address() already gives the new tab.
void Cus_Tab02::OnTcnSelchangeTabs(NMHDR*, LRESULT* result) {
    ReadSpeeds();
    *result = 0;
}
