// The set-up control as a host meets it: registered with the registration
// tool, made by class id from a dialog template, sized, started with the
// SDK's simulator root, ended, heard, and unloaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Resources.h"
#include "platform/base/Threads.h"
#include "platform/com/RegistryText.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/QuiescencePump.h"
#include "setupcontrol/control/QMSetupCtrl.h"
#include "setupcontrol/control/QMSetupVersion.h"
#include "setupcontrol/core/QMSetupIds.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "tests/support/ChildProgram.h"

namespace qm::test {
namespace {

using qm::com::ReadRegistryText;
using qm::com::RegistryKeyExists;

// The control's id ties together the template item, the DDX call and the event map; if one
// differs, the wrapper is not attached or the events do not arrive.
enum : UINT { kHostId = 102, kCtlId = 1000 };
// The extents are in hundredths of a millimetre, 2540 to the inch. At 96 dots per inch 19897 gives
// 752 pixels and 11060 gives 418, the frame size that the tests expect.
const WCHAR* const kStoredState[] = {u"_Version=65536", u"_ExtentX=19897", u"_ExtentY=11060"};
const res::DialogItem kHostItems[] = {
    {kCtlId, u"{94E9E54B-1F7F-4B13-883C-A93C6F5577B8}", nullptr, WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 320, 239,
     kStoredState},
};
const res::DialogTemplate kDialogs[] = {
    {kHostId, 0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, WS_EX_APPWINDOW, 0, 0, 320, 239,
     u"QM Setup", 9, u"MS UI Gothic", kHostItems},
};
// Only dialogs are supplied; the fixture registers this table so that CDialog can find the
// template by its id.
const res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// The host's wrapper: DISPIDs 1 to 4 of _DQMSetup.
class CQmsetupctrl1 : public CWnd {
public:
    LONG Start(LPUNKNOWN pSdk) {
        // No step expects -99, so a call that never reached the control cannot pass for an answer.
        LONG result = -99;
        InvokeHelper(dispidStart, DISPATCH_METHOD, VT_I4, &result, pSdk);
        return result;
    }
    LONG End() {
        LONG result = -99;
        InvokeHelper(dispidEnd, DISPATCH_METHOD, VT_I4, &result);
        return result;
    }
    LONG GetWidth() {
        LONG result = 0;
        GetProperty(dispidWidth, VT_I4, &result);
        return result;
    }
    LONG GetHeight() {
        LONG result = 0;
        GetProperty(dispidHeight, VT_I4, &result);
        return result;
    }
};

struct Heard {
    DISPID event;
    LONG value;
    // The thread on which the handler ran, kept to check that events raised on a worker are moved
    // to the host's thread.
    DWORD thread;
};

class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(kHostId) {}
    CQmsetupctrl1 m_ctl;
    LONG m_width = 0, m_height = 0;
    std::vector<Heard> m_heard;

protected:
    // Attaches the wrapper to the window that the template has already created; it does not create
    // a control of its own.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kCtlId, m_ctl); }
    BOOL OnInitDialog() override {
        // The base class runs the data exchange that attaches m_ctl, so it must come before the
        // size is read.
        CDialog::OnInitDialog();
        m_width = m_ctl.GetWidth();
        m_height = m_ctl.GetHeight();
        return TRUE;
    }
    void Note(DISPID event, LONG value) { m_heard.push_back({event, value, ::GetCurrentThreadId()}); }
    void OnEndNotice() { Note(eventidEndNotice, 0); }
    // The sign keeps both arguments in one number: an SDK error 7 is noted as 7, another error 7
    // as -7.
    void OnErrorNotice(BOOL isSdk, LONG code) { Note(eventidErrorNotice, isSdk ? code : -code); }
    void OnWindowStatus(BOOL show) { Note(eventidWindowStatus, show ? 1 : 0); }
    void OnWindowBusy(BOOL busy) { Note(eventidWindowBusy, busy ? 1 : 0); }

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CHostDlg, CDialog)
    ON_EVENT(CHostDlg, kCtlId, eventidEndNotice, &CHostDlg::OnEndNotice)
    ON_EVENT(CHostDlg, kCtlId, eventidErrorNotice, &CHostDlg::OnErrorNotice)
    ON_EVENT(CHostDlg, kCtlId, eventidWindowStatus, &CHostDlg::OnWindowStatus)
    ON_EVENT(CHostDlg, kCtlId, eventidWindowBusy, &CHostDlg::OnWindowBusy)
END_EVENTSINK_MAP()

int RunRegsvr(const std::string& options) {
    // With no options the tool registers the module, with "/u" it unregisters it. Only standard
    // output is thrown away, so error text still reaches the test's output.
    const std::string command =
        (BinDir() / "qm-regsvr").string() + " " + options + " " + (BinDir() / "QMSetup.so").string() + " >/dev/null";
    return std::system(command.c_str());
}

HRESULT CallExport(const char* module, const char* name) {
    HMODULE handle = LoadLibraryA(module);
    // A module that does not load and an export that is not found give the same E_FAIL, so a
    // failure here does not tell which it was.
    if (handle == nullptr) return E_FAIL;
    auto entry = GetProcAddressAs<HRESULT (*)()>(handle, name);
    HRESULT hr = entry != nullptr ? entry() : E_FAIL;
    // The module may be unloaded here, so neither the entry point nor anything in the module may
    // be used afterwards. It also keeps this helper from holding the module loaded, which the
    // unloading tests depend on.
    FreeLibrary(handle);
    return hr;
}

// A log that does not exist gives empty text, not a failure.
std::string LogText() {
    auto path = qm::HostPath(u"C:\\ProgramData\\Orvek\\Shared\\Data\\QMSetup\\Log\\QMSetup.log");
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An object that is no SDK root.
class NotTheSdk final : public IUnknown {
public:
    // The object lives on the test's stack, so Release only counts and never deletes. The count
    // starts at 1 for the test's own reference and must return to that.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown ? this : nullptr;
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

class QMSetupControlTest : public testing::Test {
protected:
    void SetUp() override {
        // S_OK is required, not just success: CoInitialize returns S_FALSE when the thread is
        // already initialised, which would mean that an earlier test left its own call unbalanced.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CallExport("QMSetup", "DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        // Modules without live objects are released while COM is still initialised on this thread.
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    // Being a member, the registration is in place before SetUp and lasts until after TearDown, so
    // it covers every dialog made in a test body.
    qm::res::Registration m_resources{&kResources};
};

TEST_F(QMSetupControlTest, RegistrationToolRegistersAndUnregistersTheModule) {
    ASSERT_EQ(RunRegsvr(""), 0);
    const std::u16string key = u"CLSID\\" + GuidToWString(CLSID_QMSetup);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), u"QMSetup Control");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\ProgID"), u"QMSETUP.QMSetupCtrl.1");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\MiscStatus\\1"), u"131473");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), GuidToWString(LIBID_QMSETUPLib));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Control"));
    const std::u16string page = u"CLSID\\" + GuidToWString(CLSID_QMSetupPropPage);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, page), u"QMSetup Property Page");
    const std::u16string lib = u"TypeLib\\" + GuidToWString(LIBID_QMSETUPLib);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, lib + u"\\1.0"), u"QMSetup ActiveX Control module");
    // The entries were read first, so their absence below is the work of this call.
    ASSERT_EQ(RunRegsvr("/u"), 0);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, page));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, lib));
    // The ProgID has a key of its own outside CLSID, which removing the class key would not take
    // along.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"QMSETUP.QMSetupCtrl.1"));
}

// The tool box shows the bitmap the registration names; the module must hold
// it, beside the wizard's busy picture.
TEST_F(QMSetupControlTest, TheModuleHoldsItsBitmaps) {
    ASSERT_EQ(RunRegsvr(""), 0);
    const auto named =
        ReadRegistryText(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToWString(CLSID_QMSetup) + u"\\ToolboxBitmap32");
    // The value ends in the bitmap's resource id after a comma. A missing value is caught first,
    // so that it is not dereferenced.
    ASSERT_TRUE(named && named->ends_with(u", 2"));
    HMODULE module = LoadLibraryA("QMSetup");
    ASSERT_NE(module, nullptr);
    const struct {
        UINT id;
        LONG width, height;
    } cases[] = {{IDB_QMSETUP, 16, 15}, {IDB_BUSY, 380, 170}};
    for (const auto& c : cases) {
        HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr) << c.id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, c.width) << c.id;
        EXPECT_EQ(info.bmHeight, c.height) << c.id;
        DeleteObject(bitmap);
    }
    FreeLibrary(module);
    ASSERT_EQ(RunRegsvr("/u"), 0);
}

TEST_F(QMSetupControlTest, HostReadsTheFrameSizeRightAfterCreation) {
    CHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    EXPECT_EQ(host.m_width, 752);
    EXPECT_EQ(host.m_height, 418);
    HWND control = ::GetDlgItem(host.m_hWnd, kCtlId);
    ASSERT_NE(control, nullptr);
    // The wizard's frame is the control's child window. Its outer rectangle must agree with the
    // size that the control reports, since the host sizes itself by that.
    HWND frame = ::GetWindow(control, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    RECT rect{};
    ::GetWindowRect(frame, &rect);
    EXPECT_EQ(rect.right - rect.left, 752);
    EXPECT_EQ(rect.bottom - rect.top, 418);
    host.DestroyWindow();
}

TEST_F(QMSetupControlTest, StartAndEndWithTheSimulatorRoot) {
    // Only the set-up control is registered by the fixture; the simulator root needs its own
    // module registered before it can be created.
    ASSERT_EQ(CallExport("OrvekQm", "DllRegisterServer"), S_OK);
    CHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    CComPtr<IOrvekQm> root;
    ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)), S_OK);
    NotTheSdk other;
    struct Step {
        const char* what;
        // Start and End share one signature so that both fit in the table; the lambdas capture
        // nothing and therefore convert to plain function pointers.
        LONG (*call)(CHostDlg&, IUnknown*);
        IUnknown* argument;
        LONG result;
    };
    auto start = [](CHostDlg& h, IUnknown* p) { return h.m_ctl.Start(p); };
    auto end = [](CHostDlg& h, IUnknown*) { return h.m_ctl.End(); };
    // The steps run in order on one control, and each depends on the state left by those before
    // it. End gives 1 when nothing runs, and Start gives 1 when something does, so the same number
    // has two meanings. A refused Start must leave the control able to start with the real root.
    const Step steps[] = {
        {"end before any start", end, nullptr, 1},
        {"start without the SDK", start, nullptr, -1},
        {"start with another object", start, &other, 2},
        {"start", start, root, 0},
        {"start while running", start, root, 1},
        {"end", end, nullptr, 0},
        {"end again", end, nullptr, 1},
        {"start after end", start, root, 0},
        {"end after restart", end, nullptr, 0},
    };
    for (const Step& s : steps) EXPECT_EQ(s.call(host, s.argument), s.result) << s.what;
    // The refused Start must have given back whatever reference it took.
    EXPECT_EQ(other.refs, 1u);
    const std::string log = LogText();
    EXPECT_NE(log.find("#### CQMSetupCtrl::Start  error !pSdk "), std::string::npos) << log;
    EXPECT_NE(log.find("#### CQMSetupCtrl::Start  error m_isRunning "), std::string::npos);
    EXPECT_NE(log.find("#### CQMSetupCtrl::Start  error pSdk->QueryInterface(&theApp.m_pOrvekQm) != S_OK "),
              std::string::npos);
    // Both refused Ends come while the log is closed (before the first Start, after an End), so
    // they leave no line.
    EXPECT_EQ(log.find("#### CQMSetupCtrl::End  error !m_isRunning "), std::string::npos);
    host.DestroyWindow();
}

TEST_F(QMSetupControlTest, EventsReachTheHostOnItsThread) {
    CHostDlg host;
    ASSERT_TRUE(host.Create(kHostId));
    // The wizard fires through the control object behind the window.
    auto* control = static_cast<CQMSetupCtrl*>(dynamic_cast<COleControl*>(CWnd::FromHandlePermanent(host.m_ctl.m_hWnd)));
    ASSERT_NE(control, nullptr);
    control->EndNotice();
    control->ErrorNotice(TRUE, 7);
    // These two events are raised off the host's thread, while the two above are raised on it;
    // both kinds must arrive in the same way.
    std::thread worker([control] {
        control->WindowBusy(TRUE);
        control->WindowStatus(FALSE);
    });
    // The pump comes before the join because the worker's events are handled on this thread, which
    // must keep taking messages until all four are in.
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return host.m_heard.size() == 4; }));
    worker.join();
    // The thread field is only filled in with 0 and is not compared; the loop checks the thread
    // against the current one.
    const Heard expected[] = {
        {eventidEndNotice, 0, 0}, {eventidErrorNotice, 7, 0}, {eventidWindowBusy, 1, 0}, {eventidWindowStatus, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.m_heard[i].event, expected[i].event);
        EXPECT_EQ(host.m_heard[i].value, expected[i].value);
        EXPECT_EQ(host.m_heard[i].thread, ::GetCurrentThreadId());
    }
    host.DestroyWindow();
}

TEST_F(QMSetupControlTest, NothingIsLeftWhenTheHostGoes) {
    {
        // The inner block destroys the dialog and its wrapper before the module is asked to go, as
        // a reference still held would keep it loaded.
        CHostDlg host;
        ASSERT_TRUE(host.Create(kHostId));
        EXPECT_NE(GetModuleHandleA("QMSetup"), nullptr);
        host.DestroyWindow();
    }
    // COM unloads a module only when the module itself agrees, so one leaked object or lock makes
    // the next check fail.
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA("QMSetup"), nullptr);
}

// The SDK module's device window class goes with the module: loaded again
// at another address, it would otherwise make windows with the old,
// unloaded procedure.
TEST_F(QMSetupControlTest, TheDeviceWindowClassGoesWithTheSdkModule) {
    ASSERT_EQ(CallExport("OrvekQm", "DllRegisterServer"), S_OK);
    {
        // The block's end releases the only reference to the root, without which the module could
        // not be unloaded below.
        CComPtr<IOrvekQm> root;
        ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)),
                  S_OK);
        WNDCLASSW wc{};
        // The class is looked up under the program's instance, not the module's, and the same
        // lookup is repeated after the unload.
        EXPECT_TRUE(GetClassInfoW(GetModuleHandleA(nullptr), u"OrvekQmDeviceWindow", &wc));
    }
    CoFreeUnusedLibraries();
    // If the module were still loaded, the missing class would not be tested at all, so the test
    // stops here.
    ASSERT_EQ(GetModuleHandleA("OrvekQm"), nullptr);
    WNDCLASSW wc{};
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleA(nullptr), u"OrvekQmDeviceWindow", &wc));
}

TEST(QMSetupVersionTest, FileVersionBecomesTheVersionText) {
    struct Case {
        const char16_t* fileVersion;
        bool ok;
        const char16_t* text;
    };
    // Four numbers are required, with or without blanks after the commas. With three, or none, the
    // function returns false and the text stays empty.
    const Case cases[] = {
        {u"2, 3, 1, 61", true, u"Ver. 2.3.1.61"},
        {u"1,0,0,1", true, u"Ver. 1.0.0.1"},
        {u"2, 3, 1", false, u""},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        std::u16string text;
        EXPECT_EQ(FormatVersionText(c.fileVersion, text), c.ok);
        EXPECT_EQ(text, c.text);
    }
    // The version is read from the module already in the process, so it has to be loaded first.
    HMODULE module = LoadLibraryA("QMSetup");
    ASSERT_NE(module, nullptr);
    std::u16string text;
    EXPECT_TRUE(ReadModuleVersionText(u"QMSetup.ocx", text));
    EXPECT_EQ(text, u"Ver. 1.0.0.1");
    FreeLibrary(module);
    // With the module gone the same call fails. Only the result is checked, as the text still held
    // the earlier version when the call was made.
    EXPECT_FALSE(ReadModuleVersionText(u"QMSetup.ocx", text));
}

}  // namespace
}  // namespace qm::test
