#pragma once
// The set-up control: what a host embeds and drives through Start, End,
// Width and Height, and hears through EndNotice, ErrorNotice, WindowStatus
// and WindowBusy. Everything the user sees is the wizard frame it creates
// as its only child window.
#include "platform/com/TypeLib.h"
#include "platform/mfc/OleControl.h"
#include "setupcontrol/core/QMSetupIds.h"

class CDlgMainControl;

class CQMSetupCtrl : public COleControl {
public:
    CQMSetupCtrl();

    const AFX_OLECONTROL_CLASS& GetControlClass() const override;

    // Dispatch interface _DQMSetup.
    LONG Start(LPUNKNOWN pSdk);
    LONG End();
    LONG GetWidth() { return m_width; }
    void SetWidth(LONG value);
    LONG GetHeight() { return m_height; }
    void SetHeight(LONG value);

    // Events of _DQMSetupEvents, fired by the wizard.
    void EndNotice() { FireEventArgs(eventidEndNotice); }
    void ErrorNotice(BOOL isSdk, LONG lCode) { FireEventArgs(eventidErrorNotice, isSdk, lCode); }
    void WindowStatus(BOOL bShow) { FireEventArgs(eventidWindowStatus, bShow); }
    void WindowBusy(BOOL bBusy) { FireEventArgs(eventidWindowBusy, bBusy); }

    CDlgMainControl* m_pdlgMainControl = nullptr;
    BOOL m_isRunning = FALSE;

protected:
    void DoPropExchange(CPropExchange* px) override;
    void OnResetState() override;
    void OnDraw(HDC hdc, const RECT& bounds, const RECT& invalid) override;
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    LONG m_width = 752;
    LONG m_height = 418;
};

// The module's type library QMSETUPLib.
const qm::TypeLibInfo& QMSetupTypeLibInfo();
