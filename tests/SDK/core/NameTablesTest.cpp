/*
 * Checks the in-memory name tables that answer some controller commands without asking the
 * controller. StoreName fills an entry, Entry reads it back, and AnswerLocally turns a command
 * text into a table and an entry, or declines and leaves the command to the controller. Limits on
 * length, the blank objective codes and clearing are checked through Entry.
 */
#include "SDK/core/NameTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qm::datafiles;

// Every entry k of table t gets the line "Lt.k", as a data file would give it.
void Fill(CNameTables& tables) {
    // The bounds come from the tables themselves, so the last entry of each is filled whatever its
    // size.
    for (int table = 0; table < kNameTableCount; ++table)
        for (int entry = 0; entry < TableInfo(table).entries; ++entry)
            tables.StoreName(table, entry, std::string("L").append(std::to_string(table)).append(".").append(std::to_string(entry)));
}

TEST(NameTablesTest, AnswersTheTableReadsAndNothingElse) {
    struct Case {
        const char* command;
        bool answered;
        const char* answer;
    };
    // Tables of numbered entries take a decimal number and answer with it as three digits and a
    // colon. rORR and rOSR take one character instead, digits first and then letters: A is 10, U
    // is 30, and V would be 31, past the end.
    const Case cases[] = {
        {"rOQR  7", true, "007:L1.7"},
        {"rOQR7", true, "007:L1.7"},
        {"rOQR  7   ", true, "007:L1.7"},  // trailing blanks do not count
        {"rOQR007", true, "007:L1.7"},
        {"rOQR240", true, "240:L1.240"},
        {"rOQR241", false, nullptr},  // outside the table: the controller's
        {"rOQR", false, nullptr},
        {"rOQR    ", false, nullptr},
        {"rOQR 7x", false, nullptr},  // no entry number
        {"rOQR-1", false, nullptr},
        {"rOQR1000", false, nullptr},
        {"rOMR  0", true, "000:L2.0"},
        {"rVMR 12", true, "012:L3.12"},
        {"rIMR 13", true, "013:L4.13"},
        {"rIIR 14", true, "014:L5.14"},
        {"rMMR 15", true, "015:L7.15"},
        {"rUMR 16", true, "016:L8.16"},
        {"rXMR 16", false, nullptr},
        {"cOQR  7", false, nullptr},
        {"rORRA", true, "010:L0.10"},
        {"rORR0", true, "000:L0.0"},
        {"rORRU", true, "030:L0.30"},  // the last entry
        {"rORRV", false, nullptr},
        {"rORR#", false, nullptr},  // no code character: not entry 0
        {"rOSRA", true, "L6.10"},    // the types hold the line alone
        {"rOSRU", true, "L6.30"},
    };
    CNameTables tables;
    Fill(tables);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A declined command must leave the caller's string alone, which this start value makes
        // visible.
        std::string answer = "untouched";
        EXPECT_EQ(tables.AnswerLocally(c.command, answer), c.answered);
        EXPECT_EQ(answer, c.answered ? c.answer : "untouched");
    }
}

TEST(NameTablesTest, EmptyTablesAreStillAnsweredLocally) {
    CNameTables tables;
    // An entry without a name still counts as answered. The answer is empty, without the "007:" in
    // front.
    std::string answer = "untouched";
    EXPECT_TRUE(tables.AnswerLocally("rOQR  7", answer));
    EXPECT_EQ(answer, "");
}

TEST(NameTablesTest, EntriesHoldAtMost32Characters) {
    CNameTables tables;
    // The limit covers the number in front as well: "001:" takes 4 of the 32 characters and leaves
    // 28 for the name.
    tables.StoreName(ObjectiveNames, 1, std::string(40, 'n'));
    tables.StoreName(ObjectiveTypes, 1, std::string(40, 't'));
    // 31 letters and two accented characters are 33 characters in 35 bytes. The cut keeps 32
    // characters in 33 bytes, so it counts characters and never splits one.
    tables.StoreName(ObjectiveTypes, 2, std::string(31, 't') + "\xC3\xA9\xC3\xA9");  // two-byte characters
    EXPECT_EQ(tables.Entry(ObjectiveNames, 1), "001:" + std::string(28, 'n'));
    EXPECT_EQ(tables.Entry(ObjectiveTypes, 1), std::string(32, 't'));
    EXPECT_EQ(tables.Entry(ObjectiveTypes, 2), std::string(31, 't') + "\xC3\xA9");
    // Outside a table nothing is stored.
    tables.StoreName(ObjectiveModels, 31, "x");
    // A negative entry and an unknown table number must be ignored like an entry past the end.
    tables.StoreName(ObjectiveNames, -1, "x");
    tables.StoreName(9, 0, "x");
    EXPECT_EQ(tables.Entry(ObjectiveModels, 31), "");
}

TEST(NameTablesTest, ObjectiveCodesFromTheBlankStartHoldTheBlankCode) {
    CNameTables tables;
    tables.SetBlankObjectiveCodesFrom(150);
    // The last entry before the start, the start itself and the last entry of the table.
    for (int entry : {149, 150, 240}) {
        tables.StoreName(ObjectiveCodes, entry, "911F41862BC-0");
        tables.StoreName(ObjectiveNames, entry, "Name");
    }
    EXPECT_EQ(tables.Entry(ObjectiveCodes, 149), "149:911F41862BC-0");
    // The blank code stands alone, without "150:" in front. The names table keeps its text for the
    // same entry.
    EXPECT_EQ(tables.Entry(ObjectiveCodes, 150), "0000000000000");
    EXPECT_EQ(tables.Entry(ObjectiveCodes, 240), "0000000000000");
    EXPECT_EQ(tables.Entry(ObjectiveNames, 150), "150:Name");

    // -1 turns the blanking off, so a code stored from now on is kept.
    tables.SetBlankObjectiveCodesFrom(-1);
    tables.StoreName(ObjectiveCodes, 150, "911F41862BC-0");
    EXPECT_EQ(tables.Entry(ObjectiveCodes, 150), "150:911F41862BC-0");
}

TEST(NameTablesTest, ClearNamesEmptiesTheTable) {
    CNameTables tables;
    Fill(tables);
    // Both ends of the table are read back, and a neighbouring table shows that only the named one
    // was emptied.
    tables.ClearNames(ObjectiveNames, kLongTableEntries);
    EXPECT_EQ(tables.Entry(ObjectiveNames, 0), "");
    EXPECT_EQ(tables.Entry(ObjectiveNames, 240), "");
    EXPECT_EQ(tables.Entry(ObjectiveCodes, 0), "000:L2.0");
}

}  // namespace
