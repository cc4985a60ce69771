// A control registered under the set-up control's class id, for the host's
// tests: Start gives what the test scripts, End is counted, and the test
// fires the control's events through the exports below as the wizard would.
#include "platform/base/Resources.h"
#include "platform/com/Com.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/Mfc.h"
#include "setupcontrol/core/QMSetupLib.h"
#include "tests/setuphost/StandInSetupControl.h"

namespace {

// Gives the host a control it can create through COM while the test steers the same object from
// the side. Host calls arrive through the dispatch table at Start, End and the two size getters;
// test calls arrive through the exported functions, and both sides meet in the file-level
// variables. The result must be scripted before the host calls Start, and events can be fired only
// while a control exists. The tables below describe the control to the framework, and the factory
// registers and creates it.
class CStandInApp : public COleControlModule {
} theApp;

LONG g_startResult = 0;
LONG g_endCalls = 0;
// Borrowed pointer to the control constructed last, holding no reference; it is null when no
// control is there to fire events.
class CStandInCtl* g_control = nullptr;

class CStandInCtl : public COleControl {
public:
    CStandInCtl() { g_control = this; }
    ~CStandInCtl() override {
        // A newer control may already have taken the pointer, so an older one being destroyed must
        // leave it alone.
        if (g_control == this) g_control = nullptr;
        if (m_sdk != nullptr) m_sdk->Release();
    }
    const AFX_OLECONTROL_CLASS& GetControlClass() const override;

    LONG Start(LPUNKNOWN pSdk) {
        // The SDK reference is taken only on a scripted success. With a result of 3, Start returns
        // 3 and m_sdk stays null, so nothing is left to release.
        if (g_startResult == 0 && pSdk != nullptr) {
            m_sdk = pSdk;
            m_sdk->AddRef();
        }
        return g_startResult;
    }
    LONG End() {
        ++g_endCalls;
        // The member is cleared before Release, so a second End or the destructor cannot release
        // the same reference twice. The call is counted even when no SDK is held.
        if (m_sdk != nullptr) std::exchange(m_sdk, nullptr)->Release();
        return 0;
    }
    LONG GetWidth() { return kStandInWidth; }
    LONG GetHeight() { return kStandInHeight; }
    void Fire(DISPID event, LONG value) {
        // The arguments must match the types in kEventMembers: an error notice with value 5 sends
        // TRUE and 5, while an end notice drops the value.
        if (event == eventidEndNotice) FireEventArgs(event);
        else if (event == eventidErrorNotice) FireEventArgs(event, BOOL(TRUE), value);
        else FireEventArgs(event, BOOL(value));
    }

protected:
    void OnDraw(HDC, const RECT&, const RECT&) override {}

private:
    IUnknown* m_sdk = nullptr;
};

constexpr qm::DispMember kDispatchMembers[] = {
    AfxDispFunction<&CStandInCtl::Start>(u"Start", dispidStart),
    AfxDispFunction<&CStandInCtl::End>(u"End", dispidEnd),
    AfxDispPropGet<&CStandInCtl::GetWidth>(u"Width", dispidWidth),
    AfxDispPropGet<&CStandInCtl::GetHeight>(u"Height", dispidHeight),
};
constexpr qm::DispMember kEventMembers[] = {
    qm::DispEvent(u"EndNotice", eventidEndNotice),
    qm::DispEvent(u"ErrorNotice", eventidErrorNotice, {VT_BOOL, VT_I4}),
    qm::DispEvent(u"WindowStatus", eventidWindowStatus, {VT_BOOL}),
    qm::DispEvent(u"WindowBusy", eventidWindowBusy, {VT_BOOL}),
};
constexpr qm::DispInterfaceInfo kDispatch{DIID__DQMSetup, u"_DQMSetup", kDispatchMembers};
constexpr qm::DispInterfaceInfo kEvents{DIID__DQMSetupEvents, u"_DQMSetupEvents", kEventMembers};
constexpr const qm::DispInterfaceInfo* kTypes[] = {&kDispatch, &kEvents};
constexpr qm::TypeLibCoClassInfo kClasses[] = {
    {CLSID_QMSetup, u"QMSetup", &DIID__DQMSetup, &DIID__DQMSetupEvents, u"Stand-in set-up control"}};
qm::TypeLibrary g_typeLib({LIBID_QMSETUPLib, 1, 0, u"QMSETUPLib", u"Stand-in set-up control", kTypes, nullptr, 0, {},
                           {}, {}, kClasses});

constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
constexpr AFX_OLECONTROL_CLASS kControlClass{&CLSID_QMSetup, &LIBID_QMSETUPLib, 1, 0, &kDispatch, &kEvents,
                                             kMiscStatus,    {},                0x00010000};

// Defined down here because kControlClass points to tables that need the complete class for its
// member addresses.
const AFX_OLECONTROL_CLASS& CStandInCtl::GetControlClass() const { return kControlClass; }

// The stand-in module's own resources: its name and its (absent) tool-box bitmap.
constexpr UINT kNameId = 1;
constexpr UINT kBitmapId = 2;

class CStandInFactory : public COleObjectFactory {
public:
    CStandInFactory() : COleObjectFactory(CLSID_QMSetup, &AfxCreateObject<CStandInCtl>, kQMSetupCtrlProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, kNameId, kBitmapId,
                                          afxRegApartmentThreading, kMiscStatus, LIBID_QMSETUPLib, 1, 0);
    }
} g_factory;

const qm::res::StringEntry kEnglish[] = {{kNameId, u"Stand-in set-up control"}};
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}};
const qm::res::ModuleResources kResources = {kStrings, {}, nullptr, {}, {}};

}  // namespace

QM_RESOURCES(kResources)

QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) { return AfxDllMain(instance, reason); }
QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return AfxDllGetClassObject(clsid, riid, object);
}
// S_FALSE tells COM the module is still in use, which keeps the function pointers a test has
// looked up valid.
QM_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
QM_EXPORT HRESULT DllRegisterServer() {
    // The type library goes first; if that fails, no class is registered.
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_QMSETUPLib)) return SELFREG_E_TYPELIB;
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

// The module stays loaded for the whole test program: each test starts
// from what a freshly loaded module would give.
QM_EXPORT void StandInReset() {
    // g_control is not reset here, since the control's own constructor and destructor maintain it.
    g_startResult = 0;
    g_endCalls = 0;
}
QM_EXPORT void StandInSetStartResult(LONG result) { g_startResult = result; }
QM_EXPORT LONG StandInEndCalls() { return g_endCalls; }
QM_EXPORT BOOL StandInFire(DISPID event, LONG value) {
    // FALSE reports that no control was there to fire the event.
    if (g_control == nullptr) return FALSE;
    g_control->Fire(event, value);
    return TRUE;
}
