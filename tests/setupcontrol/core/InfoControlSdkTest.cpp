// The device information block read through the SDK itself: its simulator
// playing each controller type (chosen in the simulator settings file,
// which the SDK reads when its module is loaded, so each type runs in a
// process of its own), and an emulated controller of each type.
//
// Accessory classes the SDK does not build yet cannot be created; a loader
// that meets one says so and the rest of the block is still checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Directories.h"
#include "platform/base/Format.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Module.h"
#include "platform/base/PrivateProfile.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace qm::test {
namespace {

bool ClassNotBuilt(HRESULT hr) {
    return hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE;
}

void WriteSimulatorType(int type) {
    WCHAR appData[MAX_PATH] = {};
    ASSERT_GE(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData), 0);
    std::u16string folder = std::u16string(appData) + u"\\Orvek\\QM";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::u16string file = folder + u"\\OrvekQM.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"SIMULATION", u"DEVICE", qm::Format(u"%d", type).c_str(), file.c_str()));
}

// What a load finds on the SDK's current device; fails the test on what
// the block must hold, reports what the SDK cannot give yet.
void LoadAndCheck(int expectedType, bool simulator) {
    HMODULE module = LoadLibraryA("OrvekQm");
    ASSERT_NE(module, nullptr);
    auto registerServer = GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer");
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        CComPtr<IOrvekQm> root;
        HRESULT created = CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm,
                                           reinterpret_cast<void**>(&root));
        ASSERT_EQ(created, S_OK);
        CComPtr<IOrvekQmDevice> device;
        ASSERT_EQ(root->get_Device(&device), S_OK);
        LONG isSimulation = -1;
        ASSERT_EQ(device->get_IsSimulation(&isSimulation), S_OK);
        EXPECT_EQ(isSimulation, simulator ? 1 : 0);
        ASSERT_EQ(device->Connect(), S_OK);
        ASSERT_EQ(root->put_Device(device), S_OK);
        theApp.m_pOrvekQm = root;
        theApp.m_pDevice = device;

        CInfoControl info;
        ASSERT_TRUE(info.LoadSystem());
        EXPECT_EQ(info.m_nControllerType, expectedType);

        auto optional = [&](const char* name, BOOL loaded) {
            if (loaded) return true;
            if (ClassNotBuilt(info.m_hResult)) {
                std::fprintf(stderr, "type %d: %s needs an SDK class not built yet (%08X)\n", expectedType, name,
                             static_cast<unsigned>(info.m_hResult));
                info.m_nErrorId = 0;
                info.m_hResult = S_OK;
                return false;
            }
            ADD_FAILURE() << name << " failed with " << std::hex << info.m_hResult;
            return false;
        };
        if (optional("the nosepiece and objective catalogues", info.LoadNoespiece())) {
            EXPECT_GE(info.m_nNosepieceNum, 0);
            EXPECT_LE(info.m_nNosepieceNum, 7);
            if (expectedType != AF_Controller) {
                EXPECT_GT(info.m_nObjectiveNum, 0);
            }
        }
        if (optional("the filter catalogues", info.LoadFilter())) {
            bool hasFilters = expectedType != 3 && expectedType < 5;
            EXPECT_EQ(info.m_nFilterNum > 0, hasFilters);
        }
        if (optional("the interlock ranges", info.LoadInterlock()) && expectedType != AF_Controller) {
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
        theApp.m_pOrvekQm = nullptr;
        theApp.m_pDevice = nullptr;
        device->Disconnect();
    }
    CoUninitialize();
}

// Runs `body` in a forked process of its own, whose failures are its
// exit status; its messages go to this test's output.
template <class Body>
void InChildProcess(Body body) {
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        std::fflush(nullptr);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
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
