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
    CConsolePage* const pages[kPages] = {&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05, &m_tab06, &m_tab07, &m_tab08};
    // The page button of each page's group.
    constexpr UINT kSections[kPages] = {IDC_MAIN,     IDC_OBJ_INFO, IDC_FOCUS_INFO,  IDC_FOCUS_INFO,
                                        IDC_FOCUS_INFO, IDC_RECIPE, IDC_CALIBRATION, IDC_CALIBRATION};
    if (page < 1 || page > kPages) return;
    ShowPage(*pages[page - 1], kSections[page - 1]);
}
