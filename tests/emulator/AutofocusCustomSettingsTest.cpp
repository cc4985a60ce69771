// The autofocus unit's speeds and cell tables: what it takes, what it
// refuses, and what it answers back; the stored copy of a recipe.
#include <gtest/gtest.h>

#include <string>

#include "tests/emulator/AutofocusCustomSettings.h"

namespace qm::emulator {
namespace {

std::string Reply(AutofocusCustomSettings& settings, const char* command) {
    const auto lines = settings.Answer(command);
    return lines && !lines->empty() ? lines->back() : "(none)";
}

TEST(AutofocusCustomSettingsTest, WritesWithinRangeAndRefusesTheRest) {
    AutofocusCustomSettings settings;
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"rVCR4,2", "aVCR2,30,25,20,15,10,5,700,300,125,50,20,6\r\n"},
        {"cI4S4,2,2,12", "oI4S\r\n"},
        {"rVCR4,2", "aVCR2,30,25,12,15,10,5,700,300,30,50,20,6\r\n"},
        {"rVCR3,2", "aVCR2,30,25,20,15,10,5,700,300,125,50,20,6\r\n"},  // other recipes keep theirs
        {"cI4S4,2,2,38", "nI4S2\r\n"},
        {"cI4S4,2,6,1", "nI4S2\r\n"},
        {"cI4S4,0,2,1", "nI4S2\r\n"},
        {"cI4S10,1,0,1", "nI4S2\r\n"},
        {"cI4S4,2,2", "nI4S2\r\n"},
        {"rVCR4,6", "nVCR2\r\n"},
        {"rVCR4,x", "nVCR2\r\n"},
        {"cI1S1,2,3,19,50", "oI1S\r\n"},
        {"rRCD2,1,2", "aRCD22100,100,50,100,100\r\n"},
        {"rRCD3,1,2", "aRCD32100,100,100,100,100\r\n"},  // another table
        {"cI1S1,2,3,19,101", "nI1S2\r\n"},
        {"cI1S1,1,3,18,2", "nI1S2\r\n"},
        {"cI1S1,1,3,22,10", "oI1S\r\n"},
        {"cI1S1,2,3,22,10", "nI1S2\r\n"},  // the CCD mode is the first method's only
        {"cI1S1,1,3,22,11", "nI1S2\r\n"},
        {"cI1S1,1,3,23,-1", "nI1S2\r\n"},
        {"cI1S1,1,3,21,0", "nI1S2\r\n"},
        {"rRCD4,1,1", "aRCD410,0,10,0,0\r\n"},
        {"rRCD6,1,1", "nRCD2\r\n"},
        {"rRCD1,1,4", "nRCD2\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Reply(settings, c.command), c.reply) << c.command;
    EXPECT_FALSE(settings.Answer("rPRR19"));
}

TEST(AutofocusCustomSettingsTest, RestoreBringsBackWhatWasStored) {
    AutofocusCustomSettings settings;
    settings.SetSpeedPosition(1, 5, 0, 7);
    settings.SetCell(5, 1, 3, 5, 40);
    settings.StoreRecipe(1);
    settings.SetSpeedPosition(1, 5, 0, 9);
    settings.SetCell(5, 1, 3, 5, 60);
    settings.SetCell(5, 2, 3, 5, 60);
    settings.RestoreRecipe(1);
    settings.RestoreRecipe(10);  // no such recipe: nothing
    EXPECT_EQ(settings.SpeedPosition(1, 5, 0), 7);
    EXPECT_EQ(settings.Cell(5, 1, 3, 5), 40);
    EXPECT_EQ(settings.Cell(5, 2, 3, 5), 60);  // another recipe
}

}  // namespace
}  // namespace qm::emulator
