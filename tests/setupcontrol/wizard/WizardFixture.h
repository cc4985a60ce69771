#pragma once
// The wizard under the UI test driver: the control's resources, a stand-in
// for the control window that records the events, a device that says
// whether it is the simulator, and the frame made as the control makes it.
#include "platform/ui/gdi/DrawingLibraries.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/StringFunctions.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/MainControlSite.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardResources.h"
#include "tests/setupcontrol/core/FakeSdk.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/support/UiDriver.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {

inline std::string WizardArtifactPath(const std::string& name) {
    std::filesystem::path dir = QM_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// How many pixels of a kept picture `match`; 0 when it cannot be read. A
// test checks with it that the picture shows what it is kept for.
inline int PicturePixels(const std::string& path, const std::function<bool(COLORREF)>& match) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    int count = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
                const std::uint32_t p = row[x];
                if (match(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))) ++count;
            }
        }
    }
    cairo_surface_destroy(image);
    return count;
}
// Text ink: dark in every channel.
inline bool IsInk(COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; }

// A device that answers whether it is the simulator.
class SimulationFlagDevice : public FakeDeviceStubs {
public:
    SimulationFlagDevice(FakeScope scope, bool simulation) : FakeDeviceStubs(std::move(scope)), m_simulation(simulation) {}
    HRESULT STDMETHODCALLTYPE get_IsSimulation(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = m_simulation ? 1 : 0;
        return S_OK;
    }

private:
    bool m_simulation;
};

// The control window: a top-level window of the frame's size that records
// the events the frame fires.
class FakeControlWindow : public CWnd, public IMainControlSite {
public:
    FakeControlWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QMSetupTestControl";
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowExW(0, u"QMSetupTestControl", u"QMSetup", WS_POPUP | WS_VISIBLE, 0, 0, 752, 418,
                                    nullptr, nullptr, nullptr, nullptr);
        Attach(hwnd);
    }
    ~FakeControlWindow() override {
        if (m_hWnd != nullptr) ::DestroyWindow(Detach());
    }

    void FireEndNotice() override { m_events.push_back("EndNotice"); }
    void FireErrorNotice(BOOL isSdk, LONG code) override {
        m_events.push_back("ErrorNotice " + std::to_string(isSdk) + " " + std::to_string(code));
    }
    void FireWindowStatus(BOOL show) override { m_events.push_back("WindowStatus " + std::to_string(show)); }
    void FireWindowBusy(BOOL busy) override { m_events.push_back("WindowBusy " + std::to_string(busy)); }
    void MainControlDestroyed() override {
        m_events.push_back("destroyed");
        m_frame = nullptr;
    }

    std::vector<std::string> m_events;
    CDlgMainControl* m_frame = nullptr;
};

class WizardFixture : public SetupAppFixture {
protected:
    WizardFixture() : m_registration(&Resources()) {}
    ~WizardFixture() override {
        if (m_control.m_frame != nullptr) m_control.m_frame->DestroyWindow();
        SetDevice(std::nullopt);
        theApp.m_bPasswordAccepted = FALSE;
        theApp.m_nZDriveType = 0;
        theApp.m_strVersion.clear();
    }

    static const qm::res::ModuleResources& Resources() {
        static const qm::res::ModuleResources resources{SetupStringTables(), {}, nullptr, WizardDialogs(), WizardImages()};
        return resources;
    }

    // The application's device: none, the simulator or a real one. A real
    // one comes with the fake root, so that pages that exchange on leaving
    // (Accessories) let the frame go on.
    void SetDevice(std::optional<bool> simulation) {
        if (theApp.m_pDevice != nullptr) theApp.m_pDevice->Release();
        theApp.m_pDevice = simulation ? new SimulationFlagDevice(m_scope, *simulation) : nullptr;
        if (theApp.m_pOrvekQm != nullptr) theApp.m_pOrvekQm->Release();
        theApp.m_pOrvekQm = simulation && !*simulation ? new FakeRoot(m_scope) : nullptr;
    }
    // The set-up of a controller as a load leaves it.
    void Microscope(int type, bool realDevice, bool nosepiece, bool cube) {
        SetControllerType(type);
        SetDevice(!realDevice);
        theApp.m_SetupData.m_Setup.composeCurrent.bNosepiece = nosepiece;
        theApp.m_SetupData.m_Setup.composeCurrent.bFilterCube = cube;
        // The Accessories page sends the hand-set composition when it is left.
        theApp.m_SetupData.m_Setup.composeManual.bNosepiece = nosepiece;
        theApp.m_SetupData.m_Setup.composeManual.bFilterCube = cube;
    }

    CDlgMainControl& Open() {
        auto* frame = new CDlgMainControl;
        EXPECT_TRUE(frame->Create(&m_control));
        m_control.m_frame = frame;
        m_driver.Pump();
        return *frame;
    }
    // `page` made directly on the frame (opened when there is none), as the
    // frame makes it, for any controller type with a real device; its window.
    HWND ShowPageObject(CDlgSetupBase* page, int type) {
        if (m_control.m_frame == nullptr) Open();
        SetControllerType(type);
        SetDevice(false);
        EXPECT_TRUE(Frame().CreatePageObject(page));
        m_driver.Pump();
        return page->m_hWnd;
    }
    CDlgMainControl& Frame() { return *m_control.m_frame; }
    HWND Item(int id) { return ::GetDlgItem(Frame().m_hWnd, id); }
    int CurrentPage() { return Frame().CurrentPage() != nullptr ? Frame().CurrentPage()->GetPageId() : 0; }
    bool Click(int id) { return m_driver.Click(Item(id)); }
    COLORREF Pixel(int x, int y) { return qm::gdi::SurfacePixel(Frame().m_hWnd, x, y); }
    // A point inside a control's rectangle, in the frame's client coordinates.
    POINT Inside(int id, int dx, int dy) {
        RECT r = UiDriver::ScreenRect(Item(id));
        POINT p{r.left + dx, r.top + dy};
        ::ScreenToClient(Frame().m_hWnd, &p);
        return p;
    }

    qm::res::Registration m_registration;
    FakeScope m_scope = std::make_shared<FakeMicroscope>();
    FakeControlWindow m_control;
    UiDriver m_driver;
};

}  // namespace qm::test
