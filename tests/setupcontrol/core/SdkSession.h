#pragma once
// The SDK as a client of it meets it: its module loaded and registered, COM
// initialised, the root object created by its class with its current device
// connected and linked, and both handed to the application object for as
// long as the session lasts. Forked processes give each session the module
// state it needs (the simulator reads its type when the module loads).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Directories.h"
#include "platform/base/Format.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/PrivateProfile.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/support/ModuleRegistration.h"
#include "tests/support/ParameterComponent.h"

namespace qm::test {

// The failures the running test has recorded so far.
inline int FailuresSoFar() {
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// Pango looks up a new font's faces on short-lived threads of its own, which
// take the object system's weak-reference lock; a child forked while one
// holds it inherits the lock held and hangs at its first text.
inline bool PangoThreadsRunning() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("[pango]", 0) == 0) return true;
    }
    return false;
}

// Runs `body` in a forked process of its own, whose failures are its exit
// status; its messages go to this test's output. Only the child's own
// failures count: one case that failed before does not fail the next.
template <class Body>
void InChildProcess(Body body) {
    std::fflush(nullptr);
    const int before = FailuresSoFar();
    while (PangoThreadsRunning()) std::this_thread::yield();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        std::fflush(nullptr);
        std::_Exit(FailuresSoFar() > before ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The controller type the simulator plays, as the simulator set-up tool writes it.
inline void WriteSimulatorType(int type) {
    WCHAR appData[MAX_PATH] = {};
    ASSERT_GE(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData), 0);
    std::u16string folder = std::u16string(appData) + u"\\Orvek\\QM";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::u16string file = folder + u"\\OrvekQM.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"SIMULATION", u"DEVICE", qm::Format(u"%d", type).c_str(), file.c_str()));
}

class SdkSession {
public:
    SdkSession() = default;
    SdkSession(const SdkSession&) = delete;
    SdkSession& operator=(const SdkSession&) = delete;
    ~SdkSession() {
        theApp.m_pOrvekQm = nullptr;
        theApp.m_pDevice = nullptr;
        if (device) device->Disconnect();
        device.Release();
        root.Release();
        if (m_comStarted) CoUninitialize();
    }

    // The current device must be the simulator or not, as `simulator` says.
    void Start(bool simulator) {
        RegisterParameterComponent();
        ASSERT_EQ(RegisterModule("OrvekQm"), S_OK);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        m_comStarted = true;
        ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)),
                  S_OK);
        ASSERT_EQ(root->get_Device(&device), S_OK);
        LONG isSimulation = -1;
        ASSERT_EQ(device->get_IsSimulation(&isSimulation), S_OK);
        ASSERT_EQ(isSimulation, simulator ? 1 : 0);
        ASSERT_EQ(device->Connect(), S_OK);
        ASSERT_EQ(root->put_Device(device), S_OK);
        theApp.m_pOrvekQm = root;
        theApp.m_pDevice = device;
    }

    CComPtr<IOrvekQm> root;
    CComPtr<IOrvekQmDevice> device;

private:
    bool m_comStarted = false;
};

}  // namespace qm::test
