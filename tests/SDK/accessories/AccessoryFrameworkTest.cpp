// The accessory templates against a fake device: linking and its status
// text, the mount probe, status lines, turret commands and error reports.
#include <gtest/gtest.h>

#include <cstring>

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/core/SimulatorDevice.h"
#include "tests/SDK/accessories/ErrorDescription.h"
#include "tests/SDK/accessories/FakeDevice.h"
#include "tests/SDK/accessories/TestAccessory.h"

namespace qm::test {
namespace {

// Returned when an operation needs the device and none is linked; get__Device answers
// kNotConnected instead.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0xE00004B8u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);

// Gives each test a new accessory and a fake device that are not linked yet. Linking sends
// commands of its own, so a test calls put__Device itself and clears the command list when it
// wants to see just what follows.
class AccessoryFramework : public testing::Test {
protected:
    void SetUp() override {
        // The mount probe is answered from digit 3, so this '1' makes the accessory count as
        // mounted unless a test changes it.
        std::strcpy(simulator::Simulator().accessoryString, "1111000000000000");
        CComObject<CTestAccessory>::CreateInstance(&accessory);
        // CreateInstance leaves the reference count at zero; this reference keeps the object until
        // TearDown releases it.
        accessory->AddRef();
        device = MakeFakeDevice();
        sdk::SetAccessoryAlertResponder([this](const std::string& text) { alerts.push_back(text); });
    }
    void TearDown() override {
        // The responder captures the fixture, so it has to go before the fixture does.
        sdk::SetAccessoryAlertResponder(nullptr);
        accessory->Release();
    }
    // Plays the device's part by handing in one status line. The string stays the caller's and is
    // freed after the call.
    HRESULT Line(const char* text) {
        BSTR line = SysAllocString(ToUtf16(text).c_str());
        HRESULT hr = accessory->_OnStatusChanged(line);
        SysFreeString(line);
        return hr;
    }

    CComObject<CTestAccessory>* accessory = nullptr;
    CComPtr<FakeDevice> device;
    std::vector<std::string> alerts;
};

TEST_F(AccessoryFramework, LinkingSetsAndEmptiesTheStatusText) {
    EXPECT_EQ(accessory->StatusText(), "Not connected.");
    ASSERT_EQ(accessory->put__Device(device), S_OK);
    // "Connected." is emptied by the ReportError that ends the link.
    EXPECT_EQ(accessory->StatusText(), "");
    EXPECT_EQ(accessory->ControllerType(), QM_Controller);
    // Unlinking also forgets the mount state, although the link had found the accessory mounted.
    ASSERT_EQ(accessory->put__Device(nullptr), S_OK);
    EXPECT_EQ(accessory->StatusText(), "Not connected.");
    EXPECT_EQ(accessory->MountState(), StatusUnknown);
}

TEST_F(AccessoryFramework, DeviceGetReportsTheLinkState) {
    // A marker value that is never dereferenced; it shows whether a failed get writes to its
    // argument.
    IDevice* out = reinterpret_cast<IDevice*>(0x1234);
    EXPECT_EQ(accessory->get__Device(&out), kNotConnected);
    EXPECT_EQ(out, reinterpret_cast<IDevice*>(0x1234)) << "left untouched";
    EXPECT_EQ(accessory->get__Device(nullptr), E_POINTER);
    accessory->put__Device(device);
    ASSERT_EQ(accessory->get__Device(&out), S_OK);
    EXPECT_EQ(out, static_cast<IDevice*>(device.p));
    // A successful get hands out a reference of its own, which the caller gives back.
    out->Release();
}

TEST_F(AccessoryFramework, LinkingTheSameDeviceAgainDoesNothing) {
    accessory->put__Device(device);
    device->ClearCommands();
    const int links = accessory->links;
    SetErrorInfo(0, nullptr);
    accessory->StoreMountState(StatusTrue, false);
    EXPECT_EQ(accessory->put__Device(device), S_OK);
    EXPECT_TRUE(device->Commands().empty());
    EXPECT_EQ(accessory->links, links);
    EXPECT_EQ(accessory->MountState(), StatusTrue);
    EXPECT_EQ(ErrorDescription(), "<none>");
}

TEST_F(AccessoryFramework, ControllerTypeKeepsItsValueWhenItCannotBeRead) {
    EXPECT_EQ(accessory->ReadControllerType(), kNoDevice);
    device->controllerType = X_Controller;
    accessory->put__Device(device);
    EXPECT_EQ(accessory->ControllerType(), X_Controller);
    // The fake offers a new type together with a failure, so a type taken over in spite of the
    // error would show.
    device->typeResult = E_FAIL;
    device->controllerType = AF_Controller;
    EXPECT_EQ(accessory->ReadControllerType(), E_FAIL);
    EXPECT_EQ(accessory->ControllerType(), X_Controller);
}

// The probe run by a link, answered from the script (or the simulator's
// prefill when the script has no answer).
struct ProbeCase {
    // Becomes part of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    const char* typeAnswer;   // null: the prefilled "9:<digit 3>"
    HRESULT typeFailure;      // S_OK: no failure
    const char* rangeAnswer;  // null: the prefilled default range
    HRESULT result;
    EnumStatus state;         // the IsMounted value afterwards
    // -1 means the probe failed before it accepted a type, so the preset value is still there.
    long mountType;
    std::vector<std::string> commands;
    int alerts;
};

class MountProbe : public AccessoryFramework, public testing::WithParamInterface<ProbeCase> {};

TEST_P(MountProbe, ReadsTypeThenRange) {
    const ProbeCase& c = GetParam();
    if (c.typeAnswer) device->Answer("rIFA9", c.typeAnswer);
    if (c.typeFailure != S_OK) device->Fail("rIFA9", c.typeFailure);
    if (c.rangeAnswer) device->Answer("rIFB9", c.rangeAnswer);
    // The link runs a probe itself. Its commands, alerts and state are wiped below, so the checks
    // see just the probe started by get__IsMounted.
    accessory->put__Device(device);
    device->ClearCommands();
    alerts.clear();
    accessory->StoreMountState(StatusUnknown, false);
    accessory->mountType = -1;

    EnumStatus state = StatusUnknown;
    EXPECT_EQ(accessory->get__IsMounted(&state), c.result);
    // The argument is written even on failure, but an unknown state is handed out as StatusFalse.
    // ShortAnswer thus gives StatusFalse while the stored state stays unknown; UnreadableRange
    // gives StatusTrue, as its type was accepted before the range failed.
    EXPECT_EQ(state, c.result == S_OK ? c.state : (c.state == StatusTrue ? StatusTrue : StatusFalse));
    EXPECT_EQ(accessory->MountState(), c.state);
    EXPECT_EQ(accessory->mountType, c.mountType);
    EXPECT_EQ(device->Commands(), c.commands);
    EXPECT_EQ(int(alerts.size()), c.alerts);
    EXPECT_EQ(accessory->mountEvents, 0) << "the probe fires nothing";
}

const std::vector<std::string> kTypeOnly{"GetStringData rIFA9"};
// The range is asked for after the type, and just when the type says something is mounted.
const std::vector<std::string> kTypeAndRange{"GetStringData rIFA9", "GetStringData rIFB9"};

// A null answer leaves the simulator's prefill in place. In DeviceFailureIsRebased the upper half
// E00A turns into E000 and the lower half 04B3 is kept. An unreadable range still leaves the
// accessory mounted with type 1 and is the one case that raises an alert.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountProbe,
    testing::Values(
        ProbeCase{"SimulatorDigitOneMounts", nullptr, S_OK, nullptr, S_OK, StatusTrue, 1, kTypeAndRange, 0},
        ProbeCase{"ZeroIsNotMounted", "9:0", S_OK, nullptr, S_OK, StatusFalse, 0, kTypeOnly, 0},
        ProbeCase{"SecondAcceptedType", "9:2", S_OK, "9:-5,5,1", S_OK, StatusTrue, 2, kTypeAndRange, 0},
        ProbeCase{"ShortAnswer", "9:", S_OK, nullptr, kBadResponse, StatusUnknown, -1, kTypeOnly, 0},
        ProbeCase{"UnknownType", "9:7", S_OK, nullptr, kBadResponse, StatusUnknown, -1, kTypeOnly, 0},
        ProbeCase{"DeviceFailureIsRebased", nullptr, HRESULT(0xE00A04B3u), nullptr, HRESULT(0xE00004B3u),
                  StatusUnknown, -1, kTypeOnly, 0},
        ProbeCase{"UnreadableRange", "9:1", S_OK, "9:junk", kBadResponse, StatusTrue, 1, kTypeAndRange, 1}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST_F(AccessoryFramework, SimulatorDigitZeroIsNotMounted) {
    simulator::Simulator().accessoryString[3] = '0';
    accessory->put__Device(device);
    EXPECT_EQ(accessory->MountState(), StatusFalse);
    // The commands were not cleared after linking, so this also shows that the link asks for no
    // range when nothing is mounted.
    EXPECT_EQ(device->Commands(), kTypeOnly);
}

TEST_F(AccessoryFramework, UnreadableRangeAlertsOnceWithTheAnswer) {
    // Only the range answer is spoiled; the type still comes from the prefill, so the probe gets
    // as far as the second command.
    device->Answer("rIFB9", "9:junk");
    accessory->put__Device(device);
    ASSERT_EQ(alerts, std::vector<std::string>{"rIFB9 command error [9:junk]"});
    EXPECT_TRUE(accessory->ranges.empty());
    EXPECT_EQ(ErrorDescription(), "") << "BADRESPONSE has no text in a bare test process";
}

TEST_F(AccessoryFramework, UnlinkingProbesWithoutDeviceAndStillSucceeds) {
    accessory->put__Device(device);
    device->ClearCommands();
    EXPECT_EQ(accessory->put__Device(nullptr), S_OK);
    EXPECT_TRUE(device->Commands().empty());
    // Starts at the opposite value, so the StatusFalse below must have been written by the failing
    // call.
    EnumStatus state = StatusTrue;
    EXPECT_EQ(accessory->get__IsMounted(&state), kNoDevice);
    EXPECT_EQ(state, StatusFalse);
}

// Walks one accessory from mounted to unmounted and back by status lines alone. The order matters,
// as each step relies on the state and the counters left by the one before.
TEST_F(AccessoryFramework, StatusLinesFollowTheCommonShape) {
    accessory->put__Device(device);  // mounted (digit 1)
    ASSERT_EQ(accessory->MountState(), StatusTrue);
    device->ClearCommands();

    EXPECT_EQ(Line("DEVICE VALUE: TEST VALUE     12"), S_OK);
    EXPECT_EQ(accessory->valueLines, std::vector<std::string>{"DEVICE VALUE: TEST VALUE     12"});
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    EXPECT_TRUE(device->Commands().empty()) << "a mounted accessory ignores the re-probe line";
    accessory->valueLines.clear();

    // The type is already 1, so this line changes nothing.
    Line("DEVICE VALUE: TEST ISMOUNTED 1");
    EXPECT_EQ(accessory->mountEvents, 0) << "unchanged state, no event";
    Line("DEVICE VALUE: TEST ISMOUNTED 7");
    EXPECT_EQ(accessory->MountState(), StatusTrue) << "an unknown type is ignored";
    // Type 0 is a real change: the state drops to StatusFalse, one event is fired and mountType
    // follows.
    Line("DEVICE VALUE: TEST ISMOUNTED 0");
    EXPECT_EQ(accessory->MountState(), StatusFalse);
    EXPECT_EQ(accessory->mountEvents, 1);
    EXPECT_EQ(accessory->mountType, 0);

    Line("DEVICE VALUE: TEST VALUE     13");
    EXPECT_TRUE(accessory->valueLines.empty()) << "value lines need a mounted accessory";
    // Now that the accessory is unmounted the same line starts a full probe. The fake still
    // answers from digit '1', so the accessory is mounted again.
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    EXPECT_EQ(device->Commands(), kTypeAndRange);
    EXPECT_EQ(accessory->MountState(), StatusTrue);
}

TEST_F(AccessoryFramework, ConstantsAndNullPointers) {
    EnumAccessory type{};
    EXPECT_EQ(accessory->get_Type(&type), S_OK);
    EXPECT_EQ(type, AccessoryZDrive);
    BSTR text = nullptr;
    ASSERT_EQ(accessory->get_Name(&text), S_OK);
    EXPECT_EQ(ToUtf8(text), "Test Accessory");
    SysFreeString(text);
    ASSERT_EQ(accessory->get_Unit(&text), S_OK);
    EXPECT_EQ(ToUtf8(text), "um");
    SysFreeString(text);
    EXPECT_EQ(accessory->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(accessory->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(accessory->get__IsMounted(nullptr), E_POINTER);
    // The calls with null pointers left error information behind. This accessory was never linked,
    // so its status text is still the initial one.
    EXPECT_EQ(ErrorDescription(), "Not connected.") << "the description is the status text";
}

TEST_F(AccessoryFramework, ReportErrorRebasesWithTheGivenText) {
    // The rebased code keeps its lower half: E00A04B6 comes back as E00004B6, and the given text
    // becomes both status text and description.
    EXPECT_EQ(accessory->ReportError(HRESULT(0xE00A04B6u), "controller refused"), HRESULT(0xE00004B6u));
    EXPECT_EQ(accessory->StatusText(), "controller refused");
    EXPECT_EQ(ErrorDescription(), "controller refused");
    // E_INVALIDARG is not one of the device codes, so it passes through unchanged.
    EXPECT_EQ(accessory->ReportError(E_INVALIDARG, ""), E_INVALIDARG);
    EXPECT_EQ(accessory->StatusText(), "controller refused") << "outside codes leave the text";
}

TEST_F(AccessoryFramework, ReadOnlyTwinsStoreIntoTheirMembers) {
    LONG value = 0;
    ASSERT_EQ(accessory->get__UpperLimit(&value), S_OK);
    EXPECT_EQ(value, 100) << "the class's default";
    // The put__ side stores a limit without a device being linked, and the get__ side reads the
    // same member back.
    EXPECT_EQ(accessory->put__UpperLimit(500), S_OK);
    EXPECT_EQ(accessory->put__LowerLimit(-7), S_OK);
    ASSERT_EQ(accessory->get__UpperLimit(&value), S_OK);
    EXPECT_EQ(value, 500);
    ASSERT_EQ(accessory->get__LowerLimit(&value), S_OK);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(accessory->get__ValuePerUnit(nullptr), E_POINTER);

    // The plain property hands out the parameter object rather than its value. The variant holds
    // one reference, which VariantClear drops, while the queried pointer keeps its own.
    VARIANT member;
    ASSERT_EQ(accessory->get_IsMounted(&member), S_OK);
    ASSERT_EQ(member.vt, VT_DISPATCH);
    CComPtr<IQelParameter> parameter;
    EXPECT_EQ(member.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter)), S_OK);
    VariantClear(&member);
    EXPECT_EQ(accessory->get_Value(nullptr), E_POINTER);
}

TEST(TurretAccessory, ForwardAndReverseSendTheLetterCommands) {
    CComObject<CTestTurret>* turret = nullptr;
    ASSERT_EQ(CComObject<CTestTurret>::CreateInstance(&turret), S_OK);
    turret->AddRef();
    // Without a device the command fails before anything is sent.
    EXPECT_EQ(turret->Forward(), kNoDevice);
    CComPtr<FakeDevice> device = MakeFakeDevice();
    turret->put__Device(device);
    // Drops what linking sent, so the list below holds the two turret commands alone.
    device->ClearCommands();
    EXPECT_EQ(turret->Forward(), S_OK);
    EXPECT_EQ(turret->Reverse(), S_OK);
    EXPECT_EQ(device->Commands(), (std::vector<std::string>{"SendStringData cRCW", "SendStringData cRCC"}));
    // The device's result comes back as it is: the device reported it.
    device->Fail("cRCW", HRESULT(0xE00A04B6u));
    // Unlike a failed probe, a failed command is not rebased: E00A04B6 keeps its upper half.
    EXPECT_EQ(turret->Forward(), HRESULT(0xE00A04B6u));
    turret->Release();
}

}  // namespace
}  // namespace qm::test
