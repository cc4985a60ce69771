// The recipe parameter file's layout: values per block, the store points of
// a download, the upload's file name, which answers and values pass, and
// that what an upload keeps is what a download takes back.
#include <gtest/gtest.h>

#include <random>

#include "afconsole/rules/RecipeParameterFile.h"
#include "tests/fuzz/RecipeFileProperties.h"

namespace qm::console {
namespace {

// Pins down how recipe parameters are numbered by block, checked and kept in an INI document. An
// answer such as "5:120" is matched to its block, its values are split at commas, and the block's
// count and kind of value decide whether they are stored. The early tests take these steps one at
// a time, and a later one checks the rule and the storing together. The last test generates whole
// uploads and gives them to the property check that also replays the saved fuzz inputs.
TEST(RecipeParameterFile, BlocksHoldOneFiveOrTenValuesByRange) {
    // The cases sit on both sides of the boundaries, such as 74 with five values and 75 with ten.
    // From 75 on, 60 blocks of ten and 15 blocks of five alternate, until 810, where the blocks
    // stay at ten.
    const std::pair<int, int> cases[] = {{0, 1},    {9, 1},    {10, 5},   {74, 5},   {75, 10},  {134, 10},
                                         {135, 5},  {149, 5},  {150, 10}, {209, 10}, {210, 5},  {224, 5},
                                         {225, 10}, {735, 5},  {749, 5},  {750, 10}, {809, 10}, {810, 10},
                                         {824, 10}, {825, 10}, {864, 10}};
    for (const auto& [block, count] : cases) EXPECT_EQ(ParameterBlockKeyCount(block), count) << block;
    int keys = 0;
    for (int block = 0; block < kParameterBlocks; ++block) keys += ParameterBlockKeyCount(block);
    // 10 blocks of one, 65 of five, nine rounds of 60 tens and 15 fives, then 115 tens: 10 + 325 +
    // 6075 + 1150 = 7560.
    EXPECT_EQ(keys, 7560);
}

TEST(RecipeParameterFile, ADownloadStoresAtTheTenGroupStartsOnly) {
    std::vector<int> stores;
    for (int block = 0; block < kParameterBlocks; ++block)
        if (IsParameterStorePoint(block)) stores.push_back(block);
    // Every 75th block from 135 on, each the first after a run of 60 blocks of ten, as 135 follows
    // 75 to 134.
    EXPECT_EQ(stores, (std::vector<int>{135, 210, 285, 360, 435, 510, 585, 660, 735, 810}));
    EXPECT_EQ(ParameterBlockProgress(0), 0);
    EXPECT_EQ(ParameterBlockProgress(432), 50);
    // 863 of 864 is 99.88 percent and is cut to 99, so 100 appears only with the last block.
    EXPECT_EQ(ParameterBlockProgress(863), 99);
    EXPECT_EQ(ParameterBlockProgress(kLastParameterBlock), 100);
}

TEST(RecipeParameterFile, AnUploadNamesItsFileWithTheExtensionAsWritten) {
    // Only the very end of the path counts, and case matters: ".INI" gets a second extension, and
    // ".ini" in a folder's name does not spare the file its own.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\r\\x", u"C:\\r\\x.ini"},
        {u"C:\\r\\x.INI", u"C:\\r\\x.INI.ini"},
        {u"C:\\r\\x.ini", u"C:\\r\\x.ini"},
        {u"C:\\r.ini\\x", u"C:\\r.ini\\x.ini"},
        {u".ini", u".ini"},
    };
    for (const auto& [chosen, path] : cases) EXPECT_EQ(UploadFilePath(chosen), path);
}

TEST(RecipeParameterFile, AnAnswerIsTakenOnlyForTheBlockAsked) {
    struct Case {
        const char* data;
        int block;
        // An empty text is an answer for this block with nothing in it; nullopt means the data
        // does not answer for this block. An empty number is not read as 0, as the last case
        // shows.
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
    for (const Case& c : cases) EXPECT_EQ(ParameterBlockData(c.data, c.block), c.values) << c.data;
}

TEST(RecipeParameterFile, ValuesSplitAtEveryCommaUpToTheLimit) {
    EXPECT_EQ(SplitParameterValues("120"), (std::vector<std::string>{"120"}));
    // Empty fields are kept, also the one after a trailing comma, so three commas make four values
    // and later values keep their places.
    EXPECT_EQ(SplitParameterValues("1,,-2.5,"), (std::vector<std::string>{"1", "", "-2.5", ""}));
    std::string many;
    // 300 numbers overrun the limit. The last value allowed takes the whole rest uncut, so it
    // starts "254,255," instead of ending at the next comma.
    for (int i = 0; i < 300; ++i) many += std::to_string(i) + ",";
    const std::vector<std::string> values = SplitParameterValues(many);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kMaxBlockValues));
    EXPECT_EQ(values[253], "253");
    EXPECT_EQ(values.back().substr(0, 8), "254,255,");
}

TEST(RecipeParameterFile, OnlyDecimalNumbersThatFitTheBufferGoToTheUnit) {
    // One optional sign, at most one point and at least one digit. The limit is on length, not
    // size: 254 nines pass and 255 do not.
    const std::pair<std::string, bool> cases[] = {
        {"0", true},       {"-12", true},  {"+7", true},   {"3.25", true}, {".5", true},  {"5.", true},
        {"", false},       {"-", false},   {".", false},   {"ERROR", false}, {"1e3", false}, {"1.2.3", false},
        {" 1", false},     {"1,2", false}, {"0x10", false}, {"--1", false},
        {std::string(254, '9'), true},     {std::string(255, '9'), false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsParameterValue(text), valid) << text;
}

TEST(RecipeParameterFile, RegisteredObjectivesAreWholeCodesOfTheTable) {
    // The whole text must be the code: "2.5" is not cut to 2, nor "3x" to 3. 61 is the first
    // number past the table.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"0", 0}, {"23", 23}, {"60", 60}, {"+5", 5}, {"61", std::nullopt}, {"-1", std::nullopt},
        {"2.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"3x", std::nullopt},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(RegisteredObjectiveCode(text), code) << text;
}

TEST(RecipeParameterFile, OneRuleTakesABlockAtBothEnds) {
    struct Case {
        int block;
        std::string values;
        bool sound;
    };
    // Only as many values as the block holds are judged: block 20 holds five, so "abc" refuses it
    // as the second value but not as the sixth. Block 18 wants objective codes, so 61 and 2.5 fail
    // there although both are numbers.
    const Case cases[] = {
        {5, "120", true},
        {5, "120,7", true},  // more than the block holds: the rest is kept, not sent
        {150, "1,2,3,4,5,6,7,8,9,10", true},
        {150, "1,2", false},
        {20, "1,abc,3,4,5", false},
        {20, "1,2,3,4,5,abc", true},
        {682, "", false},
        {3, "ERROR", false},
        {18, "1,0,23,27,60", true},
        {18, "1,0,61,0,0", false},
        {18, "1,0,2.5,0,0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + ":" + c.values);
        EXPECT_EQ(IsSoundParameterBlock(c.block, SplitParameterValues(c.values)), c.sound);
        // The document already has the block with 1=9. A refused answer must leave the text
        // exactly so, and an accepted one must replace the 9.
        IniDocument file = IniDocument::Parse("[BLOCK" + std::to_string(c.block) + "]\r\n1=9\r\n");
        const std::string before = file.Serialize();
        EXPECT_EQ(StoreParameterBlock(file, c.block, c.values), c.sound);
        if (!c.sound) {
            EXPECT_EQ(file.Serialize(), before);
        } else {
            EXPECT_EQ(file.Value(ParameterBlockSection(c.block), "1"), SplitParameterValues(c.values)[0]);
        }
    }
}

// An upload over generated answers into a generated earlier file: most
// blocks answered soundly, now and then one a download would refuse.
std::string GeneratedUpload(std::mt19937& random) {
    // Gives 0 to n - 1, so n must be above 0. All draws share one generator: adding or dropping
    // one changes everything generated after it, and so the counts the last test expects.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto number = [&] {
        std::string text = pick(3) == 0 ? "-" : "";
        text += std::to_string(pick(1000000));
        if (pick(4) == 0) text += "." + std::to_string(pick(100));
        return text;
    };
    std::string bytes;
    // Up to 39 lines, or none. Sections can repeat and differ in case and line ending, and keys
    // run to 12, past the ten a block can hold.
    for (int line = pick(40); line > 0; --line) {
        switch (pick(6)) {
            case 0: bytes += "[BLOCK" + std::to_string(pick(kParameterBlocks)) + "]\r\n"; break;
            case 1: bytes += "[block" + std::to_string(pick(kParameterBlocks)) + "]\n"; break;
            case 2: bytes += std::to_string(1 + pick(12)) + "=" + number() + "\r\n"; break;
            case 3: bytes += std::to_string(1 + pick(12)) + " = 'x y'\r\n"; break;
            case 4: bytes += "; a note\r\n"; break;
            default: bytes += "[Notes]\r\nby=me\r\n"; break;
        }
    }
    // The zero byte parts the earlier file from the answers. It has to be appended as a char,
    // since the string literal "\0" would add nothing.
    bytes += '\0';
    for (int block = 0; block < kParameterBlocks; ++block) {
        std::vector<std::string> values;
        const int count = ParameterBlockKeyCount(block);
        // Objective codes are drawn from 0 to 60, because number() would mostly give values this
        // block refuses.
        for (int key = 0; key < count; ++key)
            values.push_back(block == kRegisteredObjectivesBlock ? std::to_string(pick(61)) : number());
        // An extra value lies past the block's count, so even "x" leaves the block sound.
        if (pick(20) == 0) values.push_back(pick(2) == 0 ? number() : "x");
        // With 865 blocks this spoils about 1.2 per upload and leaves roughly 29 in 100 uploads
        // without any, so 16 runs should show both outcomes. Each case breaks a value within the
        // count or leaves too few.
        if (pick(700) == 0) {
            switch (pick(6)) {
                case 0: values.resize(static_cast<std::size_t>(pick(count))); break;
                case 1: values[static_cast<std::size_t>(pick(count))] = "abc"; break;
                case 2: values[static_cast<std::size_t>(pick(count))] = " 7"; break;
                case 3: values[static_cast<std::size_t>(pick(count))] = "1e3"; break;
                case 4: values[static_cast<std::size_t>(pick(count))] = std::string(255, '9'); break;
                default: values[0] = block == kRegisteredObjectivesBlock ? "61" : ""; break;
            }
        }
        std::string line = std::to_string(block) + ":";
        for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
        bytes += line + "\n";
    }
    return bytes;
}

TEST(RecipeParameterFile, AFileAnUploadCompletesIsOneTheDownloadTakes) {
    std::mt19937 random(865);
    int completed = 0;
    int stopped = 0;
    // An upload's file is looked up some 20,000 times when it completes: a few runs.
    for (int run = 0; run < 16; ++run) {
        // Starts false in each run, so one upload's outcome cannot be counted for the next.
        bool done = false;
        EXPECT_EQ(fuzz::CheckRecipeFile(GeneratedUpload(random), &done), "") << "run " << run;
        // The conditional yields the counter itself, not a copy, so the increment reaches the
        // chosen one.
        ++(done ? completed : stopped);
    }
    // Both kinds of upload were seen.
    EXPECT_GT(completed, 2);
    EXPECT_GT(stopped, 2);
}

}  // namespace
}  // namespace qm::console
