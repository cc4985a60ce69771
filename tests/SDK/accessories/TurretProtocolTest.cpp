// The turret and filter-block replies and digits, apart from the objects.
#include <gtest/gtest.h>

#include "SDK/accessories/FilterBlockProtocol.h"
#include "SDK/accessories/TurretProtocol.h"

namespace {

using namespace qm;

// The return value is how many numbers were read, not whether the reply was well formed: "1:1,5"
// gives 2, a fifth number is dropped, and a reply without a colon gives 0.
TEST(TurretProtocol, RangeRepliesTakeAtMostFourNumbers) {
    const struct {
        const char* reply;
        int count;
        LONG values[4];
    } cases[] = {
        {"1:1,5,1", 3, {1, 5, 1}},
        {"1:1,6,1", 3, {1, 6, 1}},
        {"6: 1, 4, 0", 3, {1, 4, 0}},
        {"1:1,5", 2, {1, 5}},
        {"1:1,2,3,4,5", 4, {1, 2, 3, 4}},
        {"1:", 0, {}},
        {"1", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        // No row expects -7, so a slot that is counted but not written fails the comparison below.
        LONG values[4] = {-7, -7, -7, -7};
        EXPECT_EQ(turret::ParseRangeReply(c.reply, values), c.count) << c.reply;
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[i]) << c.reply << " " << i;
    }
}

// A step past either end lands on the other: up from 4 in 1..4 gives 1, down from 1 gives 4.
TEST(TurretProtocol, StepsWrapAtTheLimits) {
    EXPECT_EQ(turret::StepPosition(4, true, 1, 4), 1);
    EXPECT_EQ(turret::StepPosition(1, false, 1, 4), 4);
    EXPECT_EQ(turret::StepPosition(2, true, 1, 5), 3);
    EXPECT_EQ(turret::StepPosition(2, false, 1, 5), 1);
}

// The interlock digit runs against the status: true is 0 and false is 1.
TEST(TurretProtocol, InterlockAndControlDigits) {
    EXPECT_EQ(turret::InterlockDigit(StatusTrue), 0);
    EXPECT_EQ(turret::InterlockDigit(StatusFalse), 1);
    EXPECT_FALSE(turret::InterlockDigit(StatusUnknown));
    EXPECT_FALSE(turret::InterlockDigit(2));
    for (LONG mode : {NosepieceControlNone, ZLimit, Skip, ZLimitAndSkip}) {
        // Checks the round trip from mode to digits and back; the digits themselves are not pinned
        // here.
        auto [z, s] = turret::DigitsOfControl(mode);
        EXPECT_EQ(turret::ControlOfDigits(z, s), mode);
    }
    EXPECT_FALSE(turret::ControlOfDigits(2, 0));
    EXPECT_FALSE(turret::ControlOfDigits(0, -1));
    EXPECT_EQ(turret::ElementCodeOfReply("3:241"), 241);
    EXPECT_FALSE(turret::ElementCodeOfReply("3:"));
}

// After the colon come groups of a part digit and three value digits: 1 005, 2 007, 3 009. With
// the colon at index 3 the excitation digits are at 5 to 7. In the "41:" row they are taken from 7
// to 9, which hold "200".
TEST(FilterBlockProtocol, PartsOfACodeReply) {
    const struct {
        int part;
        const char* reply;
        LONG value;
    } cases[] = {
        {ExcitationFilter, "241:1005200730093", 5},
        {DichroicMirror, "241:1005200730093", 7},
        {BarrierFilter, "241:1005200730093", 9},
        {filters::kCodePart, "241:1005200730093", 241},
        {BarrierFilter, "241:10052007300", 0},    // ends before the barrier's digits
        {ExcitationFilter, "41:1005200730093", 200},  // colon not at 3: two further on
        {FilterUnknown, "241:1005200730093", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(filters::PartOfCodeReply(c.part, 241, c.reply), c.value) << c.reply;
    // The wire part is the digit that leads the group in the code reply.
    EXPECT_EQ(filters::WirePart(BarrierFilter), 3);
    EXPECT_EQ(filters::WirePart(DichroicMirror), 2);
    EXPECT_FALSE(filters::WirePart(FilterBlock));
}

// In "2:1241200030004000" the first group after the colon is 1 241, hence code 241; "2:124" stops
// one digit short.
TEST(FilterBlockProtocol, PositionRepliesAndFilterTypes) {
    EXPECT_EQ(filters::CodeOfPositionReply("2:1241200030004000"), 241);
    EXPECT_FALSE(filters::CodeOfPositionReply("2:124"));
    // One nonzero argument names its own filter type, while two, as in (0, 7, 5), make a filter
    // block.
    EXPECT_EQ(filters::FilterTypeOf(0, 0, 5), BarrierFilter);
    EXPECT_EQ(filters::FilterTypeOf(0, 7, 5), FilterBlock);
    EXPECT_EQ(filters::FilterTypeOf(3, 0, 0), ExcitationFilter);
    EXPECT_EQ(filters::FilterTypeOf(0, 4, 0), DichroicMirror);
    EXPECT_EQ(filters::FilterTypeOf(0, 0, 0), FilterNotMounted);
}

}  // namespace
