// The objective catalogue: its shape, its agreement with the magnifications
// the registration page sends, and the display order with its inverse.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "afconsole/rules/ObjectiveTables.h"

namespace qm::console {
namespace {

// Checks the objective tables against one another and against the functions that look them up.
// Name, label, magnification and controller number share one index, the objective's code, while
// the display list is indexed by position and needs a conversion both ways. Code 0 means nothing
// mounted, so checks that concern real objectives start at 1.
TEST(ObjectiveTables, EntryZeroIsNothingMountedAndTheRestAreDistinct) {
    EXPECT_EQ(g_strObjectiveName[0], "NO MOUNT");
    EXPECT_EQ(g_strObjectiveLabel[0], "-");
    EXPECT_EQ(g_strObjectiveMag[0], "0");
    EXPECT_EQ(g_strObjectiveNameDisplay[0], "NO MOUNT");
    EXPECT_EQ(std::set<std::string>(g_strObjectiveName.begin(), g_strObjectiveName.end()).size(), 61u);
    EXPECT_EQ(std::set<std::string>(g_strObjectiveLabel.begin() + 1, g_strObjectiveLabel.end()).size(), 24u);
}

TEST(ObjectiveTables, NamesAndLabelsCarryTheirCodesMagnification) {
    // A label shared by two codes never spans two magnifications.
    std::map<std::string, std::string> magnificationOfLabel;
    for (int code = 1; code < kObjectiveCodes; ++code) {
        SCOPED_TRACE(code);
        const std::string mag = g_strObjectiveMag[code] + "x";
        // The blanks around the magnification make the match whole: " 5x " is not found in a name
        // that has only "50x" or "2.5x".
        EXPECT_NE(g_strObjectiveName[code].find(" " + mag + " "), std::string::npos) << g_strObjectiveName[code];
        EXPECT_TRUE(g_strObjectiveLabel[code].ends_with(mag)) << g_strObjectiveLabel[code];
        // emplace leaves an existing entry alone and returns it, so the first code with a label
        // sets the magnification and later codes with that label are compared with it.
        auto [it, added] = magnificationOfLabel.emplace(g_strObjectiveLabel[code], mag);
        EXPECT_EQ(it->second, mag);
    }
    // The codes without clearance share the immersion kind and no other code has it.
    for (int code = 1; code < kObjectiveCodes; ++code) {
        const bool noClearance = code == 21 || code == 22 || code == 24 || code == 25;
        EXPECT_EQ(g_strObjectiveLabel[code] == "I100x", noClearance) << code;
    }
    EXPECT_EQ(g_strObjectiveMag[23], "2.5");
    EXPECT_EQ(g_strObjectiveMag[30], "150");
    EXPECT_EQ(g_strObjectiveMag[34], "1");
}

TEST(ObjectiveTables, DisplayOrderMovesCode26BeforeCode19) {
    struct Case {
        int code;
        int position;
    };
    // Putting 26 at position 19 pushes codes 19 to 25 up by one, so 25 lands at 26. From 27 on,
    // code and position agree again.
    for (const Case c : {Case{0, 0}, Case{18, 18}, Case{26, 19}, Case{19, 20}, Case{25, 26}, Case{27, 27},
                         Case{60, 60}}) {
        EXPECT_EQ(DisplayPositionOfCode(c.code), c.position) << c.code;
        EXPECT_EQ(ObjectiveCodeAtPosition(c.position), c.code) << c.position;
        EXPECT_EQ(g_strObjectiveNameDisplay[c.position], g_strObjectiveName[c.code]);
    }
    // The round trip also shows that no two codes share a position, since only one of them could
    // come back.
    for (int code = 0; code < kObjectiveCodes; ++code)
        EXPECT_EQ(ObjectiveCodeAtPosition(DisplayPositionOfCode(code)), code);
}

TEST(ObjectiveTables, ACodeOutsideTheTablesReadsAsUnknown) {
    struct Case {
        int code;
        const char* name;
        const char* label;
    };
    // 61 and -1 lie just outside the two ends of the table. The name keeps the number asked for,
    // while the label is a plain "?".
    for (const Case& c : {Case{0, "NO MOUNT", "-"}, Case{61, "Unknown (61)", "?"}, Case{-1, "Unknown (-1)", "?"},
                          Case{1000, "Unknown (1000)", "?"}}) {
        EXPECT_EQ(ObjectiveNameOf(c.code), c.name);
        EXPECT_EQ(ObjectiveLabelOf(c.code), c.label);
    }
    EXPECT_EQ(ObjectiveNameOf(60), g_strObjectiveName[60]);
}

TEST(ObjectiveTables, TheControllerNumbersEachCodeByItsOwnTable) {
    // The ends of every run, and codes with no number of their own.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 40},  {5, 44},  {6, 35},   {10, 39},  {11, 23},  {13, 25},
                                         {14, 20}, {16, 22}, {17, 2},  {18, 3},   {19, 5},   {22, 8},   {23, 1},
                                         {24, 33}, {25, 31}, {26, 4},  {27, 148}, {60, 181}, {61, 0},   {-1, 0}};
    for (const auto& [code, number] : cases) EXPECT_EQ(ControllerObjectiveNumber(code), number) << code;
    // No two objectives share a number.
    std::set<int> numbers(g_nControllerObjectiveCode.begin() + 1, g_nControllerObjectiveCode.end());
    // Distinct numbers are what allow a number to be turned back into one code. Code 0 is left out
    // because its number, 0, is also the result for codes outside the table.
    EXPECT_EQ(numbers.size(), 60u);
}

}  // namespace
}  // namespace qm::console
