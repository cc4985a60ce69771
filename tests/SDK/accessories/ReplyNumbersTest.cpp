// Numbers no 32-bit setting holds, from the controller or from a client:
// each protocol unit refuses them with the reply error (or the object with
// its argument error) instead of casting them, and the DIC prism's step
// arithmetic stays defined next to the ends of the 32-bit integers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "SDK/accessories/ApertureProtocol.h"
#include "SDK/accessories/DicProtocol.h"
#include "SDK/accessories/LampProtocol.h"
#include "SDK/accessories/RangeReply.h"

namespace qm::test {
namespace {

// Each one given the width of a real answer, so none is taken as too short.
const char* const kHostile[] = {" 1e300", "-1e300", " nan", " inf", "-inf", "2147483648", "-2147483649"};

TEST(ReplyNumbers, LampReadingsRefuseWhatNoSettingHolds) {
    for (const char* answer : kHostile) {
        for (const bool led : {false, true}) {
            SCOPED_TRACE(std::string(answer) + (led ? " LED" : " halogen"));
            std::optional<lamp::LampReading> reading = lamp::LampReading{1, 1.0};
            EXPECT_EQ(lamp::ReadingOfReply(answer, 10, led, reading), ORVEKQM_ERROR_BADRESPONSE);
            EXPECT_FALSE(reading);
        }
    }
    std::optional<lamp::LampReading> reading;
    ASSERT_EQ(lamp::ReadingOfReply(" 8.5", 10, false, reading), S_OK);
    EXPECT_EQ(reading->value, 85);
    ASSERT_EQ(lamp::ReadingOfReply("12.0", 1, true, reading), S_OK);
    EXPECT_EQ(reading->value, 110);
    // Too short to be a reading: nothing read, no error.
    EXPECT_EQ(lamp::ReadingOfReply("1e9", 10, false, reading), S_OK);
    EXPECT_FALSE(reading);
}

TEST(ReplyNumbers, ApertureReadingsRefuseWhatNoApertureHolds) {
    for (const char* answer : kHostile) {
        SCOPED_TRACE(answer);
        std::optional<aperture::ApertureReading> reading;
        EXPECT_EQ(aperture::ReadingOfReply(answer, reading), ORVEKQM_ERROR_BADRESPONSE);
        EXPECT_FALSE(reading);
        EXPECT_FALSE(aperture::ValueOfMillimetres(std::strtod(answer, nullptr)));
    }
    std::optional<aperture::ApertureReading> reading;
    ASSERT_EQ(aperture::ReadingOfReply("3.5", reading), S_OK);
    EXPECT_EQ(reading->value, 35);
    EXPECT_EQ(aperture::ValueOfMillimetres(8.0), 80);
}

TEST(ReplyNumbers, RangeAnswersRefuseEachFieldOutOfReach) {
    for (const char* number : kHostile) {
        const std::string text(number);
        for (const std::string& reply : {"4:" + text + ",12.0,0.1", "4:1.0," + text + ",0.1", "4:1.0,12.0," + text}) {
            SCOPED_TRACE(reply);
            EXPECT_FALSE(sdk::ParseDecimalRange(reply));
        }
    }
    // A fourth field is not one of the range's and may hold anything.
    EXPECT_TRUE(sdk::ParseDecimalRange("4:1.0,12.0,0.1,1e300"));
}

TEST(ReplyNumbers, ConversionsSaturateOrRefuse) {
    const struct {
        double x;
        std::optional<LONG> truncated;
        LONG saturated;
    } cases[] = {
        {2147483647.9, INT_MAX, INT_MAX},  {-2147483648.9, INT_MIN, INT_MIN}, {2147483648.0, std::nullopt, INT_MAX},
        {-2147483649.0, std::nullopt, INT_MIN}, {1e300, std::nullopt, INT_MAX}, {-1e300, std::nullopt, INT_MIN},
        {NAN, std::nullopt, 0},            {-7.9, -7, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(sdk::TruncatedLong(c.x), c.truncated);
        EXPECT_EQ(sdk::SaturatedLong(c.x), c.saturated);
    }
    // A default aperture from an objective's aperture out of reach keeps to the limits.
    EXPECT_EQ(aperture::DefaultAperture(1e300, 15, 80), 80);
    EXPECT_EQ(aperture::DefaultAperture(NAN, 15, 80), 15);
    // An LED's voltage line at the lowest integer.
    EXPECT_EQ(lamp::ValueOfLineVoltage(INT_MIN, true), INT_MIN);
    EXPECT_EQ(lamp::VoltsOfValue(INT_MAX, 1, true), (2147483647.0 + 10.0) / 10.0);
}

TEST(ReplyNumbers, DicStepsNextToTheIntegerEnds) {
    EXPECT_EQ(dic::PhaseToSteps(1e300, INT_MAX - 5), INT_MAX);
    EXPECT_EQ(dic::PhaseToSteps(-1e300, INT_MIN + 5), INT_MIN);
    EXPECT_EQ(dic::PhaseToSteps(0.5, 9000), 9500);
    EXPECT_DOUBLE_EQ(dic::StepsToPhase(INT_MAX, INT_MIN), 4294967.295);
    EXPECT_DOUBLE_EQ(dic::StepsToPhase(INT_MIN, INT_MAX), -4294967.295);
    EXPECT_EQ(dic::ValueOfReading(INT_MIN, INT_MIN), INT_MIN);
    EXPECT_EQ(dic::ValueOfReading(INT_MIN, INT_MIN + 101), 0);
    EXPECT_EQ(dic::ValueOfReading(INT_MAX, INT_MIN), INT_MAX);
}

}  // namespace
}  // namespace qm::test
