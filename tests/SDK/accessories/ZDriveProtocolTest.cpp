/*
 * Checks the command texts for the Z drive and the reading of its replies and status lines, using
 * plain strings with no drive object or device. Most tests walk a table of inputs and expected
 * results, and the reply tests print the input on a mismatch so the failing row can be found.
 * Command numbers are padded to a fixed width, while the parsers also take unpadded ones. Refused
 * replies are told apart from replies that hold zeros, so their rows carry zeros merely as
 * fillers.
 */
#include "SDK/accessories/ZDriveProtocol.h"

#include <gtest/gtest.h>

#include "SDK/accessories/ZDriveStatusLine.h"

namespace qm::zdrive {
namespace {

// Numbers are right-aligned in eight characters: 1000 gets four blanks, and the nine digits of
// 123456789 run over the width uncut. Speeds -1 and 8 fall back to 1, while 0, 3 and 7 go out
// unchanged. In the limit commands true selects cFLQ and false cFLP, and a number is appended for
// LimitOp::Value alone.
TEST(ZDriveProtocolTest, CommandTexts) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {AbsoluteMoveCommand(1000, MoveSpeedCode(-1)), "ZMA    1000,1"},  // unknown speed moves at 1
        {AbsoluteMoveCommand(-20000, MoveSpeedCode(7)), "ZMA  -20000,7"},
        {AbsoluteMoveCommand(123456789, MoveSpeedCode(0)), "ZMA123456789,0"},
        {RelativeMoveCommand(200000, MoveSpeedCode(8)), "ZMB  200000,1"},
        {RelativeMoveCommand(-5, MoveSpeedCode(3)), "ZMB      -5,3"},
        {SoftwareLimitCommand(true, LimitOp::Default), "cFLQ8:0"},
        {SoftwareLimitCommand(true, LimitOp::Current), "cFLQ8:1"},
        {SoftwareLimitCommand(true, LimitOp::Value, -5000), "cFLQ8:2,   -5000"},
        {SoftwareLimitCommand(false, LimitOp::Default), "cFLP8:0"},
        {SoftwareLimitCommand(false, LimitOp::Current), "cFLP8:1"},
        {SoftwareLimitCommand(false, LimitOp::Value, 380000), "cFLP8:2,  380000"},
        {SearchCommand(2), "GSC2"},
        {MountPrefill(2), "8:2"},
        {SoftwareLimitsPrefill(380000, -20000), "8:  380000,  -20000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// The second comma is required but the step after it is not: "8:-1000,20000," reads with step 0,
// while "8:-1000,20000" is refused.
TEST(ZDriveProtocolTest, RangeReplyNeedsColonAndTwoCommasInOrder) {
    struct Case {
        const char* reply;
        bool read;
        LONG lower, upper, step;
    };
    const Case cases[] = {
        {"8:  -20000,  380000,       1", true, -20000, 380000, 1},
        {"8:-1000,20000,5", true, -1000, 20000, 5},
        {"8:-1000,20000,", true, -1000, 20000, 0},
        {"8 -1000,20000,5", false, 0, 0, 0},  // no colon
        {",8:1,2", false, 0, 0, 0},          // comma before the colon
        {"8:-1000", false, 0, 0, 0},
        {"8:-1000,20000", false, 0, 0, 0},   // no second comma
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto range = ParseTravelRange(c.reply);
        // Must be an ASSERT: if a reply expected to be refused were read, or the reverse, the
        // comparisons below would be meaningless.
        ASSERT_EQ(range.has_value(), c.read) << c.reply;
        if (!range) continue;
        EXPECT_EQ(range->lower, c.lower) << c.reply;
        EXPECT_EQ(range->upper, c.upper) << c.reply;
        EXPECT_EQ(range->step, c.step) << c.reply;
    }
}

// Length is judged before the separators. "8:5," has its comma but is too short, while "8:380000"
// is long enough and fails for want of a comma.
TEST(ZDriveProtocolTest, SoftwareLimitsReplyIsUpperThenLower) {
    using O = SoftwareLimits::Outcome;
    struct Case {
        const char* reply;
        O outcome;
        LONG upper, lower;
    };
    const Case cases[] = {
        {"8:  380000,  -20000", O::Read, 380000, -20000},
        {"8:5,-5", O::Read, 5, -5},
        {"8:5,", O::TooShort, 0, 0},
        {"", O::TooShort, 0, 0},
        {"8:380000", O::Unreadable, 0, 0},
        {"8,380000,1", O::Unreadable, 0, 0},  // the comma before index 2
    };
    for (const Case& c : cases) {
        SoftwareLimits limits = ParseSoftwareLimits(c.reply);
        EXPECT_EQ(limits.outcome, c.outcome) << c.reply;
        // For the other outcomes the limits are left unchecked, so callers should not rely on
        // them.
        if (limits.outcome != O::Read) continue;
        EXPECT_EQ(limits.upper, c.upper) << c.reply;
        EXPECT_EQ(limits.lower, c.lower) << c.reply;
    }
}

// The good reply has the fields 1, 3, -12, 150 and -160. Unlike the step of a range reply, an
// empty field here refuses the whole reply, in the middle or at the end.
TEST(ZDriveProtocolTest, OffsetValuesNeedAllFiveFields) {
    auto values = ParseOffsetValues("1:3,-12,150,-160");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->mode, 1);
    EXPECT_EQ(values->offset, -12);
    EXPECT_EQ(values->upper, 150);
    EXPECT_EQ(values->lower, -160);
    for (const char* bad : {"", "1:3,-12,150", "1,3,-12,150,-160", "1:3,,150,-160", "1:3,-12,150,"})
        EXPECT_FALSE(ParseOffsetValues(bad)) << bad;
}

TEST(ZDriveProtocolTest, CodeMappingsAndClipping) {
    // Codes 2 and 3 change places, 1 and 9 stay, and the remaining codes tried give -1.
    const std::pair<LONG, LONG> status[] = {{1, 1}, {2, 3}, {3, 2}, {9, 9}, {0, -1}, {4, -1}, {-1, -1}};
    for (auto [code, member] : status) EXPECT_EQ(AfStatusOfCode(code), member) << code;
    const std::pair<LONG, LONG> modes[] = {{1, 1}, {2, 2}, {0, -1}, {3, -1}};
    for (auto [code, member] : modes) EXPECT_EQ(AfModeOfCode(code), member) << code;

    EXPECT_EQ(ClipToLimits(400000, -20000, 380000), 380000);
    EXPECT_EQ(ClipToLimits(-20001, -20000, 380000), -20000);
    EXPECT_EQ(ClipToLimits(5, -20000, 380000), 5);
    // 5 is above the upper limit 0, so the result is 0; checking the lower limit first would have
    // given 10.
    EXPECT_EQ(ClipToLimits(5, 10, 0), 0);  // crossed limits: the upper is checked first
}

// Leading blanks and a sign are accepted, reading stops at the first other character, and text
// without a leading number gives 0. Values too large for 32 bits stop at the nearest limit instead
// of wrapping.
TEST(ZDriveProtocolTest, LeadingNumberReadsLikeTheRuntime) {
    const std::pair<const char*, LONG> cases[] = {
        {"  -123x", -123}, {"+7", 7}, {"", 0}, {"x1", 0}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (auto [text, value] : cases) EXPECT_EQ(LeadingNumber(text), value) << text;
}

// The parser already converts device codes to member values: AF_MODE 0 becomes 1 and AF_OFTMODE 2
// becomes 1. AF_OFFSET is a signed 16-bit number printed unsigned, so 65355 is 65355 - 65536 =
// -181. Position 400000 comes through unclipped, because the travel range is not known here.
TEST(ZDriveStatusLineTest, LinesAndTheirMemberValues) {
    using K = StatusKind;
    struct Case {
        const char* line;
        K kind;
        LONG value;
    };
    const Case cases[] = {
        {"DEVICE VALUE: ZDRIVE ISMOUNTED 2", K::None, 0},  // the mount line is the framework's
        {"DEVICE INFO: ISMOUNTED CHANGED", K::None, 0},
        {"DEVICE VALUE: ZDRIVE POSITION  123456", K::Position, 123456},
        {"DEVICE VALUE: ZDRIVE POSITION   -1000", K::Position, -1000},
        {"DEVICE VALUE: ZDRIVE POSITION  400000", K::Position, 400000},
        {"DEVICE VALUE: ZDRIVE LIMIT 2", K::Limit, 2},
        {"DEVICE VALUE: ZDRIVE AF_MODE 0", K::AfMode, 1},
        {"DEVICE VALUE: ZDRIVE AF_MODE 1", K::AfMode, 2},
        {"DEVICE VALUE: ZDRIVE AF_RUN 1", K::AfRun, 1},
        {"DEVICE VALUE: ZDRIVE AF_SEARCH 1", K::AfSearch, 1},
        {"DEVICE VALUE: ZDRIVE AF_STATUS 1", K::AfStatus, 1},
        {"DEVICE VALUE: ZDRIVE AF_STATUS 2", K::AfStatus, 3},   // over focus
        {"DEVICE VALUE: ZDRIVE AF_STATUS 03", K::AfStatus, 2},  // under focus, change report
        {"DEVICE VALUE: ZDRIVE AF_STATUS 09", K::AfStatus, 9},
        {"DEVICE VALUE: NOSEPIECE POSITION 4", K::NosepiecePosition, 4},
        {"DEVICE VALUE: ZDRIVE AF_OFFSET    120", K::AfOffset, 120},
        {"DEVICE VALUE: ZDRIVE AF_OFFSET  65535", K::AfOffset, -1},
        {"DEVICE VALUE: ZDRIVE AF_OFFSET  65355", K::AfOffset, -181},
        {"DEVICE VALUE: ZDRIVE AF_OFTMODE 2", K::AfOffsetMode, 1},
        {"DEVICE VALUE: ZDRIVE AF_OFTMODE 0", K::AfOffsetMode, 0},
        {"DEVICE VALUE: ZDRIVE AF_SRHMODE 2", K::AfSearchMode, 2},
        {"DEVICE VALUE: NOSEPIECE ISMOUNTED 1", K::None, 0},
        {"DEVICE VALUE: DIA LAMP VOLTAGE 120", K::None, 0},
        {"", K::None, 0},
        {"3", K::None, 0},
    };
    for (const Case& c : cases) {
        StatusLine parsed = ParseStatusLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        // Compared for K::None too, so an unrecognised line must leave the value at 0.
        EXPECT_EQ(parsed.value, c.value) << c.line;
    }
}

}  // namespace
}  // namespace qm::zdrive
