// The bound controls on the SDK's own parameter objects: the transmitted
// lamp's switch and setting and the ND filter of a type-2 microscope, on
// the simulator and on an emulated controller, driven as a person would.
// Each run has a process of its own (the simulator reads its type when the
// module loads).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/QuiescencePump.h"
#include "tests/SDK/module/ClientParameters.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setupcontrol/core/SdkSession.h"
#include "tests/setupcontrol/wizard/BoundControlsDialog.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

enum class Played { Simulator, Emulator };

// A type-2 microscope with its SDK session, and the dialog of bound controls.
class Microscope {
public:
    // Plays the microscope, binds the controls and shows them.
    void Start(Played played) {
        if (played == Played::Emulator) {
            EXPECT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
            m_emulator = std::make_unique<qm::emulator::Emulator>();
            device = &m_emulator->AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(2));
        } else {
            WriteSimulatorType(2);
        }
        sdk.Start(played == Played::Simulator);
        ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
        CComPtr<IDiaLamp> dia;
        ASSERT_EQ(sdk.root->get_DiaLamp(&dia), S_OK);
        CComPtr<INDFilter> filter;
        ASSERT_EQ(sdk.root->get_NDFilter(&filter), S_OK);
        isOn = Parameter(dia.p, &IDiaLamp::get_IsOn);
        value = Parameter(dia.p, &IDiaLamp::get_Value);
        position = Parameter(filter.p, &INDFilter::get_Position);
        ASSERT_NE(isOn, nullptr);
        ASSERT_NE(value, nullptr);
        ASSERT_NE(position, nullptr);
        ASSERT_TRUE(dialog.Open());
        ASSERT_EQ(dialog.m_check.SetParameter(isOn), S_OK);
        ASSERT_EQ(dialog.m_slider.SetParameter(value), S_OK);
        ASSERT_EQ(dialog.m_combo.SetParameter(position), S_OK);
        ASSERT_TRUE(driver.Pump());
    }
    ~Microscope() {
        dialog.DestroyWindow();
        isOn.Release();
        value.Release();
        position.Release();
    }

    // The commands of one kind the controller received ("cLMC" for every voltage).
    std::size_t Sent(const std::string& head) const {
        if (device == nullptr) return 0;
        const auto texts = device->CommandTexts();
        return static_cast<std::size_t>(
            std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(head, 0) == 0; }));
    }
    qm::emulator::LampModel Lamps() const {
        qm::emulator::LampModel lamps;
        device->WithModel([&](qm::emulator::ControllerModel& model) { lamps = model.Lamps(); });
        return lamps;
    }
    HWND Check() const { return dialog.m_check.m_hWnd; }
    HWND Combo() const { return dialog.m_combo.m_hWnd; }
    HWND Slider() const { return dialog.m_slider.m_hWnd; }
    // The setting the slider's position stands for, in lamp steps.
    int SliderValue() const { return UiDriver::Position(Slider()) + dialog.m_slider.Offset(); }

    qm::res::Registration resources{&BoundControlsResources()};
    UiDriver driver;
    SdkSession sdk;
    qm::emulator::EmulatedDevice* device = nullptr;
    CComPtr<IQelParameter> isOn, value, position;
    CBoundControlsDlg dialog;

private:
    std::unique_ptr<qm::emulator::Emulator> m_emulator;
};

void DriveBoundControls(Played played) {
    Microscope m;
    m.Start(played);
    if (testing::Test::HasFatalFailure()) return;
    const bool emulated = played == Played::Emulator;
    ASSERT_TRUE(gdi::CaptureWindowToPng(m.dialog.m_hWnd,
                                        WizardArtifactPath(emulated ? "bound-controls-emulator.png"
                                                                    : "bound-controls-simulator.png")
                                            .c_str()));

    // The check box switches the lamp.
    EXPECT_EQ(UiDriver::Checked(m.Check()), 0);
    ASSERT_TRUE(m.driver.Click(m.Check()));
    EXPECT_EQ(ReadNumber(m.isOn), 1);
    if (emulated) {
        EXPECT_EQ(m.Sent("cLMS1"), 1u);
        EXPECT_TRUE(m.Lamps().DiaOn());
    }

    // A drag writes the setting once, at the release.
    const std::size_t before = m.Sent("cLMC");
    ASSERT_TRUE(m.driver.DragTrackbar(m.Slider(), 50));
    EXPECT_EQ(m.SliderValue(), static_cast<int>(ReadNumber(m.value)));
    if (emulated) {
        EXPECT_EQ(m.Sent("cLMC"), before + 1);
        EXPECT_EQ(m.Lamps().DiaTenths(), m.SliderValue());
    }

    // Page Down held moves one page step and writes on the release; three
    // presses move three.
    const int page = m.dialog.m_slider.PageStep();
    const int start = UiDriver::Position(m.Slider());
    ::SetFocus(m.Slider());
    ASSERT_TRUE(m.driver.HoldKey(VK_NEXT, 6));
    EXPECT_EQ(UiDriver::Position(m.Slider()), start + page);
    if (emulated) {
        EXPECT_EQ(m.Sent("cLMC"), before + 2);
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.driver.Key(VK_NEXT));
    EXPECT_EQ(UiDriver::Position(m.Slider()), start + 4 * page);
    EXPECT_EQ(static_cast<int>(ReadNumber(m.value)), m.SliderValue());
    if (emulated) {
        EXPECT_EQ(m.Sent("cLMC"), before + 5);
        EXPECT_EQ(m.Lamps().DiaTenths(), m.SliderValue());
    }

    // The ND combo lists the filter's choices without the unknown one, and
    // choosing writes it.
    CComPtr<IQelEnumerationSet> set;
    ASSERT_EQ(m.position->get_EnumerationSet(&set), S_OK);
    LONG count = 0;
    set->get_Count(&count);
    std::vector<std::u16string> choices;
    for (LONG i = 1; i <= count; ++i) {
        QelEnumerationItem item{nullptr, {}};
        ASSERT_EQ(set->Item(i, &item), S_OK);
        if (item.Value.lVal != -1) choices.emplace_back(item.Text);
        SysFreeString(item.Text);
        VariantClear(&item.Value);
    }
    EXPECT_EQ(UiDriver::Items(m.Combo()), choices);
    const auto twelve = std::find(choices.begin(), choices.end(), u"12%");
    ASSERT_NE(twelve, choices.end());
    ASSERT_TRUE(m.driver.SelectComboItem(m.Combo(), static_cast<int>(twelve - choices.begin())));
    EXPECT_EQ(ReadNumber(m.position), 12);
    if (emulated) {
        EXPECT_EQ(m.Lamps().Transmission(), 12);
    }

    // A change made elsewhere moves each control: at the microscope on the
    // controller, through the SDK on the simulator.
    if (emulated) {
        m.device->AtTheMicroscope([](qm::emulator::ControllerModel& model) {
            model.Lamps().SetDiaOn(false);
            model.Lamps().SetDiaTenths(45);
            model.Lamps().SetTransmission(50);
        });
    } else {
        ASSERT_EQ(m.isOn->put_Value(CComVariant(0)), S_OK);
        ASSERT_EQ(m.value->put_Value(CComVariant(45)), S_OK);
        ASSERT_EQ(m.position->put_Value(CComVariant(50)), S_OK);
    }
    auto chosen = [&] {
        const int selected = UiDriver::Selection(m.Combo());
        return selected >= 0 ? UiDriver::Items(m.Combo())[static_cast<std::size_t>(selected)] : std::u16string();
    };
    EXPECT_TRUE(qm::ui::PumpUntil(
        [&] { return UiDriver::Checked(m.Check()) == 0 && m.SliderValue() == 45 && chosen() == u"50%"; }))
        << UiDriver::Checked(m.Check()) << " " << m.SliderValue() << " " << UiDriver::Selection(m.Combo());

    // Read-only disables a control at once, and enables it again.
    for (auto [parameter, window] : {std::pair{m.isOn.p, m.Check()}, {m.value.p, m.Slider()}, {m.position.p, m.Combo()}}) {
        ASSERT_EQ(parameter->put_IsReadOnly(VARIANT_TRUE), S_OK);
        ASSERT_TRUE(m.driver.Pump());
        EXPECT_FALSE(UiDriver::Enabled(window));
        ASSERT_EQ(parameter->put_IsReadOnly(VARIANT_FALSE), S_OK);
        ASSERT_TRUE(m.driver.Pump());
        EXPECT_TRUE(UiDriver::Enabled(window));
    }
}

using BoundControlsSdkTest = SetupAppFixture;

TEST_F(BoundControlsSdkTest, OnTheSimulator) {
    InChildProcess([] { DriveBoundControls(Played::Simulator); });
}

TEST_F(BoundControlsSdkTest, OnAnEmulatedController) {
    InChildProcess([] { DriveBoundControls(Played::Emulator); });
}

}  // namespace
}  // namespace qm::test
