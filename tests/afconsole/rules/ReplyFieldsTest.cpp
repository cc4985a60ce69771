// The fields the dispatcher reads from reply data, as a table of cases per
// kind of field: what is read, what is left unread, and input that must
// neither crash nor read past the text.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>

#include "afconsole/rules/ReplyFields.h"

namespace qm::console {
namespace {

// Feeds short reply texts to the field readers and compares what each returns. The list scanners
// keep what they read before the first bad field, while readers of a fixed shape return nullopt or
// a neutral value when the shape is wrong. Magnifications take two steps, from the scanned number
// to an int and from that int to a label. No test leaves state for another.
TEST(ReplyFields, IdentificationComparesTheBeginningOnly) {
    struct Case {
        const char* data;
        int kind;
    };
    // The leading "0:" and the letter case belong to the comparison. Text after a known
    // identification is ignored, but one character too few, as in "0:DA-D", matches nothing.
    for (const Case& c : {Case{"0:DA-DA", 1}, Case{"0:DA-DA V2", 1}, Case{"0:XEPO-MCPU", 2}, Case{"0:QM-AFX", 0},
                          Case{"1:DA-DA", 0}, Case{"0:da-da", 0}, Case{"", 0}, Case{"0:DA-D", 0}})
        EXPECT_EQ(ConnectKindOfIdentification(c.data), c.kind) << c.data;
}

TEST(ReplyFields, IntegersAreReadUntilAFieldFails) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* separators;
        std::vector<int> values;
    };
    // A bad field ends the reading, so "1,2,x,4,5" gives 1 and 2 and the 4 never moves into the
    // third place. Numbers too large for an int stop at its limits, and a leading zero does not
    // make a number octal.
    const Case cases[] = {
        {"1,2,3,4,5", 5, ",", {1, 2, 3, 4, 5}},
        {" 1, -2,+3", 5, ",", {1, -2, 3}},
        {"1,2,x,4,5", 5, ",", {1, 2}},
        {"1;2", 5, ",", {1}},
        {"", 5, ",", {}},
        {"-", 1, ",", {}},
        {"1,2,3,4,5,6", 5, ",", {1, 2, 3, 4, 5}},
        {"99999999999999999999,-99999999999999999999", 2, ",", {INT_MAX, INT_MIN}},
        {"1:0,500,1000,-1000", 5, ":,", {1, 0, 500, 1000, -1000}},
        {"12abc", 1, ",", {12}},
        // The user's language identifier read the same way: only 0411 reads as 411.
        {"0411", 1, ",", {411}},
        {"040C", 1, ",", {40}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanInts(c.text, c.count, c.separators), c.values) << c.text;
}

TEST(ReplyFields, MagnificationsAreTruncatedAndLabelled) {
    struct Case {
        const char* data;
        std::vector<int> values;
        std::vector<std::string> labels;
    };
    // The label sees only the truncated int, so 2.5 becomes 2 and then "2.5x". The labels for
    // large values fit a cut to 16 signed bits: 65538 is 65536 + 2 and reads as 2, and INT_MAX
    // reads as -1. "nan" ends the scan, so the 1 after it is not read.
    const Case cases[] = {
        {"2.5,0,20.9,100,150", {2, 0, 20, 100, 150}, {"2.5x", " ", "20x", "100x", "150x"}},
        {"5,10,bad,1,1", {5, 10}, {"5x", "10x"}},
        {"-0.5,65538,1e300,nan,1", {0, 65538, INT_MAX}, {" ", "2.5x", "-1x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<int> values;
        std::vector<std::string> labels;
        for (double number : ScanNumbers(c.data, 5)) {
            values.push_back(MagnificationValue(number));
            labels.push_back(MagnificationLabel(values.back()));
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(ReplyFields, SingleRepliesOfTheDispatcher) {
    EXPECT_EQ(RotationInhibitOf("1,1"), 1);
    EXPECT_EQ(RotationInhibitOf("1,0"), 0);
    EXPECT_EQ(RotationInhibitOf("1,1234"), 123);  // three characters at most
    // A missing value gives nullopt, which keeps it apart from a 0 that was really read.
    EXPECT_EQ(RotationInhibitOf("1,"), std::nullopt);
    EXPECT_EQ(RotationInhibitOf(""), std::nullopt);

    // A colon or a comma may follow the first field. Position, maximum and minimum are the third
    // to fifth fields, so a reply with only four gives no slider.
    for (const char* data : {"1:0,500,4000,-4000", "1,0,500,4000,-4000"}) {
        auto slider = OffsetSliderOf(data);
        ASSERT_TRUE(slider) << data;
        EXPECT_EQ(slider->position, 500);
        EXPECT_EQ(slider->maximum, 4000);
        EXPECT_EQ(slider->minimum, -4000);
    }
    EXPECT_FALSE(OffsetSliderOf("1:0,500,4000"));

    // Any two int ends make a range, its tenth the tick frequency; a maximum
    // below the minimum makes none.
    struct Slider {
        const char* data;
        std::optional<std::array<int, 4>> fields;  // position, maximum, minimum, tick frequency
    };
    // The width of a range can exceed an int: 2000000000 less -2000000000 is 4000000000, whose
    // tenth, 400000000, fits again. The subtraction therefore needs a wider type. The tenth is
    // cut, so a width of 47 gives 4, and equal ends give 0.
    const Slider sliders[] = {
        {"1:0,500,4000,-4000", std::array{500, 4000, -4000, 800}},
        {"0:0,0,2000000000,-2000000000", std::array{0, 2000000000, -2000000000, 400000000}},
        {"0:0,0,2147483647,0", std::array{0, INT_MAX, 0, 214748364}},
        {"0:0,5,2147483647,2147483600", std::array{5, INT_MAX, 2147483600, 4}},
        {"0:0,0,2147483647,-2147483648", std::array{0, INT_MAX, INT_MIN, 429496729}},
        {"0:0,7,7,7", std::array{7, 7, 7, 0}},
        {"0:0,0,100,200", std::nullopt},
        {"0:0,0,-2147483648,2147483647", std::nullopt},
    };
    for (const Slider& c : sliders) {
        const std::optional<OffsetSlider> slider = OffsetSliderOf(c.data);
        // A mismatch leaves the test here, so the expected fields are read below only when they
        // exist.
        ASSERT_EQ(slider.has_value(), c.fields.has_value()) << c.data;
        if (slider) {
            EXPECT_EQ((std::array{slider->position, slider->maximum, slider->minimum, slider->tickFrequency}), *c.fields)
                << c.data;
        }
    }

    EXPECT_EQ(Block19CodesOf("19:1,0,0,12,30"), (std::vector<int>{1, 0, 0, 12, 30}));
    // A short list is returned as it is, so callers must check the size before they index five
    // codes.
    EXPECT_EQ(Block19CodesOf("19:1,0"), (std::vector<int>{1, 0}));
    // The colon must follow 19 directly: "190:" is another block, and "19" alone carries no list.
    for (const char* data : {"18:1,2,3,4,5", ":1,2,3,4,5", "19", "190:1,2,3,4,5", ""})
        EXPECT_EQ(Block19CodesOf(data), std::nullopt) << data;

    struct Recipe {
        const char* data;
        int selector;
        const char* text;
    };
    // A selector other than 19 or 20 reads as 0 with no text. "20" without a comma keeps its
    // selector, so an empty text alone does not mean an unknown reply.
    for (const Recipe& r : {Recipe{"19,3", 19, "3"}, Recipe{"20,SAMPLE1", 20, "SAMPLE1"}, Recipe{"20", 20, ""},
                            Recipe{"21,x", 0, ""}, Recipe{"", 0, ""}}) {
        const RecipeReply reply = RecipeReplyOf(r.data);
        EXPECT_EQ(reply.selector, r.selector) << r.data;
        EXPECT_EQ(reply.text, r.text) << r.data;
    }
}

}  // namespace
}  // namespace qm::console
