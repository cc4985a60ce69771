// What the set-up reservation dialog and its executor reach of the main
// dialog and of the focus-information recipe page.
#include "afconsole/core/QMRMXDlg.h"
#include "platform/ui/controls/Controls.h"

namespace {

constexpr int kPages = 8;

}  // namespace

int CQMRMXDlg::SelectedRecipe() { return m_tab03.GetSelectedRecipe(); }

BOOL CQMRMXDlg::InnerSurfaceSelected() { return m_tab03.InsideSetup() ? TRUE : FALSE; }

BOOL CQMRMXDlg::FocusInfoPageSelected() { return IsDlgButtonChecked(IDC_FOCUS_INFO) == BST_CHECKED; }

void CQMRMXDlg::ShowPageNumber(int page) {
    if (page >= 1 && page <= kPages) ShowPage(page);
}
