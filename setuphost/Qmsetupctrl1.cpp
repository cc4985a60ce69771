/*
 * Forwards each call to the control by dispatch id; the answer comes back through a local that is
 * set before the call.
 */
#include "setuphost/Qmsetupctrl1.h"

#include "setupcontrol/core/QMSetupLib.h"

IMPLEMENT_DYNCREATE(CQmsetupctrl1, CWnd)

BOOL CQmsetupctrl1::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(CLSID_QMSetup, windowName, style, rect, parent, id);
}

LONG CQmsetupctrl1::Start(LPUNKNOWN pSdk) {
    // Preset so that a call that writes no result is told apart from the control's own codes.
    LONG result = kCallFailed;
    InvokeHelper(dispidStart, DISPATCH_METHOD, VT_I4, &result, pSdk);
    return result;
}

LONG CQmsetupctrl1::End() {
    LONG result = kCallFailed;
    InvokeHelper(dispidEnd, DISPATCH_METHOD, VT_I4, &result);
    return result;
}

LONG CQmsetupctrl1::GetWidth() {
    LONG result = 0;
    GetProperty(dispidWidth, VT_I4, &result);
    return result;
}

LONG CQmsetupctrl1::GetHeight() {
    LONG result = 0;
    GetProperty(dispidHeight, VT_I4, &result);
    return result;
}
