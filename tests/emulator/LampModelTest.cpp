/*
 * Checks the illumination's replies, its relayed fibre commands, its range answers and its status
 * bytes. The parameterised cases start from a fresh LampModel, send some commands to prepare it
 * and compare the last command's replies. The relay and range tests go through ControllerModel
 * instead, because it adds the heads and the refusal around what LampModel returns. The status
 * test keeps one model and changes the composition, which shows that the settings stay while the
 * reported bytes follow the composition.
 */
#include "tests/emulator/LampModel.h"

#include <gtest/gtest.h>

#include "tests/emulator/ControllerModel.h"

namespace qm::emulator {
namespace {

// Compositions: reflected-light port (digit 1), transmitted-light lamp
// (digit 2), aperture stop (digit 4).
constexpr const char* kHalogen = "1121110000000000";
// The reflected-light LED is kind 7 and the transmitted one kind 8, so the two status bytes
// differ.
constexpr const char* kLeds = "1781110000000000";
constexpr const char* kOutsideFibre = "1321110000000000";
constexpr const char* kOwnFibre = "1421110000000000";
// No lamp, fibre or aperture stop, for the refusals and the zero bytes.
constexpr const char* kNothing = "1000000000000000";

// One command in a composition, with the replies it gives.
struct LampCase {
    const char* name;
    const char* composition;
    // Sent to the same model and in the same composition as the command under test.
    std::vector<const char*> before;  // commands sent first
    const char* command;
    std::vector<std::string> replies;
};

class LampCommandTest : public testing::TestWithParam<LampCase> {};

TEST_P(LampCommandTest, Answers) {
    const LampCase& c = GetParam();
    LampModel model;
    // Makes sure that the command is one of the illumination's; a refusal is also a reply and
    // would pass here, so the final reading has to show that the setting was taken.
    for (const char* command : c.before) ASSERT_TRUE(model.Answer(command, c.composition)) << command;
    auto replies = model.Answer(c.command, c.composition);
    ASSERT_TRUE(replies);
    EXPECT_EQ(*replies, c.replies);
}

// Cases without a setting command rely on the model's start values: one step down from 3.0 V reads
// 2.9. The filter cases step twice to go past the end: 12 goes to 0 and stays, as the outside
// maker's set has no 6 or 3 between them, and 50 goes to 100 and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LampCommandTest,
    testing::Values(
        LampCase{"DiaSwitchedOn", kHalogen, {"cLMS1"}, "rLSR", {"aLSR1\r\n"}},
        LampCase{"DiaVolts", kHalogen, {"cLMC 8.5"}, "rLVR", {"aLVR 8.5\r\n"}},
        LampCase{"DiaWideVoltsField", kHalogen, {"cLMC  12.0"}, "rLVR", {"aLVR12.0\r\n"}},
        LampCase{"DiaVoltsBeyondRangeRefused", kHalogen, {}, "cLMC12.1", {"nLMC2\r\n"}},
        LampCase{"DiaStepsStopAtTheTop", kHalogen, {"cLMC12.0", "cLVA1"}, "rLVR", {"aLVR12.0\r\n"}},
        LampCase{"DiaStepDown", kHalogen, {"cLVB1"}, "rLVR", {"aLVR 2.9\r\n"}},
        LampCase{"HalogenCamera", kHalogen, {"cLVC"}, "rLVR", {"aLVR 9.0\r\n"}},
        LampCase{"LedCamera", kLeds, {"cLVC"}, "rLVR", {"aLVR 8.5\r\n"}},
        LampCase{"EpiLampIsItsOwn", kHalogen, {"cLRC1", "cLRE 5.0"}, "rLRF", {"aLRF 5.0\r\n"}},
        LampCase{"NoDiaLampRefused", kNothing, {}, "rLSR", {"nLSR5\r\n"}},
        LampCase{"NoEpiPortRefused", kNothing, {}, "cLRC1", {"nLRC5\r\n"}},
        LampCase{"FibreTransmission", kOwnFibre, {"cLRE   6"}, "rLRF", {"aLRF   6\r\n"}},
        LampCase{"OutsideFibreHasNoSixPercent", kOutsideFibre, {}, "cLRE   6", {"nLRE2\r\n"}},
        LampCase{"OutsideFibreStepsDown", kOutsideFibre, {"cLRE  12", "cLRH1", "cLRH1"}, "rLRF", {"aLRF   0\r\n"}},
        LampCase{"FibreStepsUpFromFifty", kOwnFibre, {"cLRE  50", "cLRG1", "cLRG1"}, "rLRF", {"aLRF 100\r\n"}},
        LampCase{"ShutterOpens", kOwnFibre, {"cLRC1"}, "rLRD", {"aLRD1\r\n"}},
        LampCase{"Aperture", kHalogen, {"cARC4.3"}, "rARR", {"aARR4.3\r\n"}},
        LampCase{"ApertureStepsUp", kHalogen, {"cARC8.5", "cARU1"}, "rARR", {"aARR8.5\r\n"}},
        LampCase{"ApertureBelowRangeRefused", kHalogen, {}, "cARC 1.1", {"nARC2\r\n"}},
        LampCase{"NoApertureRefused", kNothing, {}, "rARR", {"nARR5\r\n"}}),
    [](const testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

// "rLRK" has the lamps' first letters but is not on their list, and "cLM" is too short to hold a
// code.
TEST(LampModelTest, OtherCommandsAreNotTheIlluminations) {
    LampModel model;
    for (const char* command : {"rWHO", "rSPR", "rLRK", "cLM", ""})
        EXPECT_FALSE(model.Answer(command, kHalogen)) << command;
}

// The relayed illuminator commands, by fibre.
TEST(LampModelTest, FibreIlluminatorsBehindTheRelay) {
    ControllerModel outside(1, kOutsideFibre);
    EXPECT_EQ(outside.Answer("cTRN4:uu"), std::vector<std::string>{"oTRN4:1\r\n"});
    // Setting the timer must not open the shutter; the status goes from 1 to 5 after "oo", the
    // added 4 being the open bit.
    EXPECT_EQ(outside.Answer("cTRN4:c0009"), std::vector<std::string>{"oTRN4:c0009\r\n"});
    EXPECT_EQ(outside.Lamps().TimerTenths(), 9);
    EXPECT_EQ(outside.Answer("cTRN4:oo"), std::vector<std::string>{"oTRN4:oo\r\n"});
    EXPECT_EQ(outside.Answer("cTRN4:uu"), std::vector<std::string>{"oTRN4:5\r\n"});

    ControllerModel own(1, kOwnFibre);
    EXPECT_EQ(own.Answer("cTRN4:rSXR"), std::vector<std::string>{"oTRN4:aSXR0\r\n"});
    // A single command sets the time and opens, so the next reading gives 1. The leading zeros are
    // dropped, 0012 being 12 tenths.
    EXPECT_EQ(own.Answer("cTRN4:cSXT1:0012"), std::vector<std::string>{"oTRN4:oSXT\r\n"});
    EXPECT_EQ(own.Lamps().TimerTenths(), 12);
    EXPECT_EQ(own.Answer("cTRN4:rSXR"), std::vector<std::string>{"oTRN4:aSXR1\r\n"});

    ControllerModel lamp(1, kHalogen);
    // With a lamp on the port Relay returns nullopt, which the controller turns into its own
    // refusal.
    EXPECT_EQ(lamp.Answer("cTRN4:rSXR"), std::vector<std::string>{"nTRN5\r\n"});
}

TEST(LampModelTest, RangesOfTheProbes) {
    ControllerModel model(1, kHalogen);
    EXPECT_EQ(model.Answer("rIFB4"), std::vector<std::string>{"aIFB4: 1.0,12.0, 0.1\r\n"});
    EXPECT_EQ(model.Answer("rIFB2"), std::vector<std::string>{"aIFB2: 1.0,12.0, 0.1\r\n"});
    EXPECT_EQ(model.Answer("rIFB7"), std::vector<std::string>{"aIFB7:1.2,8.5,0.1\r\n"});
}

// The status bytes: lamp kinds with their switches and LED flags, the
// reflected-light port's fibre with its transmission, the aperture word.
TEST(LampModelTest, StatusBytes) {
    auto bytes = [](LampModel& model, const char* composition) {
        // Keyed by offset, so the checks don't depend on the order of the edits. An offset without
        // an edit reads as 0.
        std::map<std::size_t, uint8_t> result;
        for (const StatusEdit& edit : model.StatusBytes(composition)) result[edit.offset] = edit.value;
        return result;
    };
    LampModel model;
    model.Answer("cLMS1", kLeds);
    model.Answer("cLMC 8.5", kLeds);
    model.Answer("cARC4.2", kLeds);
    auto leds = bytes(model, kLeds);
    EXPECT_EQ(leds[LampModel::kDiaByte], 0x08 | 2);  // an external LED reports 2 with its flag
    EXPECT_EQ(leds[LampModel::kDiaVoltsByte], 85);
    // The reflected-light LED is off and of kind 7, which reports as 1.
    EXPECT_EQ(leds[LampModel::kEpiByte], 1);
    EXPECT_EQ(leds[LampModel::kLedFlagsByte], 0x11);
    EXPECT_EQ(leds[LampModel::kApertureByte], 1);
    // The word has its high byte first and counts twentieths: 4.2 mm gives 84.
    EXPECT_EQ((leds[LampModel::kApertureWord] << 8) | leds[LampModel::kApertureWord + 1], 84);

    model.Answer("cLRE  25", kOwnFibre);
    model.Answer("cLRC1", kOwnFibre);
    auto fibre = bytes(model, kOwnFibre);
    // Fibre kind 4 with the open bit, 0x0C together.
    EXPECT_EQ(fibre[LampModel::kEpiByte], 0x08 | 4);
    // With a fibre this byte holds the percentage, not tenths of a volt.
    EXPECT_EQ(fibre[LampModel::kEpiVoltsByte], 25);

    // The lamp and the shutter are still on in the model, so the zeros come from the composition
    // alone.
    auto nothing = bytes(model, kNothing);
    for (std::size_t offset : {LampModel::kDiaByte, LampModel::kEpiByte, LampModel::kApertureByte})
        EXPECT_EQ(nothing[offset], 0) << offset;
}

}  // namespace
}  // namespace qm::emulator
