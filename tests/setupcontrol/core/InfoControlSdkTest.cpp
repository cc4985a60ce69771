// The device information block read through the SDK itself: its simulator
// playing each controller type (chosen in the simulator settings file,
// which the SDK reads when its module is loaded, so each type runs in a
// process of its own), and an emulated controller of each type.
#include <gtest/gtest.h>

#include <string>

#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setupcontrol/core/SdkSession.h"

namespace qm::test {
namespace {

// What a load finds on the SDK's current device; a failing loader fails the
// test and the rest of the block is still checked.
void LoadAndCheck(int expectedType, bool simulator) {
    SdkSession session;
    session.Start(simulator);
    if (testing::Test::HasFatalFailure()) return;
    {
        CInfoControl info;
        ASSERT_TRUE(info.LoadSystem());
        EXPECT_EQ(info.m_nControllerType, expectedType);

        auto loads = [&](const char* name, BOOL loaded) {
            if (!loaded) ADD_FAILURE() << name << " failed with " << std::hex << info.m_hResult;
            return loaded != FALSE;
        };
        // The turrets' position counts come before the database's catalogues;
        // the simulator keeps optical data for no factory objective.
        if (loads("the nosepiece and objective catalogues", info.LoadNoespiece()) &&
            expectedType != AF_Controller && !simulator) {
            EXPECT_GT(info.m_nObjectiveNum, 0);
        }
        EXPECT_GE(info.m_nNosepieceNum, 1);
        EXPECT_LE(info.m_nNosepieceNum, 7);
        loads("the filter catalogues", info.LoadFilter());
        const bool hasFilters = expectedType != 3 && expectedType < 5;
        EXPECT_EQ(info.m_nFilterNum > 0, hasFilters);
        EXPECT_LE(info.m_nFilterNum, 8);
        if (loads("the interlock ranges", info.LoadInterlock()) && expectedType != AF_Controller) {
            EXPECT_GT(info.m_rangeEpi.nValuePerUnit, 0);
            EXPECT_GT(info.m_rangeDic.nValuePerUnit, 0);
        }
        ASSERT_TRUE(info.LoadControl()) << std::hex << info.m_hResult;
        if (expectedType != AF_Controller) {
            EXPECT_GT(info.m_nFocusValuePerUnit, 0);
            EXPECT_LT(info.m_nFocusLower, info.m_nFocusUpper);
        } else {
            EXPECT_EQ(info.m_nFocusValuePerUnit, 0);
        }
    }
}

class InfoControlSdkTest : public testing::TestWithParam<int> {};

TEST_P(InfoControlSdkTest, OnTheSimulator) {
    const int type = GetParam();
    InChildProcess([type] {
        WriteSimulatorType(type);
        LoadAndCheck(type, true);
    });
}

TEST_P(InfoControlSdkTest, OnAnEmulatedController) {
    const int type = GetParam();
    InChildProcess([type] {
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        qm::emulator::Emulator emulator;
        emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(type));
        LoadAndCheck(type, false);
    });
}

INSTANTIATE_TEST_SUITE_P(ControllerTypes, InfoControlSdkTest, testing::Range(1, 8),
                         [](const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace qm::test
