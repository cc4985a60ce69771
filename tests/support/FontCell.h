#pragma once
// How tall a control's font draws a line, for checking that a control shows
// its letters whole.
#include "platform/ui/User.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::test {

// The height of a line in the control's font (the GUI font when it has none
// of its own), and the height of its client area.
struct FontCell {
    LONG cell = 0;
    LONG client = 0;
};

inline FontCell FontCellOf(HWND control) {
    HDC dc = ::GetDC(control);
    HGDIOBJ font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT client{};
    ::GetClientRect(control, &client);
    return {metrics.tmHeight, client.bottom - client.top};
}

}  // namespace qm::test
