// The nosepiece against a fake device: the link, moves and steps by
// controller type with the interlock digit and the unsafe refusal, the
// probed range and the objectives' count, status lines, the control mode,
// and the objectives keeping the nosepiece alive.
#include "SDK/accessories/Nosepiece.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/SDK/accessories/TurretTestSupport.h"

namespace qm::test {
namespace {

// Fixture with a nosepiece, a fake device and the alert texts. Linking is left to the tests, since
// the controller type decides the probe and the move commands and must be set first. A test may
// release the nosepiece itself if it then sets the pointer to null.
class NosepieceTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterOrvekQmTypeLibrary();
        // Both simulator settings are global, so they are reset for every test.
        std::strcpy(simulator::Simulator().accessoryString, "1111110000000000");
        simulator::Simulator().intelligentNosepiece = false;
        CComObject<CNosepiece>::CreateInstance(&nosepiece);
        nosepiece->AddRef();
        device = MakeFakeNumberDevice();
        // The responder captures this fixture, so it must be removed before the fixture is
        // destroyed; TearDown does that first.
        sdk::SetAccessoryAlertResponder([this](const std::string& text) { alerts.push_back(text); });
    }
    void TearDown() override {
        sdk::SetAccessoryAlertResponder(nullptr);
        // Null once AnObjectiveOrAnEnumeratorKeepsTheNosepieceAlive has given up the reference
        // itself; releasing again would be one too many.
        if (nosepiece) {
            nosepiece->put__Device(nullptr);
            nosepiece->Release();
        }
    }
    void Link(EnumController type = QM_Controller) {
        // Unlinking first lets a test call Link again with another type: the type is changed while
        // nothing is linked, and the new link then probes with it.
        nosepiece->put__Device(nullptr);
        device->controllerType = type;
        ASSERT_EQ(nosepiece->put__Device(device), S_OK);
        device->ClearCommands();
    }
    HRESULT Line(const char* text) { return nosepiece->_OnStatusChanged(CComBSTR(text)); }
    CComVariant Member(HRESULT (STDMETHODCALLTYPE INosepiece::*getter)(VARIANT*)) {
        CComVariant parameter;
        EXPECT_EQ((static_cast<INosepiece*>(nosepiece)->*getter)(&parameter), S_OK);
        return parameter;
    }
    LONG Position() { return MemberEvents(Member(&INosepiece::get_Position)).Cached(); }
    LONG ErrorFlag() {
        // Starts at -1, so a getter that leaves the flag unwritten matches neither 0 nor 1.
        LONG flag = -1;
        nosepiece->get_IsNosepieceControlError(&flag);
        return flag;
    }
    CComPtr<IObjectives> Objectives() {
        CComPtr<IObjectives> objectives;
        EXPECT_EQ(nosepiece->get_Objectives(&objectives), S_OK);
        return objectives;
    }
    std::vector<std::string> Sent() { return device->Commands(); }

    CComObject<CNosepiece>* nosepiece = nullptr;
    CComPtr<FakeNumberDevice> device;
    std::vector<std::string> alerts;
};

TEST_F(NosepieceTest, LinkingProbesReadsTheControlModeAndLinksEveryObjective) {
    device->Answer("rRFR1", "1:1");
    device->Answer("rRFR2", "2:1");
    ASSERT_EQ(nosepiece->put__Device(device), S_OK);
    // DEVICEINDEX: only the simulator's nosepiece may be a coded one.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rIFA1", "GetStringData rIFB1", "GetStringData DEVICEINDEX",
                                                "GetStringData rRFR1", "GetStringData rRFR2"}));
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_IsMounted)).Cached(), StatusTrue);
    // The first flag stands for the Z limit and the second for skipping. Both answers end in 1,
    // which gives the combined mode.
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_NosepieceControl)).Cached(), ZLimitAndSkip);
    CComPtr<IObjectives> objectives = Objectives();
    // Objectives count from 1, and each must hold the device that was linked to the nosepiece.
    for (LONG i = 1; i <= 5; ++i) {
        CComPtr<IObjective> objective;
        ASSERT_EQ(objectives->get_Item(i, &objective), S_OK);
        CComPtr<IDevice> linked;
        EXPECT_EQ(objective->get__Device(&linked), S_OK) << i;
        EXPECT_EQ(linked.p, static_cast<IDevice*>(device.p)) << i;
        LONG position = 0;
        objective->get_Position(&position);
        EXPECT_EQ(position, i);
    }
}

// One move: controller type, firmware, stored control mode, interlock
// setting, the position it starts from, the target; what is sent, the result
// and where the nosepiece stands afterwards.
struct MoveCase {
    const char* name;
    EnumController type;
    const char* firmware;
    EnumNosepieceControl control;
    EnumStatus interlock;
    LONG from;
    LONG target;
    // Without the leading "SendStringData "; empty when the move must send nothing.
    std::vector<std::string> sent;
    HRESULT result;
    // The starting position again when the move is refused, except on QMOTYK_Controller, which
    // never gets to its starting position and stays at 0.
    LONG position;
};

// Adds the case parameter to the same fixture, so SetUp and TearDown run for each move.
class NosepieceMoves : public NosepieceTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(NosepieceMoves, SendTheControllersMoveAndKeepThePosition) {
    const MoveCase& c = GetParam();
    // Answered before Link, so the version is there whenever the nosepiece asks for it.
    device->Answer("GET_FIRM_VERSION", c.firmware);
    Link(c.type);
    // Through the controller's own move, where it has one.
    if (c.type != QMOTYK_Controller) {
        ASSERT_EQ(nosepiece->put__Position(c.from), S_OK);
    }
    // The result is not checked, because QMOTYK_Controller has no control mode to write and
    // returns E_NOTIMPL.
    nosepiece->put__NosepieceControl(c.control);
    // The interlock setting is stored on types 1, 2 and 4 only.
    const EnumController type = c.type;
    // The device poses as a QM_Controller just long enough to store the interlock.
    // ReadControllerType makes the nosepiece notice each switch without a new link, which would
    // probe again; the real type must be back before the move under test.
    device->controllerType = QM_Controller;
    nosepiece->ReadControllerType();
    nosepiece->put__IsInterlockEnabled(c.interlock);
    device->controllerType = type;
    nosepiece->ReadControllerType();
    device->ClearCommands();

    EXPECT_EQ(nosepiece->put__Value(c.target), c.result);
    std::vector<std::string> sent;
    // Reads are left out. The prefix is 15 characters long with its space, so substr(15) leaves
    // the bare command.
    for (const std::string& command : Sent())
        if (command.rfind("SendStringData ", 0) == 0) sent.push_back(command.substr(15));
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(Position(), c.position);
}

// QM_Controller and X_Controller get cRDM, the interlock digit and the position: 3 is 03 with the
// interlock enabled and 13 with it disabled. QM860PH_Controller with firmware 209 under ZLimit
// goes from 1 to 4 in three single steps and refuses 1 to 5 without sending. With firmware 210, or
// without the limit, the newer types move directly with cRDC. The last argument names the tests
// after their cases, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    ByControllerType, NosepieceMoves,
    testing::Values(
        MoveCase{"InterlockEnabledSendsDigit0", QM_Controller, "100", NosepieceControlNone, StatusTrue, 1, 3,
                 {"cRDM03"}, S_OK, 3},
        MoveCase{"InterlockDisabledSendsDigit1", X_Controller, "100", NosepieceControlNone, StatusFalse, 1, 3,
                 {"cRDM13"}, S_OK, 3},
        MoveCase{"AnUnknownInterlockSettingSendsNothing", QM_Controller, "100", NosepieceControlNone,
                 StatusUnknown, 2, 3, {}, kUnsafe, 2},
        MoveCase{"OldFirmwareStepsThreeTimesFrom1To4", QM860PH_Controller, "209", ZLimit, StatusTrue, 1, 4,
                 {"cRCW", "cRCW", "cRCW"}, S_OK, 4},
        MoveCase{"OldFirmwareRefusesFrom1To5", QM860PH_Controller, "209", ZLimit, StatusTrue, 1, 5, {}, kUnsafe, 1},
        MoveCase{"NewFirmwareUnderZLimitMovesDirectly", QMHRBSN_Controller, "210", ZLimit, StatusTrue, 1, 5,
                 {"cRDC5"}, S_OK, 5},
        MoveCase{"OtherMovesOfTheNewerTypesGoDirectly", QM860PH_Controller, "209", NosepieceControlNone,
                 StatusTrue, 2, 3, {"cRDC3"}, S_OK, 3},
        MoveCase{"TheNewestTypeCannotMove", QMOTYK_Controller, "100", NosepieceControlNone, StatusTrue, 1, 2, {},
                 static_cast<HRESULT>(E_NOTIMPL), 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(NosepieceTest, AnUnsafeRefusalOfTheCurrentPositionIsNoFailure) {
    Link();
    MemberEvents value(Member(&INosepiece::get_Value));
    ASSERT_EQ(nosepiece->put__Value(2), S_OK);
    EXPECT_EQ(value.sink.valueChanged, 1);
    // The position is already 2, and now the very command that led there is refused.
    device->Fail("cRDM02", kDeviceUnsafe);
    // The nosepiece stands where it was asked to go, so the refusal counts as success: no error
    // flag, and the value is announced a second time.
    EXPECT_EQ(nosepiece->put__Value(2), S_OK);
    EXPECT_EQ(ErrorFlag(), 0);
    EXPECT_EQ(value.sink.valueChanged, 2);

    device->Fail("cRDM03", kDeviceUnsafe);
    // For any other position the refusal is a failure. It sets the flag, keeps position 2 and
    // raises no event.
    EXPECT_EQ(nosepiece->put__Value(3), kUnsafe);
    EXPECT_EQ(ErrorFlag(), 1);
    EXPECT_EQ(Position(), 2);
    EXPECT_EQ(value.sink.valueChanged, 2);
    // The flag tells about the last move only.
    EXPECT_EQ(nosepiece->put__Value(4), S_OK);
    EXPECT_EQ(ErrorFlag(), 0);
}

TEST_F(NosepieceTest, StepsWrapAndTheLimitedReverseStops) {
    Link();
    ASSERT_EQ(nosepiece->put__Value(5), S_OK);
    // The range is 1 to 5, so a step forward from 5 lands on 1, and the reverse step goes back to
    // 5.
    EXPECT_EQ(nosepiece->Forward(), S_OK);
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(nosepiece->Reverse(), S_OK);
    EXPECT_EQ(Position(), 5);
    EXPECT_EQ(nosepiece->LimitedReverse(), E_NOTIMPL);
    // The trailing 0 is the interlock digit of a step with the interlock enabled.
    device->Fail("cRCW0", kDeviceUnsafe);
    EXPECT_EQ(nosepiece->Forward(), kUnsafe);
    EXPECT_EQ(ErrorFlag(), 1);
    EXPECT_EQ(Position(), 5);

    Link(QM860PH_Controller);
    ASSERT_EQ(nosepiece->put__Value(1), S_OK);
    // Reverse would wrap from 1 to the last position; the limited one succeeds and stays at 1.
    EXPECT_EQ(nosepiece->LimitedReverse(), S_OK);
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(nosepiece->Forward(), S_OK);
    // This type's step command has no interlock digit, so the failure set for cRCW0 above does not
    // match it.
    EXPECT_EQ(Sent().back(), "SendStringData cRCW");
}

TEST_F(NosepieceTest, TheProbedRangeWidensThePositionsButNotTheCollection) {
    device->Answer("rIFB1", "1:1,9,1");
    Link();
    MemberEvents position(Member(&INosepiece::get_Position));
    // The range follows the probe, 1 to 9, while the collection keeps its five objectives and item
    // 6 is refused.
    EXPECT_EQ(position.Range(), (std::pair<LONG, LONG>{1, 9}));
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_UpperLimit)).Cached(), 9);
    CComPtr<IObjectives> objectives = Objectives();
    LONG count = 0;
    objectives->get_Count(&count);
    EXPECT_EQ(count, 5);
    CComPtr<IObjective> objective;
    EXPECT_EQ(objectives->get_Item(6, &objective), E_FAIL);

    // A smaller turret narrows the collection, and the range change is announced.
    device->Answer("rIFB1", "1:1,3,1");
    EnumStatus mounted = StatusUnknown;
    // Asking for the mounting probes again and takes over the new range.
    EXPECT_EQ(nosepiece->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(position.sink.propertiesChanged, 1);
    // The same collection pointer as before now reports three, so the count is worked out when
    // asked for and not fixed when the collection is handed out.
    objectives->get_Count(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(objectives->get_Item(4, &objective), E_FAIL);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(objectives->get__NewEnum(&unknown), S_OK);
    CComQIPtr<IEnumVARIANT> items(unknown);
    // Uninitialized on purpose: Next fills in only the entries it counts in n.
    VARIANT fetched[5];
    ULONG n = 0;
    // Five were requested and three exist, which an enumerator reports as S_FALSE, not as an
    // error.
    EXPECT_EQ(items->Next(5, fetched, &n), S_FALSE);
    EXPECT_EQ(n, 3u);
    // Stops at n, because clearing an entry that was never filled would act on garbage.
    for (ULONG i = 0; i < n; ++i) VariantClear(&fetched[i]);
}

TEST_F(NosepieceTest, UnreadableOrFixedRanges) {
    device->Answer("rIFB1", "1:1,5");
    device->controllerType = QM_Controller;
    // The link itself succeeds although the range has no step. The error shows up when the
    // mounting is asked for.
    ASSERT_EQ(nosepiece->put__Device(device), S_OK);
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(nosepiece->get__IsMounted(&mounted), kBadResponse);
    EXPECT_EQ(alerts.back(), "rIFB1 command error [1:1,5]");
    // The mount answer was readable, so a bad range does not unmount the nosepiece.
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_IsMounted)).Cached(), StatusTrue);

    // The newest type's canned range has step 0: the position cannot be set.
    device->Answer("rIFB1", "1:1,5,0");
    EXPECT_EQ(nosepiece->get__IsMounted(&mounted), S_OK);
    EXPECT_TRUE(MemberEvents(Member(&INosepiece::get_Value)).ReadOnly());
    EXPECT_TRUE(MemberEvents(Member(&INosepiece::get_Position)).ReadOnly());

    // 7 is no mounting state the nosepiece knows, and it is reported as a bad answer rather than
    // taken as mounted.
    device->Answer("rIFA1", "1:7");
    EXPECT_EQ(nosepiece->get__IsMounted(&mounted), kBadResponse);
}

TEST_F(NosepieceTest, TheAutofocusControllerAsksForItsNosepiece) {
    // On this type rRCR decides the mounting: 0 means none, and 3 is refused as unreadable.
    device->Answer("rRCR", "0");
    Link(AF_Controller);
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_IsMounted)).Cached(), StatusFalse);
    device->Answer("rRCR", "3");
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(nosepiece->get__IsMounted(&mounted), kBadResponse);
    // Its nosepiece status lines are not taken.
    EXPECT_EQ(Line("DEVICE VALUE: NOSEPIECE ISMOUNTED 1"), S_OK);
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_IsMounted)).Cached(), StatusFalse);
    // Interlock settings are not kept here.
    EXPECT_EQ(nosepiece->DisableInterlock(), S_OK);
    EXPECT_EQ(MemberEvents(Member(&INosepiece::get_IsInterlockEnabled)).Cached(), StatusTrue);
}

TEST_F(NosepieceTest, StatusLines) {
    Link();
    MemberEvents position(Member(&INosepiece::get_Position));
    EXPECT_EQ(Line("DEVICE VALUE: NOSEPIECE POSITION 4"), S_OK);
    EXPECT_EQ(position.Cached(), 4);
    EXPECT_EQ(position.sink.valueChanged, 1);
    // Position 0 (between positions) is kept without an event.
    Line("DEVICE VALUE: NOSEPIECE POSITION 0");
    EXPECT_EQ(position.Cached(), 0);
    EXPECT_EQ(position.sink.valueChanged, 1);

    MemberEvents mounted(Member(&INosepiece::get_IsMounted));
    Line("DEVICE VALUE: NOSEPIECE ISMOUNTED 0");
    EXPECT_EQ(mounted.Cached(), StatusFalse);
    EXPECT_EQ(mounted.sink.valueChanged, 1);
    Line("DEVICE VALUE: NOSEPIECE POSITION 2");
    // Still 0 from the earlier line: positions are ignored while the nosepiece is unmounted.
    EXPECT_EQ(position.Cached(), 0);
    device->ClearCommands();
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    EXPECT_EQ(Sent().front(), "GetStringData rIFA1");
    // The new probe finds the nosepiece mounted and overrides the earlier ISMOUNTED 0.
    EXPECT_EQ(mounted.Cached(), StatusTrue);
}

// An empty list means the type cannot take a control mode, and the test then expects E_NOTIMPL.
struct ControlCase {
    EnumController type;
    EnumNosepieceControl mode;
    std::vector<std::string> sent;
};

TEST_F(NosepieceTest, TheControlModeIsWrittenAsTheControllerTakesIt) {
    // QM_Controller and QM720WKR_Controller take two commands, one flag each, so the flag that is
    // off is written as well: ZLimit is 1:1 and 2:0. AF_Controller gets only the first flag, even
    // for the combined mode, and QM860PH_Controller a single digit.
    const ControlCase cases[] = {
        {QM_Controller, ZLimit, {"cRFS1:1", "cRFS2:0"}},
        {QM720WKR_Controller, Skip, {"cRFS1:0", "cRFS2:1"}},
        {AF_Controller, ZLimitAndSkip, {"cRFS1:1"}},
        {QM860PH_Controller, Skip, {"cRFS0"}},
        {QMOTYK_Controller, ZLimit, {}},
    };
    for (const ControlCase& c : cases) {
        Link(c.type);
        const HRESULT expected = c.sent.empty() ? E_NOTIMPL : S_OK;
        EXPECT_EQ(nosepiece->put__NosepieceControl(c.mode), expected) << c.type;
        std::vector<std::string> sent;
        // There is no prefix test as in the move cases, so any read sent here would end up in the
        // list and fail the comparison.
        for (const std::string& command : Sent()) sent.push_back(command.substr(15));
        EXPECT_EQ(sent, c.sent) << c.type;
    }
    Link(QM_Controller);
    // 5 is outside the enum and is refused before anything is sent.
    EXPECT_EQ(nosepiece->put__NosepieceControl(static_cast<EnumNosepieceControl>(5)), kInvalidArg);
    EXPECT_TRUE(Sent().empty());

    device->Answer("rRFR1", "1:0");
    device->Answer("rRFR2", "2:1");
    EnumNosepieceControl mode = NosepieceControlUnknown;
    EXPECT_EQ(nosepiece->get__NosepieceControl(&mode), S_OK);
    // First flag 0 and second flag 1 make Skip, the reverse of the write above.
    EXPECT_EQ(mode, Skip);
    // The "1:" in front of the flag is missing, so the answer is rejected.
    device->Answer("rRFR1", "1");
    EXPECT_EQ(nosepiece->get__NosepieceControl(&mode), kBadResponse);
}

TEST_F(NosepieceTest, AnObjectiveOrAnEnumeratorKeepsTheNosepieceAlive) {
    Link();
    CComPtr<IObjectives> objectives = Objectives();
    // A raw pointer, so that the test can look at the count its last Release returns.
    IObjective* third = nullptr;
    ASSERT_EQ(objectives->get_Item(3, &third), S_OK);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(objectives->get__NewEnum(&unknown), S_OK);
    objectives.Release();
    // Gives up the fixture's own reference. From here on only the enumerator and the third
    // objective hold the nosepiece; the null pointer tells TearDown to leave it alone.
    nosepiece->put__Device(nullptr);
    nosepiece->Release();
    nosepiece = nullptr;

    // The enumerator still walks the live objectives of the released nosepiece.
    CComQIPtr<IEnumVARIANT> items(unknown);
    unknown.Release();
    CComVariant first;
    ULONG n = 0;
    EXPECT_EQ(items->Next(1, &first, &n), S_OK);
    LONG position = 0;
    CComQIPtr<IObjective>(first.pdispVal)->get_Position(&position);
    EXPECT_EQ(position, 1);
    // The fetched objective and the enumerator must go before the final check, or they would still
    // hold references to the nosepiece.
    first.Clear();
    items.Release();

    // The last reference is the objective's: its Release reports the owner's count.
    LONG thirdPosition = 0;
    third->get_Position(&thirdPosition);
    EXPECT_EQ(thirdPosition, 3);
    // Zero means nothing else was holding on, so the nosepiece goes away together with this
    // objective.
    EXPECT_EQ(third->Release(), 0u);
}

TEST_F(NosepieceTest, WithoutADevice) {
    LONG value = 0;
    EXPECT_EQ(nosepiece->get__Value(&value), kNoDevice);
    EXPECT_EQ(nosepiece->put__Value(2), kNoDevice);
    EXPECT_EQ(nosepiece->Forward(), kNoDevice);
    EnumNosepieceControl mode;
    EXPECT_EQ(nosepiece->get__NosepieceControl(&mode), kNoDevice);
    CComPtr<IObjective> objective;
    // The collection and its items are available without a device; only a read that needs the
    // controller fails.
    ASSERT_EQ(Objectives()->get_Item(1, &objective), S_OK);
    LONG code = 0;
    EXPECT_EQ(objective->get_Code(&code), kNoDevice);
    // The out value was 0 before the call, so the failed read itself wrote the -1.
    EXPECT_EQ(code, -1);
}

}  // namespace
}  // namespace qm::test
