// The autofocus unit and the controller that carries it on port 3, as the
// console meets them: how each names itself, what the controller keeps and
// answers from the unit's state, and what it relays.
#include <gtest/gtest.h>
#include <map>

#include <string>

#include "afconsole/rules/ObjectiveTables.h"
#include "platform/base/Clock.h"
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
    // The magnifications are those the catalogue gives the registered codes
    // (code 1 is the 5x objective), all of them ones the console lists.
    const Case cases[] = {
        {"rZLM", "aZLM0\r\n"},       {"rRAR", "aRAR1\r\n"},        {"rOBR", "aOBR1\r\n"},
        {"rGSR", "aGSR0\r\n"},       {"rMGR", "aMGR5.0,10.0,20.0,50.0,100.0\r\n"}, {"rMGS", "aMGS1,2,3,4,5\r\n"},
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

TEST(AutofocusControllerTest, ARegistrationChangesWhatTheUnitReportsInBothForms) {
    struct Case {
        const char* name;
        std::vector<std::string> commands;  // through the controller as the console sends them
        bool relayed;
        const char* codes;
        const char* magnifications;
    };
    const Case cases[] = {
        {"direct", {"cMGC1,0,0,12,30", "cMGA5,0,0,50,150", "cDEA2"}, false, "1,0,0,12,30",
         "5.0,0.0,0.0,50.0,150.0"},
        // Controller numbers 40 (code 1), 1 (code 23), 148 (code 27); 0 leaves the address empty.
        {"controller",
         {"cOSA1", "cOIS40", "cOSA2", "cOIS1", "cOSA3", "cOIS0", "cOSA4", "cOIS148", "cOSA5", "cOIS0", "cDEC2:1"},
         true, "1,23,0,27,0", "5.0,2.5,0.0,40.0,0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerModel model = ModelOf(c.relayed ? EmulatedDeviceConfig::ForAutofocusController()
                                                  : EmulatedDeviceConfig::ForProductId(0x7803));
        for (const std::string& command : c.commands)
            EXPECT_EQ(Last(model.Answer(command)).substr(0, 1), "o") << command;
        const std::string relay = c.relayed ? "cTRN3:" : "";
        const std::string back = c.relayed ? "oTRN3:" : "";
        EXPECT_EQ(Last(model.Answer(relay + "rMGS")), back + "aMGS" + c.codes + "\r\n");
        EXPECT_EQ(Last(model.Answer(relay + "rMGR")), back + "aMGR" + c.magnifications + "\r\n");
        for (const char* block : {"18", "19"})
            EXPECT_EQ(Last(model.Answer(relay + "rPRR" + block)), back + "aPRR" + block + ":" + c.codes + "\r\n");
    }
}

TEST(AutofocusControllerTest, TheControllerTakesEachNumberBackToItsOneCode) {
    for (int code = 1; code < console::kObjectiveCodes; ++code)
        EXPECT_EQ(AutofocusObjectives::CodeOfControllerNumber(console::ControllerObjectiveNumber(code)), code) << code;
    for (int number : {0, 9, 147, 182}) EXPECT_EQ(AutofocusObjectives::CodeOfControllerNumber(number), 0) << number;
}

TEST(AutofocusControllerTest, ARegistrationThatDoesNotAddUpIsRefusedAndChangesNothing) {
    ControllerModel unit = ModelOf(EmulatedDeviceConfig::ForProductId(0x7803));
    for (const char* command : {"cMGC1,2,3,4", "cMGC1,2,3,4,61", "cMGC1,2,x,4,5", "cMGA5,10,20,50", "cMGA5,10,-1,50,1",
                                "cDEA2", "cOSA6", "cOIS9", "cDEC2:0"})
        EXPECT_EQ(Last(unit.Answer(command)).substr(0, 1), "n") << command;
    // Codes alone are not taken either.
    EXPECT_EQ(Last(unit.Answer("cMGC0,0,0,0,0")), "oMGC\r\n");
    EXPECT_EQ(Last(unit.Answer("cDEA2")), "nDEA2\r\n");
    EXPECT_EQ(Last(unit.Answer("rMGS")), "aMGS1,2,3,4,5\r\n");
}

TEST(AutofocusControllerTest, IdentificationCanBeScripted) {
    EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(0x7803);
    config.programName = "QM-AFX";
    EXPECT_EQ(Last(ModelOf(config).Answer("rPNM0")), "aPNM0:QM-AFX\r\n");
    EXPECT_EQ(Last(ModelOf(config).Answer("rPNM")), "aPNMQM-AFX\r\n");
}

// The set-up procedures, directly and through the controller's relay: the
// status block shows the running procedure and its progress, rERR how it ended.
TEST(AutofocusControllerTest, RunsTheSetupProceduresAndReportsThemInTheStatusBlock) {
    struct Case {
        const char* name;
        EmulatedDeviceConfig config;
        std::string prefix;  // how the console reaches the unit's relayed heads
        std::string answer;  // and the head of the answer it reads back
    };
    const Case cases[] = {
        {"unit", EmulatedDeviceConfig::ForProductId(0x7803), "", ""},
        {"controller", EmulatedDeviceConfig::ForAutofocusController(), "cTRN3:", "oTRN3:"},
    };
    constexpr std::size_t kProgress = 0x1A;
    constexpr std::size_t kProcedure = 0x1B;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerModel model = ModelOf(c.config);
        ControllerModel* unit = model.Unit(3) != nullptr ? model.Unit(3) : &model;
        AutofocusProcedures& procedures = unit->Autofocus().Procedures();
        const auto byte = [&](std::size_t offset) {
            for (const StatusEdit& edit : model.StatusBytes())
                if (edit.offset == offset) return static_cast<int>(edit.value);
            return -1;
        };
        // Untouched until a procedure first runs.
        EXPECT_EQ(byte(kProcedure), -1);
        EXPECT_EQ(Last(model.Answer(c.prefix + "cAJT8")), c.answer.empty() ? "nAJT2\r\n" : "oTRN3:nAJT2\r\n");

        procedures.SetBlocks(2);
        const struct {
            const char* command;
            int procedure;
        } starts[] = {{"cAJT6", 1}, {"cAJT7", 2}, {"cAJT9", 3}, {"cCPY0,1", 11}};
        for (const auto& start : starts) {
            EXPECT_EQ(Last(model.Answer(c.prefix + start.command)), (c.answer.empty() ? "o" : c.answer + "o") +
                                                                    std::string(start.command).substr(1, 3) + "\r\n");
            EXPECT_FALSE(model.TakeStatusChanges().empty()) << start.command;
            EXPECT_EQ(byte(kProcedure), start.procedure);
            EXPECT_EQ(byte(kProgress), 0);
            EXPECT_TRUE(procedures.Step());
            EXPECT_EQ(byte(kProgress), 50);
            EXPECT_TRUE(procedures.Step());
            EXPECT_EQ(byte(kProgress), 100);
            EXPECT_TRUE(procedures.Step());
            EXPECT_EQ(byte(kProcedure), 0);
            EXPECT_FALSE(procedures.Step());
        }
        // A failing result, then an abort.
        procedures.SetResult(7);
        model.Answer(c.prefix + "cAJT7");
        procedures.Step();
        procedures.Step();
        procedures.Step();
        EXPECT_EQ(Last(model.Answer(c.prefix + "rERR")), c.answer + "aERR7\r\n");
        model.Answer(c.prefix + "cAJT7");
        procedures.Step();
        EXPECT_EQ(Last(model.Answer(c.prefix + "cAJTC")), c.answer + "oAJT\r\n");
        EXPECT_TRUE(procedures.Step());
        EXPECT_EQ(byte(kProcedure), 0);
        EXPECT_EQ(Last(model.Answer(c.prefix + "rERR")), c.answer + "aERR100\r\n");
    }
}

// A job or a copy a command starts takes its steps on the platform clock
// and ends by itself, as the unit does; kept stuck, it stays at its start.
TEST(AutofocusControllerTest, ProceduresRunToTheirEndOnTheClockUnlessStuck) {
    struct Case {
        const char* name;
        EmulatedDeviceConfig config;
        std::string prefix;  // of a command for the unit
        std::string answer;  // and of its answer
        bool stuck;
    };
    const Case cases[] = {
        {"unit", EmulatedDeviceConfig::ForProductId(0x7803), "", "", false},
        {"controller", EmulatedDeviceConfig::ForAutofocusController(), "cTRN3:", "oTRN3:", false},
        {"unit, stuck", EmulatedDeviceConfig::ForProductId(0x7803), "", "", true},
        {"controller, stuck", EmulatedDeviceConfig::ForAutofocusController(), "cTRN3:", "oTRN3:", true},
    };
    const bool manual = clock::IsManual();
    clock::SetManual(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerModel model = ModelOf(c.config);
        model.SetProceduresStuck(c.stuck);
        ControllerModel& unit = model.Unit(3) != nullptr ? *model.Unit(3) : model;
        const auto procedure = [&] {
            for (const StatusEdit& edit : model.StatusBytes())
                if (edit.offset == 0x1B) return static_cast<int>(edit.value);
            return -1;
        };
        // Runs the clock a step at a time: the procedure after each step.
        const auto run = [&](int steps) {
            std::vector<int> seen;
            for (int i = 0; i < steps; ++i) {
                clock::Advance(AutofocusProcedures::kStepMs);
                model.FollowProcedures();
                seen.push_back(procedure());
            }
            return seen;
        };
        unit.Autofocus().Recipes().SetName(2, "SOURCE");
        model.Answer(c.prefix + "cAJT7");
        EXPECT_EQ(model.ProceduresRunning(), !c.stuck);
        if (c.stuck) {
            EXPECT_EQ(run(10), std::vector<int>(10, 2));
            model.Answer(c.prefix + "cCPY2,5");
            run(10);
            EXPECT_EQ(Last(model.Answer(c.prefix + "rI2R20,5")), c.answer + "aI2R20:Recipe6\r\n");
            continue;
        }
        // Three steps of progress, then the end; "rERR" tells how it ended.
        EXPECT_EQ(run(5), (std::vector<int>{2, 2, 2, 0, 0}));
        EXPECT_FALSE(model.ProceduresRunning());
        EXPECT_EQ(Last(model.Answer(c.prefix + "rERR")), c.answer + "aERR0\r\n");
        model.Answer(c.prefix + "cAJT6");
        run(1);
        model.Answer(c.prefix + "cAJTC");
        EXPECT_EQ(run(1), std::vector<int>{0});
        EXPECT_EQ(Last(model.Answer(c.prefix + "rERR")), c.answer + "aERR100\r\n");
        // A copy: the destination becomes the source when it ends.
        model.Answer(c.prefix + "cCPY2,5");
        EXPECT_EQ(procedure(), 11);
        EXPECT_EQ(Last(model.Answer(c.prefix + "rI2R20,5")), c.answer + "aI2R20:Recipe6\r\n");
        EXPECT_EQ(run(4), (std::vector<int>{11, 11, 11, 0}));
        EXPECT_EQ(Last(model.Answer(c.prefix + "rI2R20,5")), c.answer + "aI2R20:SOURCE\r\n");
    }
    clock::SetManual(manual);
}

// The unit's state in its status block, directly and inside the controller's.
TEST(AutofocusControllerTest, StatusBlockFollowsTheUnit) {
    struct Case {
        const char* name;
        EmulatedDeviceConfig config;
        const char* method;  // the command that sets the observation method
        const char* offsetOn;
        const char* searchOff;
        uint8_t methodByte;
    };
    const Case cases[] = {
        {"unit", EmulatedDeviceConfig::ForProductId(0x7803), "cOBS3", "cOMS1", "cGST", 3},
        {"controller", EmulatedDeviceConfig::ForAutofocusController(), "cMCC4", "cTRN3:cOMS1", "cTRN3:cGST", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerModel model = ModelOf(c.config);
        ControllerModel& unit = model.Unit(3) != nullptr ? *model.Unit(3) : model;
        unit.Autofocus().SetRevolverAddress(4);
        unit.Autofocus().SetSearchMode(2);
        unit.Autofocus().SetProcedure(11, 40);
        const auto bytes = [&] {
            std::map<std::size_t, uint8_t> block;
            for (const StatusEdit& edit : model.StatusBytes()) block[edit.offset] = edit.value;
            return block;
        };
        EXPECT_EQ(Last(model.Answer(c.method))[0], 'o') << "completed";
        auto block = bytes();
        EXPECT_EQ(block[0x03], c.methodByte);
        EXPECT_EQ(block[0x05], 4);
        EXPECT_EQ(block[0x13], 2) << "search 2 running, offset mode off";
        EXPECT_EQ(block[0x1A], 40);
        EXPECT_EQ(block[0x1B], 11);
        model.Answer(c.offsetOn);
        EXPECT_EQ(bytes()[0x13], 2 | 4) << "offset mode in bit 2";
        model.Answer(c.searchOff);
        EXPECT_EQ(bytes()[0x13], 4);
        EXPECT_FALSE(model.TakeStatusChanges().empty()) << "the change reaches the device's block";
    }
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
