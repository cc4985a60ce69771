/*
 * Implements a windowed OLE control that runs one set-up session for a host. Constant tables
 * describe its dispatch members, events and type library, and the class methods tie them to a
 * wizard frame and an SDK root object. OnCreate makes the frame and takes over its size, Start
 * stores the host's SDK root in theApp and starts the frame, and End stops the frame before it
 * lets go of the device and the root. The root and device pointers live in theApp, where the
 * exchange code reads them, so they must stay valid for the whole time the frame works.
 */
#include "setupcontrol/control/QMSetupCtrl.h"

#include "SDK/core/OrvekQmGuids.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/control/MainControlLink.h"
#include "setupcontrol/control/QMSetupVersion.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace {

// Width and Height need two entries each under one dispid, one for reading and one for writing;
// the names and ids are what a host binds to.
constexpr qm::DispMember kDispatchMembers[] = {
    AfxDispFunction<&CQMSetupCtrl::Start>(u"Start", dispidStart),
    AfxDispFunction<&CQMSetupCtrl::End>(u"End", dispidEnd),
    AfxDispPropGet<&CQMSetupCtrl::GetWidth>(u"Width", dispidWidth),
    AfxDispPropPut<&CQMSetupCtrl::SetWidth>(u"Width", dispidWidth),
    AfxDispPropGet<&CQMSetupCtrl::GetHeight>(u"Height", dispidHeight),
    AfxDispPropPut<&CQMSetupCtrl::SetHeight>(u"Height", dispidHeight),
};
// The VT lists must match the arguments that the Fire calls in the class pass, in type and order:
// ErrorNotice passes a BOOL and then a LONG, hence VT_BOOL, VT_I4.
constexpr qm::DispMember kEventMembers[] = {
    qm::DispEvent(u"EndNotice", eventidEndNotice),
    qm::DispEvent(u"ErrorNotice", eventidErrorNotice, {VT_BOOL, VT_I4}),
    qm::DispEvent(u"WindowStatus", eventidWindowStatus, {VT_BOOL}),
    qm::DispEvent(u"WindowBusy", eventidWindowBusy, {VT_BOOL}),
};
constexpr qm::DispInterfaceInfo kDispatch{DIID__DQMSetup,  u"_DQMSetup",    kDispatchMembers, nullptr,
                                          TKIND_DISPATCH, u"Dispatch interface for QMSetup Control"};
constexpr qm::DispInterfaceInfo kEvents{DIID__DQMSetupEvents, u"_DQMSetupEvents", kEventMembers, nullptr,
                                        TKIND_DISPATCH,       u"Event interface for QMSetup Control"};
constexpr const qm::DispInterfaceInfo* kTypes[] = {&kDispatch, &kEvents};
constexpr qm::TypeLibCoClassInfo kClasses[] = {
    {CLSID_QMSetup, u"QMSetup", &DIID__DQMSetup, &DIID__DQMSetupEvents, u"QMSetup Control"}};
constexpr qm::TypeLibInfo kTypeLib{LIBID_QMSETUPLib, kQMSetupLibMajor, kQMSetupLibMinor,
                                   u"QMSETUPLib",    u"QMSetup ActiveX Control module", kTypes,
                                   u"QMSetup.hlp",   0,
                                   {},               {},
                                   {},               kClasses};

constexpr const CLSID* kPropPages[] = {&CLSID_QMSetupPropPage};
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
constexpr DWORD kStateVersion = 0x00010000;
constexpr AFX_OLECONTROL_CLASS kControlClass{&CLSID_QMSetup, &LIBID_QMSETUPLib, kQMSetupLibMajor, kQMSetupLibMinor,
                                             &kDispatch,     &kEvents,          kMiscStatus,      kPropPages,
                                             kStateVersion};

// Clears the pointer after releasing it, so it can run on every way out of a session, also when
// there is no root, without releasing twice.
void ReleaseRoot() {
    if (theApp.m_pOrvekQm != nullptr) {
        theApp.m_pOrvekQm->Release();
        theApp.m_pOrvekQm = nullptr;
    }
}

}  // namespace

const qm::TypeLibInfo& QMSetupTypeLibInfo() { return kTypeLib; }

BEGIN_MESSAGE_MAP(CQMSetupCtrl, COleControl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQMSetupCtrl::CQMSetupCtrl() = default;

const AFX_OLECONTROL_CLASS& CQMSetupCtrl::GetControlClass() const { return kControlClass; }

// Returns 0 once the session runs, -1 for a null pSdk, 1 when already running, 2 when pSdk lacks
// the interface, 3 when the SDK is locked and 4 when the frame fails to start. From the lock test
// on, a failing path releases the root again, so the host can simply call Start once more.
LONG CQMSetupCtrl::Start(LPUNKNOWN pSdk) {
    theApp.m_Log.Start(u"QMSetup");
    if (pSdk == nullptr) {
        theApp.m_Log.Print(u"#### CQMSetupCtrl::Start  error !pSdk \n");
        return -1;
    }
    if (m_isRunning) {
        theApp.m_Log.Print(u"#### CQMSetupCtrl::Start  error m_isRunning \n");
        return 1;
    }
    // A root left by an earlier failed start is not overwritten unreleased.
    ReleaseRoot();
    // QueryInterface hands over a counted reference, which ReleaseRoot gives back later.
    if (pSdk->QueryInterface(IID_IOrvekQm, reinterpret_cast<void**>(&theApp.m_pOrvekQm)) != S_OK) {
        theApp.m_pOrvekQm = nullptr;
        theApp.m_Log.Print(u"#### CQMSetupCtrl::Start  error pSdk->QueryInterface(&theApp.m_pOrvekQm) != S_OK \n");
        return 2;
    }
    LONG locked = 0;
    theApp.m_pOrvekQm->get_IsLocked(&locked);
    if (locked != 0) {
        theApp.m_Log.Print(u"#### CQMSetupCtrl::Start  error theApp.m_pOrvekQm->IsLocked \n");
        ReleaseRoot();
        return 3;
    }
    // The root must already be in theApp here, because starting the frame connects the device
    // through it. A control whose frame could not be made still starts.
    if (m_pdlgMainControl != nullptr && !StartMainControl(m_pdlgMainControl)) {
        theApp.m_Log.Print(u"#### CQMSetupCtrl::Start  error !m_pdlgMainControl->Start() \n");
        ReleaseRoot();
        return 4;
    }
    // Set last, so that a failed Start needs no End before the next try.
    m_isRunning = TRUE;
    return 0;
}

// The order matters: the frame stops first, and the root goes last because the switch and buzzer
// calls below still need it.
LONG CQMSetupCtrl::End() {
    if (!m_isRunning) {
        theApp.m_Log.Print(u"#### CQMSetupCtrl::End  error !m_isRunning \n");
        return 1;
    }
    if (m_pdlgMainControl != nullptr) EndMainControl(m_pdlgMainControl);
    if (theApp.m_pDevice != nullptr) {
        // Gives the microscope its switch and buzzer back as they were found;
        // the first failing call ends the block.
        const int type = theApp.m_InfoData.m_nControllerType;
        const SetupRecord& setup = theApp.m_SetupData.m_Setup;
        const BOOL sent = theApp.m_SetupData.m_bSent;
        LONG connected = 0;
        HRESULT hr = theApp.m_pDevice->get_Connected(&connected);
        // Types 5 to 7 skip the whole block, Disconnect included, but their device reference is
        // still released below.
        if (SUCCEEDED(hr) && connected != 0 && (type < 5 || type > 7)) {
            // After a successful send the set-up's own switch and buzzer states stand, so the
            // states found at load are restored just for a set-up that was not sent.
            if (SUCCEEDED(hr) && setup.control.bSwitchOnLoad && !sent && theApp.m_pOrvekQm != nullptr)
                hr = theApp.m_pOrvekQm->EnableSwitch();
            if (SUCCEEDED(hr) && setup.control.bBuzzerOnLoad && !sent && theApp.m_pOrvekQm != nullptr)
                hr = theApp.m_pOrvekQm->EnableBuzzer();
            if (SUCCEEDED(hr)) theApp.m_pDevice->Disconnect();
        }
        theApp.m_pDevice->Release();
        theApp.m_pDevice = nullptr;
    }
    ReleaseRoot();
    m_isRunning = FALSE;
    theApp.m_Log.End();
    return 0;
}

// Stores the value and marks the control modified; OnDraw paints to the stored size.
void CQMSetupCtrl::SetWidth(LONG value) {
    m_width = value;
    SetModifiedFlag();
}

void CQMSetupCtrl::SetHeight(LONG value) {
    m_height = value;
    SetModifiedFlag();
}

void CQMSetupCtrl::DoPropExchange(CPropExchange* px) { COleControl::DoPropExchange(px); }

void CQMSetupCtrl::OnResetState() { COleControl::OnResetState(); }

// Paints from the stored size and not from the bounds passed in. The outline repeats its first
// point because Polyline does not close a figure: four sides take five points.
void CQMSetupCtrl::OnDraw(HDC hdc, const RECT&, const RECT&) {
    RECT area{0, 0, m_width, m_height};
    HBRUSH brush = ::CreateSolidBrush(RGB(192, 192, 192));
    ::FillRect(hdc, &area, brush);
    ::DeleteObject(brush);
    const POINT outline[] = {{0, 0}, {m_width, 0}, {m_width, m_height}, {0, m_height}, {0, 0}};
    ::Polyline(hdc, outline, 5);
}

// Returning -1 makes the window creation fail, which happens when the base class refuses. A
// missing frame is tolerated: the control then keeps its window and the size it had.
int CQMSetupCtrl::OnCreate(LPCREATESTRUCT createStruct) {
    if (COleControl::OnCreate(createStruct) == -1) return -1;
    theApp.m_Util.GetMyDocumentsPath(theApp.m_strMyDocuments);
    std::u16string version;
    // The text goes through a local variable, so theApp keeps its earlier version text when the
    // module's cannot be read.
    if (ReadModuleVersionText(u"QMSetup.ocx", version)) {
        theApp.m_strVersion = version;
        theApp.m_nVersionMargin = 7;
    }
    // The wizard's controls take part in the host dialog's keyboard
    // navigation: its first focus and Tab reach into the control.
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    m_pdlgMainControl = CreateMainControl(this);
    if (m_pdlgMainControl == nullptr) return 0;
    const SIZE size = MainControlSize(m_pdlgMainControl);
    m_width = size.cx;
    m_height = size.cy;
    return 0;
}

// The member is cleared before the frame is destroyed, so nothing that reaches the control during
// the teardown finds a dying frame. It can be null already when creation failed or when the
// frame's window went first.
void CQMSetupCtrl::OnDestroy() {
    COleControl::OnDestroy();
    if (m_pdlgMainControl != nullptr) DestroyMainControl(std::exchange(m_pdlgMainControl, nullptr));
}
