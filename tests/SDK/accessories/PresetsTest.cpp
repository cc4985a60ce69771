// The presets object against the fake device object: which controller types
// offer what, the observation modes and their enumeration, the user modes'
// definitions, interlocks and lamp presets, the value texts of memorised and
// user presets (the DIC shift never sent from an unread reference, negative
// shifts not one step short), and the per-objective presets of type 4.
#include "SDK/accessories/Presets.h"

#include <gtest/gtest.h>

#include "SDK/accessories/PresetsProtocol.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/base/Format.h"
#include "tests/SDK/accessories/AccessoryFixture.h"

namespace qm::test {
namespace {

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);
constexpr HRESULT kNoAccessory = static_cast<HRESULT>(0xE00004BCu);
// The read that fetches the DIC reference: unit A, mode 0, position 0. Memorised shifts are
// counted from its answer, and one test makes it fail.
constexpr const char* kReferenceRead = "rMPRA:0,0,6";

// The cast lets tests pass numbers that are no valid mode, such as 6 or 13, to check that they are
// refused.
EnumObservationMode Mode(long m) { return static_cast<EnumObservationMode>(m); }
EnumAccessory Unit(long a) { return static_cast<EnumAccessory>(a); }

// A test links with LinkAs, calls members of the object and compares the commands the fake device
// recorded. Replies can be scripted with Answer and Fail; other reads are answered by the
// simulator, which gives back what was set before.
class PresetsTest : public AccessoryFixture<CPresets, IPresets> {
protected:
    // Links to a controller of that type and composition, then forgets what the link sent.
    void LinkAs(EnumController type, const char* composition = "1111111000000000") {
        // Unlinks first so that each call is a fresh link. The result is ignored because it
        // depends on the state: S_OK when nothing was linked, kNoDevice when a device was. The
        // type and the "rWHO" answer must be in place before the new link, which takes the
        // composition from them. Answers scripted earlier for other reads stay in force.
        object->put__Device(nullptr);
        device->controllerType = type;
        device->Answer("rWHO", composition);
        ASSERT_EQ(object->put__Device(device), S_OK);
        device->ClearCommands();
    }
    // Keeps the commands that were sent and drops the reads, so a test need not care which reads a
    // member makes on the way, such as the one for the DIC reference. The 15 removed characters
    // are the length of "SendStringData ".
    std::vector<std::string> Sends() {
        std::vector<std::string> sends;
        for (const std::string& sent : Sent())
            if (sent.rfind("SendStringData ", 0) == 0) sends.push_back(sent.substr(15));
        return sends;
    }
    // The values of the ObservationMode enumeration.
    std::vector<LONG> ModeItems() {
        CComPtr<IQelEnumerationSet> set;
        EXPECT_EQ(Member(&IPresets::get_ObservationMode).Interface()->get_EnumerationSet(&set), S_OK);
        std::vector<LONG> values;
        if (!set) return values;
        // The set is probed value by value, and a value belongs to it when ValueToText answers
        // S_OK. The result is ascending, so the expected lists must be too. Values outside -1 to
        // 12 would go unnoticed.
        for (LONG v = -1; v <= 12; ++v) {
            CComBSTR text;
            if (set->ValueToText(CComVariant(static_cast<int>(v)), &text) == S_OK) values.push_back(v);
        }
        return values;
    }
};

TEST(PresetsProtocol, UnitsOfAccessories) {
    using presets::PresetUnit;
    using presets::UnitColumn;
    // One accessory can have different units per column. Accessory 9 is unit 9 for the interlock
    // but 10 for memorised and user presets, and accessory 8 has no user unit at all. Accessories
    // 2, 3 and 11 share unit 3.
    const struct {
        long accessory;
        int interlock, memorised, user;  // -1: refused
    } cases[] = {{2, 3, 3, 3},  {3, 3, 3, 3},  {11, 3, 3, 3},      {4, 5, 5, 5},  {5, 5, 5, 5}, {7, 7, 7, 7},
                 {8, 8, 8, -1}, {9, 9, 10, 10}, {10, 10, 10, 10}, {1, -1, -1, -1}, {6, -1, -1, -1}, {12, -1, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessory);
        EXPECT_EQ(PresetUnit(c.accessory, UnitColumn::Interlock).value_or(-1), c.interlock);
        EXPECT_EQ(PresetUnit(c.accessory, UnitColumn::Memorised).value_or(-1), c.memorised);
        EXPECT_EQ(PresetUnit(c.accessory, UnitColumn::User).value_or(-1), c.user);
    }
    for (long mode = -1; mode <= 16; ++mode)
        EXPECT_EQ(presets::IsObservationMode(mode), mode >= 1 && mode <= 12 && mode != 6) << mode;
}

TEST(PresetsProtocol, LastValuesAndPresetStrings) {
    using namespace presets;
    // Two fields of five characters and one of four. Lamp type 1 writes one decimal, so 9.04
    // becomes "  9.0"; type 5 writes a whole number, so 75.4 becomes "   75".
    EXPECT_EQ(LastValueText(9.04, 75.4, 1.2, 1, 5), "  9.0   75 1.2");
    // Type 4 writes the whole value followed by a 1, so 3.0 becomes "   31". The aperture 12.25
    // fills its four characters, and no blank separates it from the lamp value before it.
    EXPECT_EQ(LastValueText(3.0, 9.0, 12.25, 4, 2), "   31  9.012.2");
    EXPECT_EQ(LastValueText(123456.0, 0, 0, 5, 0), "23456  0.0 0.0");  // the last five characters
    // Decoding skips the "1:" prefix and needs the lamp types to read the fields: with type 4 the
    // final 1 of "   31" is dropped, giving 3. The last character of the reply is not part of the
    // aperture.
    const LastValues read = DecodeLastValue("1:   31   75 1.21", 4, 5);
    EXPECT_EQ(read.epi, 3.0);
    EXPECT_EQ(read.dia, 75.0);
    EXPECT_EQ(read.aperture, 1.2);
    // A reply that ends early keeps the fields it has; the missing ones read as 0 and the call
    // does not fail.
    const LastValues shortReply = DecodeLastValue("1:  9.0", 1, 1);
    EXPECT_EQ(shortReply.epi, 9.0);
    EXPECT_EQ(shortReply.dia, 0.0);
    EXPECT_EQ(DefaultLastValue(1, 5), "  9.0   75 1.2");
    // The default depends on the lamp type: 9.0 for type 1, 75 for type 5, and 0 for types 0 and
    // 8. The aperture default stays 1.2.
    EXPECT_EQ(DefaultLastValue(0, 8), "    0    0 1.2");

    // Every illuminant and aperture choice survives the round trip, for both lamp encodings.
    for (long lampType : {1, 4})
        for (long illuminant = 0; illuminant <= 8; ++illuminant)
            for (long aperture = 0; aperture <= 2; ++aperture) {
                // The same lamp types must go into encoding and decoding, since the illuminant
                // digits differ between them: the two checks after the loops show "10" for type 1
                // and "12" for type 4 with the same illuminant.
                const std::string text = PresetString(8, illuminant, aperture, 3, lampType, lampType);
                auto choices = DecodePresetString(text, lampType, lampType);
                ASSERT_TRUE(choices);
                EXPECT_EQ(choices->illuminant, illuminant) << text;
                EXPECT_EQ(choices->aperture, aperture) << text;
                EXPECT_EQ(choices->filterPosition, 3) << text;
            }
    EXPECT_EQ(PresetString(2, 1, 2, 4, 1, 1), "1000210000000000");
    EXPECT_EQ(PresetString(2, 1, 2, 4, 4, 1).substr(0, 2), "12");
    // Five characters are too few to hold all choices, so there is no result instead of a partly
    // filled one.
    EXPECT_FALSE(DecodePresetString("10002", 1, 1));
    for (long mode : {1, 2, 3, 4, 5, 7, 12}) EXPECT_TRUE(PresetStringIsDefault(mode, DefaultPresetString(mode)));
    EXPECT_FALSE(PresetStringIsDefault(1, ""));
    EXPECT_FALSE(PresetStringIsDefault(7, "AA1AAA"));
    EXPECT_TRUE(PresetStringIsDefault(3, "123456"));
}

TEST_F(PresetsTest, UserModeDefinitions) {
    LinkAs(QM_Controller);
    // The mode goes out as one hex digit, so 12 is sent as C. The first character of the
    // definition is the position: 0 gives 1, 1 gives A, 2 gives B and 5 gives E. With the
    // interlock the next four are 1111. StatusUnknown is sent in the form without interlock, as
    // for mode 11. Optional mode 0 sends all zeros, whatever interlock and position say.
    const struct {
        long mode, optional;
        EnumStatus interlock;
        LONG position;
        const char* sent;
    } cases[] = {
        {8, 5, StatusTrue, 2, "cMCS8:B1111C1111000000"},   {7, 0, StatusTrue, 3, "cMCS7:0000000000000000"},
        {12, 11, StatusFalse, 0, "cMCSC:14010A0100000000"}, {10, 6, StatusFalse, 5, "cMCSA:E1040C0100000000"},
        {11, 1, StatusUnknown, 1, "cMCSB:A1010A0100000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        device->ClearCommands();
        EXPECT_EQ(object->SetPresetModesEx(Mode(c.mode), static_cast<EnumOptionalObservationMode>(c.optional),
                                           c.interlock, c.position),
                  S_OK);
        EXPECT_EQ(Sends(), std::vector<std::string>{c.sent});
    }
    device->ClearCommands();
    // Modes 6 and 5 cannot be defined as user modes, and 12 is no valid optional mode. Sent() also
    // lists reads, so the check below shows that the arguments are refused before any traffic.
    EXPECT_EQ(object->SetPresetModesEx(Mode(6), static_cast<EnumOptionalObservationMode>(1), StatusTrue, 1),
              E_INVALIDARG);
    EXPECT_EQ(object->SetPresetModesEx(Mode(5), static_cast<EnumOptionalObservationMode>(1), StatusTrue, 1),
              E_INVALIDARG);
    EXPECT_EQ(object->SetPresetModesEx(Mode(7), static_cast<EnumOptionalObservationMode>(12), StatusTrue, 1),
              E_INVALIDARG);
    EXPECT_TRUE(Sent().empty());

    // The simulator reads back what was set.
    ASSERT_EQ(object->SetPresetModesEx(Mode(9), static_cast<EnumOptionalObservationMode>(7), StatusTrue, 1), S_OK);
    // The three outputs start at values other than the expected ones, so an output left unwritten
    // fails the test.
    EnumOptionalObservationMode optional{};
    EnumStatus interlock = StatusUnknown;
    LONG position = -1;
    EXPECT_EQ(object->ReadPresetModesEx(Mode(9), &optional, &interlock, &position), S_OK);
    EXPECT_EQ(optional, 7);
    EXPECT_EQ(interlock, StatusTrue);
    EXPECT_EQ(position, 1);
}

// DIC and Fluorescence 1 share their definition without interlock: the cube
// at cassette position 3 tells them apart.
TEST_F(PresetsTest, SharedDefinitionsFollowTheCube) {
    LinkAs(QM_Controller);
    // Without interlock "A1010C01" means 5 when the cube reply is "3:1003..." and 7 when it is
    // "3:1005...". The interlocked form "C1111C11" is unambiguous and needs no second read. An
    // unknown definition gives -1 for the optional mode but still decodes its position, here A as
    // 1.
    const struct {
        const char* reply;
        const char* block;  // the answer to "rJIR3"; null: not asked
        long optional, interlock, position;
    } cases[] = {
        {"7:A1010C0100000000", "3:1003200030004000", 5, 0, 1},
        {"7:A1010C0100000000", "3:1005200030004000", 7, 0, 1},
        {"7:11040C0100000000", "3:1003200030004000", 6, 0, 0},
        {"7:C1111C1100000000", nullptr, 7, 1, 3},
        {"7:A1234C0100000000", nullptr, -1, 0, 1},
        {"7:A1010C010", nullptr, -1, 0, 0},  // too short: the start values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        device->ClearCommands();
        device->Answer("rMCR7", c.reply);
        // Where block is null an answer from an earlier row may still be scripted. It does no
        // harm, because the number of commands is what shows whether the cube was read.
        if (c.block != nullptr) device->Answer("rJIR3", c.block);
        EnumOptionalObservationMode optional{};
        EnumStatus interlock = StatusUnknown;
        LONG position = -1;
        EXPECT_EQ(object->ReadPresetModesEx(Mode(7), &optional, &interlock, &position), S_OK);
        EXPECT_EQ(optional, c.optional);
        EXPECT_EQ(interlock, c.interlock);
        EXPECT_EQ(position, c.position);
        // One read fetches the definition; a second one can only be the question about the cube.
        const bool askedCube = Sent().size() == 2;
        EXPECT_EQ(askedCube, c.block != nullptr);
    }
}

TEST_F(PresetsTest, Interlocks) {
    LinkAs(QM_Controller);
    // Accessory 8 has its own values, 1 for enabled and 2 for disabled, where the lamps use 1 and
    // 0. A lamp accessory sets two units, 3 then 2 or 5 then 4, and unit 10 is written as the hex
    // digit A.
    const struct {
        long accessory;
        EnumInterlockMode mode;
        std::vector<std::string> sent;
    } cases[] = {
        {8, InterlockDisabled, {"cCSG8:2"}},          {8, InterlockEnabled, {"cCSG8:1"}},
        {2, InterlockEnabled, {"cCSG3:1", "cCSG2:1"}}, {5, InterlockDisabled, {"cCSG5:0", "cCSG4:0"}},
        {9, InterlockEnabled, {"cCSG9:1"}},           {10, InterlockEnabled, {"cCSGA:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessory);
        device->ClearCommands();
        EXPECT_EQ(object->SetInterlockMode(Unit(c.accessory), c.mode), S_OK);
        EXPECT_EQ(Sends(), c.sent);
    }
    device->ClearCommands();
    EXPECT_EQ(object->SetInterlockMode(AccessoryNosepiece, InterlockEnabled), kNoAccessory);
    EXPECT_TRUE(Sent().empty());

    EnumInterlockMode read = InterlockDisabled;
    // Interlocks are set with cCSG but read with rCSH. For the Z drive a 0 read back means enabled
    // and 2 means disabled, so the lamps' rule must not be applied to it.
    device->Answer("rCSH8", "8:0");
    EXPECT_EQ(object->ReadInterlockMode(AccessoryZDrive, &read), S_OK);
    EXPECT_EQ(read, InterlockEnabled);
    device->Answer("rCSH8", "8:2");
    EXPECT_EQ(object->ReadInterlockMode(AccessoryZDrive, &read), S_OK);
    EXPECT_EQ(read, InterlockDisabled);
    // The simulator answers the value last set: 0 is disabled for a lamp.
    EXPECT_EQ(object->ReadInterlockMode(AccessoryDiaLampVoltage, &read), S_OK);
    EXPECT_EQ(read, InterlockDisabled);
    // A reply without a value is no error: the call returns S_OK and gives -1, which is neither
    // enabled nor disabled.
    device->Answer("rCSH3", "3");
    EXPECT_EQ(object->ReadInterlockMode(AccessoryEpiLamp, &read), S_OK);
    EXPECT_EQ(read, static_cast<EnumInterlockMode>(-1));
}

TEST_F(PresetsTest, LampPresets) {
    LinkAs(QM_Controller);
    EXPECT_EQ(object->SetLampPresets(Mode(3), LampPresetsEpiNoneDiaOn), S_OK);
    // One preset becomes two commands, unit 2 for the epi lamp and unit 4 for the dia lamp. The
    // last number is 1 for on, 0 for off and 3 for none, so "epi none, dia on" sends 3 and then 1.
    EXPECT_EQ(Sends(), (std::vector<std::string>{"cMPS2:3,1,2,3", "cMPS4:3,1,2,1"}));
    EnumLampPresets read = LampPresetsEpiOnDiaNone;
    EXPECT_EQ(object->ReadLampPresets(Mode(3), &read), S_OK);
    EXPECT_EQ(read, LampPresetsEpiNoneDiaOn);

    device->ClearCommands();
    EXPECT_EQ(object->SetLampPresets(Mode(10), LampPresetsEpiOffDiaOff), S_OK);
    EXPECT_EQ(Sends(), (std::vector<std::string>{"cMPS2:A,1,2,0", "cMPS4:A,1,2,0"}));

    device->ClearCommands();
    for (long preset : {9, -1})
        EXPECT_EQ(object->SetLampPresets(Mode(3), static_cast<EnumLampPresets>(preset)), E_INVALIDARG);
    EXPECT_EQ(object->SetLampPresets(Mode(6), LampPresetsEpiOnDiaOn), E_INVALIDARG);
    EXPECT_TRUE(Sent().empty());

    // A refused lamp is reported; both are still sent and the cache keeps the old preset.
    device->Fail("cMPS2:3,1,2,1", ORVEKQM_ERROR_INVALIDARG);
    // The epi command fails, yet the dia command is still sent and the first failure is what the
    // caller gets.
    EXPECT_EQ(object->SetLampPresets(Mode(3), LampPresetsEpiOnDiaOn), static_cast<HRESULT>(0xE00004BBu));
    EXPECT_EQ(Sends().size(), 2u);
    EXPECT_EQ(object->ReadLampPresets(Mode(3), &read), S_OK);
    EXPECT_EQ(read, LampPresetsEpiNoneDiaOn);

    // 7 is none of the values a lamp preset can have, so the reply counts as a bad response
    // instead of being mapped to some preset.
    device->Answer("rMPR2:3,0,0", "2:3,0,0,7");
    EXPECT_EQ(object->ReadLampPresets(Mode(3), &read), kBadResponse);
    device->Fail("rMPR4:3,0,0", ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(object->ReadLampPresets(Mode(3), &read), kBadResponse);
}

TEST_F(PresetsTest, ValueTextsOfMemorisedAndUserPresets) {
    // The last comma field is the value text, and the number before it is 2 for memorised and 5
    // for user. Digit 5 in the composition turns percent into another scale: 75 gives 8.5 and
    // 60.9, cut to 60, gives 7.0. Z positions are cut toward zero, so -123.9 becomes -123. A
    // memorised DIC shift is 1000 steps per unit around the reference 8286: 0.5 gives 8786 and
    // -0.25 gives 8036. A user shift is sent without the reference, as 500 or -250.
    const struct {
        const char* composition;
        long accessory, mode;
        LONG position;
        double value;
        bool user;
        const char* sent;
    } cases[] = {
        {"1111111000000000", 2, 1, 2, 6.0, false, "cMPS3:1,2,2, 6.0"},
        {"1511111000000000", 3, 1, 2, 75.0, false, "cMPS3:1,2,2, 8.5"},
        {"1151111000000000", 5, 12, 1, 60.9, true, "cMPS5:C,1,5, 7.0"},
        {"1111111000000000", 8, 1, 2, 123.9, false, "cMPS8:1,2,2,     123"},
        {"1111111000000000", 8, 1, 2, -123.9, false, "cMPS8:1,2,2,    -123"},
        {"1111111000000000", 7, 0, 0, 4.3, true, "cMPS7:0,0,5,4.3"},
        {"1111111000000000", 11, 11, 4, 50.7, false, "cMPS3:B,4,2,  50"},
        {"1111111000000000", 9, 1, 2, 0.5, false, "cMPSA:1,2,2,  8786"},
        {"1111111000000000", 10, 2, 1, -0.25, false, "cMPSA:2,1,2,  8036"},
        {"1111111000000000", 10, 2, 1, 0.5, true, "cMPSA:2,1,5,   500"},
        {"1111111000000000", 9, 2, 1, -0.25, true, "cMPSA:2,1,5,  -250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // Linking anew for each row matters, because the composition decides how a lamp value is
        // written.
        LinkAs(QM_Controller, c.composition);
        const HRESULT hr = c.user ? object->SetUserPresetsEx(Unit(c.accessory), Mode(c.mode), c.position, c.value)
                                  : object->SetMemorizedPresetsEx(Unit(c.accessory), Mode(c.mode), c.position, c.value);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(Sends(), std::vector<std::string>{c.sent});
    }
    LinkAs(QM_Controller);
    // The Z drive has a memorised unit but no user unit, so the same accessory is accepted by
    // SetMemorizedPresetsEx and refused here.
    EXPECT_EQ(object->SetUserPresetsEx(AccessoryZDrive, Mode(1), 2, 10.0), kNoAccessory);
    EXPECT_EQ(object->SetMemorizedPresetsEx(AccessoryNosepiece, Mode(1), 2, 10.0), kNoAccessory);
    EXPECT_EQ(object->SetMemorizedPresetsEx(AccessoryNosepiece, Mode(6), 2, 10.0), E_INVALIDARG);  // mode first
    // The short form without mode and position sends 0 for both.
    EXPECT_EQ(object->SetMemorizedPresets(AccessoryEpiApertureStop, 3.3), S_OK);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMPS7:0,0,2,3.3"});
}

TEST_F(PresetsTest, AdjustAndInitialize) {
    LinkAs(X_Controller);
    // The commands have the form unit:mode,position,action. The action is 0 to initialise and 1 to
    // adjust a memorised preset, 3 to initialise and 4 to adjust a user preset. Mode and unit are
    // hex digits, and the short forms send mode 0 and position 0.
    EXPECT_EQ(object->AdjustMemorizedPresetsEx(AccessoryEpiLamp, Mode(2), 1), S_OK);
    EXPECT_EQ(object->InitializeMemorizedPresetsEx(AccessoryZDrive, Mode(10), 3), S_OK);
    EXPECT_EQ(object->AdjustUserPresetsEx(AccessoryDICPrism, Mode(12), 5), S_OK);
    EXPECT_EQ(object->InitializeUserPresetsEx(AccessoryEpiApertureStop, Mode(7), 4), S_OK);
    EXPECT_EQ(object->AdjustMemorizedPresets(AccessoryNDFilter), S_OK);
    EXPECT_EQ(object->InitializeUserPresets(AccessoryDiaLamp), S_OK);
    EXPECT_EQ(Sends(), (std::vector<std::string>{"cMPS3:2,1,1", "cMPS8:A,3,0", "cMPSA:C,5,4", "cMPS7:7,4,3",
                                                 "cMPS3:0,0,1", "cMPS5:0,0,3"}));
    device->ClearCommands();
    EXPECT_EQ(object->AdjustUserPresetsEx(AccessoryZDrive, Mode(1), 1), kNoAccessory);
    EXPECT_EQ(object->AdjustUserPresetsEx(AccessoryEpiLamp, Mode(6), 1), E_INVALIDARG);
    EXPECT_EQ(object->AdjustUserPresetsEx(AccessoryEpiLamp, Mode(13), 1), E_INVALIDARG);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PresetsTest, ReadingMemorisedAndUserValues) {
    LinkAs(QM_Controller, "1511111000000000");
    double value = -1;
    // The last number of a read chooses the kind: 0 asks for the memorised value and 3 for the
    // user value.
    device->Answer("rMPR3:1,2,0", "3:1,2,0, 6.5");
    EXPECT_EQ(object->ReadMemorizedPresets(AccessoryEpiLamp, Mode(1), 2, &value), S_OK);
    EXPECT_EQ(value, 6.5);
    // The memorised DIC shift in device steps around the reference.
    device->Answer("rMPRA:1,2,0", "A:1,2,0,8786");
    EXPECT_EQ(object->ReadMemorizedPresets(AccessoryDICPrismShift, Mode(1), 2, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 0.5);
    // 7466 lies 820 steps below the reference 8286, yet the result is 0.0 and not -0.82.
    device->Answer("rMPRA:1,2,0", "A:1,2,0,7466");
    EXPECT_EQ(object->ReadMemorizedPresets(AccessoryDICPrism, Mode(1), 2, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    // The user shift is relative already, so -250 is just divided by 1000 and no reference is
    // involved.
    device->Answer("rMPRA:1,2,3", "A:1,2,3,-250");
    EXPECT_EQ(object->ReadUserPresets(AccessoryDICPrism, Mode(1), 2, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, -0.25);

    // A failed memorised read falls back to the default; a failed user read is a bad response.
    const struct {
        // The composition has epi digit 5 and dia digit 1, which is why accessory 3 defaults to 75
        // and accessory 5 to 9. Accessory 2 has no default with this epi lamp: the call fails, but
        // it still writes 0.
        long accessory;
        HRESULT hr;
        double value;
    } defaults[] = {{11, S_OK, 50.0}, {3, S_OK, 75.0}, {5, S_OK, 9.0}, {10, S_OK, 0.0}, {2, kNoAccessory, 0.0}};
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.accessory);
        // The unit is needed in hex to script the failing read, so accessory 10 makes
        // "rMPRA:4,1,0" fail. Dereferencing the optional is valid because all five accessories
        // have a memorised unit.
        const int unit = *presets::PresetUnit(d.accessory, presets::UnitColumn::Memorised);
        device->Fail(Format("rMPR%X:4,1,0", unit), ORVEKQM_ERROR_PORTTIMEOUT);
        value = -1;
        EXPECT_EQ(object->ReadMemorizedPresets(Unit(d.accessory), Mode(4), 1, &value), d.hr);
        EXPECT_EQ(value, d.value);
    }
    // The aperture default comes from the device for the given position and is cut to one decimal,
    // so 3.35 gives 3.3 and not 3.4.
    device->crossMag = 3.35;
    EXPECT_EQ(object->ReadDefaultPresets(AccessoryEpiApertureStop, 2, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 3.3);
    EXPECT_EQ(device->crossMagPosition, 2);
    // Unlike a memorised value, a user value has no default to fall back on, so the failed read
    // reaches the caller.
    device->Fail("rMPR3:4,1,3", ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(object->ReadUserPresets(AccessoryNDFilter, Mode(4), 1, &value), kBadResponse);
}

// The DIC shift is never sent, nor read, from a reference the controller did not report.
TEST_F(PresetsTest, UnreadDicReferenceSendsNothing) {
    LinkAs(QM_Controller);
    // Failing the read after the link shows that the reference is also needed at the time of use.
    // With an assumed reference the controller would be sent a wrong absolute position.
    device->Fail(kReferenceRead, ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(object->SetMemorizedPresetsEx(AccessoryDICPrismShift, Mode(1), 1, 0.5), kBadResponse);
    EXPECT_TRUE(Sends().empty());
    // The shift itself can be read here, so the refusal comes from the missing reference alone.
    // The output is set to 0 even though the call fails.
    device->Answer("rMPRA:1,1,0", "A:1,1,0,8786");
    double value = -1;
    EXPECT_EQ(object->ReadMemorizedPresets(AccessoryDICPrismShift, Mode(1), 1, &value), kBadResponse);
    EXPECT_EQ(value, 0.0);
    // The user shift needs no reference.
    EXPECT_EQ(object->SetUserPresetsEx(AccessoryDICPrismShift, Mode(1), 1, 0.5), S_OK);
}

TEST_F(PresetsTest, ControllerTypesOfferTheirMembers) {
    // The three flags stand for groups of members that a type offers together. Type QM720WKR is
    // the one with per-objective presets; it can apply a mode but has no memorised or user
    // presets.
    const struct {
        EnumController type;
        bool modes, apply, perObjective;
    } cases[] = {{QM_Controller, true, true, false},       {X_Controller, true, true, false},
                 {QM720WKR_Controller, false, true, true}, {AF_Controller, false, false, false},
                 {QM860PH_Controller, false, false, false}, {QMHRBSN_Controller, false, false, false},
                 {QMOTYK_Controller, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LinkAs(c.type);
        // For an offered member any result but E_NOTIMPL passes, since no replies are scripted and
        // a call may fail for other reasons. A member that is not offered must answer exactly
        // E_NOTIMPL.
        auto expect = [](bool offered, HRESULT hr) {
            if (offered) EXPECT_NE(hr, E_NOTIMPL);
            else EXPECT_EQ(hr, E_NOTIMPL);
        };
        double value = 0;
        EnumLampPresets lamp{};
        expect(c.modes, object->SetMemorizedPresetsEx(AccessoryNDFilter, Mode(1), 1, 50));
        expect(c.modes, object->ReadUserPresets(AccessoryNDFilter, Mode(1), 1, &value));
        expect(c.modes, object->ReadLampPresets(Mode(1), &lamp));
        expect(c.modes, object->SetInterlockMode(AccessoryZDrive, InterlockEnabled));
        expect(c.modes, object->put__EpiDiaLampMode(EpiDiaEnable));
        expect(c.apply, object->ApplyPresets(Mode(1)));
        expect(c.apply, object->put__InitialMode(Mode(2)));
        expect(c.perObjective, object->SetPresetsToDefault(Mode(1), 1));
        expect(c.perObjective, object->SetLastValue(Mode(1), 1, 9, 9, 1.2));
    }
}

TEST_F(PresetsTest, ObservationModes) {
    LinkAs(QM_Controller);
    ParamEventSink& events = Watch(&IPresets::get_ObservationMode);
    // Applying a mode sends it as a hex digit and updates the parameter at once, so its listeners
    // get one change event without waiting for a line from the controller.
    EXPECT_EQ(object->ApplyPresets(Mode(10)), S_OK);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMCCA"});
    EXPECT_EQ(events.valueChanged, 1);
    EXPECT_EQ(object->ApplyPresets(Mode(6)), E_INVALIDARG);
    EnumObservationMode mode{};
    EXPECT_EQ(object->get__ObservationMode(&mode), S_OK);
    EXPECT_EQ(mode, 10);
    // The reply is a hex digit as well: "C" is mode 12. Reading it as a decimal number would lose
    // modes 10 to 12.
    device->Answer("rMCD", "C");
    EXPECT_EQ(object->get__ObservationMode(&mode), S_OK);
    EXPECT_EQ(mode, 12);

    // The initial mode reads back as it was set, modes 10-12 included.
    EXPECT_EQ(object->put__InitialMode(Mode(11)), S_OK);
    EXPECT_EQ(object->get__InitialMode(&mode), S_OK);
    EXPECT_EQ(mode, 11);
    device->ClearCommands();
    // Mode 0 is refused nowhere here: it is a valid initial mode with a definition of its own,
    // which depends on the type. The QM controller gets all zeros, the QM720WKR controller below
    // gets a text starting with AAAA1A. Mode 6 sends nothing.
    EXPECT_EQ(object->put__InitialMode(Mode(0)), S_OK);
    EXPECT_EQ(object->put__InitialMode(Mode(6)), E_INVALIDARG);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cCSE0:0000000000000000"});
    LinkAs(QM720WKR_Controller, "1421100000000000");
    EXPECT_EQ(object->put__InitialMode(Mode(0)), S_OK);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cCSE0:AAAA1A0000000000"});

    // The autofocus controller reads "rOBR" and reports its mode in both members.
    LinkAs(AF_Controller, "1000020000000000");
    device->Answer("rOBR", "3");
    // The autofocus controller numbers its modes differently, so its reply "3" has to be
    // translated to observation mode 7.
    EXPECT_EQ(object->get__ObservationMode(&mode), S_OK);
    EXPECT_EQ(mode, 7);
    // A status line from the controller updates both parameters, without a read in between.
    Line("DEVICE VALUE: PRESETS OBSERVATIONMODE  2");
    EXPECT_EQ(Long(&IPresets::get_ObservationMode), 2);
    EXPECT_EQ(Long(&IPresets::get_AfObservationMode), 2);
    // 4 is the last autofocus mode that is accepted; 5 is refused.
    EXPECT_EQ(object->put__AfObservationMode(static_cast<EnumAfObservationMode>(4)), S_OK);
    EXPECT_EQ(object->put__AfObservationMode(static_cast<EnumAfObservationMode>(5)), E_INVALIDARG);
}

TEST_F(PresetsTest, ModeEnumerationFollowsTheComposition) {
    // The item -1 is in all sets and 6 in none. The cube replies decide on modes 2 to 5: with 1003
    // at position 3 and 1000 at position 4 the QM controller offers 2 and 3, with 1005 and 1007 it
    // offers 2, 4 and 5. The QM720WKR controller offers 2 and 4 for the same cubes that give 2 and
    // 3 on the QM controller.
    const struct {
        EnumController type;
        const char* composition;
        const char* block3;
        const char* block4;
        std::vector<LONG> items;
    } cases[] = {
        {QM_Controller, "1000001000000000", nullptr, nullptr, {-1, 1}},
        {QM_Controller, "1100001000000000", nullptr, nullptr, {-1, 1, 7, 8, 9, 10, 11, 12}},
        {QM_Controller, "1111111000000000", "3:1003200030004000", "4:1000200030004000",
         {-1, 1, 2, 3, 7, 8, 9, 10, 11, 12}},
        {QM_Controller, "1111111000000000", "3:1005200030004000", "4:1007200030004000",
         {-1, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12}},
        {QM720WKR_Controller, "1421100000000000", "3:1003200030004000", "4:1000200030004000",
         {-1, 1, 2, 4, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.composition);
        // The cube replies are scripted before the link, so they are there when the enumeration is
        // made for the new composition.
        if (c.block3 != nullptr) device->Answer("rJIR3", c.block3);
        if (c.block4 != nullptr) device->Answer("rJIR4", c.block4);
        LinkAs(c.type, c.composition);
        EXPECT_EQ(ModeItems(), c.items);
    }
}

// The autofocus unit's recipes take the controller's names; one without a
// name is "Recipe" and its number.
TEST_F(PresetsTest, RecipeNamesOfTheAutofocusUnit) {
    EnumAfRecipeMode recipe{};
    LinkAs(QM_Controller);
    // The first composition has no autofocus unit, so the member is not implemented there. The
    // second one differs in the sixth digit, 2 instead of 1, and offers it.
    EXPECT_EQ(object->get__AfRecipeMode(&recipe), E_NOTIMPL);
    // One recipe gets a name before the link; the others stay unnamed and must show the fallback
    // text.
    device->Answer("rRIR3", "Wafer");
    LinkAs(QM_Controller, "1111121000000000");
    CComPtr<IQelEnumerationSet> set;
    ASSERT_EQ(Member(&IPresets::get_AfRecipeMode).Interface()->get_EnumerationSet(&set), S_OK);
    LONG count = 0;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 10);
    // Checks both ends of the list and the named recipe between them.
    for (int i : {0, 3, 9}) {
        CComBSTR text;
        EXPECT_EQ(set->ValueToText(CComVariant(i), &text), S_OK);
        EXPECT_EQ(std::u16string(text), i == 3 ? u"Wafer" : Format(u"Recipe %d", i));
    }
    EXPECT_EQ(object->put__AfRecipeMode(static_cast<EnumAfRecipeMode>(7)), S_OK);
    // There are ten recipes, numbered from 0, so 10 is the first number out of range. The list of
    // sends below shows that it is refused without a command.
    EXPECT_EQ(object->put__AfRecipeMode(static_cast<EnumAfRecipeMode>(10)), E_INVALIDARG);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cRPS7"});
    EXPECT_EQ(object->get__AfRecipeMode(&recipe), S_OK);
    EXPECT_EQ(recipe, 7);
}

TEST_F(PresetsTest, PerObjectivePresets) {
    LinkAs(QM720WKR_Controller, "1111100000000000");
    EXPECT_EQ(object->SetPresets(Mode(2), 1, IlluminantPresetsEpiMemDiaOff, ThreeQuartersOfIris, 3),
              S_OK);
    // The command carries the 16 characters of the preset string followed by the objective, so the
    // final 1 is objective 1 and not part of the preset.
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMCS2:10002100000000001"});
    EnumIlluminantPresets illuminant{};
    EnumAperturePresets aperture{};
    LONG filter = 0;
    EXPECT_EQ(object->ReadPresets(Mode(2), 1, &illuminant, &aperture, &filter), S_OK);
    EXPECT_EQ(illuminant, IlluminantPresetsEpiMemDiaOff);
    EXPECT_EQ(aperture, ThreeQuartersOfIris);
    // Filter position 3 was passed in, but mode 2 does not store it. Its string has the same digit
    // for filter 3 here as for filter 4 in the preset string test above, and that digit reads back
    // as 2.
    EXPECT_EQ(filter, 2);
    // The scripted string is shorter than a preset and cannot be decoded, so the read fails
    // instead of returning part of the choices.
    device->Answer("rMCR21", "2:12001");
    EXPECT_EQ(object->ReadPresets(Mode(2), 1, &illuminant, &aperture, &filter), kBadResponse);

    // Defaults: every mode at objective 3 only.
    LONG isDefault = -1;
    // One preset is changed at objective 3 and one at objective 1, so that the checks below can
    // tell whether a default concerns one objective or all of them.
    EXPECT_EQ(object->SetPresets(Mode(7), 3, IlluminantPresetsEpiMemDiaMem, KeepingRadius, 2), S_OK);
    EXPECT_EQ(object->SetPresets(Mode(8), 1, IlluminantPresetsEpiMemDiaMem, KeepingRadius, 2), S_OK);
    // Mode 15 stands for all modes of the objective. It is not default because mode 7 was changed
    // there, while mode 3 asked by itself still is.
    EXPECT_EQ(object->IsDefault(Mode(15), 3, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 0);
    EXPECT_EQ(object->IsDefault(Mode(3), 3, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 1);
    device->ClearCommands();
    EXPECT_EQ(object->SetPresetsToDefault(Mode(15), 3), S_OK);
    // F is mode 15 in hex and 3 is the objective; a single command resets all modes there.
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMCTF3"});
    EXPECT_EQ(object->IsDefault(Mode(15), 3, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 1);
    EXPECT_EQ(object->IsDefault(Mode(8), 1, &isDefault), S_OK);
    EXPECT_EQ(isDefault, 0);  // objective 1 kept its preset
    EXPECT_EQ(object->SetPresetsToDefault(Mode(6), 3), E_INVALIDARG);
    EXPECT_EQ(object->SetPresetsToDefault(Mode(1), 6), E_INVALIDARG);

    // Last values.
    LinkAs(QM720WKR_Controller, "1151100000000000");
    // The composition has epi digit 1 and dia digit 5, which gives "  9.0" and "   75". The final
    // 1 is the objective again. What was cut off when sending is gone: 9.04 reads back as 9.0 and
    // 75.4 as 75.
    EXPECT_EQ(object->SetLastValue(Mode(1), 1, 9.04, 75.4, 1.2), S_OK);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMCV1:  9.0   75 1.21"});
    double epi = 0, dia = 0, stop = 0;
    EXPECT_EQ(object->GetLastValue(Mode(1), 1, &epi, &dia, &stop), S_OK);
    EXPECT_EQ(epi, 9.0);
    EXPECT_EQ(dia, 75.0);
    EXPECT_EQ(stop, 1.2);
    // With epi digit 4 the value 3.0 is sent as "   31" and must be read back as 3. That works
    // because the read uses the lamp type of the linked composition.
    LinkAs(QM720WKR_Controller, "1451100000000000");
    EXPECT_EQ(object->SetLastValue(Mode(12), 5, 3.0, 75.0, 1.2), S_OK);
    EXPECT_EQ(Sends(), std::vector<std::string>{"cMCVC:   31   75 1.25"});
    EXPECT_EQ(object->GetLastValue(Mode(12), 5, &epi, &dia, &stop), S_OK);
    EXPECT_EQ(epi, 3.0);
    // Objectives count from 1, so 0 is refused.
    EXPECT_EQ(object->GetLastValue(Mode(12), 0, &epi, &dia, &stop), E_INVALIDARG);
}

TEST_F(PresetsTest, WithoutADevice) {
    double value = 0;
    EnumLampPresets lamp{};
    LONG flag = 0;
    // The calls run in the order they are listed while nothing has been linked yet. All of them
    // must report the missing device before they look at anything else.
    for (HRESULT hr : {object->ApplyPresets(Mode(1)), object->SetLampPresets(Mode(1), LampPresetsEpiOnDiaOn),
                       object->ReadLampPresets(Mode(1), &lamp), object->ReadUserPresets(AccessoryNDFilter, Mode(1), 1, &value),
                       object->SetPresetsToDefault(Mode(1), 1), object->IsDefault(Mode(1), 1, &flag),
                       object->UpdateObservationInfo()})
        EXPECT_EQ(hr, kNoDevice);
    EXPECT_EQ(object->put__Device(nullptr), S_OK);  // already unlinked
    LinkAs(QM_Controller);
    // Taking away a linked device does unlink it, but the call returns kNoDevice. Callers, like
    // LinkAs, must not take that for a failed unlink.
    EXPECT_EQ(object->put__Device(nullptr), kNoDevice);
    // No device is linked at this point, so the answer shows that a null output is checked before
    // the device.
    EXPECT_EQ(object->ReadLampPresets(Mode(1), nullptr), E_POINTER);
}

}  // namespace
}  // namespace qm::test
