// A client program working the DIC prism and the observation presets through
// the registered module: one contract run on the simulator and on an
// emulated controller of the same composition. The prism moves in steps and
// in phase and is calibrated; the presets object sets and reads back every
// kind of preset for a table of modes and units.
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

namespace qm::test {
namespace {

// A type-1 controller with both lamps, cube, aperture stop, focus and DIC
// prism; a type-4 controller with its lamps and cube.
constexpr const char* kFullType1 = "1411111000000000";
constexpr const char* kType4 = "1421100000000000";

// The test body calls Start itself, because the controller type and its composition differ from
// test to test. A fatal failure inside Start returns from Start alone, so a body has to look at
// HasFatalFailure before it touches root.
class PresetsClient : public testing::TestWithParam<Played> {
protected:
    // Builds the session, takes its controller pointer, starts it and fetches the root last. The
    // check on IsSimulation guards the whole run: a session that fell back to the other kind of
    // microscope would otherwise be measured against the wrong expectations.
    void Start(int controllerType, const char* composition) {
        m_session = std::make_unique<PlayedSession>(GetParam(), controllerType, composition);
        controller = m_session->controller;
        ASSERT_TRUE(m_session->Start());
        ASSERT_EQ(m_session->IsSimulation(), !Emulated());
        if (Emulated()) {
            ASSERT_TRUE(ui::PumpUntilQuiescent());
        }
        root = m_session->Root();
    }
    // Lets the root go before the session that supplied it. This also runs after a failed Start,
    // when root may still be null; releasing an empty CComPtr and resetting an empty unique_ptr
    // both do nothing.
    void TearDown() override {
        root.Release();
        m_session.reset();
    }
    bool Emulated() const { return GetParam() == Played::Emulator; }

    // Returns the lower limit at index 0 and the upper one at index 1, both converted in place to
    // doubles so that limits held as integers compare the same way. The limits are fetched anew at
    // every call, which matters because calibrating the prism shifts them.
    static std::vector<double> Range(IQelParameter* parameter) {
        CComVariant lower, upper;
        parameter->get_Minimum(&lower);
        parameter->get_Maximum(&upper);
        for (CComVariant* v : {&lower, &upper}) VariantChangeType(v, v, 0, VT_R8);
        return {lower.dblVal, upper.dblVal};
    }
    // WithModel hands the model to a callback, so the answer leaves through a captured local and
    // is returned by value. R cannot be deduced from a lambda passed as std::function, hence the
    // explicit FromModel<int> at the calls. Use it on the emulator alone, behind a check of
    // Emulated().
    template <class R>
    R FromModel(const std::function<R(emulator::ControllerModel&)>& read) {
        R result{};
        controller->WithModel([&](emulator::ControllerModel& model) { result = read(model); });
        return result;
    }

    CComPtr<IOrvekQm> root;
    // A borrowed pointer copied from the session in Start; the fixture does not delete it, and it
    // must not be used after TearDown has reset the session.
    emulator::EmulatedDevice* controller = nullptr;

private:
    std::unique_ptr<PlayedSession> m_session;
};

// The checks form one chain in which later expectations start from where the prism was left, so
// moves cannot be reordered or added without working the following numbers out again.
TEST_P(PresetsClient, DicPrismMovesInStepsAndPhase) {
    Start(1, kFullType1);
    if (HasFatalFailure()) return;
    CComPtr<IDICPrism> prism;
    ASSERT_EQ(root->get_DICPrism(&prism), S_OK);
    EXPECT_EQ(ReadNumber(Parameter(prism.p, &IDICPrism::get_IsMounted)), 1);
    CComPtr<IQelParameter> value = Parameter(prism.p, &IDICPrism::get_Value);
    CComPtr<IQelParameter> phase = Parameter(prism.p, &IDICPrism::get_PhaseDifference);
    // Phase counts in thousandths from the reference of 8286 steps: the lower limit -0.719 lies at
    // 8286 - 719 = 7567 steps and the upper limit 1.72 at 8286 + 1720 = 10006.
    EXPECT_NEAR(Range(phase)[0], -0.719, 1e-9);
    EXPECT_NEAR(Range(phase)[1], 1.72, 1e-9);

    // The steps follow from the phase as 8286 + 1000 * phase, for example 8286 - 250 = 8036 for
    // -0.25. The last row sits on the lower limit, and the Increase after the loop counts on
    // ending there.
    const struct {
        double phase;
        LONG steps;
    } moves[] = {{0.5, 8786}, {-0.25, 8036}, {0.0, 8286}, {-0.719, 7567}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.phase);
        ASSERT_EQ(phase->put_Value(CComVariant(m.phase)), S_OK);
        // Value and phase are two views of one prism position, so a write through the phase has to
        // show in both.
        EXPECT_EQ(ReadNumber(value), m.steps);
        EXPECT_NEAR(ReadNumber(phase), m.phase, 1e-9);
        if (Emulated()) {
            // Asks the model itself, which proves that the move arrived at the controller and was
            // not just remembered on the client's side.
            EXPECT_EQ(FromModel<int>([](auto& model) { return model.Dic().Steps(); }), m.steps);
        }
    }

    // One increase is one step: 7567, left by the last row of the table, becomes 7568.
    ASSERT_EQ(prism->Increase(), S_OK);
    EXPECT_EQ(ReadNumber(value), 7568);
    // Out of position reads as 0 steps with the flag raised. No separate call brings the prism
    // back: writing a step count such as 9000 is enough to clear the flag.
    ASSERT_EQ(prism->GoOutOfPosition(), S_OK);
    EXPECT_EQ(ReadNumber(value), 0);
    EXPECT_EQ(ReadNumber(Parameter(prism.p, &IDICPrism::get_IsOutOfPosition)), 1);
    ASSERT_EQ(value->put_Value(CComVariant(9000)), S_OK);
    EXPECT_EQ(ReadNumber(value), 9000);
    EXPECT_EQ(ReadNumber(Parameter(prism.p, &IDICPrism::get_IsOutOfPosition)), 0);

    CComPtr<IQelParameter> position = Parameter(prism.p, &IDICPrism::get_DICPosition);
    ASSERT_EQ(position->put_Value(CComVariant(2)), S_OK);
    EXPECT_EQ(ReadNumber(position), 2);
}

// Follows the reference through its three sources: a number given by the client, the present
// position, and the factory value. IsCalibration reads 1 while a client's reference is in force
// and 0 with the factory one.
TEST_P(PresetsClient, DicPrismCalibrates) {
    Start(1, kFullType1);
    if (HasFatalFailure()) return;
    CComPtr<IDICPrism> prism;
    ASSERT_EQ(root->get_DICPrism(&prism), S_OK);
    CComPtr<IQelParameter> phase = Parameter(prism.p, &IDICPrism::get_PhaseDifference);
    CComPtr<IQelParameter> calibrated = Parameter(prism.p, &IDICPrism::get_IsCalibration);
    EXPECT_EQ(ReadNumber(calibrated), 0);

    ASSERT_EQ(prism->SetDicCalibration(9000), S_OK);
    LONG reference = 0;
    EXPECT_EQ(prism->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 9000);
    EXPECT_EQ(ReadNumber(calibrated), 1);
    // The step limit stays at 7567 while the reference has moved to 9000, so the lower phase limit
    // becomes (7567 - 9000) / 1000 = -1.433.
    EXPECT_NEAR(Range(phase)[0], -1.433, 1e-9);
    // The same phase now lands elsewhere: 9000 - 250 = 8750 steps, where the factory reference
    // gave 8036 in the test above.
    ASSERT_EQ(phase->put_Value(CComVariant(-0.25)), S_OK);
    EXPECT_EQ(ReadNumber(Parameter(prism.p, &IDICPrism::get_Value)), 8750);

    // The controller takes the present steps as its reference.
    ASSERT_EQ(prism->put__Value(8500), S_OK);
    // Adjust takes no argument, so the 8500 steps have to be set beforehand. The present position
    // becomes the new zero, which is why the phase then reads 0.0 without a further move.
    ASSERT_EQ(prism->AdjustDicCalibration(), S_OK);
    EXPECT_EQ(prism->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 8500);
    EXPECT_NEAR(ReadNumber(phase), 0.0, 1e-9);

    ASSERT_EQ(prism->InitializeDicCalibration(), S_OK);
    EXPECT_EQ(prism->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 8286);
    EXPECT_EQ(ReadNumber(calibrated), 0);
    if (Emulated()) {
        EXPECT_EQ(FromModel<int>([](auto& model) { return model.Presets().Reference(); }), 8286);
    }
}

// Lets the tables and loops hold modes as plain numbers. It checks nothing, so a mode the
// controller refuses, such as 6 for the filter further down, goes through unchanged and is turned
// away by the call itself.
EnumObservationMode Mode(long m) { return static_cast<EnumObservationMode>(m); }

// Modes written as one hexadecimal digit, user modes and the lamp presets.
TEST_P(PresetsClient, ModesInterlocksAndLampPresetsReadBack) {
    Start(1, kFullType1);
    if (HasFatalFailure()) return;
    CComPtr<IPresets> presets;
    ASSERT_EQ(root->get_Presets(&presets), S_OK);

    // Modes 10 to 12 are in the table because they pass the decimal digits and need the letters A
    // to C when written as one hexadecimal digit.
    const struct {
        long mode, optional;
        EnumStatus interlock;
        LONG position;
    } definitions[] = {{7, 1, StatusTrue, 1}, {8, 5, StatusTrue, 2},  {9, 6, StatusTrue, 0},
                       {10, 0, StatusFalse, 0}, {11, 11, StatusTrue, 5}, {12, 10, StatusFalse, 4}};
    for (const auto& d : definitions) {
        SCOPED_TRACE(d.mode);
        ASSERT_EQ(presets->SetPresetModesEx(Mode(d.mode), static_cast<EnumOptionalObservationMode>(d.optional),
                                            d.interlock, d.position),
                  S_OK);
        EnumOptionalObservationMode optional{};
        // The starting values StatusUnknown and -1 match no row's expectation, so an output the
        // call left untouched shows up as a failure.
        EnumStatus interlock = StatusUnknown;
        LONG position = -1;
        ASSERT_EQ(presets->ReadPresetModesEx(Mode(d.mode), &optional, &interlock, &position), S_OK);
        EXPECT_EQ(optional, d.optional);
        // With optional mode 0 there is nothing to interlock or position, so both are expected to
        // read back cleared. The condition states this rule for any row added later with optional
        // 0, whatever else that row asks for.
        EXPECT_EQ(interlock, d.optional == 0 ? StatusFalse : d.interlock);
        EXPECT_EQ(position, d.optional == 0 ? 0 : d.position);
    }

    for (long mode : {1, 3, 5, 7, 10, 12})
        for (long preset : {0, 4, 8}) {
            // Packs both loop values into one number for the failure message: 1204 is mode 12 with
            // preset 4.
            SCOPED_TRACE(mode * 100 + preset);
            ASSERT_EQ(presets->SetLampPresets(Mode(mode), static_cast<EnumLampPresets>(preset)), S_OK);
            EnumLampPresets read{};
            ASSERT_EQ(presets->ReadLampPresets(Mode(mode), &read), S_OK);
            EXPECT_EQ(read, preset);
        }

    // Disabled comes before enabled, so the loop leaves the listed accessories enabled. The check
    // of the model's interlock 8 at the end of the test relies on that order.
    for (long accessory : {2, 3, 4, 5, 7, 8, 9, 10, 11})
        for (EnumInterlockMode mode : {InterlockDisabled, InterlockEnabled}) {
            SCOPED_TRACE(accessory);
            ASSERT_EQ(presets->SetInterlockMode(static_cast<EnumAccessory>(accessory), mode), S_OK);
            EnumInterlockMode read = static_cast<EnumInterlockMode>(-1);
            ASSERT_EQ(presets->ReadInterlockMode(static_cast<EnumAccessory>(accessory), &read), S_OK);
            EXPECT_EQ(read, mode);
        }

    // Writes through the parameter object and reads through the plain property, so the two routes
    // are shown to reach the same mode.
    CComPtr<IQelParameter> observation = Parameter(presets.p, &IPresets::get_ObservationMode);
    for (long mode : {2, 10, 12}) {
        ASSERT_EQ(observation->put_Value(CComVariant(static_cast<int>(mode))), S_OK);
        EnumObservationMode read{};
        ASSERT_EQ(presets->get__ObservationMode(&read), S_OK);
        EXPECT_EQ(read, mode);
    }
    // The initial mode is a setting apart from the current one: this loop ends at 11, yet the
    // model is still expected to report observation mode 12, the last value of the loop before.
    for (long mode : {0, 4, 11}) {
        ASSERT_EQ(presets->put__InitialMode(Mode(mode)), S_OK);
        EnumObservationMode read{};
        ASSERT_EQ(presets->get__InitialMode(&read), S_OK);
        EXPECT_EQ(read, mode);
    }
    ASSERT_EQ(presets->put__EpiDiaLampMode(EpiEnable), S_OK);
    EXPECT_EQ(ReadNumber(Parameter(presets.p, &IPresets::get_EpiDiaLampMode)), EpiEnable);
    if (Emulated()) {
        EXPECT_EQ(FromModel<int>([](auto& model) { return model.Presets().ObservationMode(); }), 12);
        EXPECT_EQ(FromModel<int>([](auto& model) { return model.Presets().Interlock(8); }), 1);
    }
}

// The controller keeps memorised and user values per unit, mode and
// objective; the simulator keeps none and answers every read with 0.
TEST_P(PresetsClient, MemorisedAndUserValuesAreStoredAndRecalled) {
    Start(1, kFullType1);
    if (HasFatalFailure()) return;
    CComPtr<IPresets> presets;
    ASSERT_EQ(root->get_Presets(&presets), S_OK);
    // The user column picks which of the two stores a row works on; set and read have to use the
    // same one. Position is the objective's place, and the last row also covers mode 0 with
    // position 0.
    const struct {
        long accessory, mode;
        LONG position;
        double value;
        bool user;
    } values[] = {
        {3, 1, 1, 6.5, false},  {5, 12, 5, 4.0, false}, {7, 10, 3, 2.4, false}, {8, 2, 2, 1500, false},
        {11, 4, 1, 25, false},  {10, 7, 4, -0.25, false}, {9, 3, 2, 0.5, false}, {3, 5, 2, 7.5, true},
        {7, 11, 4, 3.3, true},  {10, 8, 1, -0.25, true},  {11, 0, 0, 12, true},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.accessory * 100 + v.mode);
        const auto accessory = static_cast<EnumAccessory>(v.accessory);
        ASSERT_EQ(v.user ? presets->SetUserPresetsEx(accessory, Mode(v.mode), v.position, v.value)
                         : presets->SetMemorizedPresetsEx(accessory, Mode(v.mode), v.position, v.value),
                  S_OK);
        // Starts at -1 because the simulator's expected answer is 0.0: a read that wrote nothing
        // would otherwise pass there.
        double read = -1;
        ASSERT_EQ(v.user ? presets->ReadUserPresets(accessory, Mode(v.mode), v.position, &read)
                         : presets->ReadMemorizedPresets(accessory, Mode(v.mode), v.position, &read),
                  S_OK);
        EXPECT_NEAR(read, Emulated() ? v.value : 0.0, 1e-9);
    }
    // What follows compares stored values, and the simulator keeps none, so its run ends here.
    if (!Emulated()) return;

    // Adjust takes the present value, initialize restores the factory one.
    ASSERT_EQ(presets->AdjustMemorizedPresetsEx(AccessoryEpiLampVoltage, Mode(2), 3), S_OK);
    double read = 0;
    ASSERT_EQ(presets->ReadMemorizedPresets(AccessoryEpiLampVoltage, Mode(2), 3, &read), S_OK);
    // The model holds the lamp voltage as a whole number of tenths, so 65 there would be 6.5 here.
    // Dividing by 10.0 rather than 10 keeps the fraction.
    EXPECT_DOUBLE_EQ(read, FromModel<int>([](auto& model) { return model.Lamps().EpiTenths(); }) / 10.0);
    CComPtr<IDICPrism> prism;
    ASSERT_EQ(root->get_DICPrism(&prism), S_OK);
    // Puts the prism 500 steps above the factory reference, 8786 - 8286, which is the 0.5 that
    // both adjust calls below must pick up as the present shift.
    ASSERT_EQ(prism->put__Value(8786), S_OK);
    ASSERT_EQ(presets->AdjustMemorizedPresetsEx(AccessoryDICPrismShift, Mode(3), 1), S_OK);
    ASSERT_EQ(presets->ReadMemorizedPresets(AccessoryDICPrismShift, Mode(3), 1, &read), S_OK);
    EXPECT_DOUBLE_EQ(read, 0.5);
    ASSERT_EQ(presets->AdjustUserPresetsEx(AccessoryDICPrismShift, Mode(3), 1), S_OK);
    ASSERT_EQ(presets->ReadUserPresets(AccessoryDICPrismShift, Mode(3), 1, &read), S_OK);
    EXPECT_DOUBLE_EQ(read, 0.5);
    ASSERT_EQ(presets->InitializeMemorizedPresetsEx(AccessoryDICPrismShift, Mode(3), 1), S_OK);
    ASSERT_EQ(presets->ReadMemorizedPresets(AccessoryDICPrismShift, Mode(3), 1, &read), S_OK);
    EXPECT_DOUBLE_EQ(read, 0.0);
    // The factory value is not zero for this accessory, so 1.2 shows that initialize restores a
    // default and does more than clear the entry.
    ASSERT_EQ(presets->InitializeMemorizedPresetsEx(AccessoryEpiApertureStop, Mode(10), 3), S_OK);
    ASSERT_EQ(presets->ReadMemorizedPresets(AccessoryEpiApertureStop, Mode(10), 3, &read), S_OK);
    EXPECT_DOUBLE_EQ(read, 1.2);
    // A mode the controller does not know is refused, not stored.
    EXPECT_EQ(presets->SetMemorizedPresetsEx(AccessoryNDFilter, Mode(6), 1, 25), E_INVALIDARG);
}

TEST_P(PresetsClient, PerObjectivePresetsOfTheWideController) {
    Start(4, kType4);
    if (HasFatalFailure()) return;
    CComPtr<IPresets> presets;
    ASSERT_EQ(root->get_Presets(&presets), S_OK);
    // The filter has a column of its own for reading because it need not come back as written: 4
    // and 9 both read as 1, while 3 stays 3. The illuminant and aperture are expected unchanged.
    const struct {
        long mode;
        LONG position;
        long illuminant, aperture;
        LONG filter, filterRead;
    } cases[] = {{1, 1, 0, 0, 4, 1}, {2, 3, 4, 2, 1, 2}, {5, 5, 4, 1, 1, 4}, {7, 2, 8, 2, 3, 3}, {12, 4, 5, 0, 9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(presets->SetPresets(Mode(c.mode), c.position, static_cast<EnumIlluminantPresets>(c.illuminant),
                                      static_cast<EnumAperturePresets>(c.aperture), c.filter),
                  S_OK);
        EnumIlluminantPresets illuminant{};
        EnumAperturePresets aperture{};
        LONG filter = 0;
        ASSERT_EQ(presets->ReadPresets(Mode(c.mode), c.position, &illuminant, &aperture, &filter), S_OK);
        EXPECT_EQ(illuminant, c.illuminant);
        EXPECT_EQ(aperture, c.aperture);
        EXPECT_EQ(filter, c.filterRead);

        // The three last values are kept together for a mode and an objective. They differ from
        // each other and from the zeros the outputs start with, so a mixed-up order or an
        // unwritten output is noticed.
        ASSERT_EQ(presets->SetLastValue(Mode(c.mode), c.position, 6.0, 4.5, 2.4), S_OK);
        double epi = 0, dia = 0, stop = 0;
        ASSERT_EQ(presets->GetLastValue(Mode(c.mode), c.position, &epi, &dia, &stop), S_OK);
        EXPECT_DOUBLE_EQ(epi, 6.0);
        EXPECT_DOUBLE_EQ(dia, 4.5);
        EXPECT_DOUBLE_EQ(stop, 2.4);
    }
    LONG isDefault = -1;
    ASSERT_EQ(presets->IsDefault(Mode(15), 3, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 0);
    ASSERT_EQ(presets->SetPresetsToDefault(Mode(15), 3), S_OK);
    ASSERT_EQ(presets->IsDefault(Mode(15), 3, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 1);
    // Mode 7 at objective 2 was written in the loop above and must still count as changed:
    // resetting mode 15 at objective 3 does not spread to other entries.
    ASSERT_EQ(presets->IsDefault(Mode(7), 2, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 0);
    double value = 0;
    // Memorised values belong to the type-1 controller's tests above; on this type the call
    // answers E_NOTIMPL.
    EXPECT_EQ(presets->ReadMemorizedPresets(AccessoryNDFilter, Mode(1), 1, &value), E_NOTIMPL);
}

// The simulator reports nothing of its own; a controller moves the prism at
// its panel and the change reaches the client's sinks through the status block.
class PresetsControllerClient : public PresetsClient {};

TEST_P(PresetsControllerClient, ThePrismsOwnMovesReachTheClient) {
    Start(1, kFullType1);
    if (HasFatalFailure()) return;
    CComPtr<IDICPrism> prism;
    ASSERT_EQ(root->get_DICPrism(&prism), S_OK);
    CComPtr<IQelParameter> value = Parameter(prism.p, &IDICPrism::get_Value);
    CComPtr<IQelParameter> position = Parameter(prism.p, &IDICPrism::get_DICPosition);
    CComPtr<IQelParameter> isOut = Parameter(prism.p, &IDICPrism::get_IsOutOfPosition);
    ValueChangedSink valueEvents, positionEvents;
    DWORD valueCookie = 0, positionCookie = 0;
    // Both sinks are connected before the first move, since a change made earlier would raise no
    // event for them. The cookies are needed to disconnect them at the end.
    ASSERT_EQ(AtlAdvise(value, &valueEvents, IID_IQelParameterEvents, &valueCookie), S_OK);
    ASSERT_EQ(AtlAdvise(position, &positionEvents, IID_IQelParameterEvents, &positionCookie), S_OK);

    // Plays a move made at the microscope: the model carries out the command, the status bytes it
    // changed are written to the device, and the test pumps messages until the given sink has
    // counted another event.
    auto controllerDoes = [&](const char* command, ValueChangedSink& sink) {
        // The count is taken before the command, because the sink goes on counting across moves
        // and the wait needs a rise, not a fixed number.
        const int before = sink.valueChanged;
        std::vector<emulator::StatusEdit> edits;
        controller->WithModel([&](emulator::ControllerModel& model) {
            model.Answer(command);
            // Collected inside the same WithModel call as the command, so the edits are the ones
            // this command left. They are applied after the callback has returned.
            edits = model.TakeStatusChanges();
        });
        for (const auto& edit : edits) controller->SetStatusByte(edit.offset, edit.value);
        EXPECT_TRUE(ui::PumpUntil([&] { return sink.valueChanged > before; }));
        // The event has to arrive on the thread that connected the sink, which is the test's own.
        EXPECT_EQ(sink.lastThread, GetCurrentThreadId());
    };
    // The number is right-aligned in six characters, so 9000 takes two leading spaces and the 0
    // below takes five.
    controllerDoes("cDIE  9000", valueEvents);
    EXPECT_EQ(ReadNumber(value), 9000);
    controllerDoes("cDIE     0", valueEvents);
    EXPECT_EQ(ReadNumber(isOut), 1);
    controllerDoes("cDIA2", positionEvents);
    EXPECT_EQ(ReadNumber(position), 2);
    // The sinks are locals of this test, so they must be disconnected before it returns; otherwise
    // the parameters would keep connections to objects that are gone.
    AtlUnadvise(value, IID_IQelParameterEvents, valueCookie);
    AtlUnadvise(position, IID_IQelParameterEvents, positionCookie);
}

// A derived suite is instantiated on its own and does not inherit the tests of PresetsClient, so
// its single test runs on the emulator and nothing runs twice.
INSTANTIATE_TEST_SUITE_P(Played, PresetsControllerClient, testing::Values(Played::Emulator),
                         [](const auto&) { return "Emulator"; });

INSTANTIATE_TEST_SUITE_P(Played, PresetsClient, testing::Values(Played::Simulator, Played::Emulator),
                         [](const auto& info) { return PlayedName(info.param); });

}  // namespace
}  // namespace qm::test
