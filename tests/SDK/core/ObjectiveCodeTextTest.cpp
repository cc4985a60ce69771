// The objective code text: a table of objectives that must come back as they
// went, the rounding of the three scaled fields, and texts and values that
// do not fit the 13 characters.
#include "SDK/core/ObjectiveCodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ObjectiveCodeText, ObjectivesComeBackAsTheyWent) {
    const struct {
        ObjectiveFields fields;
        const char* text;
    } cases[] = {
        {{0, 0, 0.0, 0.0, 0.0, 0, 0}, "0000000000000"},
        {{1, 2, 10.0, 10.5, 0.3, 1, 1}, "1206441A12C1A"},
        {{10, 35, 100.0, 0.2, 1.4, 15, 2}, "AZ3E8014578FB"},
        {{9, 11, 4.0, 17.0, 0.13, 0, 0}, "9B0286A408200"},
        {{35, 10, 409.5, 40.95, 4.095, 7, 0}, "ZAFFFFFFFFF70"},
    };
    for (const auto& c : cases) {
        auto text = EncodeObjectiveCode(c.fields);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
        auto back = DecodeObjectiveCode(*text);
        ASSERT_TRUE(back) << *text;
        EXPECT_EQ(back->model, c.fields.model) << *text;
        EXPECT_EQ(back->type, c.fields.type) << *text;
        EXPECT_DOUBLE_EQ(back->magnification, c.fields.magnification) << *text;
        EXPECT_DOUBLE_EQ(back->workingDistance, c.fields.workingDistance) << *text;
        EXPECT_DOUBLE_EQ(back->numericalAperture, c.fields.numericalAperture) << *text;
        EXPECT_EQ(back->condenserType, c.fields.condenserType) << *text;
        EXPECT_EQ(back->dicPrismPosition, c.fields.dicPrismPosition) << *text;
    }
}

TEST(ObjectiveCodeText, ScaledFieldsAreRoundedHalfUp) {
    // 12.34 x10 = 123.4 -> 123 (07B), 0.3 x100 -> 30 (01E), 0.95 x1000 -> 950 (3B6).
    EXPECT_EQ(EncodeObjectiveCode({3, 4, 12.34, 0.3, 0.95, 2, 1}), "3407B01E3B62A");
    EXPECT_EQ(EncodeObjectiveCode({0, 0, 0.05, 0.005, 0.0005, 0, 0}), "0000100100100");
    // A DIC prism position other than 1 or 2 is written as none.
    EXPECT_EQ(EncodeObjectiveCode({0, 0, 0, 0, 0, 0, 7}), "0000000000000");
}

TEST(ObjectiveCodeText, ValuesThatWouldWidenTheTextAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ObjectiveFields cases[] = {
        {36, 0, 10, 1, 0.3, 0, 0},   // no code character reads back
        {0, -1, 10, 1, 0.3, 0, 0},
        {0, 0, 409.55, 1, 0.3, 0, 0},  // 4096 tenths: four digits
        {0, 0, -0.1, 1, 0.3, 0, 0},
        {0, 0, 10, 41, 0.3, 0, 0},
        {0, 0, 10, 1, 4.1, 0, 0},
        {0, 0, nan, 1, 0.3, 0, 0},
        {0, 0, 10, 1, std::numeric_limits<double>::infinity(), 0, 0},
        {0, 0, 10, 1, 0.3, 16, 0},
        {0, 0, 10, 1, 0.3, -1, 0},
    };
    for (const ObjectiveFields& f : cases)
        EXPECT_FALSE(EncodeObjectiveCode(f)) << f.model << " " << f.type << " " << f.magnification << " "
                                             << f.workingDistance << " " << f.numericalAperture << " "
                                             << f.condenserType;
}

TEST(ObjectiveCodeText, MalformedTextsAreRefused) {
    const std::string_view cases[] = {
        "",
        "12064441A12C",         // 12 characters
        "12064441A12C1A0",      // 15 characters
        "Element1",             // a name, not a code
        "1!0644412C1A0",        // type is no code character
        "12G64441A12C1",        // magnification is no hexadecimal
        "1206 41A12C1A",        // a blank inside
        "1206441A12C1C",        // 'C' is no DIC prism position
        std::string_view("120644\0A12C1A", 13),
    };
    for (std::string_view text : cases) EXPECT_FALSE(DecodeObjectiveCode(text)) << text;
}

TEST(ObjectiveCodeText, ReadsLowerCaseAndIgnoresALineEnd) {
    auto upper = DecodeObjectiveCode("1A07b01e3b62B");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->type, 10);
    EXPECT_DOUBLE_EQ(upper->magnification, 12.3);
    EXPECT_EQ(upper->dicPrismPosition, 2);
    auto lower = DecodeObjectiveCode("za07B01E3B620\r\n");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->model, 35);
    EXPECT_EQ(lower->type, 10);
    // Only the 13 characters are read: a shorter view of a longer buffer is short.
    const char buffer[] = "1A07B01E3B62BXYZ";
    EXPECT_FALSE(DecodeObjectiveCode(std::string_view(buffer, 12)));
    EXPECT_TRUE(DecodeObjectiveCode(std::string_view(buffer, 13)));
}

}  // namespace
