// The main dialog's services for the main operation page: the revolver
// address buttons of the three pages that carry them, and the console
// locked while a focus search runs.
#include "afconsole/core/QMRMXDlg.h"

namespace {

constexpr int kAddresses = 5;
constexpr int kObjectiveCodes = 61;

// How far each objective (by code) clears the stage; below 1 it may touch
// it when the revolver turns past while a low magnification is in place.
constexpr int g_nObjectiveClearance[kObjectiveCodes] = {
    0, 18, 15, 4, 1, 1, 23, 17, 4, 1, 1, 13, 9, 3, 13, 10, 3, 24, 17, 10, 3, 0, 0, 8, 0, 0, 6, 1, 2, 2, 1,
    2, 2, 1, 3, 6, 23, 17, 4, 1, 1, 23, 17, 4, 1, 1, 19, 11, 4, 37, 30, 22, 10, 18, 15, 4, 1, 1, 19, 11, 4,
};

// A code without an entry counts as no clearance.
int ClearanceOf(int code) { return code >= 0 && code < kObjectiveCodes ? g_nObjectiveClearance[code] : 0; }

}  // namespace

void CQMRMXDlg::UpdateRevolverButtons() {
    CWnd* pages[] = {&m_tab01, &m_tab04, &m_tab07};
    const UINT firsts[] = {IDC_TAB01_ADDRESS1, IDC_ADDRESS1, IDC_ADDRESS1};
    auto enable = [&](int address, bool on) {
        for (int p = 0; p < 3; ++p)
            if (HWND button = ::GetDlgItem(pages[p]->m_hWnd, static_cast<int>(firsts[p] + address))) ::EnableWindow(button, on);
    };
    if (!m_tab01.InhibitTicked()) {
        for (int i = 0; i < kAddresses; ++i) enable(i, true);
        return;
    }
    const int address = m_status.m_nRevoAddress;
    if (address < 1 || address > kAddresses) return;
    const CString& label = m_strMagnification[address - 1];
    if (label != u"2.5x" && label != u"5x" && m_nObjectiveCode[address - 1] != 0) return;
    for (int i = 0; i < kAddresses; ++i)
        if (ClearanceOf(m_nObjectiveCode[i]) < 1) enable(i, false);
}

void CQMRMXDlg::SetRevolverButtonLabels() {
    for (int i = 0; i < kAddresses; ++i) {
        m_tab01.SetDlgItemText(static_cast<int>(IDC_TAB01_ADDRESS1 + i), m_strMagnification[i]);
        m_tab04.SetDlgItemText(static_cast<int>(IDC_ADDRESS1 + i), m_strMagnification[i]);
        m_tab07.SetDlgItemText(static_cast<int>(IDC_ADDRESS1 + i), m_strMagnification[i]);
    }
}

