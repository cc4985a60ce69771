// The recipe parameter file's layout: values per block, the store points of
// a download, the upload's file name, and which answers and values pass.
#include <gtest/gtest.h>

#include "afconsole/core/RecipeParameterFile.h"

namespace qm::console {
namespace {

// Pins down the recipe parameter file as a sequence of numbered blocks, each holding one, five or
// ten values. The tests follow a transfer: how many values a block has, where a download stores
// and what progress it shows, how an upload names its file, and how an answer is matched to its
// block, split and checked. Rejected answers and objective codes come back as an empty optional,
// which differs from an empty text.
TEST(RecipeParameterFile, BlocksHoldOneFiveOrTenValuesByRange) {
    const std::pair<int, int> cases[] = {{0, 1},    {9, 1},    {10, 5},   {74, 5},   {75, 10},  {134, 10},
                                         {135, 5},  {149, 5},  {150, 10}, {209, 10}, {210, 5},  {224, 5},
                                         {225, 10}, {735, 5},  {749, 5},  {750, 10}, {809, 10}, {810, 10},
                                         {824, 10}, {825, 10}, {864, 10}};
    for (const auto& [block, count] : cases) EXPECT_EQ(ParameterBlockKeyCount(block), count) << block;
    int keys = 0;
    for (int block = 0; block < kParameterBlocks; ++block) keys += ParameterBlockKeyCount(block);
    // Blocks 0 to 134 hold 10 + 325 + 600 = 935 values, nine groups of 75 blocks hold 675 each,
    // and the last 55 blocks hold 550. Together that is 7560.
    EXPECT_EQ(keys, 7560);
}

TEST(RecipeParameterFile, ADownloadStoresAtTheTenGroupStartsOnly) {
    std::vector<int> stores;
    for (int block = 0; block < kParameterBlocks; ++block)
        if (IsParameterStorePoint(block)) stores.push_back(block);
    // The starts lie 75 blocks apart, from 135 up to 135 + 9 * 75 = 810.
    EXPECT_EQ(stores, (std::vector<int>{135, 210, 285, 360, 435, 510, 585, 660, 735, 810}));
    EXPECT_EQ(ParameterBlockProgress(0), 0);
    EXPECT_EQ(ParameterBlockProgress(432), 50);
    // Progress is cut to a whole percent, not rounded, so 100 is not shown before the last block.
    EXPECT_EQ(ParameterBlockProgress(863), 99);
    EXPECT_EQ(ParameterBlockProgress(kLastParameterBlock), 100);
}

TEST(RecipeParameterFile, AnUploadNamesItsFileWithTheExtensionAsWritten) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\r\\x", u"C:\\r\\x.ini"},
        {u"C:\\r\\x.INI", u"C:\\r\\x.INI.ini"},
        {u"C:\\r\\x.ini", u"C:\\r\\x.ini"},
        {u"C:\\r.ini\\x", u"C:\\r.ini\\x.ini"},
        {u".ini", u".ini"},
    };
    // The match is case-sensitive and looks at the end of the path, so ".INI" gets a second
    // extension and a folder named "r.ini" does not count.
    for (const auto& [chosen, path] : cases) EXPECT_EQ(UploadFilePath(chosen), path);
}

TEST(RecipeParameterFile, AnAnswerIsTakenOnlyForTheBlockAsked) {
    struct Case {
        const char* data;
        int block;
        std::optional<std::string> values;
    };
    const Case cases[] = {
        {"5:120", 5, "120"},
        {"864:1,2,3", 864, "1,2,3"},
        {"5:", 5, ""},
        {"4:120", 5, std::nullopt},
        {"120", 5, std::nullopt},
        {":120", 5, std::nullopt},
        {"5x:120", 5, std::nullopt},
        {"", 0, std::nullopt},
    };
    // "5:" is a valid answer with no values and gives an empty string. A missing or different
    // block number gives no answer at all.
    for (const Case& c : cases) EXPECT_EQ(ParameterBlockData(c.data, c.block), c.values) << c.data;
}

TEST(RecipeParameterFile, ValuesSplitAtEveryCommaUpToTheLimit) {
    EXPECT_EQ(SplitParameterValues("120"), (std::vector<std::string>{"120"}));
    EXPECT_EQ(SplitParameterValues("1,,-2.5,"), (std::vector<std::string>{"1", "", "-2.5", ""}));
    std::string many;
    for (int i = 0; i < 300; ++i) many += std::to_string(i) + ",";
    const std::vector<std::string> values = SplitParameterValues(many);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kMaxBlockValues));
    EXPECT_EQ(values[253], "253");
    // The limit is 255 entries. Splitting stops there and the last entry keeps the rest of the
    // text, commas included.
    EXPECT_EQ(values.back().substr(0, 8), "254,255,");
}

TEST(RecipeParameterFile, OnlyDecimalNumbersThatFitTheBufferGoToTheUnit) {
    const std::pair<std::string, bool> cases[] = {
        {"0", true},       {"-12", true},  {"+7", true},   {"3.25", true}, {".5", true},  {"5.", true},
        {"", false},       {"-", false},   {".", false},   {"ERROR", false}, {"1e3", false}, {"1.2.3", false},
        {" 1", false},     {"1,2", false}, {"0x10", false}, {"--1", false},
        {std::string(254, '9'), true},     {std::string(255, '9'), false},
    };
    // A sign, digits and one point are accepted, with at least one digit. The longest text that
    // passes has 254 characters.
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsParameterValue(text), valid) << text;
}

TEST(RecipeParameterFile, RegisteredObjectivesAreWholeCodesOfTheTable) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"0", 0}, {"23", 23}, {"60", 60}, {"+5", 5}, {"61", std::nullopt}, {"-1", std::nullopt},
        {"2.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"3x", std::nullopt},
    };
    // The whole text must be one integer from 0 to 60, so "3x" and "2.5" fail rather than being
    // read as 3 and 2.
    for (const auto& [text, code] : cases) EXPECT_EQ(RegisteredObjectiveCode(text), code) << text;
}

}  // namespace
}  // namespace qm::console
