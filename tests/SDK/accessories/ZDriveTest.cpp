// The Z drive against a fake device object: moves with clipping, rounding
// and speed codes, the simulator's own updates, refusals, Z escape and
// refocus, software limits, the autofocus operations and the value lines.
#include "SDK/accessories/ZDrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/core/OrvekQmDispatch.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/com/TypeLib.h"
#include "tests/SDK/accessories/ErrorDescription.h"
#include "tests/SDK/accessories/AccessoryFixture.h"
#include "tests/SDK/accessories/FakeNumberDevice.h"
#include "tests/SDK/core/ParamTestOwner.h"

namespace qm::test {
namespace {

// The codes the drive itself returns. The fake device is made to fail with ORVEKQM_ERROR_ codes
// instead, and the tests expect the drive to map those.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);
constexpr HRESULT kUnsafe = static_cast<HRESULT>(0xE00004BEu);
constexpr HRESULT kBadPosition = static_cast<HRESULT>(0xE0000518u);

using ZFakeDevice = FakeNumberDevice;

// Each test gets its own drive and fake device, not yet linked. That leaves room to choose the
// focus digit, the simulation flag and the device's answers first, since linking already reads
// them.
class ZDriveTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterOrvekQmLibrary();
        SetFocusDigit('1');
        CComObject<CZDrive>::CreateInstance(&drive);
        // CreateInstance returns an object with a reference count of zero; this takes the
        // reference that TearDown releases.
        drive->AddRef();
        ZFakeDevice* fake = nullptr;
        ZFakeDevice::CreateInstance(&fake);
        // The smart pointer takes the fake's first reference and frees it with the fixture.
        device = fake;
        device->simulation = 1;
        // The responder captures this fixture, so TearDown has to clear it before the fixture goes
        // away.
        sdk::SetAccessoryAlertResponder([this](const std::string& text) { alerts.push_back(text); });
    }
    void TearDown() override {
        sdk::SetAccessoryAlertResponder(nullptr);
        // The link is taken down while the drive still exists; only then is the reference from
        // SetUp given back.
        drive->put__Device(nullptr);
        drive->Release();
    }
    // Rewrites the whole string and then the digit at index 5, so nothing from an earlier test
    // remains. In these tests '0' is no drive, '1' a plain focus drive and '2' an autofocus
    // module. A drive that is already linked has to be linked again to pick up a new digit.
    static void SetFocusDigit(char digit) {
        std::strcpy(simulator::Simulator().accessoryString, "1111100000000000");
        simulator::Simulator().accessoryString[5] = digit;
    }
    void Link() {
        ASSERT_EQ(drive->put__Device(device), S_OK);
        // Drops the queries that linking sends, so Sent() starts with what the test does next.
        device->ClearCommands();
    }
    // Hands the line straight to the drive's status handler, without passing through the fake
    // device.
    HRESULT Line(const char* text) {
        CComBSTR line(text);
        return drive->_OnStatusChanged(line);
    }
    // The cached values, read without a command.
    LONG Value() { return sdk::CachedLong(Member(&IZDrive::get_Value)); }
    double Position() { return sdk::CachedDouble(Member(&IZDrive::get_Position)); }
    // The variant gives up its reference on return, so the result relies on the drive holding the
    // same parameter object. Do not keep it beyond the drive's life.
    CQelParamMember& Member(HRESULT (STDMETHODCALLTYPE IZDrive::*getter)(VARIANT*)) {
        CComVariant parameter;
        (static_cast<IZDrive*>(drive)->*getter)(&parameter);
        return *static_cast<CQelParamMember*>(reinterpret_cast<IQelParameter*>(parameter.pdispVal));
    }
    IQelParameter* Parameter(HRESULT (STDMETHODCALLTYPE IZDrive::*getter)(VARIANT*)) {
        return Member(getter).Interface();
    }
    std::vector<std::string> Sent() { return device->Commands(); }

    CComObject<CZDrive>* drive = nullptr;
    CComPtr<ZFakeDevice> device;
    std::vector<std::string> alerts;
};

TEST_F(ZDriveTest, LinkingAProbedSimulatorReadsTheDrive) {
    // Links directly, because Link() would clear the very commands checked next.
    ASSERT_EQ(drive->put__Device(device), S_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rIFA8", "GetStringData rIFB8", "GetStringData rRAR",
                                                "GetStringData rSPR"}));
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(drive->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(mounted, StatusTrue);
    LONG af = -1;
    drive->get_IsSupportedAF(&af);
    // The focus digit from SetUp is '1', a plain drive, hence no autofocus support.
    EXPECT_EQ(af, 0);
    EXPECT_EQ(sdk::CachedLong(Member(&IZDrive::get_AfStatus)), AfStatusOutOfRange);
    // Position's range follows Value's from the start: -20000..380000 pulses at 20 per micrometre.
    CComVariant lower, upper;
    Parameter(&IZDrive::get_Position)->get_Minimum(&lower);
    Parameter(&IZDrive::get_Position)->get_Maximum(&upper);
    EXPECT_EQ(lower.dblVal, -1000.0);
    EXPECT_EQ(upper.dblVal, 19000.0);
}

// One move on the simulator: speed, the call, what is sent and where the drive ends.
struct MoveCase {
    const char* name;
    LONG speed;
    bool relative;
    LONG amount;
    const char* sent;  // null: nothing
    LONG value;
};

class ZDriveMoves : public ZDriveTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(ZDriveMoves, SendTheMoveAndUpdateTheSimulatedPosition) {
    const MoveCase& c = GetParam();
    Link();
    // Setting the speed sends nothing by itself: the expected list below holds the move alone.
    ASSERT_EQ(drive->put__Speed(static_cast<EnumSpeed>(c.speed)), S_OK);
    HRESULT hr = c.relative ? drive->MoveRelative(c.amount) : drive->MoveAbsolute(c.amount);
    // Takes any success code, not just S_OK, since the rows include clipped moves and one that
    // sends nothing.
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    std::vector<std::string> expected;
    if (c.sent) expected.push_back(std::string("SendStringData ") + c.sent);
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Value(), c.value);
    // 20 pulses make a micrometre, so 1000 pulses must show as 50.0 and -500 as -25.0.
    EXPECT_EQ(Position(), c.value / 20.0);
}

// Absolute and relative moves treat the travel limits differently. An absolute target is clipped
// before it is sent: 400000 goes out as 380000. A relative amount is sent whole, "ZMB  500000,1",
// and the simulated position is what stops at 380000. A new drive stands at 0, which is why an
// absolute move to 0 sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZDriveMoves,
    testing::Values(MoveCase{"Absolute", 1, false, 1000, "ZMA    1000,1", 1000},
                    MoveCase{"UnknownSpeedMovesAtOne", -1, false, 1000, "ZMA    1000,1", 1000},
                    MoveCase{"FastestSpeed", 7, false, -500, "ZMA    -500,7", -500},
                    MoveCase{"ClippedToTheRange", 1, false, 400000, "ZMA  380000,1", 380000},
                    MoveCase{"ClippedBelow", 0, false, -30000, "ZMA  -20000,0", -20000},
                    MoveCase{"CurrentValueSendsNothing", 1, false, 0, nullptr, 0},
                    MoveCase{"Relative", 3, true, 2500, "ZMB    2500,3", 2500},
                    MoveCase{"RelativeStopsAtTheUpperLimit", 1, true, 500000, "ZMB  500000,1", 380000},
                    MoveCase{"RelativeStopsAtTheLowerLimit", 1, true, -30000, "ZMB  -30000,1", -20000}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ZDriveTest, MovesRoundToTheProbedStep) {
    // Has to come before Link(), as the range and its step are read while linking. With step 10
    // the target 1234 becomes 1230.
    device->Answer("rIFB8", "8:  -20000,  380000,      10");
    Link();
    ASSERT_TRUE(SUCCEEDED(drive->MoveAbsolute(1234)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"SendStringData ZMA    1230,1"});
}

TEST_F(ZDriveTest, ARefusedMoveComesBackMappedWithItsDescriptionAndMovesNothing) {
    Link();
    // The failure is keyed by the exact command text, padding blanks included.
    device->Fail("ZMA    1000,1", ORVEKQM_ERROR_INVALIDARG);
    EXPECT_EQ(drive->put__Value(1000), static_cast<HRESULT>(0xE00004BBu));
    // The description is the status text the report left (the message
    // library's text for the code, when the library is installed).
    EXPECT_EQ(ErrorDescription(), drive->StatusText());
    // On the simulator an accepted move updates the value at once, so 0 shows that the refused one
    // did not.
    EXPECT_EQ(Value(), 0);
}

TEST_F(ZDriveTest, OnAControllerTheMoveWaitsForItsValueLine) {
    // Set before linking, so the drive is linked to a device that is not simulated and makes no
    // position updates of its own.
    device->simulation = 0;
    Link();
    ParamEventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(Parameter(&IZDrive::get_Position), &sink, IID_IQelParameterEvents, &cookie), S_OK);
    ASSERT_EQ(drive->MoveAbsolute(200000), S_OK);
    EXPECT_EQ(Position(), 0.0);
    // The move has already raised one event on Position although its cached number is still 0, so
    // the counts below go on from 1.
    EXPECT_EQ(sink.valueChanged, 1);

    // The line reporting the target brings Position along, though Value's
    // member already holds the target the move was given.
    Line("DEVICE VALUE: ZDRIVE POSITION  200000");
    EXPECT_EQ(Position(), 10000.0);
    EXPECT_EQ(sink.valueChanged, 2);

    // Beyond the travel it is clipped: 400000 pulses give 380000 and 19000 micrometres.
    Line("DEVICE VALUE: ZDRIVE POSITION  400000");
    EXPECT_EQ(Value(), 380000);
    EXPECT_EQ(Position(), 19000.0);
    EXPECT_EQ(sink.valueChanged, 3);
    Line("DEVICE VALUE: ZDRIVE POSITION  380000");
    EXPECT_EQ(sink.valueChanged, 3);  // nothing changed
    // Within the travel the number is just converted: -1000 / 20 = -50.
    Line("DEVICE VALUE: ZDRIVE POSITION  -1000");
    EXPECT_EQ(Position(), -50.0);
    // The sink lives on this function's stack and must be detached before it goes out of scope.
    AtlUnadvise(Parameter(&IZDrive::get_Position), IID_IQelParameterEvents, cookie);
}

// Escape reads the position and the software limits first, then moves up by 200000 pulses at speed
// 1. Refocus returns with an absolute move to where the drive stood before, here 0.
TEST_F(ZDriveTest, EscapeAndRefocus) {
    Link();
    ASSERT_EQ(drive->ZEscape(), S_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rSPR", "GetStringData rFLR8",
                                                "SendStringData ZMB  200000,1"}));
    EnumStatus escaped = StatusUnknown;
    drive->get__IsZEscape(&escaped);
    EXPECT_EQ(escaped, StatusTrue);

    device->ClearCommands();
    EXPECT_EQ(drive->ZEscape(), S_OK);  // already escaped: nothing moves
    // While escaped, the drive refuses absolute and relative moves itself; the empty command list
    // below shows that nothing reached the device.
    EXPECT_EQ(drive->put__Value(5), kUnsafe);
    EXPECT_EQ(drive->MoveRelative(5), kUnsafe);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(drive->AbortZ(), S_OK);  // still allowed

    device->ClearCommands();
    ASSERT_EQ(drive->Refocus(), S_OK);
    EXPECT_EQ(Sent(), std::vector<std::string>{"SendStringData ZMA       0,1"});
    EXPECT_EQ(Value(), 0);
    device->ClearCommands();
    EXPECT_EQ(drive->Refocus(), S_OK);  // not escaped: nothing sent
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // The escape flag takes a status value, and 2 is not one it accepts.
    EXPECT_EQ(drive->put__IsZEscape(static_cast<EnumStatus>(2)), E_INVALIDARG);
}

// From 200000 an escape would end at 400000, above the upper limit of 380000. The two reads still
// go out, because they supply the numbers for this check.
TEST_F(ZDriveTest, EscapeBeyondTheSoftwareUpperLimitMovesNothing) {
    Link();
    ASSERT_EQ(drive->MoveAbsolute(200000), S_OK);
    device->ClearCommands();
    EXPECT_EQ(drive->ZEscape(), kBadPosition);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rSPR", "GetStringData rFLR8"}));
    EnumStatus escaped = StatusUnknown;
    drive->get__IsZEscape(&escaped);
    EXPECT_EQ(escaped, StatusFalse);
}

TEST_F(ZDriveTest, AFailedRefocusLeavesTheDriveEscaped) {
    Link();
    ASSERT_EQ(drive->ZEscape(), S_OK);
    // Matches the return move to position 0 that Refocus is about to send.
    device->Fail("ZMA       0,1", ORVEKQM_ERROR_DEVICE);
    EXPECT_NE(drive->Refocus(), S_OK);
    EnumStatus escaped = StatusUnknown;
    drive->get__IsZEscape(&escaped);
    EXPECT_EQ(escaped, StatusTrue);
    // The escaped state still blocks moves, even one to the position Refocus was heading for.
    // Another Refocus is not blocked by this rule.
    EXPECT_EQ(drive->MoveAbsolute(0), kUnsafe);
}

// After each limit command the drive reads both limits back, and the stored limits and the range
// of Value follow. The lower limit -5000 therefore also becomes the minimum of Value.
TEST_F(ZDriveTest, SoftwareLimitsAreSentThenReadBack) {
    Link();
    ASSERT_EQ(drive->put__SoftwareLowerLimit(-5000), S_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cFLQ8:2,   -5000", "GetStringData rFLR8"}));
    LONG limit = 0;
    drive->get__LowerLimit(&limit);
    EXPECT_EQ(limit, -5000);
    CComVariant lower;
    Parameter(&IZDrive::get_Value)->get_Minimum(&lower);
    EXPECT_EQ(lower.lVal, -5000);

    // Through the parameter object, which clips to its range first.
    device->ClearCommands();
    CComVariant above(400000);
    EXPECT_TRUE(SUCCEEDED(drive->put_SoftwareUpperLimit(above)));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cFLP8:2,  380000", "GetStringData rFLR8"}));

    device->ClearCommands();
    // Moves off 0 first, so that the limit taken from the current position is a number of its own,
    // 1500.
    ASSERT_EQ(drive->MoveAbsolute(1500), S_OK);
    device->ClearCommands();
    ASSERT_EQ(drive->CurrentToSoftwareUpperLimit(), S_OK);
    ASSERT_EQ(drive->InitSoftwareLowerLimit(), S_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cFLP8:1", "GetStringData rFLR8",
                                                "SendStringData cFLQ8:0", "GetStringData rFLR8"}));
    drive->get__UpperLimit(&limit);
    EXPECT_EQ(limit, 1500);
    drive->get__LowerLimit(&limit);
    EXPECT_EQ(limit, -20000);
}

// Both replies give the same error code, but just the one that is long enough and lacks its comma
// raises an alert. "8:1," is rejected for its length before that.
TEST_F(ZDriveTest, UnreadableSoftwareLimits) {
    Link();
    LONG limit = 0;
    device->Answer("rFLR8", "8:380000");
    EXPECT_EQ(drive->get__SoftwareUpperLimit(&limit), kBadResponse);
    EXPECT_EQ(alerts, std::vector<std::string>{"rFLR8 parse error [8:380000]"});
    device->Answer("rFLR8", "8:1,");
    EXPECT_EQ(drive->get__SoftwareUpperLimit(&limit), kBadResponse);
    EXPECT_EQ(alerts.size(), 1u);  // too short: no alert

    // A failing read gives the stored limit on an autofocus module only.
    device->Fail("rFLR8", ORVEKQM_ERROR_DEVICE);
    EXPECT_EQ(drive->get__SoftwareUpperLimit(&limit), static_cast<HRESULT>(0xE00004B6u));
    // The new digit takes effect through the unlink and relink below; until then the drive counts
    // as a plain one.
    SetFocusDigit('2');
    drive->put__Device(nullptr);
    drive->put__Device(device);
    // Cleared so that 380000 can only have come from the call, which succeeds here although the
    // device read fails.
    limit = 0;
    EXPECT_EQ(drive->get__SoftwareUpperLimit(&limit), S_OK);
    EXPECT_EQ(limit, 380000);
}

// Without an autofocus module these calls end in E_NOTIMPL before anything is sent.
TEST_F(ZDriveTest, AutofocusNeedsAnAutofocusModule) {
    Link();  // a plain focus drive
    EnumAf mode = AfUnknown;
    EXPECT_EQ(drive->get__AF(&mode), E_NOTIMPL);
    EXPECT_EQ(drive->SearchAF(AfSearchMode1), E_NOTIMPL);
    EXPECT_EQ(drive->StopAF(), E_NOTIMPL);
    LONG offset = 0;
    EXPECT_EQ(drive->get__AfOffset(&offset), E_NOTIMPL);
    EXPECT_EQ(Sent(), std::vector<std::string>{});

    drive->put__Device(nullptr);
    // The missing device is reported ahead of the missing autofocus support: the same call gave
    // E_NOTIMPL while linked.
    EXPECT_EQ(drive->get__AF(&mode), kNoDevice);
    SetFocusDigit('2');
    Link();
    LONG supported = 0;
    drive->get_IsSupportedAF(&supported);
    EXPECT_EQ(supported, 1);
}

// One autofocus call on a simulated autofocus module and what it sends.
struct AfCase {
    const char* name;
    LONG afStatus;  // stored before the call
    // When set, the drive is put through a real ZEscape before the call.
    bool escaped;
    // Takes the drive as an argument because the table is built before any fixture exists.
    std::function<HRESULT(CZDrive&)> call;
    HRESULT result;
    std::vector<std::string> sent;
};

class ZDriveAutofocus : public ZDriveTest, public testing::WithParamInterface<AfCase> {};

TEST_P(ZDriveAutofocus, FollowsItsRules) {
    const AfCase& c = GetParam();
    SetFocusDigit('2');
    Link();
    if (c.escaped) {
        ASSERT_EQ(drive->ZEscape(), S_OK);
    }
    // Stored after linking and escaping, so the call meets exactly the row's status whatever those
    // steps left behind. The commands of the setup are cleared next.
    drive->put__AfStatus(static_cast<EnumAfStatus>(c.afStatus));
    device->ClearCommands();
    EXPECT_EQ(c.call(*drive), c.result);
    EXPECT_EQ(Sent(), c.sent);
}

// A search sends its command at status 9 but at status 2 succeeds without sending. Escape blocks
// search, stop and the mode, yet the offset can still be set. A known status is answered from the
// stored value; just -1, unknown, makes the drive ask with rAFS.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZDriveAutofocus,
    testing::Values(
        AfCase{"SearchWhenOutOfRange", 9, false, [](CZDrive& d) { return d.SearchAF(AfSearchMode2); }, S_OK,
               {"SendStringData GSC2"}},
        AfCase{"SearchInFocusSendsNothing", 2, false, [](CZDrive& d) { return d.SearchAF(AfSearchMode1); }, S_OK,
               {}},
        AfCase{"SearchWhileEscaped", 9, true, [](CZDrive& d) { return d.SearchAF(AfSearchMode1); }, kUnsafe, {}},
        AfCase{"Stop", 9, false, [](CZDrive& d) { return d.StopAF(); }, S_OK, {"SendStringData cGST"}},
        AfCase{"StopEscaped", 9, true, [](CZDrive& d) { return d.StopAF(); }, kUnsafe, {}},
        AfCase{"ModeSet", 9, false, [](CZDrive& d) { return d.put__AF(AfRun); }, S_OK, {"SendStringData cAFG2"}},
        AfCase{"ModeSetEscaped", 9, true, [](CZDrive& d) { return d.put__AF(AfRun); }, kUnsafe, {}},
        AfCase{"OffsetWhileEscaped", 9, true, [](CZDrive& d) { return d.put__AfOffset(-12); }, S_OK,
               {"SendStringData cOFS-12"}},
        AfCase{"OffsetModeSet", 9, false, [](CZDrive& d) { return d.put__AfOffsetMode(StatusTrue); }, S_OK,
               {"SendStringData cOMS1"}},
        AfCase{"StatusKnownReadsNothing", 3,
               false, [](CZDrive& d) { EnumAfStatus s; return d.get__AfStatus(&s); }, S_OK, {}},
        AfCase{"StatusUnknownReads", -1,
               false, [](CZDrive& d) { EnumAfStatus s; return d.get__AfStatus(&s); }, S_OK, {"GetStringData rAFS"}}),
    [](const testing::TestParamInfo<AfCase>& info) { return std::string(info.param.name); });

// No status line is passed in: the drive itself sets the status to in focus after a simulated
// search, with a single change event.
TEST_F(ZDriveTest, SearchOnTheSimulatorEndsInFocus) {
    SetFocusDigit('2');
    Link();
    ParamEventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(Parameter(&IZDrive::get_AfStatus), &sink, IID_IQelParameterEvents, &cookie), S_OK);
    ASSERT_EQ(drive->SearchAF(AfSearchMode1), S_OK);
    EXPECT_EQ(sdk::CachedLong(Member(&IZDrive::get_AfStatus)), AfStatusJustFocus);
    EXPECT_EQ(sink.valueChanged, 1);
    AtlUnadvise(Parameter(&IZDrive::get_AfStatus), IID_IQelParameterEvents, cookie);
}

// Value lines while mounted: the line and the member value it leaves.
struct LineCase {
    const char* line;
    // The getter of the parameter object whose cached value the line should change.
    HRESULT (STDMETHODCALLTYPE IZDrive::*member)(VARIANT*);
    LONG value;
};

TEST_F(ZDriveTest, ValueLinesWhileMounted) {
    SetFocusDigit('2');
    Link();
    const LineCase cases[] = {
        {"DEVICE VALUE: ZDRIVE AF_STATUS 2", &IZDrive::get_AfStatus, AfStatusOverFocus},
        {"DEVICE VALUE: ZDRIVE AF_STATUS 03", &IZDrive::get_AfStatus, AfStatusUnderFocus},
        {"DEVICE VALUE: ZDRIVE LIMIT 2", &IZDrive::get_Limitation, LimitationUpper},
        {"DEVICE VALUE: ZDRIVE AF_MODE 1", &IZDrive::get_AF, AfRun},
        {"DEVICE VALUE: ZDRIVE AF_SEARCH 1", &IZDrive::get_IsAfSearch, StatusTrue},
        {"DEVICE VALUE: ZDRIVE AF_OFFSET    -40", &IZDrive::get_AfOffset, -40},
        {"DEVICE VALUE: ZDRIVE AF_OFFSET      0", &IZDrive::get_AfOffset, -40},  // 0 is ignored
        {"DEVICE VALUE: ZDRIVE AF_OFTMODE 2", &IZDrive::get_AfOffsetMode, StatusTrue},
        {"DEVICE VALUE: ZDRIVE AF_SRHMODE 2", &IZDrive::get_AfSearchMode, AfSearchModeUpDown},
    };
    // The lines run in order on one drive, and the row with offset 0 depends on the -40 left by
    // the row before it. Keep those two together.
    for (const LineCase& c : cases) {
        EXPECT_EQ(Line(c.line), S_OK);
        EXPECT_EQ(sdk::CachedLong(Member(c.member)), c.value) << c.line;
    }
}

TEST_F(ZDriveTest, UnmountedDriveIgnoresValueLinesButReprobes) {
    // With digit '0' linking finds no drive, so the position line below must leave the value at 0.
    SetFocusDigit('0');
    Link();
    Line("DEVICE VALUE: ZDRIVE POSITION    5000");
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    // The change notice makes the drive ask for its mount type again. The simulator digit is still
    // '0', so it stays unmounted until the next line.
    EXPECT_EQ(Sent(), std::vector<std::string>{"GetStringData rIFA8"});

    // The mount line mounts it; then value lines count.
    Line("DEVICE VALUE: ZDRIVE ISMOUNTED 2");
    LONG supported = 0;
    drive->get_IsSupportedAF(&supported);
    EXPECT_EQ(supported, 1);
    Line("DEVICE VALUE: ZDRIVE POSITION    5000");
    EXPECT_EQ(Value(), 5000);
}

// Link() is left out on purpose, so each call meets a drive that has had no device.
TEST_F(ZDriveTest, WithoutADevice) {
    LONG value = 0;
    EXPECT_EQ(drive->get__Value(&value), kNoDevice);
    EXPECT_EQ(drive->MoveRelative(5), kNoDevice);
    EXPECT_EQ(drive->AbortZ(), kNoDevice);
    EXPECT_EQ(drive->get__SoftwareLowerLimit(&value), kNoDevice);
    // A null result pointer is checked before the device: E_POINTER comes back although no device
    // is linked.
    EXPECT_EQ(drive->get__Value(nullptr), E_POINTER);
    EXPECT_EQ(drive->get__Position(nullptr), E_POINTER);
}

}  // namespace
}  // namespace qm::test
