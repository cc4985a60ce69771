#pragma once
// One SDK (its simulator or emulated controllers) with the set-up control
// embedded in a host window, its events heard: how the wizard's tests meet
// the control as its host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/mfc/OleInterfaces.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/control/QMSetupCtrl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/QMSetupIds.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardResources.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setupcontrol/core/SdkSession.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/support/ModuleRegistration.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/ScaleScope.h"
#include "tests/support/UiDriver.h"

namespace qm::test {

enum class Backend { Simulator, Emulator };

// The control's events as its host hears them: "EndNotice", "WindowBusy 1"...
class EventSink final : public IDispatch {
public:
    std::vector<std::string> events;
    // Called with each event as it fires, for what a test looks at just then.
    std::function<void(const std::string&)> onEvent;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DQMSetupEvents) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        static const char* const kNames[] = {"", "EndNotice", "ErrorNotice", "WindowStatus", "WindowBusy"};
        std::string text = dispid >= 1 && dispid <= 4 ? kNames[dispid] : "?";
        // Arguments come last first.
        for (UINT i = params != nullptr ? params->cArgs : 0; i > 0; --i) {
            VARIANT number;
            VariantInit(&number);
            VariantChangeType(&number, &params->rgvarg[i - 1], 0, VT_I4);
            text.append(" ").append(std::to_string(number.lVal == -1 ? 1 : number.lVal));
        }
        events.push_back(text);
        if (onEvent) onEvent(text);
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};

inline const qm::res::ModuleResources& WizardTestResources() {
    static const qm::res::ModuleResources resources{SetupStringTables(), {}, nullptr, WizardDialogs(), WizardImages()};
    return resources;
}

// One SDK with its simulator or one emulated controller, and the control
// embedded in a host window, its events heard.
class LoadSession {
public:
    // The simulator plays `type`; or `controllers` emulated controllers of
    // that type are plugged in, the SDK's slots 1, 2... With `autofocus`, a
    // controller of type 2 answers for its autofocus unit as the console
    // needs it.
    LoadSession(Backend backend, int type, int controllers = 1, bool autofocus = false) : m_backend(backend) {
        if (backend == Backend::Simulator) {
            WriteSimulatorType(type);
        } else {
            EXPECT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
            m_emulator = std::make_unique<qm::emulator::Emulator>();
            for (int i = 0; i < controllers; ++i) {
                auto& device = m_emulator->AddDevice(autofocus
                                                         ? qm::emulator::EmulatedDeviceConfig::ForAutofocusController(i)
                                                         : qm::emulator::EmulatedDeviceConfig::ForControllerType(type, i));
                device.WithModel([](qm::emulator::ControllerModel& model) { model.SetPassword("abc"); });
                if (i == 0) m_device = &device;
            }
        }
        RegisterParameterComponent();
        EXPECT_EQ(RegisterModule("OrvekQm"), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)),
                  S_OK);

        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QMSetupLoadTestHost";
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, u"QMSetupLoadTestHost", u"QM Setup", WS_POPUP | WS_VISIBLE, 0, 0, 752, 418, nullptr,
                                 nullptr, nullptr, nullptr);
        control = new CQMSetupCtrl;
        control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_ole));
        const RECT rect{0, 0, 752, 418};
        EXPECT_EQ(m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, m_host, &rect), S_OK);
        EXPECT_NE(control->m_pdlgMainControl, nullptr) << "the control makes its wizard frame";
        CComPtr<IConnectionPointContainer> container;
        m_ole->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        container->FindConnectionPoint(DIID__DQMSetupEvents, &m_point);
        m_point->Advise(&sink, &m_cookie);
    }

    ~LoadSession() {
        if (control != nullptr && control->m_isRunning) control->End();
        DestroyControl();
        root.Release();
        CoUninitialize();
        if (m_host != nullptr) ::DestroyWindow(m_host);
    }

    // The control's window goes (as when its host closes) and the object with it.
    void DestroyControl() {
        if (control == nullptr) return;
        m_point->Unadvise(m_cookie);
        m_point.Release();
        m_ole->Close(OLECLOSE_NOSAVE);
        m_ole.Release();
        control = nullptr;
        driver.Pump();
    }

    CDlgMainControl& Frame() { return *control->m_pdlgMainControl; }
    HWND Item(int id) { return ::GetDlgItem(Frame().m_hWnd, id); }
    int Page() { return Frame().CurrentPage() != nullptr ? Frame().CurrentPage()->GetPageId() : 0; }

    // Answers the next device chooser with list line `line`, or Cancel for -1.
    void ChooseDevice(int line, std::vector<std::u16string>* lines = nullptr, UINT* errorShown = nullptr) {
        driver.OnModalDialog([this, line, lines, errorShown](HWND dialog) {
            HWND list = UiDriver::Item(dialog, IDC_DEVICE_LIST);
            if (lines != nullptr) *lines = UiDriver::Items(list);
            if (errorShown != nullptr) *errorShown = Frame().m_nErrorId;
            if (line < 0) {
                EXPECT_TRUE(driver.Click(dialog, IDCANCEL));
                return;
            }
            EXPECT_TRUE(driver.SelectListItem(list, line));
            EXPECT_TRUE(driver.Click(dialog, IDOK));
        });
    }
    // Answers the next password question with `text`, or Cancel without one.
    void AnswerPassword(std::optional<std::u16string> text) {
        driver.OnModalDialog([this, text](HWND dialog) {
            if (!text) {
                EXPECT_TRUE(driver.Click(dialog, IDCANCEL));
                return;
            }
            if (!text->empty()) {
                EXPECT_TRUE(driver.Type(UiDriver::Item(dialog, IDC_PASSWORD_EDIT), *text));
            }
            EXPECT_TRUE(driver.Click(dialog, IDOK));
        });
    }

    // Waits until the load thread has reported and the password gate and
    // the first page have had their turn.
    bool WaitForLoad() {
        const bool reported = qm::ui::PumpUntil([this] {
            return control->m_pdlgMainControl == nullptr ||
                   (Frame().m_hLoadThread == nullptr && Frame().m_nTimer == 0 && !Frame().BusyRunning());
        });
        return reported && qm::ui::PumpUntilQuiescent();
    }

    // The first load of the only device, answering the password with
    // `password` when it is asked.
    // The load reads the whole set-up in paced exchanges; what it brings is
    // checked here, not its pauses, so it runs at scale 0 and the test goes
    // on at its own scale.
    void Load(std::optional<std::u16string> password = std::nullopt) {
        if (password) AnswerPassword(password);
        bool started = false;
        bool loaded = false;
        {
            qm::test::ScaleScope unpaced(0);
            started = control->Start(root) == 0;
            loaded = started && WaitForLoad();
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(loaded);
    }

    LONG CurrentSlot() {
        CComPtr<IOrvekQmDevice> device;
        LONG index = -1;
        if (SUCCEEDED(root->get_Device(&device)) && device != nullptr) device->get_Index(&index);
        return index;
    }
    bool Connected(IOrvekQmDevice* device) {
        LONG connected = 0;
        return device != nullptr && SUCCEEDED(device->get_Connected(&connected)) && connected != 0;
    }
    std::vector<std::string> Commands() {
        std::vector<std::string> texts;
        if (m_device != nullptr) {
            for (const auto& c : m_device->Commands()) texts.push_back(c.text);
        }
        return texts;
    }
    bool Sent(const std::string& text) {
        const auto texts = Commands();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    template <class Fn>
    auto Model(Fn fn) {
        decltype(fn(std::declval<qm::emulator::ControllerModel&>())) result{};
        m_device->WithModel([&](qm::emulator::ControllerModel& model) { result = fn(model); });
        return result;
    }
    size_t Count(const std::string& event) { return std::count(sink.events.begin(), sink.events.end(), event); }

    qm::res::Registration m_resources{&WizardTestResources()};
    UiDriver driver;
    EventSink sink;
    CComPtr<IOrvekQm> root;
    CQMSetupCtrl* control = nullptr;
    Backend m_backend;
    std::unique_ptr<qm::emulator::Emulator> m_emulator;
    qm::emulator::EmulatedDevice* m_device = nullptr;

private:
    HWND m_host = nullptr;
    CComPtr<IOleObject> m_ole;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

inline std::string BackendName(Backend backend) { return backend == Backend::Simulator ? "Simulator" : "Emulator"; }

}  // namespace qm::test
