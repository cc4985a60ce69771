// The autofocus unit's recipes: names, codes and the current recipe as the
// console reads and loads them, and what the unit refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/emulator/AutofocusRecipes.h"
#include "tests/emulator/AutofocusUnitModel.h"

namespace qm::emulator {
namespace {

std::string Reply(AutofocusUnitModel& unit, const char* command) {
    const auto lines = unit.Answer(command);
    if (!lines) return "(not answered here)";
    return lines->empty() ? "(silent)" : lines->back();
}

TEST(AutofocusRecipesTest, ReadsLoadsAndRefuses) {
    AutofocusUnitModel unit;
    unit.Recipes().SetName(9, "Last one");
    unit.Recipes().SetCodes(9, {26, 0, 3, 60, 1});
    unit.Recipes().SetSilentName(4);
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"rI2R20,9", "aI2R20:Last one\r\n"},
        {"rAJO9", "aAJO26,0,3,60,1\r\n"},
        {"rI2R19", "aI2R19:0\r\n"},
        {"cI2S19,9", "oI2S\r\n"},
        {"rI2R19", "aI2R19:9\r\n"},
        {"rI2R20,4", "(silent)"},
        {"rI2R20,10", "nI2R2\r\n"},
        {"rI2R20,x", "nI2R2\r\n"},
        {"rI2R7", "nI2R2\r\n"},
        {"cI2S19,-1", "nI2S2\r\n"},
        {"rAJO10", "nAJO2\r\n"},
        {"rAJO", "nAJO2\r\n"},
        {"rI2R19", "aI2R19:9\r\n"},  // a refused load changes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Reply(unit, c.command), c.reply) << c.command;
}

}  // namespace
}  // namespace qm::emulator
