#include "afconsole/pages/ConsolePage.h"

#include "platform/ui/dialogs/CommonDialogs.h"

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
    constexpr int kJapanese = 411;
    const ConsolePageHost* host = Host();
    return CString(host != nullptr && host->m_nLanguage == kJapanese ? japanese : english);
}

int CConsolePage::ShowMessage(const char16_t* english, const char16_t* japanese, UINT type) {
    CString caption;
    if (ConsolePageHost* host = Host()) host->MainWindow().GetWindowText(caption);
    return ::MessageBoxW(m_hWnd, Localised(english, japanese), caption, type);
}
