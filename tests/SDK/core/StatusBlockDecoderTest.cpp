/*
 * Feeds 64-byte status blocks to the decoder and compares the text with lines written out by hand.
 * StatusLines takes an older and a newer block and gives lines for what differs, or the whole
 * report when its last argument is true; CStatusBlockDecoder holds the state between calls, namely
 * the last block and whether a full report is due. ApplyLampSettings works one step earlier, on
 * the lamp flags in byte 32. Lines follow a fixed report order, not byte order, so the expected
 * lists depend on order.
 */
#include "SDK/core/StatusBlockDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using qm::status::CStatusBlockDecoder;
using qm::status::StatusLines;
using Block = std::array<BYTE, qm::status::kBlockBytes>;
using Lines = std::vector<std::string>;

// Starts from a zeroed block, so a test names just the bytes it cares about. The index is not
// range-checked and must stay below kBlockBytes.
Block With(std::initializer_list<std::pair<int, BYTE>> bytes) {
    Block block{};
    for (auto [at, value] : bytes) block[static_cast<size_t>(at)] = value;
    return block;
}

TEST(StatusBlockDecoderTest, EachDecodedByteGivesExactlyItsLines) {
    struct Case {
        int byte;
        BYTE before;
        BYTE after;
        Lines lines;
    };
    // Fields are cut out of their byte: 0x40 in byte 18 gives ZDRIVE LIMIT 2 (0x40 >> 5), and 0x0C
    // in byte 21 gives DICPRISM POSITION 3 (0x0C >> 2). Wider values are stored high byte first,
    // so 0x01 in byte 13 reads 256. An empty list states that those bits must stay silent, such as
    // 0xF8 in byte 3.
    const Case cases[] = {
        {0, 0x00, 0xFF, {}},
        {3, 0x00, 0x05, {"DEVICE VALUE: PRESETS OBSERVATIONMODE  5"}},
        {3, 0x00, 0xF8, {}},
        {4, 0x00, 0x03, {"DEVICE VALUE: NOSEPIECE ISMOUNTED 3"}},
        {5, 0x01, 0x04, {"DEVICE VALUE: NOSEPIECE POSITION 4"}},
        {6, 0x00, 0x02, {"DEVICE VALUE: DIA LAMP ISMOUNTED 2"}},
        {6, 0x00, 0x08, {"DEVICE VALUE: DIA LAMP ISON 1"}},
        {7, 0x00, 0x0C, {"DEVICE VALUE: DIA LAMP VOLTAGE  12"}},
        {8,
         0x00,
         0x01,
         {"DEVICE VALUE: EPI LAMP ISMOUNTED 1", "DEVICE VALUE: NDFILTER ISMOUNTED 1",
          "DEVICE VALUE: EPISHUTTER ISMOUNTED 1"}},
        {8, 0x08, 0x00, {"DEVICE VALUE: EPI LAMP ISON 0", "DEVICE VALUE: EPISHUTTER ISOPENED 0"}},
        {9, 0x00, 0x78, {"DEVICE VALUE: EPI LAMP VOLTAGE 120", "DEVICE VALUE: NDFILTER TRANSMISSION 120"}},
        {10, 0x00, 0x01, {"DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED 1"}},
        {10, 0x00, 0xFE, {}},
        {11, 0x01, 0x03, {"DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 3"}},
        {12, 0x00, 0x01, {"DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED 1"}},
        {13, 0x00, 0x01, {"DEVICE VALUE: EPIAPERTURESTOP POSITION 256"}},
        {14, 0x00, 0x07, {"DEVICE VALUE: EPIAPERTURESTOP POSITION   7"}},
        {16, 0x00, 0xFF, {"DEVICE VALUE: ZDRIVE AF_OFFSET  65280"}},
        {17, 0x00, 0xB5, {"DEVICE VALUE: ZDRIVE AF_OFFSET    181"}},
        {18, 0x00, 0x02, {"DEVICE VALUE: ZDRIVE ISMOUNTED 2"}},
        {18, 0x00, 0x04, {"DEVICE VALUE: ZDRIVE AF_MODE 1"}},
        {18, 0x00, 0x08, {"DEVICE VALUE: ZDRIVE AF_RUN 1"}},
        {18, 0x00, 0x10, {"DEVICE VALUE: ZDRIVE AF_SEARCH 1"}},
        {18, 0x00, 0x40, {"DEVICE VALUE: ZDRIVE LIMIT 2"}},
        {18, 0x00, 0x80, {}},
        {19, 0x00, 0x01, {"DEVICE VALUE: ZDRIVE AF_SRHMODE 1"}},
        {19, 0x00, 0x02, {"DEVICE VALUE: ZDRIVE AF_OFTMODE 2", "DEVICE VALUE: ZDRIVE AF_SRHMODE 2"}},
        {20, 0x00, 0x01, {"DEVICE VALUE: DICPRISM ISMOUNTED 1"}},
        {20, 0x00, 0x20, {"DEVICE VALUE: DICPRISM LIMIT 2"}},
        {21, 0x00, 0x0C, {"DEVICE VALUE: DICPRISM POSITION 3"}},
        {21, 0x00, 0x03, {}},
        {22, 0x00, 0x01, {"DEVICE VALUE: DICPRISM SHIFT    256"}},
        {23, 0x00, 0x10, {"DEVICE VALUE: DICPRISM SHIFT     16"}},
        {28, 0x00, 0x05, {}},
        {31, 0x00, 0x1A, {"DEVICE VALUE: ZDRIVE AF_STATUS 1A"}},
        {32, 0x00, 0x01, {"DEVICE VALUE: EPI LAMP ISMOUNTED 0"}},
        {32, 0x00, 0x10, {"DEVICE VALUE: DIA LAMP ISMOUNTED 0"}},
        {56, 0x00, 0x01, {"DEVICE VALUE: ZDRIVE POSITION 16777216"}},
        {59, 0x00, 0x64, {"DEVICE VALUE: ZDRIVE POSITION     100"}},
        {63, 0x00, 0xFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte << " " << int(c.before) << " -> " << int(c.after));
        Block before = With({{c.byte, c.before}});
        Block after = With({{c.byte, c.after}});
        EXPECT_EQ(StatusLines(before.data(), after.data(), false), c.lines);
    }
}

// Byte 32 has a flag per lamp, 0x01 for epi and 0x10 for dia, which adds 6 to a kind of 1 or 2. In
// the first row kind 1 gains the epi flag and reads 7; the filter and shutter lines, drawn from
// byte 8 alone, stay away. In the last row kind 1 turns into 7 under an unchanged flag, so both
// blocks read 7 and no line results.
TEST(StatusBlockDecoderTest, LampFlagTurnsKindsOneAndTwoIntoSevenAndEight) {
    struct Case {
        Block before;
        Block after;
        Lines lines;
    };
    const Case cases[] = {
        {With({{8, 0x01}}), With({{8, 0x01}, {32, 0x01}}), {"DEVICE VALUE: EPI LAMP ISMOUNTED 7"}},
        {With({{6, 0x02}}), With({{6, 0x02}, {32, 0x10}}), {"DEVICE VALUE: DIA LAMP ISMOUNTED 8"}},
        // The flag leaves other kinds alone; kind 1 flagged and kind 7 read the same.
        {With({{8, 0x03}}), With({{8, 0x03}, {32, 0x10}}), {"DEVICE VALUE: DIA LAMP ISMOUNTED 0"}},
        {With({{6, 0x01}, {32, 0x10}}), With({{6, 0x07}, {32, 0x10}}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusLines(c.before.data(), c.after.data(), false), c.lines);
}

// Some lines have one format in a full report and another on a change: DIA LAMP VOLTAGE is padded
// with zeros here but with spaces there, and AF_STATUS 0x1A is decimal 26 here but hexadecimal 1A
// there.
TEST(StatusBlockDecoderTest, FullReportGivesEveryLineInItsOwnFormat) {
    // Bytes 56 to 59 form 0xFFFFFC18, which is -1000 as a signed 32-bit number.
    Block block = With({{3, 2},    {4, 1},    {5, 3},    {6, 0x09}, {7, 5},    {8, 0x0A}, {9, 40},
                        {10, 1},   {11, 2},   {12, 1},   {13, 0},   {14, 12},  {16, 0},   {17, 9},
                        {18, 0x7F}, {19, 0x03}, {20, 0x31}, {21, 0x08}, {22, 0x01}, {23, 0x02}, {31, 0x1A},
                        {56, 0xFF}, {57, 0xFF}, {58, 0xFC}, {59, 0x18}});
    Block zero{};
    const Lines expected = {
        "DEVICE VALUE: PRESETS OBSERVATIONMODE 2",
        "DEVICE VALUE: NOSEPIECE ISMOUNTED 1",
        "DEVICE VALUE: NOSEPIECE POSITION 3",
        "DEVICE VALUE: DIA LAMP ISMOUNTED 1",
        "DEVICE VALUE: DIA LAMP ISON 1",
        "DEVICE VALUE: DIA LAMP VOLTAGE 005",
        "DEVICE VALUE: EPI LAMP ISMOUNTED 2",
        "DEVICE VALUE: EPI LAMP ISON 1",
        "DEVICE VALUE: EPI LAMP VOLTAGE 040",
        "DEVICE VALUE: ZDRIVE ISMOUNTED 3",
        "DEVICE VALUE: ZDRIVE AF_MODE 1",
        "DEVICE VALUE: ZDRIVE AF_RUN 1",
        "DEVICE VALUE: ZDRIVE AF_SEARCH 1",
        "DEVICE VALUE: ZDRIVE LIMIT 3",
        "DEVICE VALUE: ZDRIVE POSITION   -1000",
        "DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED 1",
        "DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 2",
        "DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED 1",
        "DEVICE VALUE: EPIAPERTURESTOP POSITION  12",
        "DEVICE VALUE: DICPRISM ISMOUNTED 1",
        "DEVICE VALUE: DICPRISM LIMIT 3",
        "DEVICE VALUE: DICPRISM POSITION 2",
        "DEVICE VALUE: DICPRISM SHIFT    258",
        "DEVICE VALUE: NDFILTER ISMOUNTED 2",
        "DEVICE VALUE: NDFILTER TRANSMISSION  40",
        "DEVICE VALUE: EPISHUTTER ISMOUNTED 2",
        "DEVICE VALUE: EPISHUTTER ISOPENED 1",
        "DEVICE VALUE: ZDRIVE AF_STATUS 26",
        "DEVICE VALUE: ZDRIVE AF_OFFSET      9",
        "DEVICE VALUE: ZDRIVE AF_OFTMODE 2",
        "DEVICE VALUE: ZDRIVE AF_SRHMODE 3",
    };
    EXPECT_EQ(StatusLines(zero.data(), block.data(), true), expected);
    // A change of the position alone, to a negative one, is one right-aligned line.
    Block moved = block;
    moved[59] = 0x17;
    EXPECT_EQ(StatusLines(block.data(), moved.data(), false), Lines{"DEVICE VALUE: ZDRIVE POSITION   -1001"});
}

// A new decoder owes a full report, so its first Decode returns kLineCount lines; the same block
// again returns none. RequestFullReport makes the next Decode full once more, even for an
// unchanged block, and that Decode clears the request.
TEST(StatusBlockDecoderTest, FirstBlockAfterEveryOpenIsAFullReport) {
    CStatusBlockDecoder decoder;
    Block block = With({{5, 2}});
    EXPECT_EQ(decoder.Decode(block.data()).size(), size_t(qm::status::kLineCount));
    EXPECT_TRUE(decoder.Decode(block.data()).empty());
    Block next = With({{5, 3}});
    EXPECT_EQ(decoder.Decode(next.data()), Lines{"DEVICE VALUE: NOSEPIECE POSITION 3"});
    Block last{};
    decoder.GetLastBlock(last.data());
    EXPECT_EQ(last, next);

    decoder.RequestFullReport();
    EXPECT_TRUE(decoder.FullReportDue());
    EXPECT_EQ(decoder.Decode(next.data()).size(), size_t(qm::status::kLineCount));
    EXPECT_FALSE(decoder.FullReportDue());
}

// Type 2 with firmware 310 or 319 gets its flags from the settings, where 1 raises a flag and 2
// does not. Firmware 320 and type 1 keep the byte the block came with.
TEST(StatusBlockDecoderTest, OldXepoLampKindsComeFromTheSettings) {
    struct Case {
        LONG type;
        LONG firmware;
        LONG epi;
        LONG dia;
        BYTE byte32;
    };
    const Case cases[] = {
        {2, 310, 1, 0, 0x01}, {2, 310, 0, 1, 0x10}, {2, 319, 1, 1, 0x11},
        {2, 310, 2, 0, 0x00}, {2, 320, 1, 1, 0xEE}, {1, 310, 1, 1, 0xEE},
    };
    for (const Case& c : cases) {
        // Starting from 0xEE tells an untouched byte from a rewritten one; a result of 0x01 rather
        // than 0xEF shows that the old bits are dropped, not merged.
        Block block = With({{32, 0xEE}, {8, 0x01}});
        qm::status::ApplyLampSettings(block.data(), c.type, c.firmware, c.epi, c.dia);
        EXPECT_EQ(block[32], c.byte32) << c.type << " " << c.firmware;
    }
    Block block = With({{8, 0x01}});
    qm::status::ApplyLampSettings(block.data(), 2, 310, 1, 0);
    Block zero{};
    // Index 6 is the place of EPI LAMP ISMOUNTED in the fixed report order.
    EXPECT_EQ(StatusLines(zero.data(), block.data(), true)[6], "DEVICE VALUE: EPI LAMP ISMOUNTED 7");
}

// A byte takes five characters: two brackets, two hex digits, and a space or, after the eighth, a
// newline. That makes 40 per line and 320 in all.
TEST(StatusBlockDecoderTest, DumpIsEightLinesOfEightBytes) {
    Block block{};
    for (int i = 0; i < qm::status::kBlockBytes; ++i) block[size_t(i)] = BYTE(i * 4);
    std::string text = qm::status::StatusDumpText(block.data());
    EXPECT_EQ(text.substr(0, 40), "[00] [04] [08] [0C] [10] [14] [18] [1C]\n");
    EXPECT_EQ(text.size(), 64u * 5);
    EXPECT_EQ(text.substr(text.size() - 5), "[FC]\n");
}

}  // namespace
