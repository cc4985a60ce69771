// The control framework and the container: a host dialog makes the test
// control from its template by class id, calls it, hears its events, and
// the control's module registers, unregisters and unloads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Module.h"
#include "platform/base/Threads.h"
#include "platform/base/Resources.h"
#include "platform/com/RegistryText.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/mfc/TestControlTypes.h"
#include "tests/support/ChildProgram.h"

namespace qm::test {
namespace {

using qm::com::ReadRegistryText;
using qm::com::RegistryKeyExists;

// The bare module name. LoadLibraryA and GetModuleHandleA take it as it stands, while RunRegsvr
// adds the directory and ".so" itself.
constexpr const char* kModule = "qmmfctest_control";
enum : UINT { kHostId = 700, kBadHostId = 701, kCtlId = 1000 };

// State given as name=value text. The extents are in hundredths of a millimetre: at 96 dpi, 100
// pixels make 100 * 2540 / 96 = 2646 and 60 make 1588. Mode is 3 because the control's own default
// is 7, so a test can tell loaded state from defaults.
const WCHAR* const kStoredState[] = {u"_Version=65536", u"_ExtentX=2646", u"_ExtentY=1588", u"Mode=3"};
const res::DialogItem kHostItems[] = {
    {kCtlId, kTestCtlClassName, nullptr, WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 100, 60, kStoredState},
};
// A class id for which no control can be made; a dialog holding this item must fail to be created.
const res::DialogItem kBadHostItems[] = {
    {kCtlId, u"{6A0C1D2E-3F40-4A51-9B62-7C83D4E5F6FF}", nullptr, WS_VISIBLE, 0, 7, 7, 100, 60},
};
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
const res::DialogTemplate kDialogs[] = {
    {kHostId, 0x0409, kPopup, 0, 0, 0, 160, 120, u"Host", 9, u"MS UI Gothic", kHostItems},
    {kBadHostId, 0x0409, kPopup, 0, 0, 0, 160, 120, u"Host", 9, u"MS UI Gothic", kBadHostItems},
};
// Only the dialog table is filled in. The fixture registers it, so both templates can be found by
// id during each test.
const res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// The host's wrapper of the test control: calls by DISPID.
class CTestCtlWrapper : public CWnd {
public:
    // The result starts at -99, a value no test expects from the control, so a call that never
    // fills it in cannot pass for a real answer of -1, 0 or 1.
    LONG Hold(IUnknown* object) {
        LONG result = -99;
        InvokeHelper(dispidHold, DISPATCH_METHOD, VT_I4, &result, object);
        return result;
    }
    LONG Drop() {
        LONG result = -99;
        InvokeHelper(dispidDrop, DISPATCH_METHOD, VT_I4, &result);
        return result;
    }
    LONG Get(DISPID dispid) {
        LONG result = -99;
        GetProperty(dispid, VT_I4, &result);
        return result;
    }
};

// One received event: the two arguments the control passed, and the thread the handler ran on.
struct Ping {
    BOOL here;
    LONG code;
    DWORD thread;
};

class CTestHostDlg : public CDialog {
public:
    // DoModal takes its template from this id; Create is given its own, so the modeless tests name
    // the id there.
    explicit CTestHostDlg(UINT id = kHostId) : CDialog(id) {}

    CTestCtlWrapper m_ctl;
    // The control's size as read once in OnInitDialog; later changes to its properties do not show
    // here.
    LONG m_width = 0;
    LONG m_height = 0;
    std::vector<Ping> m_pings;
    int m_done = 0;

protected:
    // Ties m_ctl to the control's window. Until this exchange has run, m_ctl has no control to
    // call.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kCtlId, m_ctl); }
    BOOL OnInitDialog() override {
        // The base class must go first: it runs the data exchange that attaches m_ctl, which the
        // property reads below depend on.
        CDialog::OnInitDialog();
        // The host's own sizing: the control at its size, the client area around it.
        m_width = m_ctl.Get(dispidWidth);
        m_height = m_ctl.Get(dispidHeight);
        RECT at{};
        m_ctl.GetWindowRect(&at);
        // GetWindowRect answers in screen coordinates, but a child window is moved in its parent's
        // client coordinates.
        ScreenToClient(&at);
        m_ctl.MoveWindow(at.left, at.top, m_width, m_height, TRUE);
        RECT window{}, client{};
        GetWindowRect(&window);
        GetClientRect(&client);
        // The window's outer size is the wanted client size plus what borders and caption take,
        // which is window size less client size. With a window 206 wide, a client area of 200 and
        // a control of 120, the new width is 120 + 206 - 200 = 126.
        SetWindowPos(nullptr, 0, 0, m_width + (window.right - window.left) - client.right,
                     m_height + (window.bottom - window.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        return TRUE;
    }
    // The thread is noted here, inside the handler, so a test can check where the event arrived
    // and not just where it was fired.
    void OnPing(BOOL here, LONG code) { m_pings.push_back({here, code, ::GetCurrentThreadId()}); }
    void OnDone() { ++m_done; }

    DECLARE_EVENTSINK_MAP()
};

// Events are matched by control id and event id. Only the template's control, kCtlId, is listed,
// so a control created under another id does not reach these handlers.
BEGIN_EVENTSINK_MAP(CTestHostDlg, CDialog)
    ON_EVENT(CTestHostDlg, kCtlId, eventidPing, &CTestHostDlg::OnPing)
    ON_EVENT(CTestHostDlg, kCtlId, eventidDone, &CTestHostDlg::OnDone)
END_EVENTSINK_MAP()

// A COM object handed to the control, counting its references.
class Counted final : public IUnknown {
public:
    // Starts at 1 for the test's own reference; a count of 2 therefore means the control holds one
    // more.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts down and never deletes, since the object lives on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// Runs the registration tool as a separate process on the built module. Empty options register it
// and "/u" unregisters it; the result is the status from std::system, 0 for success.
int RunRegsvr(const std::string& options) {
    const std::string command = (BinDir() / "qm-regsvr").string() + " " + options + " " +
                                (BinDir() / (std::string(kModule) + ".so")).string() + " >/dev/null";
    return std::system(command.c_str());
}

std::u16string ClassKey(REFCLSID clsid) { return u"CLSID\\" + GuidToWString(clsid); }

// Loads the module just for one call of a named export taking no arguments. A module that will not
// load and an export that is not found both give E_FAIL.
HRESULT CallExport(const char* name) {
    HMODULE module = LoadLibraryA(kModule);
    if (module == nullptr) return E_FAIL;
    auto entry = GetProcAddressAs<HRESULT (*)()>(module, name);
    // The call has to come before FreeLibrary, because the entry point is only valid while the
    // module is loaded.
    HRESULT hr = entry != nullptr ? entry() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

class MfcControlTest : public testing::Test {
protected:
    void SetUp() override {
        // S_OK and not S_FALSE: S_FALSE would mean COM was already initialised on this thread, for
        // example by a test that did not balance its call.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // Registered anew for each test, as the registration test leaves the module unregistered.
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    // A member, so the templates are registered before SetUp runs and stay until the fixture is
    // destroyed.
    qm::res::Registration m_resources{&kResources};
};

TEST_F(MfcControlTest, HostMakesTheControlFromItsTemplateWithItsStoredState) {
    CTestHostDlg host;
    // OnInitDialog has run by the time Create returns, so the sizes checked below are already
    // read.
    ASSERT_TRUE(host.Create(kHostId));
    HWND control = ::GetDlgItem(host.m_hWnd, kCtlId);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(host.m_ctl.m_hWnd, control);
    EXPECT_EQ(::GetParent(control), host.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(control));
    EXPECT_TRUE(::GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP);
    // The size the control took in its OnCreate, read right after creation.
    EXPECT_EQ(host.m_width, kTestCtlChildWidth);
    EXPECT_EQ(host.m_height, kTestCtlChildHeight);
    RECT client{}, rect{};
    host.GetClientRect(&client);
    EXPECT_EQ(client.right, kTestCtlChildWidth);
    EXPECT_EQ(client.bottom, kTestCtlChildHeight);
    ::GetWindowRect(control, &rect);
    EXPECT_EQ(rect.right - rect.left, kTestCtlChildWidth);
    // The stored state was loaded; loading leaves the control unmodified.
    EXPECT_EQ(host.m_ctl.Get(dispidMode), 3);
    EXPECT_EQ(host.m_ctl.Get(dispidModified), 0);
    EXPECT_EQ(host.m_ctl.SetProperty(dispidWidth, LONG(5)), S_OK);
    EXPECT_EQ(host.m_ctl.Get(dispidWidth), 5);
    EXPECT_EQ(host.m_ctl.Get(dispidModified), 1);
    // Putting a property does not resize the control's window.
    ::GetWindowRect(control, &rect);
    EXPECT_EQ(rect.right - rect.left, kTestCtlChildWidth);
    host.DestroyWindow();
    EXPECT_EQ(host.m_ctl.m_hWnd, nullptr);
}

TEST_F(MfcControlTest, ControlMadeByCodeStartsFromItsDefaultsAndPersistsItsState) {
    CTestHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    CTestCtlWrapper second;
    RECT rect{0, 0, 40, 30};
    // Made with no stored state and under id 1001, beside the template's control in the same host.
    ASSERT_TRUE(second.CreateControl(CLSID_TestCtl, nullptr, WS_VISIBLE, rect, &host, 1001));
    EXPECT_EQ(second.Get(dispidMode), 7);
    EXPECT_EQ(::GetDlgItem(host.m_hWnd, 1001), second.m_hWnd);
    // Its state saved into a bag: the version, the extent and its own value.
    CPropertyBagOnMap* bag = CPropertyBagOnMap::FromStrings({});
    IPersistPropertyBag* persist = nullptr;
    ASSERT_EQ(second.GetControlUnknown()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)),
              S_OK);
    // The last argument asks for every property, so Mode is written although it still has its
    // default value. The one before it clears the modified state.
    EXPECT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    persist->Release();
    ASSERT_NE(bag->Find(u"_Version"), nullptr);
    EXPECT_EQ(bag->Find(u"_Version")->lVal, 0x00010000);
    // 40 is the width of the rectangle the control was created with, converted from pixels.
    EXPECT_EQ(bag->Find(u"_ExtentX")->lVal, HimetricFromPixels(40));
    EXPECT_EQ(bag->Find(u"Mode")->lVal, 7);
    bag->Release();
    host.DestroyWindow();
    EXPECT_EQ(second.m_hWnd, nullptr);
}

TEST_F(MfcControlTest, MethodsTakeAComObjectAndGiveItBack) {
    CTestHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    Counted object;
    struct Case {
        IUnknown* argument;
        LONG result;
        ULONG refs;
    };
    // The rows run in order and build on each other. Null is refused with -1, the first real
    // object is taken with 0 and one added reference, and a second Hold while one is held answers
    // 1 and leaves the count at 2.
    const Case holds[] = {{nullptr, -1, 1}, {&object, 0, 2}, {&object, 1, 2}};
    for (const Case& c : holds) {
        EXPECT_EQ(host.m_ctl.Hold(c.argument), c.result);
        EXPECT_EQ(object.refs, c.refs);
    }
    // Giving the object back returns 0, drops the control's reference and fires the done event
    // once. The next Drop finds nothing held and returns 1.
    EXPECT_EQ(host.m_ctl.Drop(), 0);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(host.m_done, 1);
    EXPECT_EQ(host.m_ctl.Drop(), 1);
    // A member the control does not have leaves the result alone.
    LONG untouched = 42;
    EXPECT_EQ(host.m_ctl.InvokeHelper(99, DISPATCH_METHOD, VT_I4, &untouched), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(untouched, 42);
    // A held object the host never takes back is released with the control.
    EXPECT_EQ(host.m_ctl.Hold(&object), 0);
    // The object is declared after the host and so is destroyed before it. Destroying the window
    // here makes the control let go while the object still exists.
    host.DestroyWindow();
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(MfcControlTest, EventsReachTheHostOnItsThreadWhoeverFiresThem) {
    CTestHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    ASSERT_EQ(host.m_ctl.InvokeHelper(dispidFire, DISPATCH_METHOD, VT_EMPTY, nullptr, LONG(5)), S_OK);
    // No messages are pumped before this check: an event fired within the call has arrived when
    // the call returns.
    ASSERT_EQ(host.m_pings.size(), 1u);
    EXPECT_NE(host.m_pings[0].here, FALSE);
    EXPECT_EQ(host.m_pings[0].code, 5);
    // This call may return before its event arrives, so the test pumps messages until the second
    // ping is recorded.
    ASSERT_EQ(host.m_ctl.InvokeHelper(dispidFireLater, DISPATCH_METHOD, VT_EMPTY, nullptr, LONG(9)), S_OK);
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return host.m_pings.size() == 2; }));
    EXPECT_EQ(host.m_pings[1].here, FALSE);
    EXPECT_EQ(host.m_pings[1].code, 9);
    for (const Ping& ping : host.m_pings) EXPECT_EQ(ping.thread, ::GetCurrentThreadId());
    // Frozen events are dropped.
    IOleControl* control = nullptr;
    ASSERT_EQ(host.m_ctl.GetControlUnknown()->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)), S_OK);
    control->FreezeEvents(TRUE);
    host.m_ctl.InvokeHelper(dispidFire, DISPATCH_METHOD, VT_EMPTY, nullptr, LONG(6));
    control->FreezeEvents(FALSE);
    control->Release();
    // Checked after events are thawed: the ping fired while frozen was neither delivered nor
    // replayed by the thaw.
    EXPECT_EQ(host.m_pings.size(), 2u);
    host.DestroyWindow();
}

TEST_F(MfcControlTest, ControlDescribesItselfAndDrawsThroughItsView) {
    CTestHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    IUnknown* unknown = host.m_ctl.GetControlUnknown();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // Lower case on purpose: the state is stored under "Mode", and the name lookup must ignore
    // case.
    LPOLESTR name = const_cast<LPOLESTR>(u"mode");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, dispidMode);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);
    BSTR typeName = nullptr;
    // MEMBERID_NIL asks for the name of the type itself and not of a member. The caller owns the
    // returned string and frees it.
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(typeName), u"_DTestCtl");
    SysFreeString(typeName);
    info->Release();
    dispatch->Release();

    IOleObject* ole = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    // The same value as the registry's MiscStatus text: 0x20191 is 131473 in decimal.
    EXPECT_EQ(misc, 0x20191u);
    ole->Release();

    IViewObject* view = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
    HDC screen = ::GetDC(host.m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 20, 20);
    // The previous bitmap is kept so it can be selected back; a bitmap still selected into a
    // device context must not be deleted.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECTL bounds{0, 0, 20, 20};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(::GetPixel(memory, 10, 10), RGB(192, 192, 192));
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(host.m_hWnd, screen);
    view->Release();
    host.DestroyWindow();
}

TEST_F(MfcControlTest, PropertiesVerbShowsThePageInAModalFrame) {
    CTestHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    IOleObject* ole = nullptr;
    ASSERT_EQ(host.m_ctl.GetControlUnknown()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    bool pageSeen = false;
    // The hook runs while DoVerb is still inside the modal frame. It looks for the page among the
    // frame's children and then sends IDOK, which ends the frame and lets DoVerb return.
    qm::ui::ModalHook previous = qm::ui::SetModalDialogHook([&](HWND frame) {
        // The page is a child dialog of the frame, made from the module's template.
        for (HWND child = ::GetWindow(frame, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            WCHAR text[64] = {};
            // 0xFFFF is the usual id of a static label that has none of its own.
            HWND label = ::GetDlgItem(child, 0xFFFF);
            if (label != nullptr && ::GetWindowTextW(label, text, 64) > 0) pageSeen = std::u16string(text) == u"No properties.";
        }
        ::SendMessageW(frame, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host.m_hWnd, nullptr), S_OK);
    // The hook refers to locals of this test, so the previous one is put back before they go out
    // of scope.
    qm::ui::SetModalDialogHook(previous);
    EXPECT_TRUE(pageSeen);
    ole->Release();
    host.DestroyWindow();
}

TEST_F(MfcControlTest, ADialogWhoseControlCannotBeMadeIsNotCreated) {
    CTestHostDlg modeless(kBadHostId);
    EXPECT_FALSE(modeless.Create(kBadHostId));
    CTestHostDlg modal(kBadHostId);
    // -1 is DoModal's answer when the dialog could not be created, as distinct from a button's id.
    EXPECT_EQ(modal.DoModal(), -1);
}

TEST_F(MfcControlTest, ModuleStaysWhileAControlLivesAndUnloadsAfter) {
    {
        // The inner scope ends the host and its wrapper, and with them their hold on the control,
        // before the second attempt to unload the module.
        CTestHostDlg host;
        ASSERT_TRUE(host.Create(kHostId));
        // Asks COM to unload what is unused; the living control must keep its module loaded
        // through this.
        CoFreeUnusedLibraries();
        EXPECT_NE(GetModuleHandleA(kModule), nullptr);
        host.DestroyWindow();
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(kModule), nullptr);
}

TEST_F(MfcControlTest, RegistrationToolRegistersAndUnregistersTheModule) {
    // SetUp has already registered the module, so it is unregistered first; what is found
    // afterwards is then the tool's own work.
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_TestCtl)));
    ASSERT_EQ(RunRegsvr(""), 0);
    const std::u16string key = ClassKey(CLSID_TestCtl);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), u"TestCtl Control");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\ProgID"), kTestCtlProgId);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Control"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\MiscStatus\\1"), u"131473");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), GuidToWString(LIBID_TestCtlLib));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\Version"), u"1.0");
    auto bitmap = ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\ToolboxBitmap32");
    ASSERT_TRUE(bitmap.has_value());
    // Only the end is compared, because the path before it depends on where the module was built.
    EXPECT_TRUE(bitmap->ends_with(u".so, 2"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, std::u16string(kTestCtlProgId) + u"\\CLSID"), GuidToWString(CLSID_TestCtl));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, ClassKey(CLSID_TestCtlPropPage)), u"TestCtl Property Page");
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + GuidToWString(LIBID_TestCtlLib) + u"\\1.0"));

    ASSERT_EQ(RunRegsvr("/u"), 0);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_TestCtlPropPage)));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kTestCtlProgId));
    // The library's whole key must be gone, not just its 1.0 subkey.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + GuidToWString(LIBID_TestCtlLib)));
    // Unregistered, the control cannot be made.
    CTestHostDlg host;
    EXPECT_FALSE(host.Create(kHostId));
}

}  // namespace
}  // namespace qm::test
