#include "afconsole/pages/ConsolePage.h"

ConsolePageHost* CConsolePage::Host() const {
    // Up through parents and owners: pages of a pop-up dialog reach the main
    // dialog through their dialog.
    for (HWND hwnd = ::GetParent(m_hWnd); hwnd != nullptr; hwnd = ::GetParent(hwnd))
        if (auto* host = dynamic_cast<ConsolePageHost*>(CWnd::FromHandlePermanent(hwnd))) return host;
    return nullptr;
}
