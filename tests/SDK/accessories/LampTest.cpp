// Both lamps against the fake device object, each test run for the
// transmitted-light and the reflected-light lamp with its own commands: the
// mount probe over controller types, firmware and lamp kinds; the halogen
// and LED conversions and command widths; the value lines; and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "SDK/accessories/DiaLamp.h"
#include "SDK/accessories/EpiLamp.h"
#include "platform/base/Format.h"
#include "tests/SDK/accessories/AccessoryFixture.h"

namespace qm::test {
namespace {

// The literals do not fit a signed HRESULT, hence the casts. Their top bit is set, which makes
// them failures to FAILED().
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);

// Fixture for both lamp classes. Command texts and the probe number come from the class under
// test, so one test body checks either lamp and must not spell out a command that differs between
// them. The base class depends on the template parameter, which is why inherited members are
// reached through this->.
template <class C>
class LampTest : public AccessoryFixture<C, IVolumeAccessory2> {
protected:
    using Base = AccessoryFixture<C, IVolumeAccessory2>;
    static constexpr const lamp::LampChannel& kChannel = C::kChannel;
    static constexpr int kNumber = C::kMountProbe.number;

    // The lamp's own probe, range and kind texts.
    static std::string Probe() { return Format("rIFA%d", kNumber); }
    static std::string RangeProbe() { return Format("rIFB%d", kNumber); }
    // An "rLRK" answer with this lamp's digit as given and the other lamp's the opposite.
    static std::string Kinds(bool led) {
        // The other lamp's digit is deliberately wrong for this one, so code that looks at the
        // wrong index finds the opposite kind and fails the test.
        std::string kinds = led ? "00" : "11";
        kinds[kChannel.kindIndex] = led ? '1' : '0';
        return kinds;
    }
    // Gives the text as the fake device records it, with the method name before the command;
    // Sent() can then be compared with it directly.
    static std::string Command(const char* head, const std::string& rest = "") {
        return std::string("SendStringData ") + head + rest;
    }

    // A lamp of that kind linked on a controller of that type.
    void LinkAs(EnumController type, char kind) {
        // Type and probe answer must be in place before Link(), because the mount probe that
        // linking runs depends on both.
        this->device->controllerType = type;
        this->device->Answer(Probe(), Format("%d:%c", kNumber, kind));
        this->Link();
    }
    LONG Value() { return this->Long(&IVolumeAccessory2::get_Value); }
    // The variant gives up its reference on return, so the result is good only while the lamp
    // itself holds the member. Do not keep it across a TearDown, which replaces the lamp.
    CQelParamMember& VoltageMember() {
        CComVariant parameter;
        Lamp()->get_Voltage(&parameter);
        return *static_cast<CQelParamMember*>(reinterpret_cast<IQelParameter*>(parameter.pdispVal));
    }
    double Voltage() { return sdk::CachedDouble(VoltageMember()); }
    C* Lamp() { return this->object; }
    // Returned as a number so that it can be compared with the probe digits: 1 and 2 are halogen
    // lamps, 7 and 8 LEDs, 0 is no lamp.
    LONG LampType() {
        EnumLampType type = LampTypeUnknown;
        Lamp()->get__LampType(&type);
        return type;
    }
    std::string Unit() {
        CComBSTR unit;
        Lamp()->get_Unit(&unit);
        return ToUtf8(unit);
    }
};

using Lamps = testing::Types<CDiaLamp, CEpiLamp>;
TYPED_TEST_SUITE(LampTest, Lamps);

// One probe: the controller, what it answers, and the kind and range found.
struct ProbeCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char* name;
    EnumController type;
    const char* firmware;            // the firmware read's answer; null: the read fails
    std::optional<bool> kindsFlag;   // "rLRK" marks this lamp an LED; nullopt: the read fails
    LONG settingsKey;                // the old XEPO settings' key of this lamp
    char kind;                       // the probe's digit
    // The expected type. It equals the probe's digit unless another source marks the lamp an LED,
    // which adds 6: '1' becomes 7 and '2' becomes 8. An unmounted lamp has type 0.
    LONG lampType;
    EnumStatus mounted;
    LONG upper;                      // Value's upper bound after the probe
    bool readsKinds;                 // "rLRK" is sent
};

TYPED_TEST(LampTest, MountProbeFindsTheLampKind) {
    // The rows pin down which source decides. Digits 7 and 8 are LEDs by themselves. For 1 and 2,
    // QM720WKR_Controller asks rLRK at firmware 220 but not at 219. X_Controller asks it at 320;
    // at 310, or when the firmware cannot be read, it goes by the settings key instead. The other
    // types here go by the digit alone, whatever the key or flag says. A failed rLRK read leaves
    // the lamp a halogen.
    const ProbeCase cases[] = {
        {"InternalHalogen", QM_Controller, nullptr, std::nullopt, 0, '1', 1, StatusTrue, 120, false},
        {"ExternalHalogen", AF_Controller, nullptr, std::nullopt, 1, '2', 2, StatusTrue, 120, false},
        {"LedBySelf", QM_Controller, nullptr, std::nullopt, 0, '7', 7, StatusTrue, 110, false},
        {"ExternalLedBySelf", QM720WKR_Controller, "100", std::nullopt, 0, '8', 8, StatusTrue, 110, false},
        {"NotMounted", QM_Controller, nullptr, std::nullopt, 0, '0', 0, StatusFalse, 120, false},
        {"UnknownKindNotMounted", QM_Controller, nullptr, std::nullopt, 0, '5', 0, StatusFalse, 120, false},
        {"KindsOnNewFirmware", QM720WKR_Controller, "220", true, 0, '1', 7, StatusTrue, 110, true},
        {"KindsHalogen", QM720WKR_Controller, "300", false, 1, '2', 2, StatusTrue, 120, true},
        {"OldFirmwareNoKinds", QM720WKR_Controller, "219", true, 1, '1', 1, StatusTrue, 120, false},
        {"FailedKindsRead", QM720WKR_Controller, "220", std::nullopt, 1, '1', 1, StatusTrue, 120, true},
        {"XepoKinds", X_Controller, "320", true, 0, '2', 8, StatusTrue, 110, true},
        {"XepoOldFirmwareSettings", X_Controller, "310", true, 1, '1', 7, StatusTrue, 110, false},
        {"XepoOldFirmwareHalogen", X_Controller, "310", true, 0, '1', 1, StatusTrue, 120, false},
        {"XepoFirmwareUnreadSettings", X_Controller, nullptr, std::nullopt, 1, '2', 8, StatusTrue, 110, false},
        {"XepoNewFirmwareIgnoresSettings", X_Controller, "320", false, 1, '1', 1, StatusTrue, 120, true},
        {"OtherTypesIgnoreSettings", QM_Controller, "400", true, 1, '1', 1, StatusTrue, 120, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new lamp and device for the row, so no kind, range or recorded command carries over.
        // The calls stay paired: the first TearDown closes the framework's SetUp, and the
        // framework's TearDown closes the last SetUp made here.
        this->TearDown();
        this->SetUp();
        if (c.firmware != nullptr)
            this->device->Answer("GET_FIRM_VERSION", c.firmware);
        else
            this->device->Fail("GET_FIRM_VERSION", ORVEKQM_ERROR_DEVICE);
        // This asks whether the optional holds a flag, not whether the flag is true. A row with
        // false still gets an answer, one that says halogen; only nullopt makes the read fail.
        if (c.kindsFlag)
            this->device->Answer("rLRK", this->Kinds(*c.kindsFlag));
        else
            this->device->Fail("rLRK", ORVEKQM_ERROR_DEVICE);
        (TypeParam::kChannel.reflected ? simulator::Simulator().epiLamp : simulator::Simulator().diaLamp) =
            c.settingsKey;
        this->device->controllerType = c.type;
        this->device->Answer(this->Probe(), Format("%d:%c", this->kNumber, c.kind));
        // Linked directly and not through LinkAs, so that the commands of the probe stay in Sent()
        // for the counts below.
        ASSERT_EQ(this->object->put__Device(this->device), S_OK);

        EXPECT_EQ(this->LampType(), c.lampType);
        EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsMounted), c.mounted);
        // Range() returns lower bound, upper bound and step, so index 1 is the upper bound.
        EXPECT_EQ(this->Range(&IVolumeAccessory2::get_Value)[1], c.upper);
        const bool led = c.lampType == 7 || c.lampType == 8;
        // An LED's steps have no unit. An unmounted lamp keeps the halogen's "V".
        EXPECT_EQ(this->Unit(), led ? "" : "V");
        const std::vector<std::string> sent = this->Sent();
        // An exact count, so a second read would fail a row just as a missing one would.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "GetStringData rLRK"), c.readsKinds ? 1 : 0);
        // Only a mounted halogen lamp is asked for its range; an LED has the fixed 0 to 110.
        const bool rangeRead = c.mounted == StatusTrue && !led;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "GetStringData " + this->RangeProbe()), rangeRead ? 1 : 0);
    }
}

TYPED_TEST(LampTest, LedRangeAndHalogenRangeFollowTheLatestProbe) {
    this->LinkAs(QM_Controller, '7');
    EXPECT_EQ(this->Range(&IVolumeAccessory2::get_Value), (std::vector<double>{0, 110, 1}));
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_ValuePerUnit), 1);
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_UpperLimit), 110);

    // A halogen lamp with its own range: 2.0 to 10.0 V in 0.5 V steps.
    ParamEventSink& events = this->Watch(&IVolumeAccessory2::get_Value);
    this->device->Answer(this->Probe(), Format("%d:1", this->kNumber));
    this->device->Answer(this->RangeProbe(), Format("%d:2.0,10.0,0.5", this->kNumber));
    EnumStatus mounted = StatusUnknown;
    // get__IsMounted probes again and takes over what it finds, which lets a test swap the lamp
    // without a new link.
    EXPECT_EQ(this->object->get__IsMounted(&mounted), S_OK);
    // Value counts tenths of a volt for a halogen lamp, so the answer is multiplied by 10: 2.0,
    // 10.0 and 0.5 become 20, 100 and 5. That factor is also the 10 that ValuePerUnit gives,
    // against 1 for the LED.
    EXPECT_EQ(this->Range(&IVolumeAccessory2::get_Value), (std::vector<double>{20, 100, 5}));
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_ValuePerUnit), 10);
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_LowerLimit), 20);
    // Both bounds and the step changed, yet listeners hear of it once, and as a property change
    // rather than a new value.
    EXPECT_EQ(events.propertiesChanged, 1);
    EXPECT_EQ(events.valueChanged, 0);

    // The same range again changes nothing.
    EXPECT_EQ(this->object->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(events.propertiesChanged, 1);
}

// Voltage's step follows the lamp kind even where Value's stays 1.
TYPED_TEST(LampTest, VoltageStepFollowsTheLampKind) {
    // Watched before linking, so that the change from the unlinked range to the LED's is counted
    // as the first event.
    ParamEventSink& events = this->Watch(this->VoltageMember());
    this->LinkAs(QM_Controller, '7');
    // For an LED, Voltage runs over the same steps as Value, 0 to 110 by 1, and not over real
    // volts.
    EXPECT_EQ(this->Range(this->VoltageMember()), (std::vector<double>{0.0, 110.0, 1.0}));
    EXPECT_EQ(events.propertiesChanged, 1);

    this->device->Answer(this->Probe(), Format("%d:1", this->kNumber));
    this->device->Answer(this->RangeProbe(), Format("%d:1.0,12.0,0.1", this->kNumber));
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(this->object->get__IsMounted(&mounted), S_OK);
    // For a halogen lamp the probed numbers are taken as they are, in volts. Value would have 10,
    // 120 and 1 here, the same step as for an LED, so the step of Voltage has to be worked out
    // separately.
    EXPECT_EQ(this->Range(this->VoltageMember()), (std::vector<double>{1.0, 12.0, 0.1}));
    EXPECT_EQ(events.propertiesChanged, 2);
}

TYPED_TEST(LampTest, UnreadableRangeIsShownAndReported) {
    // The step is missing: two numbers where three are expected.
    this->device->Answer(this->RangeProbe(), Format("%d:1.0,12.0", this->kNumber));
    this->LinkAs(QM_Controller, '1');
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(this->object->get__IsMounted(&mounted), kBadResponse);
    // The alert quotes the command and the raw answer, so the text depends on this lamp's number.
    EXPECT_EQ(this->alerts.back(), Format("rIFB%d command error [%d:1.0,12.0]", this->kNumber, this->kNumber));
    // Without the number and colon in front, the mount answer itself cannot be read; it ends in
    // the same error as a bad range.
    this->device->Answer(this->Probe(), "2");
    EXPECT_EQ(this->object->get__IsMounted(&mounted), kBadResponse);
}

// One setting sent: the lamp kind, the controller, the call, the command and
// the setting it leaves.
enum class Setting { Value, Voltage, Camera };
// The argument's meaning goes with the call: a step for Value, volts for Voltage, and unused for
// Camera. The last two fields are the cached Value and Voltage expected afterwards.
struct SettingCase {
    const char* name;
    char kind;
    EnumController type;
    Setting call;
    double argument;
    const char* sent;  // after the channel's set or camera command
    LONG value;
    double voltage;
};

TYPED_TEST(LampTest, SettingsAreSentInVolts) {
    // A halogen lamp's value is divided by 10, so 85 is sent as 8.5. An LED's step s is sent as 1
    // + s/10 volts: 0 gives 1.0 and 110 gives 12.0. QM_Controller and X_Controller take the number
    // four characters wide, AF_Controller and QM720WKR_Controller five, padded with spaces on the
    // left. The camera command has no argument; afterwards a halogen lamp stands at 90 and an LED
    // at 75, which is 8.5 V on the same scale.
    const SettingCase cases[] = {
        {"HalogenNarrow", '1', QM_Controller, Setting::Value, 85, " 8.5", 85, 8.5},
        {"HalogenWide", '1', AF_Controller, Setting::Value, 85, "  8.5", 85, 8.5},
        {"LedLowestIsOneVolt", '7', QM_Controller, Setting::Value, 0, " 1.0", 0, 0.0},
        {"LedHighestNarrow", '8', X_Controller, Setting::Value, 110, "12.0", 110, 110.0},
        {"LedHighestWide", '8', QM720WKR_Controller, Setting::Value, 110, " 12.0", 110, 110.0},
        {"HalogenVoltageTruncated", '1', QM_Controller, Setting::Voltage, 5.3, " 5.3", 53, 5.3},
        {"HalogenCamera", '2', QM_Controller, Setting::Camera, 0, "", 90, 9.0},
        {"LedCamera", '7', QM_Controller, Setting::Camera, 0, "", 75, 75.0},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        this->TearDown();
        this->SetUp();
        // The lamp kind must be known before the call, as it selects the conversion.
        this->LinkAs(c.type, c.kind);
        ParamEventSink& value = this->Watch(&IVolumeAccessory2::get_Value);
        TypeParam* lamp = this->Lamp();
        const HRESULT hr = c.call == Setting::Value     ? lamp->put__Value(static_cast<LONG>(c.argument))
                           : c.call == Setting::Voltage ? lamp->put__Voltage(c.argument)
                                                        : lamp->SetVoltageForCamera();
        EXPECT_EQ(hr, S_OK);
        const lamp::LampChannel& channel = TypeParam::kChannel;
        const char* head = c.call == Setting::Camera ? channel.camera : channel.setVolts;
        // The whole list is compared, so the setting must take exactly one command and no read
        // afterwards.
        EXPECT_EQ(this->Sent(), std::vector<std::string>{this->Command(head, c.sent)});
        EXPECT_EQ(this->Value(), c.value);
        EXPECT_DOUBLE_EQ(this->Voltage(), c.voltage);
        // One call announces Value once, also when it was made through Voltage or the camera
        // command.
        EXPECT_EQ(value.valueChanged, 1);
    }
}

TYPED_TEST(LampTest, StepsStayWithinTheLimits) {
    this->LinkAs(QM_Controller, '1');
    ASSERT_EQ(this->Lamp()->put__Value(120), S_OK);
    this->device->ClearCommands();
    // At the upper limit the step succeeds and its command is still sent, but the cached value
    // stays at 120.
    EXPECT_EQ(this->Lamp()->Increase(), S_OK);
    EXPECT_EQ(this->Value(), 120);
    EXPECT_EQ(this->Lamp()->Decrease(), S_OK);
    // One step is one tenth of a volt: 120 becomes 119, and Voltage follows to 11.9.
    EXPECT_EQ(this->Value(), 119);
    EXPECT_DOUBLE_EQ(this->Voltage(), 11.9);
    EXPECT_EQ(this->Sent(), (std::vector<std::string>{this->Command(TypeParam::kChannel.increase),
                                                      this->Command(TypeParam::kChannel.decrease)}));
    // 10 is the lower bound of this lamp, so the Decrease after it has nowhere to go.
    ASSERT_EQ(this->Lamp()->put__Value(10), S_OK);
    EXPECT_EQ(this->Lamp()->Decrease(), S_OK);
    EXPECT_EQ(this->Value(), 10);
}

TYPED_TEST(LampTest, AFailedCommandChangesNothing) {
    this->LinkAs(QM_Controller, '1');
    // The fake matches the full text, argument included, so " 5.0" fails only for put__Value(50)
    // below.
    this->device->Fail(std::string(TypeParam::kChannel.setVolts) + " 5.0", ORVEKQM_ERROR_INVALIDARG);
    this->device->Fail(TypeParam::kChannel.increase, ORVEKQM_ERROR_INVALIDARG);
    this->device->Fail(std::string(TypeParam::kChannel.setOn) + "1", ORVEKQM_ERROR_INVALIDARG);
    ParamEventSink& value = this->Watch(&IVolumeAccessory2::get_Value);
    // The device's invalid-argument error reaches the caller as 0xE00004BB; it is neither
    // swallowed nor passed on in its raw form.
    EXPECT_EQ(this->Lamp()->put__Value(50), static_cast<HRESULT>(0xE00004BBu));
    EXPECT_EQ(this->Lamp()->Increase(), static_cast<HRESULT>(0xE00004BBu));
    EXPECT_EQ(this->Lamp()->On(), static_cast<HRESULT>(0xE00004BBu));
    // 10 is the value the lamp had after linking. It must be untouched, since the cache may follow
    // a command only once that has succeeded.
    EXPECT_EQ(this->Value(), 10);
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsOn), StatusFalse);
    EXPECT_EQ(value.valueChanged, 0);
}

// A reading or a voltage no setting holds is refused and changes nothing.
TYPED_TEST(LampTest, NumbersOutOfReachAreRefused) {
    this->LinkAs(QM_Controller, '1');
    ParamEventSink& value = this->Watch(&IVolumeAccessory2::get_Value);
    // The last number looks harmless but is 2147483650 in tenths, just past the largest LONG,
    // 2147483647. NAN needs its own check, because every ordering comparison with it is false and
    // a plain range test may let it through.
    for (const double volts : {1e300, -1e300, static_cast<double>(NAN), 214748365.0}) {
        SCOPED_TRACE(volts);
        EXPECT_EQ(this->Lamp()->put__Voltage(volts), static_cast<HRESULT>(0xE00004BBu));
    }
    // The refusal comes before anything is sent to the controller.
    EXPECT_TRUE(this->Sent().empty());
    // These answers have at least four characters. A shorter one would be taken as no reading and
    // return S_OK, as the ShortAnswerKeepsTheSetting row shows, and would not reach the number
    // check.
    for (const char* answer : {" 1e300", " nan", "-inf", "2147483648"}) {
        SCOPED_TRACE(answer);
        this->device->Answer(TypeParam::kChannel.readVolts, answer);
        LONG read = -1;
        EXPECT_EQ(this->Lamp()->get__Value(&read), kBadResponse);
    }
    // Neither the refused voltages nor the unusable readings may touch the cached value or raise
    // an event.
    EXPECT_EQ(this->Value(), 10);
    EXPECT_EQ(value.valueChanged, 0);
}

TYPED_TEST(LampTest, SwitchOnAndOff) {
    this->LinkAs(QM_Controller, '1');
    ParamEventSink& isOn = this->Watch(&IVolumeAccessory2::get_IsOn);
    ASSERT_EQ(this->Lamp()->On(), S_OK);
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsOn), StatusTrue);
    ASSERT_EQ(this->Lamp()->Off(), S_OK);
    // One event for On and one for Off, counted after both calls.
    EXPECT_EQ(isOn.valueChanged, 2);
    const std::string setOn = TypeParam::kChannel.setOn;
    EXPECT_EQ(this->Sent(), (std::vector<std::string>{"SendStringData " + setOn + "1", "SendStringData " + setOn + "0"}));

    // The read returns the controller's answer without keeping it.
    this->device->ClearCommands();
    // The controller says on while the cache says off, so the two checks below can tell which of
    // them was returned.
    this->device->Answer(TypeParam::kChannel.readOn, "1");
    EnumStatus state = StatusUnknown;
    EXPECT_EQ(this->Lamp()->get__IsOn(&state), S_OK);
    EXPECT_EQ(state, StatusTrue);
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsOn), StatusFalse);
    EXPECT_EQ(this->Sent(), std::vector<std::string>{std::string("GetStringData ") + TypeParam::kChannel.readOn});
}

// One read of the setting: the lamp kind, the answer, and the setting after it.
TYPED_TEST(LampTest, ReadingTheSetting) {
    // The two numbers are what the direct reads return; value is also what the cache must hold
    // afterwards.
    struct ReadCase {
        const char* name;
        char kind;
        const char* answer;
        LONG value;
        double voltage;
    };
    // A halogen reading is rounded to the nearest tenth for Value, so 4.96 gives 50, while
    // get__Voltage keeps 4.96. An LED's volts are turned back into steps, (8.5 - 1.0) * 10 = 75.
    // "8.5" without its leading space has three characters, too few for a reading: the call
    // succeeds and the setting after linking, 10 or 1.0 V, stays.
    const ReadCase cases[] = {
        {"Halogen", '1', " 8.5", 85, 8.5},
        {"HalogenRoundsUp", '1', "4.96", 50, 4.96},
        {"Led", '7', " 8.5", 75, 75.0},
        {"LedLowest", '8', " 1.0", 0, 0.0},
        {"ShortAnswerKeepsTheSetting", '1', "8.5", 10, 1.0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        this->TearDown();
        this->SetUp();
        this->LinkAs(QM_Controller, c.kind);
        this->device->Answer(TypeParam::kChannel.readVolts, c.answer);
        LONG value = -1;
        EXPECT_EQ(this->Lamp()->get__Value(&value), S_OK);
        EXPECT_EQ(value, c.value);
        // Unlike get__IsOn, this read does update the cached setting.
        EXPECT_EQ(this->Value(), c.value);
        double volts = 0;
        EXPECT_EQ(this->Lamp()->get__Voltage(&volts), S_OK);
        EXPECT_DOUBLE_EQ(volts, c.voltage);
    }
    // A failed read is reported and leaves the out value alone.
    this->device->Fail(TypeParam::kChannel.readVolts, ORVEKQM_ERROR_DEVICE);
    // -1 is no valid setting, so it shows whether the failed read wrote to the out value.
    LONG value = -1;
    EXPECT_EQ(this->Lamp()->get__Value(&value), static_cast<HRESULT>(0xE00004B6u));
    EXPECT_EQ(value, -1);
}

TYPED_TEST(LampTest, ValueLinesWhileMounted) {
    const std::string name = TypeParam::kChannel.reflected ? "EPI" : "DIA";
    this->LinkAs(QM_Controller, '1');
    // Despite its name, this sink listens to Value.
    ParamEventSink& voltage = this->Watch(&IVolumeAccessory2::get_Value);
    // The line carries tenths of a volt, so 085 is 8.5 V.
    this->Line("DEVICE VALUE: " + name + " LAMP VOLTAGE 085");
    EXPECT_EQ(this->Value(), 85);
    EXPECT_DOUBLE_EQ(this->Voltage(), 8.5);
    // Padded with a space instead of a zero, but the same number, so no second event follows.
    this->Line("DEVICE VALUE: " + name + " LAMP VOLTAGE  85");
    EXPECT_EQ(voltage.valueChanged, 1);  // unchanged
    this->Line("DEVICE VALUE: " + name + " LAMP ISON 1");
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsOn), 1);

    // An LED reads the controller's volts as steps.
    this->Line("DEVICE VALUE: " + name + " LAMP ISMOUNTED 7");
    // The mounting line carries the kind digit of the probe, so it can turn the lamp into an LED
    // without asking the controller.
    EXPECT_EQ(this->LampType(), 7);
    this->Line("DEVICE VALUE: " + name + " LAMP VOLTAGE 085");
    // 085 again, but now read as 8.5 V on the LED's scale: (8.5 - 1.0) * 10 = 75.
    EXPECT_EQ(this->Value(), 75);

    // An unknown kind unmounts; value lines then count no more, and a changed
    // mounting probes again.
    ParamEventSink& mounted = this->Watch(&IVolumeAccessory2::get_IsMounted);
    this->Line("DEVICE VALUE: " + name + " LAMP ISMOUNTED 5");
    EXPECT_EQ(this->Long(&IVolumeAccessory2::get_IsMounted), StatusFalse);
    EXPECT_EQ(this->LampType(), 0);
    EXPECT_EQ(mounted.valueChanged, 1);
    this->Line("DEVICE VALUE: " + name + " LAMP VOLTAGE 100");
    // The last accepted setting stays while nothing is mounted; the 100 is dropped.
    EXPECT_EQ(this->Value(), 75);
    this->device->ClearCommands();
    this->Line("DEVICE INFO: ISMOUNTED CHANGED");
    // This line brings no state of its own, so the lamp has to ask; the mount probe must come
    // first, as the range depends on it.
    EXPECT_EQ(this->Sent().front(), "GetStringData " + this->Probe());
}

TYPED_TEST(LampTest, WithoutADevice) {
    TypeParam* lamp = this->Lamp();
    LONG value = 0;
    double volts = 0;
    EnumStatus state = StatusUnknown;
    // The calls are made in the order written and all of them before the first check. Each must
    // report the missing device by itself.
    for (HRESULT hr : {lamp->get__Value(&value), lamp->put__Value(20), lamp->Increase(), lamp->Decrease(),
                       lamp->On(), lamp->Off(), lamp->get__IsOn(&state), lamp->SetVoltageForCamera(),
                       lamp->get__Voltage(&volts), lamp->put__Voltage(2.0), lamp->get__IsMounted(&state)})
        EXPECT_EQ(hr, kNoDevice);
    // The null check applies without a device too; otherwise these would return kNoDevice.
    EXPECT_EQ(lamp->get__Value(nullptr), E_POINTER);
    EXPECT_EQ(lamp->get__Voltage(nullptr), E_POINTER);
    EXPECT_EQ(lamp->get__LampType(nullptr), E_POINTER);
    // The fixture's device exists but was never linked, so nothing may reach it.
    EXPECT_EQ(this->Sent(), std::vector<std::string>{});
}

TYPED_TEST(LampTest, ConstantsOfTheClass) {
    // Starts as a type that neither lamp has, so a getter that writes nothing fails the check.
    EnumAccessory type = AccessoryNosepiece;
    ASSERT_EQ(this->Lamp()->get_Type(&type), S_OK);
    EXPECT_EQ(type, TypeParam::kChannel.reflected ? AccessoryEpiLamp : AccessoryDiaLamp);
    CComBSTR name;
    ASSERT_EQ(this->Lamp()->get_Name(&name), S_OK);
    EXPECT_EQ(ToUtf8(name), TypeParam::kChannel.reflected ? "EPI Lamp" : "DIA Lamp");
    // Before any link the lamp presents itself as a halogen one: unit V and 1.0 to 12.0 V in
    // tenths.
    EXPECT_EQ(this->Unit(), "V");
    EXPECT_EQ(this->Range(&IVolumeAccessory2::get_Value), (std::vector<double>{10, 120, 1}));
}

}  // namespace
}  // namespace qm::test
