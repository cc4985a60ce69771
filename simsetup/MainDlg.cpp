/*
 * Runs the dialog that edits the simulator settings. Choosing a device rebuilds the rows from the
 * settings file, the Default button rebuilds them from the built-in string, and OK turns the rows
 * back into a string and writes it. The label and list windows are reused for every type, so row n
 * of a type's table is shown in the n-th pair, and both filling and saving rely on that order. Run
 * owns the message loop, which the dialog joins while it is open.
 */
#include "simsetup/MainDlg.h"

#include <string>

#include "platform/ui/gdi/Gdi.h"
#include "simsetup/AccessoryRows.h"
#include "simsetup/SimSettings.h"

// Gives the dialog manager first look at each message, which makes Tab, Enter and Esc work; TRUE
// stops further dispatch.
BOOL CMainDlg::PreTranslateMessage(MSG* pMsg) { return IsDialogMessageW(m_hWnd, pMsg); }

LRESULT CMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    CenterWindow();
    // Icon 128 of the program, big and small at the sizes the system uses.
    const auto icon = [](int width, int height) {
        return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                               IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    };
    SetIcon(icon(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)), TRUE);
    SetIcon(icon(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)), FALSE);
    CMessageLoop* loop = _Module.GetMessageLoop();
    if (loop != nullptr) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    HWND list = GetDlgItem(IDC_DEVICE);
    for (const ControllerTypeName& t : ControllerTypeNames()) {
        // The type number travels as item data because the index differs from it: type 1 is entry
        // 0.
        LRESULT index = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.text));
        ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), t.type);
    }
    // The stored type; none selected (and no rows) when it is not in the list.
    const int stored = ReadDeviceType();
    const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != stored) continue;
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the rows have to be filled here.
        ShowAccessoryRows(false);
        break;
    }
    return TRUE;
}

LRESULT CMainDlg::OnDeviceChange(WORD, WORD, HWND, BOOL&) {
    ShowAccessoryRows(false);
    return 0;
}

LRESULT CMainDlg::OnDefault(WORD, WORD, HWND, BOOL&) {
    ShowAccessoryRows(true);
    return 0;
}

LRESULT CMainDlg::OnOK(WORD, WORD wID, HWND, BOOL&) {
    if (Save()) CloseDialog(wID);
    return 0;
}

LRESULT CMainDlg::OnCancel(WORD, WORD wID, HWND, BOOL&) {
    CloseDialog(wID);
    return 0;
}

int CMainDlg::SelectedType() const {
    HWND list = GetDlgItem(IDC_DEVICE);
    LRESULT index = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index < 0) return -1;
    return static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void CMainDlg::ShowAccessoryRows(bool useDefault) {
    // Hides every pair first, since the new type may have fewer rows than the last: type 7 shows
    // one, type 1 seven.
    for (int n = 0; n < kMaxAccessoryRows; ++n) {
        ::ShowWindow(GetDlgItem(IDC_ROW_LABEL_FIRST + n), SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_ROW_LIST_FIRST + n), SW_HIDE);
    }
    const int type = SelectedType();
    std::u16string text = DefaultAccessoryString(type);
    // The read overwrites text, so after an empty value the default has to be fetched again.
    if (!useDefault && ReadAccessoryString(type, text) == 0) text = DefaultAccessoryString(type);
    // A stored value may be short; padding keeps text[row.position] in range. "14" becomes
    // "1400000000000000".
    text.resize(kAccessoryStringLength, u'0');

    int n = 0;
    for (const AccessoryRow& row : AccessoryRowsOf(type)) {
        HWND label = GetDlgItem(IDC_ROW_LABEL_FIRST + n);
        HWND list = GetDlgItem(IDC_ROW_LIST_FIRST + n);
        ::SetWindowTextW(label, row.label);
        ::ShowWindow(label, SW_SHOW);
        ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const AccessoryChoice& choice : row.choices) {
            LRESULT index = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text));
            ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), choice.digit);
        }
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(ChoiceForDigit(row, text[row.position])), 0);
        ::ShowWindow(list, SW_SHOW);
        ++n;
    }
}

BOOL CMainDlg::Save() {
    const int type = SelectedType();
    WriteDeviceType(type);
    if (AccessoryRowsOf(type).empty()) return TRUE;
    // Starting from the default string gives positions without a row, and lists without a
    // selection, their default digit instead of the one in the file.
    std::u16string text = DefaultAccessoryString(type);
    int n = 0;
    for (const AccessoryRow& row : AccessoryRowsOf(type)) {
        HWND list = GetDlgItem(IDC_ROW_LIST_FIRST + n++);
        LRESULT index = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (index >= 0)
            text[row.position] =
                static_cast<WCHAR>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    // Has to follow the loop, because the rule compares the EPI and DIA digits just taken from the
    // lists.
    ApplyLampHouseRule(type, text.data());
    WriteAccessoryString(type, text);
    return TRUE;
}

void CMainDlg::CloseDialog(int nVal) {
    // Leaves the loop before the window is destroyed, so no message is filtered through a dead
    // dialog.
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    DestroyWindow();
    ::PostQuitMessage(nVal);
}

int Run(LPWSTR, int nCmdShow) {
    CMessageLoop theLoop;
    _Module.AddMessageLoop(&theLoop);
    CMainDlg dlgMain;
    if (dlgMain.Create(nullptr) == nullptr) {
        _Module.RemoveMessageLoop();
        return 0;
    }
    dlgMain.ShowWindow(nCmdShow);
    // Gives the value passed to PostQuitMessage, which is the id of the button: 1 for OK, 2 for
    // Cancel.
    int nRet = theLoop.Run();
    // A loop ended from outside (the display went away) leaves the dialog to us.
    if (dlgMain.IsWindow()) dlgMain.DestroyWindow();
    _Module.RemoveMessageLoop();
    return nRet;
}
