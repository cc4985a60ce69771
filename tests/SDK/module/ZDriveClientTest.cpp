// A client program moving the focus drive: the root object by its ProgID,
// its Z drive, MoveAbsolute, and Position read through its parameter object,
// on the simulator and on an emulated controller that reports the movement in
// its status block.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Threads.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/SDK/module/ValueChangedSink.h"
#include "tests/SDK/module/RegisteredModule.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

// The registered module, as a client finds it.
class ZDriveClient : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_module.Load());
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        if (position && m_cookie) AtlUnadvise(position, IID_IQelParameterEvents, m_cookie);
        position.Release();
        drive.Release();
        root.Release();
        CoUninitialize();
    }

    // The root by ProgID, its device connected, its Z drive and the Z drive's
    // Position parameter with the sink on it.
    void Start() {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid), S_OK);
        const HRESULT created =
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root));
        ASSERT_EQ(created, S_OK);
        CComPtr<IOrvekQmDevice> device;
        ASSERT_EQ(root->get_Device(&device), S_OK);
        ASSERT_EQ(device->Connect(), S_OK);
        ASSERT_EQ(root->get_ZDrive(&drive), S_OK);
        CComVariant parameter;
        ASSERT_EQ(drive->get_Position(&parameter), S_OK);
        ASSERT_EQ(parameter.vt, VT_DISPATCH);
        ASSERT_EQ(parameter.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&position)), S_OK);
        ASSERT_EQ(AtlAdvise(position, &sink, IID_IQelParameterEvents, &m_cookie), S_OK);
    }
    double Position() {
        CComVariant value;
        EXPECT_EQ(position->get_Value(&value), S_OK);
        EXPECT_EQ(value.vt, VT_R8);
        return value.dblVal;
    }

    CComPtr<IOrvekQm> root;
    CComPtr<IZDrive> drive;
    CComPtr<IQelParameter> position;
    qm::test::ValueChangedSink sink;

private:
    qm::test::RegisteredModule m_module;
    DWORD m_cookie = 0;
};

TEST_F(ZDriveClient, MovesTheSimulatedDrive) {
    Start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(drive->MoveAbsolute(200000), S_OK);
    EXPECT_EQ(sink.valueChanged, 1);
    EXPECT_EQ(Position(), 10000.0);  // 200000 pulses at 20 a micrometre
}

TEST_F(ZDriveClient, TheControllerReportsTheMoveThroughTheStatusBlock) {
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7801));
    Start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(qm::ui::PumpUntilQuiescent());  // the first full report

    ASSERT_EQ(drive->MoveAbsolute(200000), S_OK);
    const int afterMove = sink.valueChanged;
    // The status thread sees the new position; its line reaches the Z drive on
    // the thread that pumps the root's messages.
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return sink.valueChanged > afterMove; }));
    EXPECT_EQ(sink.lastThread, GetCurrentThreadId());
    qm::emulator::StatusBlock block = controller.GetStatusBlock();
    EXPECT_EQ((std::vector<uint8_t>{block[56], block[57], block[58], block[59]}),
              (std::vector<uint8_t>{0x00, 0x03, 0x0D, 0x40}));
    EXPECT_EQ(Position(), 10000.0);
    EXPECT_EQ(controller.CommandTexts().back(), "rSPR");
}

}  // namespace
