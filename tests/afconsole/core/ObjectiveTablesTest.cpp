// The objective catalogue: its shape, its agreement with the magnifications
// the registration page sends, and the display order with its inverse.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "afconsole/core/ObjectiveTables.h"

namespace qm::console {
namespace {

// Checks the objective tables against fixed expectations and against each other. Codes run from 0
// to 60 and index parallel arrays of names, labels and magnifications, with code 0 standing for
// nothing mounted. The lookups by display position and by controller number are then tested in
// both directions, so a change to one mapping without its inverse fails here. Codes outside the
// tables must still give a readable text.
TEST(ObjectiveTables, EntryZeroIsNothingMountedAndTheRestAreDistinct) {
    EXPECT_EQ(g_strObjectiveName[0], "NO MOUNT");
    EXPECT_EQ(g_strObjectiveLabel[0], "-");
    EXPECT_EQ(g_strObjectiveMag[0], "0");
    EXPECT_EQ(g_strObjectiveNameDisplay[0], "NO MOUNT");
    EXPECT_EQ(std::set<std::string>(g_strObjectiveName.begin(), g_strObjectiveName.end()).size(), 61u);
    // Labels may repeat, so the sixty mounted codes give just 24 different ones. Entry 0 is left
    // out because its "-" is no label of an objective.
    EXPECT_EQ(std::set<std::string>(g_strObjectiveLabel.begin() + 1, g_strObjectiveLabel.end()).size(), 24u);
}

TEST(ObjectiveTables, NamesAndLabelsCarryTheirCodesMagnification) {
    // A label shared by two codes never spans two magnifications.
    std::map<std::string, std::string> magnificationOfLabel;
    for (int code = 1; code < kObjectiveCodes; ++code) {
        SCOPED_TRACE(code);
        const std::string mag = g_strObjectiveMag[code] + "x";
        EXPECT_NE(g_strObjectiveName[code].find(" " + mag + " "), std::string::npos) << g_strObjectiveName[code];
        EXPECT_TRUE(g_strObjectiveLabel[code].ends_with(mag)) << g_strObjectiveLabel[code];
        // The first code with a label records its magnification. For a later code emplace inserts
        // nothing and returns the stored entry, which the next line compares.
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
    // Code 26 takes position 19, which pushes codes 19 to 25 one place down (19 to 20, 25 to 26).
    // From 27 on, code and position agree again.
    for (const Case c : {Case{0, 0}, Case{18, 18}, Case{26, 19}, Case{19, 20}, Case{25, 26}, Case{27, 27},
                         Case{60, 60}}) {
        EXPECT_EQ(DisplayPositionOfCode(c.code), c.position) << c.code;
        EXPECT_EQ(ObjectiveCodeAtPosition(c.position), c.code) << c.position;
        EXPECT_EQ(g_strObjectiveNameDisplay[c.position], g_strObjectiveName[c.code]);
    }
    for (int code = 0; code < kObjectiveCodes; ++code)
        EXPECT_EQ(ObjectiveCodeAtPosition(DisplayPositionOfCode(code)), code);
}

TEST(ObjectiveTables, ACodeOutsideTheTablesReadsAsUnknown) {
    struct Case {
        int code;
        const char* name;
        const char* label;
    };
    // The number in the text is the code that was asked for, sign included. Code 61 is the first
    // past the end.
    for (const Case& c : {Case{0, "NO MOUNT", "-"}, Case{61, "Unknown (61)", "?"}, Case{-1, "Unknown (-1)", "?"},
                          Case{1000, "Unknown (1000)", "?"}}) {
        EXPECT_EQ(ObjectiveNameOf(c.code), c.name);
        EXPECT_EQ(ObjectiveLabelOf(c.code), c.label);
    }
    EXPECT_EQ(ObjectiveNameOf(60), g_strObjectiveName[60]);
}

TEST(ObjectiveTables, ControllerNumbersFollowTheControllersOwnCatalogue) {
    struct Case {
        int code;
        int number;
    };
    // The ends of every run of the controller's numbering.
    for (const Case c : {Case{1, 40}, Case{5, 44}, Case{6, 35}, Case{10, 39}, Case{11, 23}, Case{13, 25},
                         Case{14, 20}, Case{16, 22}, Case{17, 2}, Case{18, 3}, Case{19, 5}, Case{22, 8}, Case{23, 1},
                         Case{24, 33}, Case{25, 31}, Case{26, 4}, Case{27, 148}, Case{60, 181}}) {
        // Within a run the offset is constant: codes 27 to 60 add 121, so 27 gives 148 and 60
        // gives 181.
        EXPECT_EQ(ControllerObjectiveNumber(c.code), c.number) << c.code;
        EXPECT_EQ(ObjectiveCodeOfControllerNumber(c.number), c.code) << c.number;
    }
    // Nothing mounted, and what no objective stands for.
    for (int code : {0, -1, 61}) EXPECT_EQ(ControllerObjectiveNumber(code), 0) << code;
    // 9 and 147 lie in gaps between runs and 182 lies past the last one. Code 0 doubles as the
    // answer for no match.
    for (int number : {0, 9, 147, 182}) EXPECT_EQ(ObjectiveCodeOfControllerNumber(number), 0) << number;
    // One number per code.
    for (int code = 1; code < kObjectiveCodes; ++code)
        EXPECT_EQ(ObjectiveCodeOfControllerNumber(ControllerObjectiveNumber(code)), code) << code;
}

}  // namespace
}  // namespace qm::console
