/*
 * Runs the customise dialog, whose page buttons bring up one page at a time. The pages are created
 * once in OnInitDialog and afterwards only shown and hidden, so they keep their contents. Changing
 * page or leaving goes through ConfirmSaveChanges first, which uses the host's m_bCustomizeChanged
 * flag to decide whether to ask, and then saves or restores. Enabling, disabling and Japanese
 * captions are handed on to the pages as well as applied to the buttons.
 */
#include "afconsole/pages/Cus_Dlg01.h"

namespace {

// The page buttons have consecutive ids from IDC_CUS_SOFTLIMIT, which the enabling and caption
// loops rely on.
constexpr int kPageButtons = 8;

struct SliderSetup {
    int minimum;
    int maximum;
    int ticFrequency;
    int pageSize;
    int lineSize;
};
constexpr SliderSetup kSpeedSlider{0, 37, 1, 5, 1};
// The range spans 21000 in ticks of 1000; paging moves by one tick and the arrow keys by a tenth
// of it.
constexpr SliderSetup kLimitSlider{-1000, 20000, 1000, 1000, 100};

void PrepareSlider(CWnd& page, UINT id, const SliderSetup& setup) {
    const HWND slider = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    if (slider == nullptr) return;
    ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, setup.minimum);
    ::SendMessageW(slider, TBM_SETRANGEMAX, TRUE, setup.maximum);
    ::SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(setup.ticFrequency), 0);
    ::SendMessageW(slider, TBM_SETPAGESIZE, 0, setup.pageSize);
    ::SendMessageW(slider, TBM_SETLINESIZE, 0, setup.lineSize);
}

// The rectangle of a page's control in the page's client co-ordinates.
RECT RectInPage(CWnd& page, UINT id) {
    // Stays all zero when the page lacks the control.
    RECT rect{};
    if (CWnd* item = page.GetDlgItem(id)) {
        item->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
    }
    return rect;
}

}  // namespace

// IDC_CUS_RECIPE is a page button here, while the pages use the same id for their recipe box. The
// two don't collide, since a control notifies its own parent.
BEGIN_MESSAGE_MAP(Cus_Dlg01, CustomisePage)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT, &Cus_Dlg01::OnBnClickedSoftLimit)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 1, &Cus_Dlg01::OnBnClickedAfSpeed)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 2, &Cus_Dlg01::OnBnClickedGainControl)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 3, &Cus_Dlg01::OnBnClickedAfDof)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 4, &Cus_Dlg01::OnBnClickedIndicatorDof)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 5, &Cus_Dlg01::OnBnClickedCcdMode)
    ON_BN_CLICKED(IDC_CUS_SOFTLIMIT + 6, &Cus_Dlg01::OnBnClickedContrastRatio)
    ON_BN_CLICKED(IDC_CUS_RECIPE, &Cus_Dlg01::OnBnClickedRecipe)
    ON_BN_CLICKED(IDC_CUS_EXIT, &Cus_Dlg01::OnBnClickedExit)
END_MESSAGE_MAP()

BOOL Cus_Dlg01::OnInitDialog() {
    CustomisePage::OnInitDialog();
    // The pages must exist before the rest of this method, which looks up their controls and fills
    // their lists.
    for (CustomisePage* page : Pages()) page->CreatePage(this);

    if (HWND tabs = ::GetDlgItem(m_tab02.m_hWnd, IDC_CUS_TAB02_TABS)) {
        const char16_t* const kTabs[] = {u"OBJ. 1", u"OBJ. 2", u"OBJ. 3", u"OBJ. 4", u"OBJ. 5"};
        for (int i = 0; i < 5; ++i) {
            // The cast is needed because TCITEMW serves reading and writing alike; inserting only
            // reads the text.
            TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(kTabs[i]), 0, 0, 0};
            ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
    }
    for (UINT id = IDC_CUS_TAB02_SLIDER1; id < IDC_CUS_TAB02_SLIDER1 + 6; ++id) PrepareSlider(m_tab02, id, kSpeedSlider);
    PrepareSlider(m_tab01, IDC_CUS_TAB01_LOWER_SLIDER, kLimitSlider);
    PrepareSlider(m_tab01, IDC_CUS_TAB01_UPPER_SLIDER, kLimitSlider);
    m_tab03.InitCellLists();
    m_tab04.InitCellLists();
    m_tab05.InitCellLists();
    m_tab06.InitCellLists();
    m_tab07.InitCellLists();
    // The range goes first because the position is held within it. Setting the position also
    // writes 100 into the edit, through UDS_SETBUDDYINT.
    if (HWND spin = ::GetDlgItem(m_tab07.m_hWnd, IDC_CUS_TAB07_SPIN)) {
        ::SendMessageW(spin, UDM_SETRANGE32, 0, 100);
        ::SendMessageW(spin, UDM_SETPOS32, 0, 100);
    }
    return TRUE;
}

void Cus_Dlg01::ShowCustomisePage(CustomisePage& page) {
    // Asked before anything is hidden, so the page with the changes is still in view. Pressing the
    // current page's own button asks as well.
    ConfirmSaveChanges();
    for (CustomisePage* other : Pages())
        if (other != &page && other->IsWindowVisible()) other->ShowWindow(SW_HIDE);
    RECT anchor{};
    RECT outer{};
    if (CWnd* mark = GetDlgItem(IDC_CUS_PAGE_ANCHOR)) mark->GetWindowRect(&anchor);
    GetWindowRect(&outer);
    RECT client{};
    page.GetClientRect(&client);
    // Only the horizontal distance from the dialog's left edge counts: an anchor at 350 in a
    // dialog at 200 puts the page at x = 150, y = 0. The page takes its own client size.
    page.SetWindowPos(&CWnd::wndTop, anchor.left - outer.left, 0, client.right - client.left,
                      client.bottom - client.top, SWP_SHOWWINDOW);
}

void Cus_Dlg01::OnBnClickedSoftLimit() { ShowCustomisePage(m_tab01); }

void Cus_Dlg01::OnBnClickedAfSpeed() {
    ShowCustomisePage(m_tab02);
    // MoveWindow on a child expects the parent's client co-ordinates, which RectInPage delivers.
    // The tabs are placed again each time the page is opened.
    const RECT frame = RectInPage(m_tab02, IDC_CUS_TAB02_TABS_ANCHOR);
    if (CWnd* tabs = m_tab02.GetDlgItem(IDC_CUS_TAB02_TABS))
        tabs->MoveWindow(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
}

void Cus_Dlg01::OnBnClickedGainControl() { ShowCustomisePage(m_tab03); }
void Cus_Dlg01::OnBnClickedAfDof() { ShowCustomisePage(m_tab04); }
void Cus_Dlg01::OnBnClickedIndicatorDof() { ShowCustomisePage(m_tab05); }
void Cus_Dlg01::OnBnClickedCcdMode() { ShowCustomisePage(m_tab06); }
void Cus_Dlg01::OnBnClickedContrastRatio() { ShowCustomisePage(m_tab07); }
void Cus_Dlg01::OnBnClickedRecipe() { ShowCustomisePage(m_tab08); }

void Cus_Dlg01::OnBnClickedExit() {
    ConfirmSaveChanges();
    // The dialog is hidden, not destroyed, so its pages and their values are there when it is
    // shown again.
    ShowWindow(SW_HIDE);
    m_tab01.ShowWindow(SW_HIDE);
}

void Cus_Dlg01::ConfirmSaveChanges() {
    ConsolePageHost* host = Host();
    if (host == nullptr || host->m_bCustomizeChanged != 1) return;
    // Cleared before the question, because a message box runs its own message loop and a nested
    // call must not ask again. Either answer settles the changes.
    host->m_bCustomizeChanged = 0;
    const int answer = ShowMessage(u"Do you want to save the changes?", u"変更を保存しますか?", MB_YESNO);
    // The controls stay disabled during the exchanges below, so no other command can be started
    // from them.
    host->DisableAllControls();
    if (answer == IDYES) {
        SendCommand(CString(u"cDEA7"));
    } else {
        // On No, the command is sent first (for recipe 4, "cI2S19,4"), then the settings are read
        // again and displayed. Another order would show the values being given up.
        SendCommand(CString(u"cI2S19,") + CString(std::to_string(host->m_nCurrentRecipe).c_str()));
        host->ReadCustomizeSettings();
        host->ShowCellSettings();
        SendCommand(CString(u"rSVC"));
    }
    host->EnableAllControls();
}

void Cus_Dlg01::EnablePageButtons(bool enable) {
    for (UINT id = IDC_CUS_SOFTLIMIT; id < IDC_CUS_SOFTLIMIT + kPageButtons; ++id)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void Cus_Dlg01::EnableControls() {
    EnablePageButtons(true);
    for (CustomisePage* page : Pages()) page->EnableControls();
}

void Cus_Dlg01::DisableControls() {
    EnablePageButtons(false);
    for (CustomisePage* page : Pages()) page->DisableControls();
}

void Cus_Dlg01::SetJapaneseLabels() {
    // The captions must be in the order of the button ids, as the loop pairs them by index.
    const char16_t* const kCaptions[kPageButtons] = {u"ソフトリミット", u"AF速度",   u"ゲイン制御",    u"AF DOF",
                                                      u"表示DOF",        u"CCDモード", u"コントラスト比", u"レシピ操作"};
    for (int i = 0; i < kPageButtons; ++i) SetDlgItemText(IDC_CUS_SOFTLIMIT + static_cast<UINT>(i), kCaptions[i]);
    for (CustomisePage* page : Pages()) page->SetJapaneseLabels();
}
