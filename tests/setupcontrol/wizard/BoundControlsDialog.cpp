/*
 * Routes check box clicks, combo selection changes and horizontal scrolling to the dialog's
 * recording handlers.
 */
#include "tests/setupcontrol/wizard/BoundControlsDialog.h"

namespace qm::test {

BEGIN_MESSAGE_MAP(CBoundControlsDlg, CDialog)
    ON_BN_CLICKED(kBoundCheck, &CBoundControlsDlg::OnCheck)
    ON_CBN_SELCHANGE(kBoundCombo, &CBoundControlsDlg::OnCombo)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

}  // namespace qm::test
