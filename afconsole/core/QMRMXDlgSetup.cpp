// What the set-up reservation dialog and its executor reach of the main
// dialog and of the focus-information recipe page.
#include "afconsole/core/QMRMXDlg.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"

namespace {

// The focus-information recipe page's table and its Inside Setup box.
constexpr int kRecipeTable = 1055;
constexpr int kInsideSetup = 1012;
constexpr int kRecipeRows = 10;
constexpr int kPages = 8;

}  // namespace

int CQMRMXDlg::SelectedRecipe() {
    // The first row with the focused state, 0 when none has it.
    const HWND table = ::GetDlgItem(m_tab03.m_hWnd, kRecipeTable);
    if (table == nullptr) return 0;
    for (int row = 0; row < kRecipeRows; ++row)
        if (::SendMessageW(table, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) return row;
    return 0;
}

BOOL CQMRMXDlg::InnerSurfaceSelected() { return m_tab03.IsDlgButtonChecked(kInsideSetup) == BST_CHECKED; }

BOOL CQMRMXDlg::FocusInfoPageSelected() { return IsDlgButtonChecked(IDC_FOCUS_INFO) == BST_CHECKED; }

void CQMRMXDlg::ShowPageNumber(int page) {
    if (page >= 1 && page <= kPages) ShowPage(page);
}
