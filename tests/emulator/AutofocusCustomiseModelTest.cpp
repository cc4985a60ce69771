/*
 * Checks the customise model's replies together with the state they leave behind. The first two
 * tests send commands through a whole AutofocusUnitModel, because selecting a recipe with "cI2S19"
 * is not done by the model itself; the last drives the model alone. Steps within a test build on
 * each other, so their order matters.
 */
#include "tests/emulator/AutofocusCustomiseModel.h"

#include "tests/emulator/AutofocusUnitModel.h"

#include <gtest/gtest.h>

namespace qm::emulator {
namespace {

// Commands the unit refuses leave its recipes as they were.
TEST(AutofocusCustomiseModelTest, RefusesWhatItCannotKeep) {
    struct Case {
        const char* command;
        const char* reply;
    };
    // The edges: recipes -1 and 10 lie just outside 0-9, the long name has 16 characters, one too
    // many, and "\xC3\xA9" is one letter in two bytes.
    const Case cases[] = {
        {"cI2S20,-1,SAMPLE0", "nI2S2\r\n"},         {"cI2S20,10,X", "nI2S2\r\n"},
        {"cI2S20,3", "nI2S2\r\n"},                  {"cI2S20,3,A,B", "nI2S2\r\n"},
        {"cI2S20,3,ABCDEFGHIJKLMNOP", "nI2S2\r\n"}, {"cI2S20,3,\xC3\xA9", "nI2S2\r\n"},
        {"cI2S19,x", "nI2S2\r\n"},                  {"cI2S7,1", "nI2S2\r\n"},
        {"cAJC-1", "nAJC2\r\n"},                    {"cAJC10", "nAJC2\r\n"},
    };
    AutofocusUnitModel unit;
    AutofocusCustomiseModel& model = unit.Customise();
    model.SetStoredValues(3, "tuned");
    for (const Case& c : cases) {
        auto replies = unit.Answer(c.command);
        // Stops the test before an empty optional is dereferenced on the next line.
        ASSERT_TRUE(replies) << c.command;
        EXPECT_EQ(*replies, std::vector<std::string>{c.reply}) << c.command;
    }
    // Most of the refused names were aimed at recipe 3, whose untouched name counts from one.
    EXPECT_EQ(model.RecipeName(3), "Recipe4");
    EXPECT_EQ(model.StoredValues(3), "tuned");
    EXPECT_EQ(model.CurrentRecipe(), 0);
}

TEST(AutofocusCustomiseModelTest, StoresSelectsAndClearsRecipes) {
    AutofocusUnitModel unit;
    AutofocusCustomiseModel& model = unit.Customise();
    model.SetLiveValues("edited");
    EXPECT_EQ(*unit.Answer("cI2S20,3,WAFER-A"), std::vector<std::string>{"oI2S\r\n"});
    EXPECT_EQ(model.RecipeName(3), "WAFER-A");
    EXPECT_EQ(*unit.Answer("cI2S20,4,"), std::vector<std::string>{"oI2S\r\n"});  // an empty name is a name
    EXPECT_EQ(model.RecipeName(4), "");
    EXPECT_EQ(*unit.Answer("cDEA7"), std::vector<std::string>{"oDEA\r\n"});
    EXPECT_EQ(model.StoredValues(0), "edited");
    // Makes live and stored values differ, so the check after "cI2S19,0" can pass only if the
    // stored text came back.
    model.SetLiveValues("edited again");
    EXPECT_EQ(*unit.Answer("cI2S19,0"), std::vector<std::string>{"oI2S\r\n"});
    EXPECT_EQ(model.LiveValues(), "edited");  // selecting again brings back what was stored
    EXPECT_EQ(*unit.Answer("cAJC0"), std::vector<std::string>{"oAJC\r\n"});
    EXPECT_EQ(model.StoredValues(0), AutofocusCustomiseModel::kClearedValues);
    // Recipe 0 is the current one, so clearing it resets the live values as well.
    EXPECT_EQ(model.LiveValues(), AutofocusCustomiseModel::kClearedValues);
    EXPECT_FALSE(model.Answer("cDEA2"));  // other stores are not this model's
}

TEST(AutofocusCustomiseModelTest, AutoLowerLimitAndServiceCommands) {
    // Declared before the model, which keeps a reference to it.
    AutofocusRecipes recipes;
    AutofocusCustomiseModel model(recipes);
    EXPECT_EQ(*model.Answer("rALR"), std::vector<std::string>{"aALR0,-20000\r\n"});
    EXPECT_EQ(*model.Answer("cFLQ8:3"), std::vector<std::string>{"oFLQ\r\n"});
    EXPECT_EQ(*model.Answer("rALR"), std::vector<std::string>{"aALR1,-20000\r\n"});
    EXPECT_FALSE(model.Answer("cFLQ8:0"));  // the focus drive's own
    model.SetDigest("1A2B");
    EXPECT_EQ(*model.Answer("rBLA"), std::vector<std::string>{"aBLA1A2B\r\n"});
    EXPECT_EQ(*model.Answer("cKDC"), std::vector<std::string>{"oKDC\r\n"});
    EXPECT_EQ(model.EndOfInspectionRuns(), 1);
}

}  // namespace
}  // namespace qm::emulator
