// A client program working the illumination: the root object by its ProgID,
// its lamps, ND filter, epi shutter and epi aperture stop, their members
// through their interfaces, through IDispatch by name and through their
// parameter objects. One contract, run on the simulator and on an emulated
// controller of the same composition; on the controller a change the
// controller reports in its status block reaches the parameter's sink too.
#include <gtest/gtest.h>

#include <memory>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/SDK/module/ClientParameters.h"
#include "tests/SDK/module/PlayedSession.h"
#include "tests/SDK/module/ValueChangedSink.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "SDK/accessories/LampProtocol.h"
#include "tests/emulator/LampModel.h"

namespace {

using qm::emulator::LampModel;
using qm::test::Parameter;
using qm::test::Read;
using qm::test::ReadNumber;
namespace lamp = qm::lamp;

constexpr HRESULT kNoAccessory = static_cast<HRESULT>(0xE00004BCu);

// Compositions of a type-1 controller: the reflected-light port (digit 1),
// the transmitted-light lamp (digit 2), the aperture stop (digit 4).
constexpr const char* kLamps = "1171111000000000";       // EPI halogen, DIA LED
constexpr const char* kOwnFibre = "1421111000000000";    // the maker's fibre, DIA halogen
constexpr const char* kOutsideFibre = "1321111000000000";
constexpr const char* kNothing = "1000001000000000";

// The parameter: on the simulator or on an emulated controller.
class IlluminationClient : public testing::TestWithParam<bool> {
protected:
    // The root of a microscope of that composition, its device connected.
    void Start(const char* composition) {
        if (Emulated()) {
            ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        }
        m_session = std::make_unique<qm::test::PlayedSession>(
            Emulated() ? qm::test::Played::Emulator : qm::test::Played::Simulator, 1, composition);
        m_controller = m_session->controller;
        // A class missing from the module fails here: nothing is skipped.
        ASSERT_TRUE(m_session->Start());
        ASSERT_EQ(m_session->IsSimulation(), !Emulated());
        root = m_session->Root();
        if (Emulated()) {
            ASSERT_TRUE(qm::ui::PumpUntilQuiescent());  // the first full report
        }
    }
    void TearDown() override {
        for (auto& [parameter, cookie] : m_advised) AtlUnadvise(parameter, IID_IQelParameterEvents, cookie);
        m_advised.clear();
        m_sinks.clear();
        root.Release();
        m_session.reset();
    }

    // A sink on the parameter for the rest of the test.
    qm::test::ValueChangedSink& Watch(IQelParameter* parameter) {
        m_sinks.push_back(std::make_unique<qm::test::ValueChangedSink>());
        DWORD cookie = 0;
        EXPECT_EQ(AtlAdvise(parameter, m_sinks.back().get(), IID_IQelParameterEvents, &cookie), S_OK);
        m_advised.emplace_back(parameter, cookie);
        return *m_sinks.back();
    }

    // A member reached through IDispatch by name.
    static HRESULT Call(IDispatch* object, const char16_t* name, WORD kind, std::vector<CComVariant> arguments,
                        VARIANT* result = nullptr) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{arguments.empty() ? nullptr : &arguments[0], kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                              static_cast<UINT>(arguments.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr);
    }

    // The controller changes on its own (a knob, a front panel): the line
    // its status block then carries reaches the sink on the thread pumping
    // the root.
    void ControllerDoes(const char* command, qm::test::ValueChangedSink& sink) {
        const int before = sink.valueChanged;
        std::vector<qm::emulator::StatusEdit> edits;
        m_controller->WithModel([&](qm::emulator::ControllerModel& model) {
            model.Answer(command);
            edits = model.TakeStatusChanges();
        });
        for (const auto& edit : edits) m_controller->SetStatusByte(edit.offset, edit.value);
        ASSERT_TRUE(qm::ui::PumpUntil([&] { return sink.valueChanged > before; }));
        EXPECT_EQ(sink.lastThread, GetCurrentThreadId());
    }
    bool Emulated() const { return GetParam(); }
    // The emulated controller's illumination.
    LampModel Lamps() {
        LampModel lamps;
        m_controller->WithModel([&](qm::emulator::ControllerModel& model) { lamps = model.Lamps(); });
        return lamps;
    }

    // Both lamps' members have one shape; the lamp and the status bytes of its channel.
    template <class I>
    void SwitchAndDim(I* lamp, bool led, const lamp::LampChannel& channel);
    void ShutterWith(const char* composition);

    CComPtr<IOrvekQm> root;
    qm::emulator::EmulatedDevice* m_controller = nullptr;

private:
    std::unique_ptr<qm::test::PlayedSession> m_session;
    std::vector<std::unique_ptr<qm::test::ValueChangedSink>> m_sinks;
    std::vector<std::pair<CComPtr<IQelParameter>, DWORD>> m_advised;
};

template <class I>
void IlluminationClient::SwitchAndDim(I* lamp, bool led, const lamp::LampChannel& channel) {
    CComPtr<IQelParameter> isOn = Parameter(lamp, &I::get_IsOn);
    CComPtr<IQelParameter> voltage = Parameter(lamp, &I::get_Voltage);
    CComPtr<IQelParameter> value = Parameter(lamp, &I::get_Value);
    qm::test::ValueChangedSink& onEvents = Watch(isOn);
    qm::test::ValueChangedSink& voltageEvents = Watch(voltage);
    EXPECT_EQ(ReadNumber(Parameter(lamp, &I::get_IsMounted)), 1);
    EXPECT_EQ(ReadNumber(Parameter(lamp, &I::get_LampType)), led ? 8 - 1 : 1);

    ASSERT_EQ(lamp->On(), S_OK);
    EXPECT_EQ(onEvents.valueChanged, 1);
    EXPECT_EQ(ReadNumber(isOn), 1);

    // Dimmed through the parameter object: a halogen lamp in volts, an LED in
    // steps. The lamp announces the new voltage, and so does the parameter
    // object its put.
    ASSERT_EQ(voltage->put_Value(CComVariant(led ? 40.0 : 5.3)), S_OK);
    EXPECT_EQ(voltageEvents.valueChanged, 2);
    EXPECT_DOUBLE_EQ(ReadNumber(voltage), led ? 40.0 : 5.3);
    EXPECT_EQ(ReadNumber(value), led ? 40 : 53);

    // Through IDispatch: a step up and off.
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(lamp->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(Call(dispatch, u"Increase", DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(ReadNumber(value), led ? 41 : 54);
    EXPECT_EQ(Call(dispatch, u"Off", DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(ReadNumber(isOn), 0);
    CComVariant name;
    EXPECT_EQ(Call(dispatch, u"Name", DISPATCH_PROPERTYGET, {}, &name), S_OK);

    if (!Emulated()) return;
    // The controller's own changes: 6.0 V on its dial, switched on at its panel.
    ControllerDoes((std::string(channel.setVolts) + "6.0").c_str(), voltageEvents);
    EXPECT_DOUBLE_EQ(ReadNumber(voltage), led ? 50.0 : 6.0);
    ControllerDoes((std::string(channel.setOn) + "1").c_str(), onEvents);
    EXPECT_EQ(ReadNumber(isOn), 1);
}

TEST_P(IlluminationClient, BothLampsSwitchAndDim) {
    Start(kLamps);
    if (HasFatalFailure()) return;
    CComPtr<IDiaLamp> dia;
    ASSERT_EQ(root->get_DiaLamp(&dia), S_OK);
    SwitchAndDim(dia.p, true, qm::lamp::kDiaChannel);
    CComPtr<IEpiLamp> epi;
    ASSERT_EQ(root->get_EpiLamp(&epi), S_OK);
    SwitchAndDim(epi.p, false, qm::lamp::kEpiChannel);
    if (Emulated()) {
        EXPECT_TRUE(Lamps().DiaOn());
        EXPECT_EQ(Lamps().EpiTenths(), 60);  // the controller's own setting
    }
}

TEST_P(IlluminationClient, NDFilterSetsItsTransmission) {
    Start(kOwnFibre);
    if (HasFatalFailure()) return;
    CComPtr<INDFilter> filter;
    ASSERT_EQ(root->get_NDFilter(&filter), S_OK);
    EXPECT_EQ(ReadNumber(Parameter(filter.p, &INDFilter::get_IsMounted)), 1);
    EXPECT_EQ(ReadNumber(Parameter(filter.p, &INDFilter::get_FiberType)), 4);
    CComPtr<IQelParameter> position = Parameter(filter.p, &INDFilter::get_Position);
    CComPtr<IQelParameter> transmission = Parameter(filter.p, &INDFilter::get_Transmission);
    qm::test::ValueChangedSink& events = Watch(transmission);

    ASSERT_EQ(position->put_Value(CComVariant(12)), S_OK);
    EXPECT_EQ(events.valueChanged, 1);  // the filter's; the put's own is Position's
    EXPECT_EQ(ReadNumber(transmission), 12.0);
    ASSERT_EQ(filter->Increase(), S_OK);
    EXPECT_EQ(ReadNumber(position), 25);

    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(filter->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(Call(dispatch, u"Position", DISPATCH_PROPERTYPUT, {CComVariant(6)}), S_OK);
    EXPECT_EQ(ReadNumber(transmission), 6.0);
    if (!Emulated()) return;
    EXPECT_EQ(Lamps().Transmission(), 6);
    ControllerDoes("cLRE  50", events);
    EXPECT_EQ(ReadNumber(transmission), 50.0);
}

void IlluminationClient::ShutterWith(const char* composition) {
    Start(composition);
    if (HasFatalFailure()) return;
    CComPtr<IEpiShutter> shutter;
    ASSERT_EQ(root->get_EpiShutter(&shutter), S_OK);
    CComPtr<IQelParameter> opened = Parameter(shutter.p, &IEpiShutter::get_IsOpened);
    qm::test::ValueChangedSink& events = Watch(opened);
    ASSERT_EQ(shutter->Open(), S_OK);
    EXPECT_EQ(ReadNumber(opened), 1);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(shutter->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(Call(dispatch, u"Close", DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(ReadNumber(opened), 0);
    EXPECT_EQ(events.valueChanged, 2);

    LONG supported = 0;
    EXPECT_EQ(shutter->get_IsSupportedOpenWithTimer(&supported), S_OK);
    EXPECT_EQ(supported, 1);
    EXPECT_EQ(Call(dispatch, u"OpenWithTimer", DISPATCH_METHOD, {CComVariant(1500)}), S_OK);
    LONG open = -1;
    EXPECT_EQ(shutter->get_IsShutterOpen(&open), S_OK);
    if (!Emulated()) return;
    EXPECT_EQ(open, 1);  // the illuminator opened for its timer
    EXPECT_EQ(Lamps().TimerTenths(), 15);
    // The timed opening reaches the shutter's members through the status block.
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return events.valueChanged > 2; }));
    EXPECT_EQ(ReadNumber(opened), 1);
    ControllerDoes("cLRC0", events);
    EXPECT_EQ(ReadNumber(opened), 0);
}

TEST_P(IlluminationClient, ShutterOfTheMakersFibre) { ShutterWith(kOwnFibre); }
TEST_P(IlluminationClient, ShutterOfTheOutsideMakersFibre) { ShutterWith(kOutsideFibre); }

TEST_P(IlluminationClient, ApertureStopIsSet) {
    Start(kLamps);
    if (HasFatalFailure()) return;
    CComPtr<IEpiApertureStop> stop;
    ASSERT_EQ(root->get_EpiApertureStop(&stop), S_OK);
    CComPtr<IQelParameter> aperture = Parameter(stop.p, &IEpiApertureStop::get_ApertureStop);
    qm::test::ValueChangedSink& events = Watch(aperture);
    ASSERT_EQ(aperture->put_Value(CComVariant(4.3)), S_OK);
    EXPECT_EQ(events.valueChanged, 2);  // the stop's and the put's own
    EXPECT_DOUBLE_EQ(ReadNumber(aperture), 4.3);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(stop->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(Call(dispatch, u"Decrease", DISPATCH_METHOD, {}), S_OK);
    EXPECT_DOUBLE_EQ(ReadNumber(aperture), 4.2);
    if (!Emulated()) return;
    EXPECT_EQ(Lamps().ApertureTenths(), 42);
    ControllerDoes("cARC6.1", events);
    EXPECT_DOUBLE_EQ(ReadNumber(aperture), 6.1);
}

// Accessories the composition lacks: not mounted; what is sent to them is
// refused by a controller; the shutter has no illuminator to time.
TEST_P(IlluminationClient, AbsentAccessories) {
    Start(kNothing);
    if (HasFatalFailure()) return;
    CComPtr<IDiaLamp> dia;
    CComPtr<IEpiLamp> epi;
    CComPtr<INDFilter> filter;
    CComPtr<IEpiShutter> shutter;
    CComPtr<IEpiApertureStop> stop;
    ASSERT_EQ(root->get_DiaLamp(&dia), S_OK);
    ASSERT_EQ(root->get_EpiLamp(&epi), S_OK);
    ASSERT_EQ(root->get_NDFilter(&filter), S_OK);
    ASSERT_EQ(root->get_EpiShutter(&shutter), S_OK);
    ASSERT_EQ(root->get_EpiApertureStop(&stop), S_OK);
    for (IScopeAccessory* accessory : std::initializer_list<IScopeAccessory*>{dia, epi, filter, shutter, stop})
        EXPECT_EQ(ReadNumber(Parameter(accessory, &IScopeAccessory::get_IsMounted)), 0);
    EXPECT_EQ(shutter->OpenWithTimer(1000), E_NOTIMPL);
    LONG open = -1;
    EXPECT_EQ(shutter->get_IsShutterOpen(&open), E_NOTIMPL);
    const HRESULT refused = Emulated() ? kNoAccessory : S_OK;
    EXPECT_EQ(dia->On(), refused);
    EXPECT_EQ(epi->put__Value(50), refused);
    EXPECT_EQ(stop->Increase(), refused);
    EXPECT_EQ(shutter->Open(), refused);
}

INSTANTIATE_TEST_SUITE_P(Devices, IlluminationClient, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Emulated" : "Simulated");
                         });

}  // namespace
