// The autofocus unit's jog: "cZGO" moves its focus drive on the platform
// clock at the commanded speed until "cZST", another "cZGO" turns it, a
// software limit stops it, and the status block the unit (or the controller
// in front of it) reports follows the move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/EmulatedDeviceConfig.h"
#include "tests/emulator/WireClient.h"

namespace qm::emulator {
namespace {

// The clock moves only when a case advances it.
struct ManualClock {
    ManualClock() { clock::SetManual(true); }
    ~ManualClock() { clock::SetManual(false); }
};

int32_t PositionIn(const std::vector<uint8_t>& block) {
    return static_cast<int32_t>(uint32_t{block[56]} << 24 | uint32_t{block[57]} << 16 | uint32_t{block[58]} << 8 |
                                block[59]);
}

int32_t BlockPosition(const ControllerModel& model) {
    std::vector<uint8_t> block(64);
    for (const StatusEdit& edit : model.StatusBytes()) block[edit.offset] = edit.value;
    return PositionIn(block);
}

TEST(FocusJogTest, MovesAtItsSpeedUntilStoppedTurnedOrAtALimit) {
    // One step: a command (its reply's kind letter checked) or time passing,
    // then the position the unit reports and whether it still moves.
    struct Step {
        const char* command;  // null: only time passes
        char reply;
        int advanceMs;
        int32_t position;
        bool moving;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // 2500 um/s is 50000 units a second, 125 um/s 2500, 625 um/s 12500, 1 um/s 20.
    const Case cases[] = {
        {"up at 2500 um/s, a new position every block",
         {{"cZGO0,0", 'o', 100, 5000, true}, {nullptr, 0, 100, 10000, true}, {"cZST", 'o', 0, 10000, false}}},
        {"down at 1 um/s", {{"cZGO1,8", 'o', 1000, -20, true}, {"cZST", 'o', 0, -20, false}}},
        {"no speed index: the slowest", {{"cZGO0,", 'o', 1000, 20, true}, {"cZST", 'o', 0, 20, false}}},
        {"stopped, it stays",
         {{"cZGO0,4", 'o', 200, 500, true}, {"cZST", 'o', 1000, 500, false}, {nullptr, 0, 1000, 500, false}}},
        {"a second cZGO turns it and takes its speed",
         {{"cZGO0,4", 'o', 200, 500, true}, {"cZGO1,2", 'o', 100, -750, true}, {"cZST", 'o', 0, -750, false}}},
        {"stops at the upper soft limit",
         {{"cFLP8:2,    3000", 'o', 0, 0, false}, {"cZGO0,0", 'o', 100, 3000, false}, {nullptr, 0, 100, 3000, false}}},
        {"stops at the lower soft limit",
         {{"cFLQ8:2,   -1000", 'o', 0, 0, false}, {"cZGO1,0", 'o', 1000, -1000, false}}},
        {"at a limit, only the way back moves",
         {{"cFLP8:1", 'o', 0, 0, false}, {"cZGO0,0", 'o', 100, 0, false}, {"cZGO1,7", 'o', 1000, -200, true},
          {"cZST", 'o', 0, -200, false}}},
        {"refused forms do not move it",
         {{"cZGO2,5", 'n', 100, 0, false},
          {"cZGO0,x", 'n', 100, 0, false},
          {"cZGO0,9", 'n', 100, 0, false},
          {"cZGO0,-1", 'n', 100, 0, false},
          {"cZGO0", 'n', 100, 0, false}}},
    };
    ManualClock manual;
    for (bool throughController : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughController ? " (through the controller)" : ""));
            const EmulatedDeviceConfig config = throughController ? EmulatedDeviceConfig::ForAutofocusController()
                                                                  : EmulatedDeviceConfig::ForProductId(0x7803);
            ControllerModel model(config.controllerType, config.accessoryString, config.relayUnits);
            ControllerModel& unit = throughController ? *model.Unit(3) : model;
            for (const Step& step : c.steps) {
                if (step.command) {
                    const std::string command = throughController ? std::string("cTRN3:") + step.command : step.command;
                    const std::vector<std::string> replies = model.Answer(command);
                    ASSERT_FALSE(replies.empty()) << step.command;
                    EXPECT_EQ(replies.back()[throughController ? 6 : 0], step.reply) << replies.back();
                }
                clock::Advance(step.advanceMs);
                model.FollowMotion();
                EXPECT_EQ(unit.Focus().Position(), step.position) << (step.command ? step.command : "time");
                // The block reports it, behind the controller in the controller's block.
                EXPECT_EQ(BlockPosition(model), step.position);
                EXPECT_EQ(model.Moving(), step.moving);
            }
        }
    }
}

TEST(FocusJogTest, TheLimitReachedShowsInTheBlock) {
    ManualClock manual;
    ControllerModel unit(3, DefaultAccessoryString(3));
    unit.Answer("cFLP8:2,    1000");
    unit.Answer("cZGO0,3");  // 313 um/s: 6260 units a second
    clock::Advance(1000);
    ASSERT_TRUE(unit.FollowMotion());
    std::vector<uint8_t> block(64);
    for (const StatusEdit& edit : unit.StatusBytes()) block[edit.offset] = edit.value;
    EXPECT_EQ((block[FocusModel::kFlagsByte] >> 5) & 3, 2) << "upper limit";
    EXPECT_EQ(unit.Answer("rSPR"), std::vector<std::string>{"aSPR1000\r\n"});
}

// Through the wire: a status read waiting for a change completes at each
// block while the drive jogs, each with a new position.
TEST(FocusJogTest, WaitingStatusReadsTakeEachNewPosition) {
    ManualClock manual;
    Emulator emulator;
    EmulatedDevice& device = emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
    test::WireClient client(device.SocketPath());
    ASSERT_TRUE(client.Call(IOCTL_QM_READ_STATUS, {}, 64, usbwire::kFlagOverlapped));
    ASSERT_TRUE(client.SendCommand("cZGO0,1"));  // 1250 um/s: 2500 units a block
    EXPECT_EQ(client.ReadLine(), "oZGO\r\n");
    for (int32_t expected : {2500, 5000, 7500}) {
        const uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, usbwire::kFlagOverlapped, {}, 64);
        ASSERT_EQ(client.Await(id)->ok, usbwire::kAnswerPending);
        clock::Advance(100);
        const auto block = client.Await(id);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->data.size(), 64u);
        EXPECT_EQ(PositionIn(std::vector<uint8_t>(block->data.begin(), block->data.end())), expected);
    }
    clock::Advance(50);
    ASSERT_TRUE(client.SendCommand("cZST"));
    EXPECT_EQ(client.ReadLine(), "oZST\r\n");
    // It stopped where it was, and the block says so at once.
    const StatusBlock block = device.GetStatusBlock();
    EXPECT_EQ(PositionIn(std::vector<uint8_t>(block.begin(), block.end())), 8750);
    bool moving = true;
    device.WithModel([&](ControllerModel& model) { moving = model.Moving(); });
    EXPECT_FALSE(moving);
}

}  // namespace
}  // namespace qm::emulator
