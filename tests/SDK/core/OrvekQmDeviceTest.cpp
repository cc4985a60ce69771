/*
 * Runs COrvekQmDevice against an emulated USB controller, from connecting to the last release. The
 * device's status thread reads 64-byte status blocks and posts what changed to a window of the
 * thread that created the device; that thread fires the text lines to the advised sinks when it
 * pumps messages. A test therefore changes a byte, waits until the thread's next read is pending,
 * and only then pumps. Port state is kept outside the device objects, so it is reset around each
 * test. Slot 0, and a port that cannot be opened, give the simulator.
 */
#include "SDK/core/OrvekQmDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "SDK/core/SdkFolders.h"
#include "SDK/core/SimulatorDevice.h"
#include "SDK/core/StatusBlockDecoder.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/User.h"
#include "tests/SDK/core/DeviceStatusSink.h"
#include "tests/SDK/core/EngineTestHost.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

using qm::emulator::EmulatedDevice;
using qm::emulator::EmulatedDeviceConfig;
using qm::emulator::Exchange;
using qm::emulator::StatusBlock;
using qm::test::DeviceStatusSink;
using qm::test::TestBstr;
using Lines = std::vector<std::string>;

// An upper limit for waiting on the emulator, generous so that a slow machine does not fail a
// test.
constexpr std::chrono::milliseconds kWait{20000};

// A device object as the device list makes one: slot first, then FinalConstruct.
CComObject<COrvekQmDevice>* MakeDevice(LONG slot) {
    auto* device = new CComObject<COrvekQmDevice>();
    device->SetDeviceIndex(slot);
    // ATL's own creation code puts these two calls around FinalConstruct. In a class that asks for
    // the protection, they keep a passing reference taken inside it from deleting the half-built
    // object.
    device->InternalFinalConstructAddRef();
    HRESULT hr = device->FinalConstruct();
    device->InternalFinalConstructRelease();
    EXPECT_EQ(hr, S_OK);
    // A new CComObject starts with a count of zero. This reference is the caller's, who gives it
    // back with Release.
    device->AddRef();
    return device;
}

// One controller on the alternative class, whose status reads wait for a
// change: a test knows the status thread has handled a change once its next
// read is pending.
class DeviceTest : public testing::Test {
protected:
    // Clears the port state before anything is opened, since an earlier test may have left handles
    // or a last block there. The emulated unit is plugged in last, when log names and data tables
    // are in place.
    void SetUp() override {
        ResetUsbPortState();
        InitSdkLogFileNames();
        // Reading the tables from the controller is the data files' tests' business.
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        Plug(EmulatedDeviceConfig::ForProductId(0x7801));
    }
    // The device goes before the port state it uses. The emulator is a member and so is still
    // alive during both steps.
    void TearDown() override {
        Drop();
        ResetUsbPortState();
    }

    // Adds the unit, then makes the device in slot 1 and advises the sink, but does not connect:
    // each test chooses when the status thread starts.
    void Plug(EmulatedDeviceConfig config) {
        config.interfaceClass = qm::emulator::kAlternativeInterfaceClass;
        emulated = &m_emulator.AddDevice(config);
        StatusBlock block{};
        // Byte 5 is the nosepiece position. This 1 is the position in the first full report and
        // the starting value for byte 5 in the table of byte changes.
        block[5] = 1;
        emulated->SetStatusBlock(block);
        device = MakeDevice(1);
        // The second argument goes with the interface class: 1 here for the alternative class, 0
        // in the test on the default class.
        device->SetUsbInstance(0, 1);
        sink = new DeviceStatusSink;
        ASSERT_EQ(AtlAdvise(device->GetUnknown(), sink, DIID__IDeviceEvents, &m_cookie), S_OK);
    }
    // Ends the event connection while the device still exists, then gives back the fixture's
    // references. The pointers are set to null, so a test may call this itself and TearDown may
    // call it again.
    void Drop() {
        if (device) {
            AtlUnadvise(device->GetUnknown(), DIID__IDeviceEvents, m_cookie);
            device->Release();
            device = nullptr;
        }
        if (sink) sink->Release();
        sink = nullptr;
    }

    // The status thread took the last change and waits for the next; its
    // messages have reached the sink.
    void Settle() {
        // The order matters: a pending read means the messages for the last change are already
        // posted. Pumping first could find the queue empty and return too early. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(emulated->WaitForPendingStatusReads(1, kWait));
        ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
    }
    void Change(size_t byte, BYTE value) {
        emulated->SetStatusByte(byte, value);
        Settle();
    }
    LONG Connected() {
        // -1 is neither of the expected answers, so a getter that writes nothing cannot pass.
        LONG value = -1;
        EXPECT_EQ(device->get_Connected(&value), S_OK);
        return value;
    }

    // Owned by the emulator that created it; tests only borrow the pointer. The device and the
    // sink below each carry one reference, which Drop releases.
    EmulatedDevice* emulated = nullptr;
    CComObject<COrvekQmDevice>* device = nullptr;
    DeviceStatusSink* sink = nullptr;

private:
    qm::emulator::Emulator m_emulator;
    // Belongs to the connection made in Plug and is valid only for that device.
    DWORD m_cookie = 0;
};

TEST_F(DeviceTest, ConnectStartsTheStatusThreadAndTheFirstBlockIsAFullReport) {
    EXPECT_EQ(Connected(), 0);
    ASSERT_EQ(device->Connect(), S_OK);
    EXPECT_TRUE(device->IsThreadRunning());
    EXPECT_EQ(Connected(), 1);
    Settle();
    auto lines = sink->Lines();
    ASSERT_EQ(lines.size(), size_t(qm::status::kLineCount));
    EXPECT_EQ(lines[2].text, "DEVICE VALUE: NOSEPIECE POSITION 1");
    // The blocks are read on the status thread, but each line must arrive on the thread that made
    // the device.
    for (const auto& line : lines) EXPECT_EQ(line.thread, GetCurrentThreadId()) << line.text;

    std::string dump;
    ASSERT_EQ(qm::ReadWholeFile(*qm::HostPath(StatusDumpFileName()), dump), DWORD(ERROR_SUCCESS));
    StatusBlock block = emulated->GetStatusBlock();
    EXPECT_EQ(dump, qm::status::StatusDumpText(block.data()));
}

// The dump follows every changed block without the client's thread: it is
// there before that thread has served a single message.
TEST_F(DeviceTest, TheStatusDumpFollowsEachBlockWithoutTheClientsThread) {
    ASSERT_EQ(device->Connect(), S_OK);
    // 0 stands for the first block after connecting, with nothing changed. 2 then changes byte 2
    // and must give a new dump.
    for (BYTE value : {BYTE{0}, BYTE{2}}) {
        if (value) emulated->SetStatusByte(2, value);
        // Waits without pumping, unlike Settle. The empty sink at the end proves that no message
        // was served, so the dump cannot depend on it.
        ASSERT_TRUE(emulated->WaitForPendingStatusReads(1, kWait));
        std::string dump;
        ASSERT_EQ(qm::ReadWholeFile(*qm::HostPath(StatusDumpFileName()), dump), DWORD(ERROR_SUCCESS));
        StatusBlock block = emulated->GetStatusBlock();
        EXPECT_EQ(dump, qm::status::StatusDumpText(block.data())) << int(value);
    }
    EXPECT_TRUE(sink->Lines().empty());
}

TEST_F(DeviceTest, OnTheDefaultClassTheBlockIsReadAfreshForEachReport) {
    // The fixture's unit uses the other interface class, so its device is dropped and the test
    // builds its own emulator, device and connection.
    Drop();
    ResetUsbPortState();
    qm::emulator::Emulator emulator;
    EmulatedDevice& unit = emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7802));
    StatusBlock block{};
    block[11] = 2;
    unit.SetStatusBlock(block);
    device = MakeDevice(1);
    device->SetUsbInstance(0, 0);
    sink = new DeviceStatusSink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(device->GetUnknown(), sink, DIID__IDeviceEvents, &cookie), S_OK);
    ASSERT_EQ(device->Connect(), S_OK);
    // There is no pending read to wait for on this class, so the test pumps until enough lines
    // have come.
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return sink->Count() >= size_t(qm::status::kLineCount); }));
    EXPECT_EQ(sink->Texts()[16], "DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 2");
    sink->Clear();
    unit.SetStatusByte(11, 3);
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return sink->Count() >= 1; }));
    EXPECT_EQ(sink->Texts(), Lines{"DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 3"});
    EXPECT_EQ(device->Disconnect(), S_OK);
    EXPECT_TRUE(unit.WaitForOpenConnections(0, kWait));
    // This connection has its own cookie. The device is released here and set to null, while the
    // local emulator still exists, and TearDown then has only the sink left to release.
    AtlUnadvise(device->GetUnknown(), DIID__IDeviceEvents, cookie);
    device->Release();
    device = nullptr;
}

TEST_F(DeviceTest, EachDecodedByteChangeFiresExactlyItsLinesOnTheCreatingThread) {
    struct Case {
        size_t byte;
        BYTE before;
        BYTE after;
        Lines lines;
    };
    // Some bytes hold several fields: 0x0A in byte 6 gives 2 in the low bits for the mounted lamp
    // and bit 3 for lamp on. Others are parts of a larger number, high byte first: in bytes 56 to
    // 59 a 1 in byte 57 is 65536 and a 1 in byte 58 is 256, and 0x80 in byte 56 sets the sign.
    // Rows with no lines are bytes whose change is not reported.
    const Case cases[] = {
        {3, 0, 6, {"DEVICE VALUE: PRESETS OBSERVATIONMODE  6"}},
        {4, 0, 2, {"DEVICE VALUE: NOSEPIECE ISMOUNTED 2"}},
        {5, 1, 4, {"DEVICE VALUE: NOSEPIECE POSITION 4"}},
        {6, 0, 0x0A, {"DEVICE VALUE: DIA LAMP ISMOUNTED 2", "DEVICE VALUE: DIA LAMP ISON 1"}},
        {7, 0, 99, {"DEVICE VALUE: DIA LAMP VOLTAGE  99"}},
        {8,
         0,
         0x01,
         {"DEVICE VALUE: EPI LAMP ISMOUNTED 1", "DEVICE VALUE: NDFILTER ISMOUNTED 1",
          "DEVICE VALUE: EPISHUTTER ISMOUNTED 1"}},
        {8, 0, 0x08, {"DEVICE VALUE: EPI LAMP ISON 1", "DEVICE VALUE: EPISHUTTER ISOPENED 1"}},
        {9, 0, 7, {"DEVICE VALUE: EPI LAMP VOLTAGE   7", "DEVICE VALUE: NDFILTER TRANSMISSION   7"}},
        {10, 0, 1, {"DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED 1"}},
        {11, 0, 4, {"DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 4"}},
        {12, 0, 1, {"DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED 1"}},
        {13, 0, 1, {"DEVICE VALUE: EPIAPERTURESTOP POSITION 256"}},
        {14, 0, 30, {"DEVICE VALUE: EPIAPERTURESTOP POSITION  30"}},
        {16, 0, 1, {"DEVICE VALUE: ZDRIVE AF_OFFSET    256"}},
        {17, 0, 12, {"DEVICE VALUE: ZDRIVE AF_OFFSET     12"}},
        {18, 0, 0x1F, {"DEVICE VALUE: ZDRIVE ISMOUNTED 3", "DEVICE VALUE: ZDRIVE AF_MODE 1",
                       "DEVICE VALUE: ZDRIVE AF_RUN 1", "DEVICE VALUE: ZDRIVE AF_SEARCH 1"}},
        {18, 0, 0x20, {"DEVICE VALUE: ZDRIVE LIMIT 1"}},
        {19, 0, 3, {"DEVICE VALUE: ZDRIVE AF_OFTMODE 2", "DEVICE VALUE: ZDRIVE AF_SRHMODE 3"}},
        {20, 0, 0x11, {"DEVICE VALUE: DICPRISM ISMOUNTED 1", "DEVICE VALUE: DICPRISM LIMIT 1"}},
        {21, 0, 0x04, {"DEVICE VALUE: DICPRISM POSITION 1"}},
        {22, 0, 2, {"DEVICE VALUE: DICPRISM SHIFT    512"}},
        {23, 0, 5, {"DEVICE VALUE: DICPRISM SHIFT      5"}},
        {31, 0, 0x1A, {"DEVICE VALUE: ZDRIVE AF_STATUS 1A"}},
        {32, 0, 0x10, {"DEVICE VALUE: DIA LAMP ISMOUNTED 0"}},
        {56, 0, 0x80, {"DEVICE VALUE: ZDRIVE POSITION -2147483648"}},
        {57, 0, 1, {"DEVICE VALUE: ZDRIVE POSITION   65536"}},
        {58, 0, 1, {"DEVICE VALUE: ZDRIVE POSITION     256"}},
        {59, 0, 9, {"DEVICE VALUE: ZDRIVE POSITION       9"}},
        {28, 0, 3, {}},
        {40, 0, 0xFF, {}},
    };
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte << ": " << int(c.before) << " -> " << int(c.after));
        // Brings the byte to its starting value before the sink is cleared, so only the step from
        // before to after is recorded. The last Change of the loop puts it back for the next row.
        Change(c.byte, c.before);
        sink->Clear();
        Change(c.byte, c.after);
        EXPECT_EQ(sink->Texts(), c.lines);
        for (const auto& line : sink->Lines()) EXPECT_EQ(line.thread, GetCurrentThreadId());
        Change(c.byte, c.before);
    }
    // The same block offered again is no change.
    sink->Clear();
    // Delivers a block equal to the last one, which must not bring a second report.
    emulated->RepeatStatusBlock();
    Settle();
    EXPECT_TRUE(sink->Texts().empty());
}

TEST_F(DeviceTest, UnpluggingFiresDisconnectAndALaterConnectOpensTheDeviceAgain) {
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    sink->Clear();
    emulated->Unplug();
    // After an unplug no new read becomes pending, so Settle would not do. The test pumps until
    // the thread has ended.
    ASSERT_TRUE(qm::ui::PumpUntil([&] { return !device->IsThreadRunning(); }));
    EXPECT_EQ(sink->Texts(), Lines{"DEVICE STATUS CHANGED : DISCONNECT"});
    EXPECT_EQ(Connected(), 0);

    emulated->Plug();
    sink->Clear();
    ASSERT_EQ(device->Connect(), S_OK);
    LONG index = -1;
    EXPECT_EQ(device->get_Index(&index), S_OK);
    // Index 1 shows that the real unit was opened again. A failed open would also return S_OK, but
    // with the simulator's index 0.
    EXPECT_EQ(index, 1);
    // The port keeps the last block it read, so the same block is no news;
    // the first change after the open is a full report.
    Change(5, 3);
    Lines lines = sink->Texts();
    ASSERT_EQ(lines.size(), size_t(qm::status::kLineCount));
    EXPECT_EQ(lines[2], "DEVICE VALUE: NOSEPIECE POSITION 3");
}

TEST_F(DeviceTest, DisconnectStopsTheThreadAndClosesTheDeviceWhateverTheCount) {
    ASSERT_EQ(device->Connect(), S_OK);
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    // Two connects are undone by one disconnect; the calls do not nest.
    EXPECT_EQ(device->Disconnect(), S_OK);
    EXPECT_FALSE(device->IsThreadRunning());
    EXPECT_FALSE(device->IsPortOpen());
    EXPECT_EQ(Connected(), 0);
    // Asks the emulator's side as well, so a handle left open is found even if the device believes
    // it is closed.
    EXPECT_TRUE(emulated->WaitForOpenConnections(0, kWait));
    // A second disconnect stays at 0.
    EXPECT_EQ(device->Disconnect(), S_OK);
    EXPECT_EQ(Connected(), 0);
}

TEST_F(DeviceTest, ACloseThatFailsReportsItsErrorAndStillClosesThePort) {
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    // The port's handle was closed under the device, so its own close fails.
    ASSERT_TRUE(CloseHandle(RegisteredCommandHandle(1)));
    // The failure is passed on to the caller, yet the checks further down find the thread stopped
    // and the port closed.
    EXPECT_EQ(device->Disconnect(), HRESULT(0xE00A0002u));
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so the test must release it
    // and free the description string.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_EQ(qm::ToUtf8(text), "Unable to close the device port.");
    SysFreeString(text);
    info->Release();
    EXPECT_FALSE(device->IsThreadRunning());
    EXPECT_FALSE(device->IsPortOpen());
    EXPECT_EQ(Connected(), 0);
    // Nothing is left to close: the next close succeeds.
    EXPECT_EQ(device->Disconnect(), S_OK);
}

TEST_F(DeviceTest, RepeatedConnectAndDisconnectLeaveNothingBehind) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(device->Connect(), S_OK);
        // Waits for the block to be read but does not pump, so the messages of each round are
        // still queued when the port closes.
        ASSERT_TRUE(emulated->WaitForPendingStatusReads(1, kWait));
        ASSERT_EQ(device->Disconnect(), S_OK);
    }
    ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
    // Changes queued before a close report nothing once the port is closed.
    EXPECT_EQ(sink->Count(), 0u);
    EXPECT_TRUE(emulated->WaitForOpenConnections(0, kWait));
    // And the next connect still reports in full.
    ASSERT_EQ(device->Connect(), S_OK);
    Change(5, 2);
    // The reconnected device sends one full report for the change, with no lines left over from
    // the 20 rounds before it.
    EXPECT_EQ(sink->Count(), size_t(qm::status::kLineCount));
}

TEST_F(DeviceTest, ASinkMayUnadviseAndGoAwayWhileItIsCalled) {
    // Starts with the test's own reference, and advising adds the connection's. The callback gives
    // up both, so the sink then lives only until the running call returns and must not be touched
    // afterwards.
    auto* leaving = new DeviceStatusSink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(device->GetUnknown(), leaving, DIID__IDeviceEvents, &cookie), S_OK);
    int calls = 0;
    leaving->onLine = [&](const std::string&) {
        if (++calls > 1) return;
        AtlUnadvise(device->GetUnknown(), DIID__IDeviceEvents, cookie);
        leaving->Release();  // the last reference but the one held for this call
    };
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    // The leaving sink got the first line only, while the other sink still received the whole
    // report: removing one sink during a call must not disturb the rest.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sink->Count(), size_t(qm::status::kLineCount));
}

TEST_F(DeviceTest, ReleasedOnAnotherThreadWithAChangeStillQueued) {
    ASSERT_EQ(device->Connect(), S_OK);
    Settle();
    sink->Clear();
    // Taken now because the device object will be gone when the window is checked.
    HWND window = device->WindowHandle();
    emulated->SetStatusByte(4, 2);
    ASSERT_TRUE(emulated->WaitForPendingStatusReads(1, kWait));  // the change is posted, not yet handled
    CComObject<COrvekQmDevice>* released = device;
    // The reference moves to the other thread. With the member at null, TearDown does not release
    // the device a second time.
    device = nullptr;
    // The last release happens on a thread that does not own the window. join makes sure it is
    // complete before the checks.
    std::thread([released] { released->Release(); }).join();
    EXPECT_TRUE(emulated->WaitForOpenConnections(0, kWait));
    // Only this thread may destroy its window; it does so when it next pumps.
    EXPECT_TRUE(IsWindow(window));
    ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
    EXPECT_FALSE(IsWindow(window));
    // The change that was still queued is discarded with the device and not fired.
    EXPECT_EQ(sink->Count(), 0u);
}

TEST_F(DeviceTest, WindowMessagesFireOnlyWhatTheDeviceQueuedItself) {
    HWND window = device->WindowHandle();
    // Queues a line the proper way, so the window message carries a token the device issued. The
    // next two messages carry made-up values and must fire nothing.
    device->PostStatusLine("DEVICE VALUE: NOSEPIECE POSITION 5");
    PostMessageA(window, WM_USER_FIRE_STATUS, 2, 0x4242);  // a token nobody issued
    PostMessageA(window, WM_USER_FIRE_STATUS, 1, 1);
    // The connect and disconnect messages need no token: their texts are fixed, and the sender
    // supplies none. The expected list also checks that lines come in the order posted.
    PostMessageA(window, WM_USER_DEVICE_CONNECT, 0, 0);
    PostMessageA(window, WM_USER_DEVICE_DISCONNECT, 0, 0);
    ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
    EXPECT_EQ(sink->Texts(), (Lines{"DEVICE VALUE: NOSEPIECE POSITION 5", "DEVICE STATUS CHANGED : CONNECT",
                                    "DEVICE STATUS CHANGED : DISCONNECT"}));
}

TEST_F(DeviceTest, StatusValueReadsOneByteOfTheBlock) {
    ASSERT_EQ(device->Connect(), S_OK);
    Change(63, 0xAB);
    struct Case {
        LONG offset;
        HRESULT result;
        LONG value;
    };
    // The block has 64 bytes, so 63 is the last valid offset. For 64 and -1 the call fails and
    // leaves the -7 in place.
    const Case cases[] = {
        {5, S_OK, 1}, {63, S_OK, 0xAB}, {64, ORVEKQM_ERROR_INVALIDARG, -7}, {-1, ORVEKQM_ERROR_INVALIDARG, -7}};
    for (const Case& c : cases) {
        LONG value = -7;
        EXPECT_EQ(device->_ReadStatusValue(c.offset, &value), c.result) << c.offset;
        EXPECT_EQ(value, c.value) << c.offset;
    }
    EXPECT_EQ(device->_ReadStatusValue(0, nullptr), E_POINTER);
}

TEST_F(DeviceTest, IdentityFollowsTheProductId) {
    struct Case {
        uint16_t productId;
        const char* nameReply;  // the controller's answer to "rNMR", when asked
        EnumController type;
        const char* address;
    };
    // For the rows with a reply the address is the text behind the colon of that reply. For the
    // rows with null the address is known from the product id alone, and the name must not be
    // asked for.
    const Case cases[] = {
        {0x7801, "aNMR1:QM720KR", QM_Controller, "QM720KR"},
        {0x7802, "aNMR2:QM-XEPO", X_Controller, "QM-XEPO"},
        {0x7803, nullptr, AF_Controller, "DA-DA"},
        {0x7808, "aNMR0:QM720WKR", QM720WKR_Controller, "QM720WKR"},
        {0x7809, nullptr, QM860PH_Controller, "QM860PH"},
        {0x780A, nullptr, QMHRBSN_Controller, "QM-HRBS-N"},
        {0x780B, nullptr, QMOTYK_Controller, "QM-OTYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Drop();
        ResetUsbPortState();
        qm::emulator::Emulator emulator;
        EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(c.productId);
        config.interfaceClass = qm::emulator::kAlternativeInterfaceClass;
        // A different value for each row, so the index read back must come from this very unit.
        config.deviceValue = 40 + c.type;
        EmulatedDevice& unit = emulator.AddDevice(config);
        if (c.nameReply) unit.ScriptCommand("rNMR*", Exchange::Reply({c.nameReply}));
        CComObject<COrvekQmDevice>* one = MakeDevice(3);
        one->SetUsbInstance(0, 1);
        ASSERT_EQ(one->Connect(), S_OK);
        EnumController type = ControllerUnknown;
        EXPECT_EQ(one->get__QmDeviceType(&type), S_OK);
        EXPECT_EQ(type, c.type);
        LONG value = 0;
        EXPECT_EQ(one->get_IsAvailable(&value), S_OK);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(one->get_DeviceIndex(&value), S_OK);
        EXPECT_EQ(value, 40 + c.type);
        EXPECT_EQ(one->get_IsSimulation(&value), S_OK);
        EXPECT_EQ(value, 0);
        TestBstr address;
        EXPECT_EQ(one->get_Address(address.out()), S_OK);
        EXPECT_EQ(address.str(), c.address);
        std::vector<std::string> sent = unit.CommandTexts();
        // rfind with position 0 tests only the start of the text, so this looks for a command
        // beginning with rNMR.
        bool askedName = std::any_of(sent.begin(), sent.end(), [](const std::string& t) { return t.rfind("rNMR", 0) == 0; });
        EXPECT_EQ(askedName, c.nameReply != nullptr);
        one->Release();
    }
}

TEST_F(DeviceTest, TheControllerTypeIsAlsoAParameterObject) {
    VARIANT parameter;
    ASSERT_EQ(device->get_QmDeviceType(&parameter), S_OK);
    ASSERT_EQ(parameter.vt, VT_DISPATCH);
    IQelParameter* typed = nullptr;
    ASSERT_EQ(parameter.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&typed)), S_OK);
    // Drops the reference held by the VARIANT. The object stays alive through the interface
    // pointer just queried.
    VariantClear(&parameter);
    auto* counter = new DeviceStatusSink(IID_IQelParameterEvents);
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(typed, counter, IID_IQelParameterEvents, &cookie), S_OK);

    // Found by the device itself: no event.
    ASSERT_EQ(device->Connect(), S_OK);
    EnumController type = ControllerUnknown;
    EXPECT_EQ(device->get__QmDeviceType(&type), S_OK);
    EXPECT_EQ(type, QM_Controller);
    EXPECT_EQ(counter->Calls(DISPID_QelValueChanged), 0);

    EXPECT_EQ(device->put__QmDeviceType(QM860PH_Controller), S_OK);
    EXPECT_EQ(device->get__QmDeviceType(&type), S_OK);
    EXPECT_EQ(type, QM860PH_Controller);
    EXPECT_EQ(counter->Calls(DISPID_QelValueChanged), 1);

    // The VARIANT setter takes only what the enumeration names.
    struct Case {
        LONG value;
        HRESULT result;
        EnumController type;
    };
    // 3 is accepted; 5 is refused and leaves the type set by the row before; -1 is accepted and
    // means an unknown controller.
    const Case cases[] = {{3, S_OK, AF_Controller}, {5, E_INVALIDARG, AF_Controller}, {-1, S_OK, ControllerUnknown}};
    for (const Case& c : cases) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = c.value;
        EXPECT_EQ(device->put_QmDeviceType(value), c.result) << c.value;
        EXPECT_EQ(device->get__QmDeviceType(&type), S_OK);
        EXPECT_EQ(type, c.type) << c.value;
    }
    // One event from the direct setter and one for each of the two accepted values. The refused 5
    // fired none.
    EXPECT_EQ(counter->Calls(DISPID_QelValueChanged), 3);
    AtlUnadvise(typed, IID_IQelParameterEvents, cookie);
    typed->Release();
    counter->Release();
}

TEST_F(DeviceTest, ADeviceThatDoesNotAnswerItsInformationIsNotConnected) {
    struct Case {
        const char* name;
        std::optional<qm::emulator::DeviceInfoBytes> info;
    };
    // Either no answer at all, or an answer whose first byte 0x02 has a low nibble other than 1.
    // Both count as no device.
    const Case cases[] = {
        {"the request fails", std::nullopt},
        {"the low nibble is not 1", qm::emulator::DeviceInfoBytes{0x02, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emulated->SetDeviceInfo(c.info);
        LONG available = -1;
        EXPECT_EQ(device->get_IsAvailable(&available), S_OK);
        EXPECT_EQ(available, 0);
        TestBstr address;
        EXPECT_EQ(device->get_Address(address.out()), S_OK);
        EXPECT_EQ(address.str(), "Not Connected.");
        // The information is checked before any command goes out. This product id would otherwise
        // be asked for its name.
        EXPECT_TRUE(emulated->CommandTexts().empty());
    }
}

TEST_F(DeviceTest, DeviceIndexIsMinusOneWhenItCannotBeRead) {
    emulated->SetDeviceValue(std::nullopt);
    device->SetUsbInstance(0, 1);
    // Starts at 0 so that the -1 must have been written by the call, which still reports S_OK.
    LONG index = 0;
    EXPECT_EQ(device->get_DeviceIndex(&index), S_OK);
    EXPECT_EQ(index, -1);
}

TEST_F(DeviceTest, APortThatCannotBeOpenedMakesTheDeviceTheSimulator) {
    CComObject<COrvekQmDevice>* missing = MakeDevice(2);
    missing->SetUsbInstance(5, 1);  // no such instance
    // Connect succeeds although nothing was opened. Callers learn of the change through the index
    // and the simulation flag, not from the result.
    EXPECT_EQ(missing->Connect(), S_OK);
    LONG value = -1;
    EXPECT_EQ(missing->get_Index(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(missing->get_IsSimulation(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(missing->IsThreadRunning());
    // Becoming the simulator changes the index but not the slot in the device list.
    EXPECT_EQ(missing->ListSlot(), 2);
    missing->Release();
}

TEST(SimulatorDeviceObjectTest, NamesItselfAfterThePlayedControllerAndComputesFromTheDefaultObjective) {
    ResetUsbPortState();
    qm::simulator::SimulatorState& simulator = qm::simulator::Simulator();
    // The simulator's state is shared beyond this test, so the controller type is remembered here
    // and put back after the loop.
    const LONG played = simulator.controllerType;
    CComObject<COrvekQmDevice>* device = MakeDevice(0);
    struct Case {
        LONG type;
        const char* address;
    };
    // The names are those of the real controllers with "(Sim)" added. One device object serves all
    // rows, so the address must follow the present type at each call and not one kept from
    // creation.
    const Case cases[] = {{1, "QM720KR(Sim)"}, {2, "QM-XEPO(Sim)"}, {3, "DA-DA(Sim)"}, {4, "QM720WKR(Sim)"},
                          {5, "QM860PH(Sim)"}, {6, "QM-HRBS-N(Sim)"}, {7, "QM-OTYK(Sim)"}};
    for (const Case& c : cases) {
        simulator.controllerType = c.type;
        TestBstr address;
        EXPECT_EQ(device->get_Address(address.out()), S_OK);
        EXPECT_EQ(address.str(), c.address);
    }
    simulator.controllerType = played;
    LONG value = -1;
    EXPECT_EQ(device->get_IsAvailable(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(device->_ReadStatusValue(5, &value), S_OK);
    // The simulator answers status reads without a port. The variable held 1 from the call before,
    // so the 0 was really written.
    EXPECT_EQ(value, 0);
    double ratio = 0;
    EXPECT_EQ(device->_CalcNaCrossMag(1, &ratio), S_OK);
    // With the default objective this is 210 / 77.5, about 2.71.
    EXPECT_NEAR(ratio, 0.7 * 300 / (50 * 1.55), 1e-9);
    EXPECT_EQ(device->_CalcNaCrossMag(1, nullptr), E_POINTER);
    device->Release();
    ResetUsbPortState();
}

}  // namespace
