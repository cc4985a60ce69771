/*
 * Runs the simulated device from its settings file to the answers of the command engine. Tests
 * write keys into the SIMULATION section and load the file, then check the process-wide
 * Simulator() state or send commands through an engine built on a test host. A written key has no
 * effect until LoadSimulatorSettings runs, so the load has to follow the writes. Two tests load
 * nothing and work on the state left by the load in the preceding teardown or by program start.
 */
#include "SDK/core/SimulatorDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "SDK/core/DeviceCommandEngine.h"
#include "platform/base/FileOperations.h"
#include "platform/base/Paths.h"
#include "platform/base/PrivateProfile.h"
#include "tests/SDK/core/EngineTestHost.h"

namespace {

using qm::simulator::Simulator;

// Each case writes its own settings file and loads it; the file is removed
// afterwards so the process's simulator returns to the defaults.
class SimulatorSettingsTest : public testing::Test {
protected:
    void TearDown() override {
        Remove();
        qm::simulator::LoadSimulatorSettings();
    }
    static void Remove() { DeleteFileA(qm::simulator::SettingsFileName().c_str()); }
    static void Write(const char* key, const char* value) {
        WritePrivateProfileStringA("SIMULATION", key, value, qm::simulator::SettingsFileName().c_str());
    }
    // The value starts as prefill. A read that the simulator does not answer still returns S_OK
    // and leaves that text, as rSPR shows below.
    static std::string Answer(qm::engine::CDeviceCommandEngine& engine, const char* read, const char* prefill = "") {
        qm::test::TestBstr command(read);
        qm::test::TestBstr value(prefill);
        EXPECT_EQ(engine.GetStringData(nullptr, command.get(), value.out()), S_OK);
        return value.str();
    }
};

TEST_F(SimulatorSettingsTest, PlaysTheTypeAndCompositionOfTheFile) {
    // A type outside 1 to 7 or not a number becomes 1, and then WHO01 is read, as the row with 9
    // shows. A composition that is not 16 characters long gives sixteen zeros, not the type's
    // default. A leading 2 sets intelligentNosepiece and is stored as 1, so 2421121000000000 is
    // reported as 1421121000000000.
    struct Case {
        const char* name;
        const char* device;  // nullptr: no key
        const char* whoKey;
        const char* who;
        LONG type;
        const char* expected;
        bool intelligentNosepiece;
    } cases[] = {
        {"no file", nullptr, nullptr, nullptr, 1, "1411111000000000", false},
        {"type 2 default", "2", nullptr, nullptr, 2, "1421121000000000", false},
        {"type 3 default", "3", nullptr, nullptr, 3, "1000020000000000", false},
        {"type 4 default", "4", nullptr, nullptr, 4, "1421100000000000", false},
        {"type 5 default", "5", nullptr, nullptr, 5, "1400000000000000", false},
        {"type 6 default", "6", nullptr, nullptr, 6, "1400000000000000", false},
        {"type 7 default turns its nosepiece digit", "7", nullptr, nullptr, 7, "1000000000000000", true},
        {"type out of range", "9", "WHO01", "1421121000000000", 1, "1421121000000000", false},
        {"type zero", "0", nullptr, nullptr, 1, "1411111000000000", false},
        {"type not a number", "x", nullptr, nullptr, 1, "1411111000000000", false},
        {"own composition", "4", "WHO04", "1400000000000001", 4, "1400000000000001", false},
        {"another type's key is not read", "4", "WHO03", "1400000000000001", 4, "1421100000000000", false},
        {"15 characters", "1", "WHO01", "141111100000000", 1, "0000000000000000", false},
        {"17 characters", "1", "WHO01", "14111110000000000", 1, "0000000000000000", false},
        {"intelligent nosepiece", "2", "WHO02", "2421121000000000", 2, "1421121000000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys from the case before would otherwise stay in the file and count for this one.
        Remove();
        if (c.device) Write("DEVICE", c.device);
        if (c.whoKey) Write(c.whoKey, c.who);
        qm::simulator::LoadSimulatorSettings();
        EXPECT_EQ(Simulator().controllerType, c.type);
        EXPECT_STREQ(Simulator().accessoryString, c.expected);
        EXPECT_EQ(Simulator().intelligentNosepiece, c.intelligentNosepiece);

        // The simulator's rWHO is that composition.
        qm::test::EngineTestHost host;
        qm::engine::CDeviceCommandEngine engine(host);
        engine.SetControllerType(Simulator().controllerType);
        EXPECT_EQ(Answer(engine, "rWHO"), c.expected);
        // The raw response carries the command name with a in place of r; the value returned to
        // the caller is the part after it.
        EXPECT_EQ(engine.LastResponse(), std::string("aWHO") + c.expected);
    }
}

TEST_F(SimulatorSettingsTest, MalformedFileGivesTheDefaults) {
    std::string path = qm::simulator::SettingsFileName();
    {
        qm::simulator::LoadSimulatorSettings();  // creates the folder
        // Binary mode, so the bytes reach the file unchanged.
        std::ofstream file(*qm::HostPath(path), std::ios::binary);
        file << "\xff\xfe[SIMULATION\nDEVICE==\x01\x02\n[[\n\x7f\x80garbage=";
    }
    qm::simulator::LoadSimulatorSettings();
    // The same result as with no file at all.
    EXPECT_EQ(Simulator().controllerType, 1);
    EXPECT_STREQ(Simulator().accessoryString, "1411111000000000");
}

TEST_F(SimulatorSettingsTest, SimulatedElementsStartAsTheTypeWants) {
    Write("DEVICE", "2");
    qm::simulator::LoadSimulatorSettings();
    // A reference into the process-wide state, so the second load below shows through it without
    // fetching it again.
    auto& elements = Simulator().elements;
    EXPECT_EQ(elements.objectiveCodes, (std::array<LONG, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(elements.filterBlocks[2], (std::array<LONG, 4>{3, 0, 0, 0}));
    EXPECT_EQ(elements.filterBlocks[3], (std::array<LONG, 4>{4, 5, 2, 2}));
    EXPECT_EQ(elements.objectivePosition, 1);
    EXPECT_STREQ(elements.customEntries[8].code, "0000000000000");
    Write("DEVICE", "5");
    qm::simulator::LoadSimulatorSettings();
    // The blocks depend on the type: the set that type 2 has at index 3 stands at index 2 for type
    // 5.
    EXPECT_EQ(elements.filterBlocks[2], (std::array<LONG, 4>{4, 5, 2, 2}));
    EXPECT_EQ(elements.filterBlocks[3], (std::array<LONG, 4>{5, 22, 2, 3}));
}

TEST_F(SimulatorSettingsTest, AnswersReadsFromTheComposition) {
    Write("DEVICE", "1");
    Write("WHO01", "1421121000000000");
    qm::simulator::LoadSimulatorSettings();
    qm::test::EngineTestHost host;
    qm::engine::CDeviceCommandEngine engine(host);
    engine.SetControllerType(1);
    // The number after CSB is repeated before the colon, but it is not the place of the digit: 2
    // and 3 both answer 4, which occurs once in this composition, as its second digit. The leading
    // r may be left out, as CSB7 shows.
    const std::pair<const char*, const char*> reads[] = {
        {"rCSB1", "1:1"}, {"rCSB2", "2:4"}, {"rCSB3", "3:4"}, {"rCSB4", "4:2"}, {"rCSB6", "6:1"},
        {"rCSB7", "7:1"}, {"rCSB8", "8:2"}, {"rCSB9", "9:1"}, {"rCSB0", "0:0"}, {"CSB7", "7:1"},
        {"rLRK", "00"},   {"rSPR", "prefill"},
    };
    for (auto [read, answer] : reads) EXPECT_EQ(Answer(engine, read, "prefill"), answer) << read;
    // Digits are counted from 0 to 15, and an index outside gives 0 instead of reading past the
    // string. Index 2 is the third digit of 1421121000000000.
    EXPECT_EQ(qm::simulator::GetSimulationWhoDigit(-1), 0);
    EXPECT_EQ(qm::simulator::GetSimulationWhoDigit(16), 0);
    EXPECT_EQ(qm::simulator::GetSimulationWhoDigit(2), 2);

    Write("WHO01", "1781111000000000");
    qm::simulator::LoadSimulatorSettings();
    // The engine was built before this load and still gives the new answer, so the composition is
    // looked up when a read arrives.
    EXPECT_EQ(Answer(engine, "rLRK"), "11");
}

TEST_F(SimulatorSettingsTest, SendsAreTakenWithoutTransmission) {
    qm::test::EngineTestHost host;
    qm::engine::CDeviceCommandEngine engine(host);
    qm::test::TestBstr command("ZMA    1000,1");
    EXPECT_EQ(engine.SendStringData(nullptr, command.get(), nullptr), S_OK);
    // The response is o and the first three characters of the command. The one-character command
    // below gives just o.
    EXPECT_EQ(engine.LastResponse(), "oZMA");
    EXPECT_EQ(engine.PendingCount(), 0);
    qm::test::TestBstr shortCommand("c");
    EXPECT_EQ(engine.SendStringData(nullptr, shortCommand.get(), nullptr), S_OK);
    EXPECT_EQ(engine.LastResponse(), "o");
    // Starts at 7 so that the 0 below must have been written by the call.
    LONG left = 7;
    EXPECT_EQ(engine.WaitForDevice(3, &left), S_OK);
    EXPECT_EQ(left, 0);
    // A closed port on the simulator still answers sends.
    host.portOpen = false;
    EXPECT_EQ(engine.SendStringData(nullptr, command.get(), nullptr), S_OK);
}

TEST_F(SimulatorSettingsTest, LampSettingsRoundTrip) {
    Simulator().epiLamp = 1;
    Simulator().diaLamp = 0;
    qm::simulator::WriteLampSettings();
    // Neither saved value is 5, so the values read back can only come from the file.
    Simulator().epiLamp = 5;
    Simulator().diaLamp = 5;
    qm::simulator::ReadLampSettings();
    EXPECT_EQ(Simulator().epiLamp, 1);
    EXPECT_EQ(Simulator().diaLamp, 0);
    char value[8] = {};
    // Reads the file directly to pin the section and key names, which a write and read through the
    // same code would not check.
    GetPrivateProfileStringA("XEPO_LAMP", "EPI", "", value, sizeof value, qm::simulator::SettingsFileName().c_str());
    EXPECT_STREQ(value, "1");
    // The lamp state is shared by the process, so the 1 is not left for later tests.
    Simulator().epiLamp = 0;
}

}  // namespace
