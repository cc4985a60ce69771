// The autofocus unit and the controller that carries it on port 3, as the
// console meets them: how each names itself, what the controller keeps and
// answers from the unit's state, and what it relays.
#include <gtest/gtest.h>

#include <string>

#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/EmulatedDeviceConfig.h"

namespace qm::emulator {
namespace {

ControllerModel ModelOf(const EmulatedDeviceConfig& config) {
    ControllerModel model(config.controllerType, config.accessoryString, config.relayUnits);
    model.SetProgramName(config.programName);
    model.SetKeepsUnitHeads(config.keepsUnitHeads);
    return model;
}

std::string Last(const std::vector<std::string>& lines) { return lines.empty() ? "(none)" : lines.back(); }

TEST(AutofocusControllerTest, AnswersAsTheConsoleExpects) {
    struct Case {
        const char* command;
        const char* unit;        // the unit on its own (0x7803)
        const char* controller;  // the controller with the unit on port 3
        const char* plain;       // the default type-2 set-up the SDK's tests use
    };
    const Case cases[] = {
        {"rPNM0", "aPNM0:DA-DA\r\n", "aPNM0:XEPO-MCPU\r\n", "aPNM0:XEPO-MCPU\r\n"},
        // A kept autofocus head (the controller answers it from the unit, the
        // plain one from its own drive).
        {"cAFG1", "oAFG\r\n", "oAFG\r\n", "oAFG\r\n"},
        // The observation method is the controller's own.
        {"cMCC4", "oMCC\r\n", "oMCC\r\n", "oMCC\r\n"},
        // Everything else goes through the relay, which the unit has not.
        {"cTRN3:rSPR", "nTRN5\r\n", "oTRN3:aSPR0\r\n", "oTRN3:aSPR0\r\n"},
    };
    for (const Case& c : cases) {
        ControllerModel unit = ModelOf(EmulatedDeviceConfig::ForProductId(0x7803));
        ControllerModel controller = ModelOf(EmulatedDeviceConfig::ForAutofocusController());
        ControllerModel plain = ModelOf(EmulatedDeviceConfig::ForControllerType(2));
        EXPECT_EQ(Last(unit.Answer(c.command)), c.unit) << c.command;
        EXPECT_EQ(Last(controller.Answer(c.command)), c.controller) << c.command;
        EXPECT_EQ(Last(plain.Answer(c.command)), c.plain) << c.command;
    }
}

TEST(AutofocusControllerTest, TheUnitAnswersItsConnectReadsFromItsState) {
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"rZLM", "aZLM0\r\n"},       {"rRAR", "aRAR1\r\n"},        {"rOBR", "aOBR1\r\n"},
        {"rGSR", "aGSR0\r\n"},       {"rMGR", "aMGR10.0,20.0,40.0,60.0,100.0\r\n"}, {"rMGS", "aMGS1,2,3,4,5\r\n"},
        {"rRFR1", "aRFR1,0\r\n"},    {"cRFS1:1", "oRFS\r\n"},      {"rRFR1", "aRFR1,1\r\n"},
        {"cRFS1:2", "nRFS2\r\n"},    {"rRFR2", "nRFR2\r\n"},       {"rPRR19", "aPRR19:1,2,3,4,5\r\n"},
        {"rPRR865", "nPRR2\r\n"},    {"cWES3:01", "oWES\r\n"},     {"cWBS3:1", "oWBS\r\n"},
    };
    // The same answers directly and relayed through the controller; the
    // controller itself (type 2) does not take them as its own.
    ControllerModel unit = ModelOf(EmulatedDeviceConfig::ForProductId(0x7803));
    ControllerModel controller = ModelOf(EmulatedDeviceConfig::ForAutofocusController());
    for (const Case& c : cases) {
        EXPECT_EQ(Last(unit.Answer(c.command)), c.reply) << c.command;
        EXPECT_EQ(Last(controller.Answer(std::string("cTRN3:") + c.command)), std::string("oTRN3:") + c.reply)
            << c.command;
    }
    EXPECT_EQ(Last(controller.Answer("rZLM")), "nZLM1\r\n");
    unit.Autofocus().SetObjectiveCodes("0,0,26,0,0");
    EXPECT_EQ(Last(unit.Answer("rPRR19")), "aPRR19:0,0,26,0,0\r\n");
}

TEST(AutofocusControllerTest, KeptHeadsShareTheUnitsState) {
    ControllerModel controller = ModelOf(EmulatedDeviceConfig::ForAutofocusController());
    ASSERT_EQ(Last(controller.Answer("cAFG2")), "oAFG\r\n");
    const int mode = controller.Unit(3)->Focus().AfMode();
    // Read back kept and through the relay: the same state.
    EXPECT_EQ(Last(controller.Answer("rAFR")), "aAFR" + std::to_string(mode) + "\r\n");
    EXPECT_EQ(Last(controller.Answer("cTRN3:rAFR")), "oTRN3:aAFR" + std::to_string(mode) + "\r\n");
    EXPECT_NE(controller.Focus().AfMode(), mode) << "the controller's own drive took the command";
}

TEST(AutofocusControllerTest, IdentificationCanBeScripted) {
    EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(0x7803);
    config.programName = "QM-AFX";
    EXPECT_EQ(Last(ModelOf(config).Answer("rPNM0")), "aPNM0:QM-AFX\r\n");
    EXPECT_EQ(Last(ModelOf(config).Answer("rPNM")), "aPNMQM-AFX\r\n");
}

TEST(AutofocusControllerTest, TheUnitKeepsItsParameterBlocksAndRunsACopy) {
    ControllerModel unit = ModelOf(EmulatedDeviceConfig::ForProductId(0x7803));
    struct Case {
        const char* command;
        const char* reply;
    };
    // In order: each row sees what the rows before it left.
    const Case cases[] = {
        {"rPRR5", "aPRR5:50\r\n"},
        {"rPRR10", "aPRR10:100,-101,102.5,103,-104\r\n"},
        {"rPRR18", "aPRR18:1,2,3,4,5\r\n"},
        {"rPRR865", "nPRR2\r\n"},
        {"cPRW5,-7.25", "oPRW\r\n"},
        {"rPRR5", "aPRR5:-7.25\r\n"},
        // A block's own number of values, each a number.
        {"cPRW5,1,2", "nPRW2\r\n"},
        {"cPRW10,1,2,3,4", "nPRW2\r\n"},
        {"cPRW10,1,2,ERROR,4,5", "nPRW2\r\n"},
        {"cPRW5", "nPRW2\r\n"},
        {"rPRR5", "aPRR5:-7.25\r\n"},
        {"cDEA7", "oDEA\r\n"},
        {"cCPY3,3", "nCPY2\r\n"},
        {"cCPY0,10", "nCPY2\r\n"},
        {"cCPY2,5", "oCPY\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Last(unit.Answer(c.command)), c.reply) << c.command;
    EXPECT_EQ(unit.Autofocus().Parameters().Stores(7), 1);
    // The copy runs as procedure 11 until the test moves it to its end.
    auto byte = [&](std::size_t offset) {
        for (const StatusEdit& edit : unit.StatusBytes())
            if (edit.offset == offset) return static_cast<int>(edit.value);
        return -1;
    };
    EXPECT_EQ(byte(0x1B), 11);
    unit.Autofocus().AdvanceCopy(40);
    EXPECT_EQ(byte(0x1A), 40);
    unit.Autofocus().AdvanceCopy(100);
    EXPECT_EQ(byte(0x1B), 0);
}

}  // namespace
}  // namespace qm::emulator
