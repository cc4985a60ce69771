#include "afconsole/pages/Dlg01.h"

BEGIN_MESSAGE_MAP(Dlg01, CConsolePage)
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_RESERVE_EXIT, &Dlg01::OnBnClickedNothing)
END_MESSAGE_MAP()

BOOL Dlg01::OnInitDialog() {
    CConsolePage::OnInitDialog();
    m_tab01.CreatePage(this);
    m_tab02.CreatePage(this);
    m_progress1.CreatePage(this);
    m_progress2.CreatePage(this);
    return TRUE;
}

void Dlg01::ShowReservationForm() {
    ShowCentredOnTop();
    ShowPage(m_tab01);
}

// The page shown takes the keyboard when this dialog has it and the page
// does not: Reserve hides the form while its own button has the focus (a
// hidden control keeps taking keys, and Space would press the hidden Reserve
// again), and the dialog just brought up holds it itself until its page is
// there.
void Dlg01::ShowPage(CConsolePage& page) {
    CConsolePage& other = &page == &m_tab01 ? static_cast<CConsolePage&>(m_tab02) : m_tab01;
    const HWND focus = ::GetFocus();
    const bool takes = focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus)) &&
                       focus != page.m_hWnd && !::IsChild(page.m_hWnd, focus);
    if (other.IsWindowVisible()) other.ShowWindow(SW_HIDE);
    page.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    if (takes)
        if (HWND first = ::GetNextDlgTabItem(page.m_hWnd, nullptr, FALSE)) ::SetFocus(first);
}

void Dlg01::HideAll() {
    ShowWindow(SW_HIDE);
    m_tab01.ShowWindow(SW_HIDE);
    m_tab02.ShowWindow(SW_HIDE);
}

void Dlg01::OnClose() {
    HideAll();
    Default();
}

void Dlg01::EnableControls() {
    m_tab01.EnableControls();
    m_tab02.EnableControls();
}

void Dlg01::DisableControls() {
    m_tab01.DisableControls();
    m_tab02.DisableControls();
}

void Dlg01::SetJapaneseLabels() {
    m_tab01.SetJapaneseLabels();
    m_tab02.SetJapaneseLabels();
    m_progress1.SetJapaneseLabels();
}
