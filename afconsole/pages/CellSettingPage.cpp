/*
 * Edits a table of values held by the unit: a value button writes the selected cell, then the
 * table is read back and the lists are redrawn from the answer. The lists only display;
 * m_nCellValue holds the values, and a list's index and row lead to address and method. Answers
 * arrive through the host's m_strLastCellReply, so clearing, sending and parsing must follow in
 * that order. InitCellLists has to run before cells are drawn or selected, because it makes the
 * rows.
 */
#include "afconsole/pages/CellSettingPage.h"

#include "afconsole/rules/ReplyFields.h"

namespace {
// The characters before the values of an "aRCD" answer.
constexpr int kCellReplyLead = 2;
// Both states are set and cleared together, because FindSelectedRow looks at the focus alone.
constexpr UINT kSelectedFocused = LVIS_SELECTED | LVIS_FOCUSED;
}  // namespace

void CellSettingPage::DoDataExchange(CDataExchange* dx) {
    CustomiseRecipePage::DoDataExchange(dx);
    // The list ids must be consecutive, list i standing for address i + 1. The exchange also gives
    // each list the window handle that InitCellLists and RefreshCellList test.
    for (int i = 0; i < kAddresses; ++i) DDX_Control(dx, static_cast<int>(IDC_CUS_CELL_LIST1) + i, m_lstCell[i]);
}

std::vector<UINT> CellSettingPage::CommandControls() const {
    std::vector<UINT> ids;
    for (std::size_t i = 0; i < m_family.values.size(); ++i) ids.push_back(IDC_CUS_CELL_VALUE1 + static_cast<UINT>(i));
    return ids;
}

void CellSettingPage::InitCellLists() {
    for (CListCtrl& list : m_lstCell) {
        if (!list.m_hWnd) continue;
        RECT client{};
        list.GetClientRect(&client);
        list.InsertColumn(0, u"OBJ. 1", LVCFMT_LEFT, client.right - client.left);
        // Empty rows are made now because later calls set text and state on existing rows only.
        for (int row = 0; row < m_family.rows; ++row) list.InsertItem(row, u"");
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    }
}

void CellSettingPage::ParseCellValues(CString text, int method) {
    // An answer of two characters or fewer holds no values and leaves the table as it was. The
    // method check keeps the index below within the array.
    if (method >= 1 && method <= kMethods && text.GetLength() > kCellReplyLead) {
        const std::string data = text.Utf8();
        // The view points into data, which therefore must be a named string that outlives the
        // scan.
        const std::vector<int> values = qm::console::ScanInts(std::string_view(data).substr(kCellReplyLead), kAddresses);
        for (std::size_t address = 0; address < values.size(); ++address)
            m_nCellValue[address][method - 1] = values[address];
    }
    if (m_family.refreshOnParse) RefreshCellList();
}

void CellSettingPage::ReadCellValues() {
    ConsolePageHost* host = Host();
    if (!host) return;
    for (int method = 1; method <= kMethods; ++method) {
        // A read that gets no answer must not leave another table's answer to parse.
        host->m_strLastCellReply.Empty();
        CString command;
        // For the gain page, recipe 4 and method 2 give "rRCD1,4,2". Every method is read, even
        // for a family that shows one row.
        command.Format(u"rRCD%d,%d,%d", m_family.readKind, host->m_nCurrentRecipe, method);
        host->SendCommand(command);
        ParseCellValues(host->m_strLastCellReply, method);
    }
}

CString CellSettingPage::CellText(int value) const {
    CString text;
    switch (m_family.text) {
        case CellFamily::Text::OnOff: return CString(value != 0 ? u"ON" : u"OFF");
        case CellFamily::Text::DepthOfField:
            // 25 needs its own case, as the division below would show it as 0.2. 30 gives "0.3DOF"
            // and 45 is cut to "0.4DOF"; 100, but also 0, reads "DOF".
            if (value == 25)
                text = u"0.25DOF";
            else if (value >= 26 && value <= 99)
                text.Format(u"0.%dDOF", value / 10);
            else
                text = u"DOF";
            return text;
        case CellFamily::Text::CcdMode: return CString(value >= 10 ? u"Low Ref." : u"Normal");
        case CellFamily::Text::Percent: text.Format(u"%d%%", value); return text;
    }
    return text;
}

void CellSettingPage::RefreshCellList() {
    for (int address = 0; address < kAddresses; ++address) {
        if (!m_lstCell[address].m_hWnd) continue;
        // Row and method - 1 are the same index, so a one-row page shows the values of method 1.
        for (int row = 0; row < m_family.rows; ++row)
            m_lstCell[address].SetItemText(row, 0, CellText(m_nCellValue[address][row]));
    }
    if (m_hWnd) UpdateData(FALSE);
}

void CellSettingPage::SelectCurrentCell() {
    // Every list is cleared first, so that exactly one cell ends up focused.
    for (CListCtrl& list : m_lstCell)
        for (int row = 0; row < m_family.rows; ++row) list.SetItemState(row, 0, kSelectedFocused);
    int address = 1;
    int method = 1;
    if (ConsolePageHost* host = Host()) {
        address = host->DeviceStatus().m_nRevoAddress;
        method = host->DeviceStatus().m_nMic;
    }
    if (address < 1 || address > kAddresses) address = 1;
    // An unknown method selects BF, as an unknown address selects address 1:
    // one cell, the one a value button then writes.
    if (method < 1 || method > kMethods) method = 1;
    // A one-row list has no row for methods 2 and 3, so its only row is taken.
    const int row = m_family.rows == 1 ? 0 : method - 1;
    m_lstCell[address - 1].SetItemState(row, kSelectedFocused, kSelectedFocused);
}

int CellSettingPage::FindSelectedRow(int list) const {
    if (list < 0 || list >= kAddresses) return -1;
    for (int row = 0; row < m_family.rows; ++row)
        if (m_lstCell[list].GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) return row;
    return -1;
}

bool CellSettingPage::SelectedCell(int& address, int& method) const {
    // The first list with a focused row wins: row 1 of list 2 gives address 3, method 2.
    for (int list = 0; list < kAddresses; ++list) {
        const int row = FindSelectedRow(list);
        if (row < 0) continue;
        address = list + 1;
        method = row + 1;
        return true;
    }
    return false;
}

void CellSettingPage::SetCellValue(int value) {
    int address = 0;
    int method = 0;
    // No cell, no address and method to write to.
    if (!SelectedCell(address, method)) return;
    ConsolePageHost* host = Host();
    if (!host) return;
    CString command;
    // The method comes before the address, the reverse of m_nCellValue's indices. With recipe 4,
    // address 3, DF and 50 on the AF depth page this gives "cI1S4,2,3,19,50".
    command.Format(u"cI1S%d,%d,%d,%d,%d", host->m_nCurrentRecipe, method, address, m_family.parameter, value);
    host->SendCommand(command);
    MarkChanged();
    // Reading back makes the lists show what the unit reports, not what was asked for.
    ReadCellValues();
    host->ShowCellSettings();
    // The other families have already redrawn their lists while parsing.
    if (!m_family.refreshOnParse) RefreshCellList();
}

// The index is not checked here; OnCommand calls this only within the family's values.
void CellSettingPage::OnValueButton(int index) { SetCellValue(m_family.values[static_cast<std::size_t>(index)]); }

BOOL CellSettingPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Signed arithmetic lets an id below the first value button come out negative and fail the
    // range test.
    const int index = static_cast<int>(LOWORD(wParam)) - static_cast<int>(IDC_CUS_CELL_VALUE1);
    if (HIWORD(wParam) == BN_CLICKED && index >= 0 && index < static_cast<int>(m_family.values.size())) {
        OnValueButton(index);
        return TRUE;
    }
    return CustomiseRecipePage::OnCommand(wParam, lParam);
}

BOOL CellSettingPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const int list = header ? static_cast<int>(header->idFrom) - static_cast<int>(IDC_CUS_CELL_LIST1) : -1;
    if (header && header->code == NM_CLICK && list >= 0 && list < kAddresses) {
        OnListClick(list, reinterpret_cast<const NMITEMACTIVATE*>(lParam));
        *result = 0;
        return TRUE;
    }
    return CustomiseRecipePage::OnNotify(wParam, lParam, result);
}

void CellSettingPage::OnListClick(int list, const NMITEMACTIVATE* item) {
    // A click beside the rows keeps a cell selected: the focused one, or the last.
    if (item->iItem < 0) {
        int row = FindSelectedRow(list);
        if (row < 0) row = m_family.rows - 1;
        m_lstCell[list].SetItemState(row, kSelectedFocused, kSelectedFocused);
        m_lstCell[list].RedrawItems(row, row);
        m_lstCell[list].UpdateWindow();
    }
    // Clearing the other lists keeps one focused cell on the page, which SelectedCell depends on.
    for (int other = 0; other < kAddresses; ++other)
        if (other != list)
            for (int row = 0; row < m_family.rows; ++row) m_lstCell[other].SetItemState(row, 0, kSelectedFocused);
}

void CellSettingPage::SetJapaneseLabels() {
    SetTexts({{IDC_CUS_STEP1, kStep1Japanese},
              {IDC_CUS_STEP1 + 1, u"STEP2 セルを選択してください"},
              {IDC_CUS_STEP1 + 2, m_family.step3Japanese},
              {IDC_CUS_STEP1 + 3, u"STEP4 保存する場合は[Save]ボタンを押してください"}});
    // A family without Japanese captions has an empty span, and its buttons keep their text.
    for (std::size_t i = 0; i < m_family.valueCaptionsJapanese.size(); ++i)
        SetDlgItemText(IDC_CUS_CELL_VALUE1 + static_cast<int>(i), m_family.valueCaptionsJapanese[i]);
}
