/*
 * Adds a number edit to the cell page: the selected cell's value is shown there, and a number from
 * 0 to 100 is written back through SetCellValue.
 */
#include "afconsole/pages/Cus_Tab07.h"

#include "afconsole/rules/ReplyFields.h"

void Cus_Tab07::DoDataExchange(CDataExchange* dx) {
    CellSettingPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CUS_TAB07_SPIN, m_spinContrast);
    DDX_Control(dx, IDC_CUS_TAB07_CONTRAST, m_edtContrast);
    DDX_Text(dx, IDC_CUS_TAB07_CONTRAST, m_nContrast);
    DDV_MinMaxInt(dx, m_nContrast, 0, 100);
}

void Cus_Tab07::ShowSelectedValue() {
    int address = 0;
    int method = 0;
    // Without a selected cell the edit keeps its text.
    if (!SelectedCell(address, method)) return;
    CString text;
    // Address and method count from 1, the array from 0.
    text.Format(u"%d", m_nCellValue[address - 1][method - 1].load());
    SetDlgItemText(IDC_CUS_TAB07_CONTRAST, text);
}

void Cus_Tab07::OnBnClickedSet() {
    if (!UpdateData(TRUE) || m_nContrast < 0 || m_nContrast > 100) return;
    CString text;
    GetDlgItemText(IDC_CUS_TAB07_CONTRAST, text);
    // The value passed on is scanned from the edit's text; text without a number sets nothing.
    const std::vector<int> number = qm::console::ScanInts(text.Utf8(), 1);
    if (!number.empty()) SetCellValue(number[0]);
}

BOOL Cus_Tab07::PreTranslateMessage(MSG* msg) {
    // Enter in the edit sets; the family filter then keeps Enter from doing more.
    if (IsEnterKey(msg) && m_edtContrast.m_hWnd != nullptr && ::GetFocus() == m_edtContrast.m_hWnd) OnBnClickedSet();
    return CellSettingPage::PreTranslateMessage(msg);
}
