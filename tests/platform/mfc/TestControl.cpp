// A module of one control and its property page, built like any module of
// controls, for the tests of the control framework and the container.
#include <thread>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/mfc/TestControlTypes.h"

namespace {

// Builds a loadable control whose properties, methods and events a host can exercise through
// dispatch. The static application and factory objects exist once the module is loaded; the DLL
// exports at the end hand class requests and registration to the framework, which works through
// those factories. A call by DISPID goes through the dispatch table to a method of the control,
// which may answer by firing an event. One descriptor ties the control class to its type library,
// interfaces, status flags and property page, so ids used in several tables have to agree.
class CTestCtlApp : public COleControlModule {
public:
    BOOL InitInstance() override { return COleControlModule::InitInstance(); }
} theApp;

class CTestCtl : public COleControl {
public:
    // The worker's lambda uses this object, so it is joined before anything is torn down;
    // destroying a joinable std::thread would also terminate the process.
    ~CTestCtl() override {
        if (m_worker.joinable()) m_worker.join();
        if (m_held != nullptr) m_held->Release();
    }

    const AFX_OLECONTROL_CLASS& GetControlClass() const override;

    LONG Hold(LPUNKNOWN object) {
        if (object == nullptr) return -1;
        // A second Hold is turned away even for the same object, so one reference at most is owned
        // and one Drop balances it.
        if (m_held != nullptr) return 1;
        m_held = object;
        m_held->AddRef();
        return 0;
    }
    LONG Drop() {
        if (m_held == nullptr) return 1;
        // The member is cleared before Release runs, so code re-entered from the release, or from
        // the Done event after it, finds the control empty and may call Hold again.
        std::exchange(m_held, nullptr)->Release();
        FireEventArgs(eventidDone);
        return 0;
    }
    LONG GetWidth() { return m_width; }
    // Only the number changes here, and with it the area OnDraw fills; no window is resized. The
    // modified flag is set even when the value is the same.
    void SetWidth(LONG value) {
        m_width = value;
        SetModifiedFlag();
    }
    LONG GetHeight() { return m_height; }
    void SetHeight(LONG value) {
        m_height = value;
        SetModifiedFlag();
    }
    LONG GetMode() { return m_mode; }
    void SetMode(LONG value) {
        m_mode = value;
        SetModifiedFlag();
    }
    LONG GetModified() { return IsModified(); }
    void Fire(LONG code) { FireEventArgs(eventidPing, VARIANT_BOOL(VARIANT_TRUE), code); }
    // Assigning to a std::thread that is still joinable terminates the process, so the previous
    // worker is joined first. A second call therefore blocks until the first event has been
    // delivered.
    void FireLater(LONG code) {
        if (m_worker.joinable()) m_worker.join();
        m_worker = std::thread([this, code] { FireEventArgs(eventidPing, VARIANT_BOOL(VARIANT_FALSE), code); });
    }

protected:
    void DoPropExchange(CPropExchange* px) override {
        COleControl::DoPropExchange(px);
        // The default 7 applies when the exchange loads without a stored value; until an exchange
        // runs, the member holds its initial 0.
        PX_Long(px, u"Mode", m_mode, 7);
    }
    void OnResetState() override { COleControl::OnResetState(); }
    void OnDraw(HDC hdc, const RECT&, const RECT&) override {
        // The fill starts at the origin and uses the control's own width and height, not the
        // bounds passed in.
        RECT all{0, 0, m_width, m_height};
        HBRUSH brush = ::CreateSolidBrush(RGB(192, 192, 192));
        ::FillRect(hdc, &all, brush);
        ::DeleteObject(brush);
    }
    int OnCreate(LPCREATESTRUCT createStruct) {
        // Returning -1 makes window creation fail, so the child is attempted only once the
        // control's own window is set up.
        if (COleControl::OnCreate(createStruct) == -1) return -1;
        RECT rect{0, 0, kTestCtlChildWidth, kTestCtlChildHeight};
        if (m_child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, m_hWnd, 1)) {
            // The window rectangle is in screen coordinates, hence the subtraction: a left edge at
            // 40 and a right edge at 340 give 300. Assigning the members directly, not through the
            // setters, keeps creation from marking the control modified. If the child can't be
            // created, the sizes stay as they were.
            RECT size{};
            m_child.GetWindowRect(&size);
            m_width = size.right - size.left;
            m_height = size.bottom - size.top;
        }
        return 0;
    }
    void OnDestroy() {
        COleControl::OnDestroy();
        m_child.DestroyWindow();
    }

    DECLARE_MESSAGE_MAP()

private:
    LONG m_width = 0;
    LONG m_height = 0;
    LONG m_mode = 0;
    IUnknown* m_held = nullptr;
    CWnd m_child;
    std::thread m_worker;
};

BEGIN_MESSAGE_MAP(CTestCtl, COleControl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

constexpr qm::DispMember kDispatchMembers[] = {
    AfxDispFunction<&CTestCtl::Hold>(u"Hold", dispidHold),
    AfxDispFunction<&CTestCtl::Drop>(u"Drop", dispidDrop),
    AfxDispPropGet<&CTestCtl::GetWidth>(u"Width", dispidWidth),
    AfxDispPropPut<&CTestCtl::SetWidth>(u"Width", dispidWidth),
    AfxDispPropGet<&CTestCtl::GetHeight>(u"Height", dispidHeight),
    AfxDispPropPut<&CTestCtl::SetHeight>(u"Height", dispidHeight),
    AfxDispPropGet<&CTestCtl::GetMode>(u"Mode", dispidMode),
    AfxDispPropPut<&CTestCtl::SetMode>(u"Mode", dispidMode),
    AfxDispFunction<&CTestCtl::Fire>(u"Fire", dispidFire),
    AfxDispFunction<&CTestCtl::FireLater>(u"FireLater", dispidFireLater),
    AfxDispPropGet<&CTestCtl::GetModified>(u"Modified", dispidModified),
};
// The argument types follow the order in which FireEventArgs is given them: the VARIANT_BOOL, then
// the LONG code.
constexpr qm::DispMember kEventMembers[] = {
    qm::DispEvent(u"Ping", eventidPing, {VT_BOOL, VT_I4}),
    qm::DispEvent(u"Done", eventidDone),
};
constexpr qm::DispInterfaceInfo kDispatch{DIID__DTestCtl, u"_DTestCtl", kDispatchMembers};
constexpr qm::DispInterfaceInfo kEvents{DIID__DTestCtlEvents, u"_DTestCtlEvents", kEventMembers};
constexpr const qm::DispInterfaceInfo* kTypes[] = {&kDispatch, &kEvents};
constexpr qm::TypeLibCoClassInfo kClasses[] = {
    {CLSID_TestCtl, u"TestCtl", &DIID__DTestCtl, &DIID__DTestCtlEvents, u"Test Control"}};
qm::TypeLibrary g_typeLib({LIBID_TestCtlLib, 1, 0, u"TESTCTLLib", u"Test control library", kTypes, nullptr, 0, {}, {},
                           {}, kClasses});

constexpr const CLSID* kPages[] = {&CLSID_TestCtlPropPage};
// Used both in the class descriptor and at registration, so the registry and the running control
// report the same flags.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
constexpr AFX_OLECONTROL_CLASS kControlClass{&CLSID_TestCtl, &LIBID_TestCtlLib, 1,      0, &kDispatch, &kEvents,
                                             kMiscStatus,    kPages,            0x00010000};

// Defined down here because the descriptor points to the dispatch table, which takes addresses of
// CTestCtl's methods and so needs the complete class.
const AFX_OLECONTROL_CLASS& CTestCtl::GetControlClass() const { return kControlClass; }

class CTestCtlPropPage : public COlePropertyPage {
public:
    CTestCtlPropPage() : COlePropertyPage(IDD_PROPPAGE_TESTCTL, IDS_TESTCTL_PPG_CAPTION) {}
};

class CTestCtlFactory : public COleObjectFactory {
public:
    CTestCtlFactory() : COleObjectFactory(CLSID_TestCtl, &AfxCreateObject<CTestCtl>, kTestCtlProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_TESTCTL, IDB_TESTCTL,
                                          afxRegApartmentThreading, kMiscStatus, LIBID_TestCtlLib, 1, 0);
    }
} g_controlFactory;

class CTestCtlPropPageFactory : public COleObjectFactory {
public:
    CTestCtlPropPageFactory()
        : COleObjectFactory(CLSID_TestCtlPropPage, &AfxCreateObject<CTestCtlPropPage>, u"QMTEST.TestCtlPropPage.1") {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        // The page is registered without a ProgID, so there is none to pass for removal.
        if (!bRegister) return AfxOleUnregisterClass(m_clsid, nullptr);
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, IDS_TESTCTL_PPG, afxRegApartmentThreading);
    }
} g_pageFactory;

const qm::res::StringEntry kEnglish[] = {
    {IDS_TESTCTL, u"TestCtl Control"},
    {IDS_TESTCTL_PPG, u"TestCtl Property Page"},
    {IDS_TESTCTL_PPG_CAPTION, u"General"},
};
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}};
const qm::res::DialogItem kPageItems[] = {
    {0xFFFF, u"Static", u"No properties.", WS_VISIBLE, 0, 10, 10, 120, 8},
};
const qm::res::DialogTemplate kDialogs[] = {
    {IDD_PROPPAGE_TESTCTL, 0x0409, WS_CHILD | DS_CONTROL, 0, 0, 0, 250, 62, nullptr, 8, u"MS Shell Dlg", kPageItems},
};
const qm::res::ModuleResources kResources = {kStrings, {}, nullptr, kDialogs, {}};

}  // namespace

QM_RESOURCES(kResources)

QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) { return AfxDllMain(instance, reason); }
QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return AfxDllGetClassObject(clsid, riid, object);
}
QM_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

// The type library goes first, and a failure there returns before any class is registered; the two
// error codes tell which step failed.
QM_EXPORT HRESULT DllRegisterServer() {
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_TestCtlLib)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

QM_EXPORT HRESULT DllUnregisterServer() {
    if (!AfxOleUnregisterTypeLib(LIBID_TestCtlLib, 1, 0)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}
