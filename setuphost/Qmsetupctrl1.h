#pragma once
// The host's wrapper of the set-up control: it knows the control only by its
// class id and the dispatch ids of its members.
#include "platform/mfc/Mfc.h"

class CQmsetupctrl1 : public CWnd {
    DECLARE_DYNCREATE(CQmsetupctrl1)
public:
    // What a member gives when the call itself fails (the control is gone or
    // refuses the call): a code no operation returns.
    static constexpr LONG kCallFailed = -2;

    // Makes the control window by the control's class id.
    BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LONG Start(LPUNKNOWN pSdk);
    LONG End();
    LONG GetWidth();
    LONG GetHeight();
};
