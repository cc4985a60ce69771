// The root object as a client program meets it: created by its ProgID from a
// system root where the registration tool registered the SDK, with the
// simulator or an emulated controller, and against a second process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SDK/accessories/RootMutex.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"
#include "platform/base/CodePage.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/support/TestWaits.h"
#include "tests/SDK/accessories/RecordingLink.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FilesHolding.h"
#include "tests/support/TempSystemRoot.h"

namespace qm::test {
namespace {

using emulator::EmulatedDevice;
using emulator::EmulatedDeviceConfig;
using emulator::Exchange;

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kNoDevices = static_cast<HRESULT>(0xE00004C0u);
constexpr std::chrono::milliseconds kWait{20000};
constexpr const char* kChildVariable = "QM_ROOT_TEST_CHILD_ROOT";

CComPtr<IOrvekQm> CreateRootByProgId(HRESULT* result = nullptr) {
    CComPtr<IOrvekQm> root;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root));
    if (result != nullptr) *result = hr;
    return root;
}

LONG IsLocked(IOrvekQm* root) {
    LONG locked = -1;
    EXPECT_EQ(root->get_IsLocked(&locked), S_OK);
    return locked;
}

class RootClient : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "the child runs only its own test";
        // The test program's own copy of the root code may hold the claim.
        ReleaseRootMutex();
        ASSERT_TRUE(emulator::PlaceModelDataTablesOfEveryType());
        Program regsvr({(BinDir() / "qm-regsvr").string(), (BinDir() / "OrvekQm.so").string()});
        ASSERT_TRUE(regsvr.Started());
        const int status = regsvr.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        m_initialized = true;
    }
    void TearDown() override {
        root.Release();
        // The module goes with its last object, as at the program's end, and
        // gives up its claim on the microscope with it.
        CoFreeUnusedLibraries();
        if (m_initialized) CoUninitialize();
    }

    CComPtr<IOrvekQmDevice> CurrentDevice() {
        CComPtr<IOrvekQmDevice> device;
        EXPECT_EQ(root->get_Device(&device), S_OK);
        return device;
    }

    CComPtr<IOrvekQm> root;

private:
    bool m_initialized = false;
};

TEST_F(RootClient, WithoutUsbDevicesTheSimulatorIsTheDevice) {
    root = CreateRootByProgId();
    ASSERT_TRUE(root);
    EXPECT_EQ(IsLocked(root), 0);
    CComPtr<IOrvekQmDevice> device = CurrentDevice();
    ASSERT_TRUE(device);
    LONG simulation = 0;
    EXPECT_EQ(device->get_IsSimulation(&simulation), S_OK);
    EXPECT_EQ(simulation, 1);
    EXPECT_EQ(root->SendData(CComBSTR(u"cWBS1:1")), S_OK);
    BSTR answer = nullptr;
    EXPECT_EQ(root->GetData(CComBSTR(u"rWBR1"), &answer), S_OK);
    SysFreeString(answer);
    // A second client gets the same object.
    CComPtr<IOrvekQm> again = CreateRootByProgId();
    EXPECT_EQ(again.p, root.p);
}

// Registering rewrites every class key: two registrations at once must not
// meet halfway (a key one deletes while the other writes under it).
TEST_F(RootClient, TwoProcessesRegisteringAtOnceBothSucceed) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Program first({(BinDir() / "qm-regsvr").string(), (BinDir() / "OrvekQm.so").string()});
        Program second({(BinDir() / "qm-regsvr").string(), (BinDir() / "OrvekQm.so").string()});
        ASSERT_TRUE(first.Started() && second.Started());
        for (Program* p : {&first, &second}) {
            const int status = p->Wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }
    root = CreateRootByProgId();
    EXPECT_TRUE(root);
}

TEST_F(RootClient, AnEmulatedControllerInSlotOneIsChosenAndReportsThroughTheRoot) {
    emulator::Emulator emulator;
    EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(0x7801, 0);
    config.interfaceClass = emulator::kAlternativeInterfaceClass;
    EmulatedDevice& emulated = emulator.AddDevice(config);
    emulated.SetStatusBlock(emulator::StatusBlock{});
    emulated.ScriptCommand("cXYZ*", Exchange::Reply({"aXYZ"}));
    emulated.ScriptCommand("rNMR*", Exchange::Reply({"aNMR1:BENCH"}));

    root = CreateRootByProgId();
    ASSERT_TRUE(root);
    CComPtr<IOrvekQmDevice> device = CurrentDevice();
    ASSERT_TRUE(device);
    LONG simulation = -1, index = -1;
    device->get_IsSimulation(&simulation);
    device->get_Index(&index);
    EXPECT_EQ(simulation, 0);
    EXPECT_EQ(index, 1);

    // Raw commands reach the controller.
    EXPECT_EQ(root->SendData(CComBSTR(u"cXYZ1")), S_OK);
    BSTR answer = nullptr;
    EXPECT_EQ(root->GetData(CComBSTR(u"rNMR1"), &answer), S_OK);
    EXPECT_NE(ToUtf8(answer).find("BENCH"), std::string::npos) << ToUtf8(answer);
    SysFreeString(answer);
    bool sent = false;
    for (const auto& command : emulated.Commands()) sent |= command.text.find("cXYZ1") != std::string::npos;
    EXPECT_TRUE(sent);

    // Status lines of the connected controller reach the objects they concern.
    CComPtr<RecordingLink> object = MakeRecordingLink();
    ASSERT_EQ(root->put_ZDrive(reinterpret_cast<IZDrive*>(static_cast<_IDeviceLink*>(object.p))), S_OK);
    ASSERT_EQ(device->Connect(), S_OK);
    ASSERT_TRUE(emulated.WaitForPendingStatusReads(1, kWait));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    object->lines.clear();
    emulated.SetStatusByte(5, 3);
    ASSERT_TRUE(emulated.WaitForPendingStatusReads(1, kWait));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_TRUE(object->Saw("DEVICE VALUE: NOSEPIECE POSITION 3"));
    EXPECT_EQ(device->Disconnect(), S_OK);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
}

// The password set and read through the root, and sent raw in every form a
// client may write it: no file under the system root holds it afterwards.
TEST_F(RootClient, NoFormOfThePasswordReachesAnyFile) {
    emulator::Emulator emulator;
    EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(0x7801, 0);
    config.interfaceClass = emulator::kAlternativeInterfaceClass;
    emulator.AddDevice(config).SetStatusBlock(emulator::StatusBlock{});
    root = CreateRootByProgId();
    ASSERT_TRUE(root);

    ASSERT_EQ(root->put_Password(CComBSTR(u"Ab]Tail99")), S_OK);
    BSTR password = nullptr;
    ASSERT_EQ(root->get_Password(&password), S_OK);
    EXPECT_EQ(ToUtf8(password), "Ab]Tail99");
    SysFreeString(password);
    // Raw forms, whatever the controller makes of them.
    for (const char16_t* set : {u"cPWA 1BlankSecret", u"cpwa1lowsecret", u"cTRN3:cPWA1Relay]Secret"}) {
        root->SendData(CComBSTR(set));
        for (const char16_t* read : {u"rPWB", u"rpwb", u"cTRN3:rPWB"}) {
            BSTR answer = nullptr;
            root->GetData(CComBSTR(read), &answer);
            SysFreeString(answer);
        }
    }
    root.Release();
    // The exchanges were logged, the password left out.
    EXPECT_FALSE(FilesHolding("SEND[cPWA 1]").empty());
    for (const char* secret : {"Tail99", "BlankSecret", "lowsecret", "Secret"})
        EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{}) << secret;
}

// The child's side: runs only when started by the test below, on its root.
TEST(RootClientChild, HoldRootThenCrash) {
    const char* parentRoot = std::getenv(kChildVariable);
    if (parentRoot == nullptr) GTEST_SKIP() << "runs only as the child of a RootClient test";
    const std::filesystem::path ownRoot = TestSystemRoot();
    setenv("QM_SYSTEM_ROOT", parentRoot, 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CComPtr<IOrvekQm> root = CreateRootByProgId();
    ASSERT_TRUE(root);
    ASSERT_EQ(IsLocked(root), 0);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "QmRootTestChildReady");
    HANDLE mayCrash = OpenEventA(SYNCHRONIZE, FALSE, "QmRootTestChildMayCrash");
    ASSERT_TRUE(ready && mayCrash);
    SetEvent(ready);
    ASSERT_EQ(WaitReal(mayCrash, "the parent's leave to crash"), WAIT_OBJECT_0);
    // A crash leaves no chance to tidy up: remove this process's own root first.
    std::error_code ec;
    std::filesystem::remove_all(ownRoot, ec);
    raise(SIGKILL);
}

TEST_F(RootClient, WhileAnotherProcessHoldsTheMicroscopeTheRootIsLocked) {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "QmRootTestChildReady");
    HANDLE mayCrash = CreateEventA(nullptr, TRUE, FALSE, "QmRootTestChildMayCrash");
    const std::string marker = std::string(kChildVariable) + "=" + TestSystemRoot().string();
    Program child({std::filesystem::read_symlink("/proc/self/exe").string(),
                   "--gtest_filter=RootClientChild.HoldRootThenCrash"},
                  {marker});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(WaitReal(ready, "the child's hold of the root"), WAIT_OBJECT_0);

    root = CreateRootByProgId();
    ASSERT_TRUE(root);
    EXPECT_EQ(IsLocked(root), 1);
    CComPtr<IOrvekQmDevice> device;
    EXPECT_EQ(root->get_Device(&device), kNoDevices);
    CComPtr<IOrvekQmDevices> devices;
    EXPECT_EQ(root->get_Devices(&devices), kNoDevice);
    EXPECT_EQ(root->SendData(CComBSTR(u"cWBS1:1")), kNoDevice);
    BSTR answer = nullptr;
    EXPECT_EQ(root->GetData(CComBSTR(u"rWBR1"), &answer), kNoDevice);
    EXPECT_EQ(root->EnableBuzzer(), kNoDevice);
    root.Release();

    SetEvent(mayCrash);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The crashed holder's claim is gone: a new root takes the microscope.
    root = CreateRootByProgId();
    ASSERT_TRUE(root);
    EXPECT_EQ(IsLocked(root), 0);
    device.Release();
    EXPECT_EQ(root->get_Device(&device), S_OK);
    for (HANDLE h : {ready, mayCrash}) CloseHandle(h);
}

}  // namespace
}  // namespace qm::test
