// The recipe lists of every page, the customise reads of the current
// recipe and the cell values in the device-status display.
#include <array>

#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/pages/ScreenPlacement.h"
#include "platform/ui/controls/Controls.h"

namespace {

constexpr int kRecipes = 10;
constexpr int kAddresses = 5;
constexpr int kMethods = 3;
constexpr UINT kRecipeCombo = 1023;
constexpr UINT kRecipeList = 1055, kRecipeList2 = 1056;
// The recipe-names page's edits of recipes 0-9.
constexpr UINT kNameEdits[kRecipes] = {1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1078, 1079};

// What a read's kept member holds until the answer comes: no answer line
// can carry a line break, so this is never a name.
const CString& NotRead() {
    static const CString notRead(u"\n");
    return notRead;
}
// Marks an address slot the answer to rAJO left unfilled; ReadRecipeNames then keeps the stored
// code for that slot.
constexpr int kCodeNotRead = -1;

// Empties one list or combo box and adds the ten texts in array order, so in an unsorted control a
// row's index is its recipe number. The two messages are parameters because list boxes and combo
// boxes use different ones. A page without a window is skipped.
void Refill(HWND page, UINT id, UINT reset, UINT add, const CString* texts) {
    if (!page) return;
    ::SendDlgItemMessageW(page, static_cast<int>(id), reset, 0, 0);
    for (int n = 0; n < kRecipes; ++n)
        ::SendDlgItemMessageW(page, static_cast<int>(id), add, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(texts[n])));
}

// The customise pages of the five cell tables, in table order.
std::array<CellSettingPage*, 5> CellPages(Cus_Dlg01& dialog) {
    return {&dialog.m_tab03, &dialog.m_tab04, &dialog.m_tab05, &dialog.m_tab06, &dialog.m_tab07};
}

}  // namespace

// Asks for each recipe's name and its five objective codes, then rebuilds the lists. The members
// are compared straight after SendCommand, so this relies on the answer having been stored by the
// time that call returns.
void CQMRMXDlg::ReadRecipeNames() {
    for (int n = 0; n < kRecipes; ++n) {
        CString command;
        // A read without an answer keeps this recipe's own name and codes,
        // not the previous recipe's.
        m_strLastRecipeName = NotRead();
        command.Format(u"rI2R20,%d", n);
        SendCommand(command);
        if (m_strLastRecipeName != NotRead()) m_strRecipeName[n] = m_strLastRecipeName;
        for (int& code : m_nLastAjo) code = kCodeNotRead;
        command.Format(u"rAJO%d", n);
        SendCommand(command);
        for (int i = 0; i < kAddresses; ++i)
            if (m_nLastAjo[i] != kCodeNotRead) m_nRecipeObjectiveCode[n][i] = m_nLastAjo[i];
    }
    SendCommand(CString(u"rI2R19"));
    UpdateRecipeLists();
}

// Pushes the stored names and codes into every page's controls, then reads the customise values
// again. Combo boxes show the bare name, list boxes the numbered label.
void CQMRMXDlg::UpdateRecipeLists() {
    CString labels[kRecipes];
    // Recipes count from 0 in code and from 1 on screen: index 0 named ABC becomes "Recipe 1
    // (ABC)".
    for (int n = 0; n < kRecipes; ++n) labels[n].Format(u"Recipe %d (%s)", n + 1, static_cast<LPCWSTR>(m_strRecipeName[n]));
    const HWND combos[] = {m_tab01.m_hWnd,          m_cusDlg01.m_tab02.m_hWnd, m_cusDlg01.m_tab03.m_hWnd,
                           m_cusDlg01.m_tab04.m_hWnd, m_cusDlg01.m_tab05.m_hWnd, m_cusDlg01.m_tab06.m_hWnd,
                           m_cusDlg01.m_tab07.m_hWnd};
    for (HWND page : combos) Refill(page, kRecipeCombo, CB_RESETCONTENT, CB_ADDSTRING, m_strRecipeName);
    Refill(m_cusDlg01.m_tab01.m_hWnd, kRecipeList, LB_RESETCONTENT, LB_ADDSTRING, labels);
    Refill(m_cusDlg01.m_tab08.m_hWnd, kRecipeList, LB_RESETCONTENT, LB_ADDSTRING, labels);
    Refill(m_cusDlg01.m_tab08.m_hWnd, kRecipeList2, LB_RESETCONTENT, LB_ADDSTRING, labels);
    // Resetting a combo box also drops its selection, so the current recipe is selected again
    // after the refill.
    for (HWND page : combos)
        if (page) ::SendDlgItemMessageW(page, static_cast<int>(kRecipeCombo), CB_SETCURSEL, static_cast<WPARAM>(m_nCurrentRecipe), 0);
    for (int n = 0; n < kRecipes; ++n) m_tab06.SetDlgItemText(static_cast<int>(kNameEdits[n]), m_strRecipeName[n]);
    m_tab03.SelectRecipeRow(m_nCurrentRecipe);
    for (int n = 0; n < kRecipes; ++n)
        for (int i = 0; i < kAddresses; ++i)
            m_strRecipeObjectiveLabel[n][i] = CString(qm::console::ObjectiveLabelOf(m_nRecipeObjectiveCode[n][i]).c_str());
    m_tab03.FillRecipeTable();
    // The reads come before ShowCellSettings, which formats the values held by the customise
    // pages.
    ReadCustomizeSettings();
    ShowCellSettings();
    SendCommand(CString(u"rSVC"));
}

void CQMRMXDlg::ReadCustomizeSettings() {
    m_cusDlg01.m_tab01.ReadSoftLimits();
    m_cusDlg01.m_tab01.ReadAutoLowerLimit();
    const int address = m_status.m_nRevoAddress;
    // Addresses 1 to 5 become tab indexes 0 to 4, and anything else falls back to the first tab.
    // Address 3 gives index 2, and the command below adds the 1 back; address 0 asks for address
    // 1.
    const int index = address >= 1 && address <= kAddresses ? address - 1 : 0;
    if (m_cusDlg01.m_tab02.m_tabAddress.m_hWnd) m_cusDlg01.m_tab02.m_tabAddress.SetCurSel(index);
    CString command;
    command.Format(u"rVCR%d,%d", m_nCurrentRecipe, index + 1);
    SendCommand(command);
    for (CellSettingPage* page : CellPages(m_cusDlg01)) {
        page->ReadCellValues();
        // The gain-control page rewrites its lists while parsing.
        if (page != &m_cusDlg01.m_tab03) page->RefreshCellList();
    }
}

// Reads the device's values before the dialog is shown, then puts it on top with the soft-limit
// page in front.
void CQMRMXDlg::OnBnClickedCustomize() {
    ReadCustomizeSettings();
    m_setup.ReserveCurrentPosition();
    qm::console::CenterOnScreen(m_cusDlg01);
    m_cusDlg01.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    m_cusDlg01.m_tab01.SetWindowPos(&CWnd::wndTop, 150, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    for (CellSettingPage* page : CellPages(m_cusDlg01)) page->SelectCurrentCell();
    m_cusDlg01.m_tab07.ShowSelectedValue();
    m_cusDlg01.m_tab08.InitRecipeSelection();
    // The loop needs the page buttons' ids to be consecutive. CheckDlgButton sends no click
    // notification, so the handler is called directly below to switch the page.
    for (UINT id = IDC_CUS_SOFTLIMIT + 1; id <= IDC_CUS_RECIPE; ++id) m_cusDlg01.CheckDlgButton(static_cast<int>(id), BST_UNCHECKED);
    m_cusDlg01.CheckDlgButton(IDC_CUS_SOFTLIMIT, BST_CHECKED);
    m_cusDlg01.OnBnClickedSoftLimit();
    // The person works in the dialog next, so it takes the keys.
    ::SetActiveWindow(m_cusDlg01.m_hWnd);
}

// Shows the cell for the present address and method. Outside 1 to 5 or 1 to 3 it returns early,
// which leaves the earlier texts standing and keeps the array indexes in range.
void CQMRMXDlg::ShowCellSettings() {
    const int address = m_status.m_nRevoAddress;
    const int method = m_status.m_nMic;
    if (address < 1 || address > kAddresses || method < 1 || method > kMethods) return;
    const int a = address - 1, m = method - 1;
    CString text;
    // Stored in hundredths: 25 is shown as 0.25.
    text.Format(u"%.2f", m_cusDlg01.m_tab04.m_nCellValue[a][m] / 100.0);
    SetDlgItemText(IDC_CELL_VALUE1, text);
    text.Format(u"%.2f", m_cusDlg01.m_tab05.m_nCellValue[a][m] / 100.0);
    SetDlgItemText(IDC_CELL_VALUE1 + 1, text);
    // Loaded once, so both comparisons test the same value even if it changes meanwhile. 0 to 4
    // reads as Normal, anything else as Low Ref.
    const int ccd = m_cusDlg01.m_tab06.m_nCellValue[a][m].load();
    SetDlgItemText(IDC_CELL_VALUE1 + 2, ccd >= 0 && ccd <= 4 ? Localised(u"Normal", u"標準") : Localised(u"Low Ref.", u"低反射"));
    text.Format(u"%d", m_cusDlg01.m_tab07.m_nCellValue[a][m].load());
    SetDlgItemText(IDC_CELL_VALUE1 + 3, text);
}
