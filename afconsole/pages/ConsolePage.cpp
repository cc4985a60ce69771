/*
 * Gives the pages their way to the main dialog, which is looked up through the window chain on
 * each call. Without a host, commands are dropped, texts stay English and message boxes have an
 * empty caption.
 */
#include "afconsole/pages/ConsolePage.h"

#include "platform/ui/dialogs/CommonDialogs.h"

// FromHandlePermanent yields null for a window without an MFC object, and the cast then gives null
// too, so the walk simply passes on to the next parent.
ConsolePageHost* CConsolePage::Host() const {
    // Up through parents and owners: pages of a pop-up dialog reach the main
    // dialog through their dialog.
    for (HWND hwnd = ::GetParent(m_hWnd); hwnd != nullptr; hwnd = ::GetParent(hwnd))
        if (auto* host = dynamic_cast<ConsolePageHost*>(CWnd::FromHandlePermanent(hwnd))) return host;
    return nullptr;
}

void CConsolePage::SendCommand(const CString& command) {
    if (ConsolePageHost* host = Host()) host->SendCommand(command);
}

CString CConsolePage::Localised(const char16_t* english, const char16_t* japanese) const {
    const ConsolePageHost* host = Host();
    return host != nullptr ? host->LanguageText(english, japanese) : CString(english);
}

int CConsolePage::ShowMessage(const char16_t* english, const char16_t* japanese, UINT type) {
    CString caption;
    if (ConsolePageHost* host = Host()) host->MainWindow().GetWindowText(caption);
    return ::MessageBoxW(m_hWnd, Localised(english, japanese), caption, type);
}

void CConsolePage::EnableItems(UINT first, UINT last, bool enable) {
    // The range includes last, and ids without a control are skipped.
    for (UINT id = first; id <= last; ++id)
        if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

void CConsolePage::ShowCentredOnTop() {
    CenterWindow();
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Top-level windows rise by being activated.
    ::SetActiveWindow(m_hWnd);
}

BOOL CConsolePage::PreTranslateMessage(MSG* msg) {
    // Returning TRUE ends the message here, before dialog key handling can see it.
    if (IsEnterKey(msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
