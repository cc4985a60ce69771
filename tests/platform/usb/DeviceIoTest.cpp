/*
 * Runs the Win32-style device calls (open, control, overlapped result, close) against a FakeDevice
 * that serves the other end of a socket. A test scripts the device's handler, opens a handle,
 * issues calls from its own or a second thread, and then completes the requests the device holds.
 * Completing works only once a request is held, so tests wait for that first, which also fixes
 * which request is the oldest. The checks cover what a caller sees at the end of a call: data, a
 * scripted error, a close, an unplugged device or a malformed answer.
 */
#include "platform/usb/DeviceIo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <source_location>
#include <string>
#include <thread>

#include "platform/base/HandleTable.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DevicePath.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "tests/platform/usb/FakeDevice.h"
#include "tests/platform/usb/TestThread.h"
#include "tests/support/TestWaits.h"

namespace {

using qm::test::FakeAnswer;
using qm::test::FakeDevice;
using qm::test::FakeRequest;
using qm::test::TestThread;

// Status payload of one repeated byte. Tests compare it with a 64-byte buffer, so they pass only
// while QM_STATUS_BLOCK_SIZE is 64.
std::string Block(char fill) { return std::string(QM_STATUS_BLOCK_SIZE, fill); }

// gtest builds a new fixture for each test, so each starts with a newly served device and an empty
// request record. Instance 1 belongs to the fixture; a test that serves a second device takes
// another instance number, because the instance is part of the socket path.
class DeviceIoTest : public testing::Test {
protected:
    DeviceIoTest() : m_device(GUID_iDuvAvo, 1, "USB\\VID_0B7B&PID_7802") {}

    HANDLE Open(bool overlapped) {
        HANDLE handle = CreateFileA(qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 1}).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
        // Not fatal: after a failed open the test goes on with INVALID_HANDLE_VALUE and its later
        // checks fail too.
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        return handle;
    }

    // Status reads pend until the test completes them; everything else
    // answers at once: replies echo the command, failures are scripted.
    void ServeStatusLater() {
        m_device.SetHandler([](const FakeRequest& r) {
            // A synchronous read gets no notice, because a pending notice is a protocol error for
            // a call without an OVERLAPPED.
            if (r.code == IOCTL_QM_READ_STATUS) return r.overlapped ? FakeAnswer::Pend() : FakeAnswer::Hold();
            if (r.code == IOCTL_QM_WRITE_COMMAND) return FakeAnswer::Ok();
            // Drops the first letter of the command and puts "o" in its place: "rSPR" gives
            // "oSPR\r\n". The input must hold at least one byte, since append throws when its
            // start lies past the end.
            return FakeAnswer::Ok(std::string("o").append(r.in, 1).append("\r\n"));
        });
    }

    FakeDevice m_device;
};

// A synchronous status read: ERROR_SUCCESS or the call's error.
DWORD StatusReadError(HANDLE handle) {
    // The bytes read are dropped; callers want only the outcome. GetLastError must run on the
    // thread that made the call, so the helper fetches it before returning.
    BYTE block[64];
    DWORD n = 0;
    BOOL ok = DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &n, nullptr);
    return ok ? ERROR_SUCCESS : GetLastError();
}

// Owns the event of one OVERLAPPED. The object must outlive a request that pends on it, because
// completion writes the record and sets the event. The event is auto-reset unless asked otherwise,
// so a successful wait also clears it.
struct Overlapped {
    explicit Overlapped(BOOL manualReset = FALSE) { record.hEvent = CreateEventA(nullptr, manualReset, FALSE, nullptr); }
    ~Overlapped() { CloseHandle(record.hEvent); }
    // Bounded wait for a completion that another thread delivers. The default argument is
    // evaluated at the call, so the location passed on is that of the test and not of this helper.
    bool Signalled(std::source_location where = std::source_location::current()) const {
        return qm::test::WaitReal(record.hEvent, "the operation's event", qm::test::kRealBound, where) == WAIT_OBJECT_0;
    }
    // Polls without waiting. On an auto-reset event a true result uses the signal up, so a second
    // poll would return false.
    bool SignalledNow() const { return WaitForSingleObject(record.hEvent, 0) == WAIT_OBJECT_0; }
    OVERLAPPED record{};
};

TEST_F(DeviceIoTest, SynchronousCallsCarryBytesAndPassErrorsThrough) {
    m_device.SetHandler([](const FakeRequest& r) {
        switch (r.code) {
        case IOCTL_QM_WRITE_COMMAND: return FakeAnswer::Ok();
        case IOCTL_QM_READ_REPLY: return FakeAnswer::Fail(ERROR_NOT_READY);
        // The length is given because the literal contains NUL bytes, at which a plain conversion
        // to std::string would stop.
        case IOCTL_QM_READ_DEVICE_INFO: return FakeAnswer::Ok(std::string("\x01\0\0\0\x02\x78\0\0", 8));
        default: return FakeAnswer::Ok();  // zero bytes
        }
    });
    HANDLE handle = Open(false);
    // Starts away from zero, so the check for 0 proves that the call stored the count.
    DWORD bytes = 99;
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>("rWHO"), 4, nullptr, 0, &bytes,
                                nullptr));
    EXPECT_EQ(bytes, 0u);

    char line[120];
    EXPECT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_REPLY, nullptr, 0, line, sizeof line, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

    BYTE info[8] = {};
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_READ_DEVICE_INFO, nullptr, 0, info, sizeof info, &bytes, nullptr));
    EXPECT_EQ(bytes, 8u);
    // Little-endian pair at offset 4: 0x02 | 0x78 << 8 = 0x7802.
    EXPECT_EQ(info[4] | info[5] << 8, 0x7802);

    BYTE block[64];
    // A success with no bytes is a valid answer to a status read and must not turn into an error.
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, nullptr));
    EXPECT_EQ(bytes, 0u);

    auto requests = m_device.Requests();
    // The calls ran one after another on one connection, so the records stand in call order. A
    // wrong count must stop the test before the indexing below.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].in, "rWHO");
    EXPECT_FALSE(requests[0].overlapped);
    // The device is told the size of the caller's buffer, here that of line.
    EXPECT_EQ(requests[1].outSize, 120u);
    EXPECT_TRUE(CloseHandle(handle));
}

TEST_F(DeviceIoTest, OverlappedStatusReadPendsThenCompletesOnTheHelperThread) {
    ServeStatusLater();
    HANDLE handle = Open(true);
    Overlapped ov;
    BYTE block[64] = {};
    DWORD bytes = 0;
    ASSERT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(HasOverlappedIoCompleted(&ov.record));
    EXPECT_FALSE(GetOverlappedResult(handle, &ov.record, &bytes, FALSE));
    // Asking without waiting tells "not finished yet" apart from a failed request by this error
    // code.
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_FALSE(ov.SignalledNow());

    // The pending notice goes out before the device queues the request, so ERROR_IO_PENDING alone
    // does not mean that CompleteHeld would find it.
    ASSERT_TRUE(m_device.WaitHeld(1));
    ASSERT_TRUE(m_device.CompleteHeld(FakeAnswer::Ok(Block('\x5A'))));
    ASSERT_TRUE(ov.Signalled());  // auto-reset: consumed here
    EXPECT_TRUE(HasOverlappedIoCompleted(&ov.record));
    EXPECT_EQ(ov.record.Internal, 0u);
    EXPECT_EQ(ov.record.InternalHigh, 64u);
    // The wait above has already cleared the event, so this call must see the completion in the
    // record; waiting for the event again would hang.
    EXPECT_TRUE(GetOverlappedResult(handle, &ov.record, &bytes, TRUE));
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 64), Block('\x5A'));

    // A pending read can also end with nothing new: zero bytes, or an error.
    const FakeAnswer endings[] = {FakeAnswer::Ok(), FakeAnswer::Fail(ERROR_NOT_READY)};
    // Each round reuses the same OVERLAPPED and event. CompleteHeld took the previous request off
    // the queue, so WaitHeld(1) can only mean the new one.
    for (const FakeAnswer& ending : endings) {
        ASSERT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
        ASSERT_TRUE(m_device.WaitHeld(1));
        ASSERT_TRUE(m_device.CompleteHeld(ending));
        BOOL ok = GetOverlappedResult(handle, &ov.record, &bytes, TRUE);
        EXPECT_EQ(ok, ending.kind == FakeAnswer::Kind::Success);
        // The count is 0 after the failure as well, not a leftover from an earlier read.
        EXPECT_EQ(bytes, 0u);
        if (!ok) {
            EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
        }
    }
    CloseHandle(handle);
}

TEST_F(DeviceIoTest, OverlappedCallAnsweredAtOnceCompletesAtOnce) {
    m_device.SetHandler([](const FakeRequest&) { return FakeAnswer::Ok(Block('\x01')); });
    HANDLE handle = Open(true);
    // Manual reset, so that polling does not clear the signal. With an auto-reset event the first
    // poll would clear it, and the last check would pass even if the new request had not reset it.
    Overlapped ov(TRUE);
    BYTE block[64] = {};
    DWORD bytes = 0;
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    EXPECT_EQ(bytes, 64u);
    EXPECT_TRUE(ov.SignalledNow());
    EXPECT_TRUE(m_device.Requests().at(0).overlapped);

    // The event is reset when the next request starts.
    m_device.SetHandler([](const FakeRequest&) { return FakeAnswer::Pend(); });
    EXPECT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    EXPECT_FALSE(ov.SignalledNow());
    // The close ends the pending read while block and ov still exist; both go out of scope right
    // after.
    CloseHandle(handle);
}

TEST_F(DeviceIoTest, CommandsPassAPendingStatusReadOnTheSameHandle) {
    ServeStatusLater();
    HANDLE handle = Open(true);
    Overlapped ov;
    BYTE block[64];
    DWORD bytes = 0;
    // This read goes out first and stays unanswered, so it is request 0 and the command below is
    // request 1.
    ASSERT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);

    // Without an OVERLAPPED the call on an overlapped handle is synchronous.
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>("cZST"), 4, nullptr, 0, &bytes,
                                nullptr));
    char line[120] = {};
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_READ_REPLY, const_cast<char*>("rSPR"), 4, line, sizeof line, &bytes,
                                nullptr));
    // The count covers the line end too: 6 bytes, without a NUL.
    EXPECT_EQ(std::string(line, bytes), "oSPR\r\n");
    EXPECT_FALSE(m_device.Requests().at(1).overlapped);
    // The two synchronous answers came over the same connection, yet must not complete the read
    // that is still pending.
    EXPECT_FALSE(ov.SignalledNow());
    CloseHandle(handle);
}

TEST_F(DeviceIoTest, TwoThreadsShareOneSynchronousHandle) {
    ServeStatusLater();
    HANDLE handle = Open(false);
    // A failed read becomes an empty string, which cannot equal the expected block.
    auto status = std::async(std::launch::async, [&] {
        BYTE block[64];
        DWORD bytes = 0;
        BOOL ok = DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, nullptr);
        return ok ? std::string(reinterpret_cast<char*>(block), bytes) : std::string();
    });
    // The command may go out only when the read is known to be outstanding; otherwise the calls
    // might run one after the other and the test would show nothing about sharing.
    ASSERT_TRUE(m_device.WaitHeld(1));
    DWORD bytes = 0;
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>("cZST"), 4, nullptr, 0, &bytes,
                                nullptr));
    ASSERT_TRUE(m_device.CompleteHeld(FakeAnswer::Ok(Block('\x22'))));
    EXPECT_EQ(status.get(), Block('\x22'));
    CloseHandle(handle);
}

// A caller reads the answers on its handle while it waits for its own; once
// its own has come, a caller still waiting must take the reading over.
TEST_F(DeviceIoTest, TheReadingPassesToACallerStillWaiting) {
    m_device.SetHandler([](const FakeRequest&) { return FakeAnswer::Hold(); });
    HANDLE handle = Open(false);
    TestThread first([&] { return StatusReadError(handle); });
    // Starting the second caller only now makes the first caller's request the oldest, and so the
    // one that CompleteHeld answers first.
    ASSERT_TRUE(m_device.WaitHeld(1));
    TestThread second([&] { return StatusReadError(handle); });
    ASSERT_TRUE(m_device.WaitHeld(2));
    // Lets both callers come to rest inside their calls, so that the second is already waiting
    // when the first one's answer arrives.
    ASSERT_TRUE(qm::test::Settle());

    ASSERT_TRUE(m_device.CompleteHeld(FakeAnswer::Ok(Block('\x01'))));  // the first caller's
    EXPECT_EQ(first.Join(), DWORD(ERROR_SUCCESS));
    // The first thread has left by now, so only the second can read this answer. The result
    // differs from the first one's, so swapped answers would show as well.
    ASSERT_TRUE(m_device.CompleteHeld(FakeAnswer::Fail(ERROR_NOT_READY)));  // the second's
    EXPECT_EQ(second.Join(), DWORD(ERROR_NOT_READY));
    CloseHandle(handle);
}

TEST_F(DeviceIoTest, ClosingAHandleAbortsItsPendingCalls) {
    ServeStatusLater();
    HANDLE overlappedHandle = Open(true);
    HANDLE syncHandle = Open(false);
    Overlapped ov;
    BYTE block[64];
    DWORD bytes = 0;
    ASSERT_FALSE(
        DeviceIoControl(overlappedHandle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    TestThread waiter([&] {
        DWORD n = 0;
        BOOL ok = GetOverlappedResult(overlappedHandle, &ov.record, &n, TRUE);
        return ok ? ERROR_SUCCESS : GetLastError();
    });
    TestThread reader([&] { return StatusReadError(syncHandle); });
    // One request on each of the two connections.
    ASSERT_TRUE(m_device.WaitHeld(2));
    ASSERT_TRUE(qm::test::Settle());  // both threads wait inside their calls

    EXPECT_TRUE(CloseHandle(overlappedHandle));
    EXPECT_EQ(waiter.Join(), ERROR_OPERATION_ABORTED);
    // The event is auto-reset, yet still set after the waiter returned: GetOverlappedResult must
    // not use the signal up.
    EXPECT_TRUE(ov.SignalledNow());
    // For a failure the record holds the Win32 error code itself; a success leaves 0 there.
    EXPECT_EQ(ov.record.Internal, ERROR_OPERATION_ABORTED);
    EXPECT_TRUE(CloseHandle(syncHandle));
    EXPECT_EQ(reader.Join(), ERROR_OPERATION_ABORTED);

    // A new call on the closed handle is refused as a bad handle. Only calls that were already
    // under way report the abort.
    EXPECT_FALSE(DeviceIoControl(syncHandle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The status poll asks for its result after another thread closed the handle.
TEST_F(DeviceIoTest, AResultAskedAfterTheCloseIsTheAbortOfItsRequest) {
    ServeStatusLater();
    HANDLE handle = Open(true);
    Overlapped ov;
    BYTE block[64];
    DWORD bytes = 0;
    ASSERT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    ASSERT_TRUE(m_device.WaitHeld(1));
    EXPECT_TRUE(CloseHandle(handle));

    // Any value but 0 will do; the check below shows that the failed call cleared it.
    bytes = 7;
    // The handle value is dead, but the request still has an outcome. The answer must come from
    // that request, so the error is the abort and not ERROR_INVALID_HANDLE.
    EXPECT_FALSE(GetOverlappedResult(handle, &ov.record, &bytes, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(bytes, 0u);
}

// The same event reaches callers as two errors: ERROR_ACCESS_DENIED without an OVERLAPPED,
// ERROR_CRC with one. Code that detects a removed device has to know both.
TEST_F(DeviceIoTest, AVanishedDeviceFailsSynchronousCallsWith5AndOverlappedOnesWithCrc) {
    ServeStatusLater();
    HANDLE overlappedHandle = Open(true);
    HANDLE syncHandle = Open(false);
    Overlapped ov;
    BYTE block[64];
    DWORD bytes = 0;
    ASSERT_FALSE(
        DeviceIoControl(overlappedHandle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    auto reader = std::async(std::launch::async, [&] { return StatusReadError(syncHandle); });
    // Both reads must have reached the device, so that unplugging cuts off requests in flight and
    // not calls about to start.
    ASSERT_TRUE(m_device.WaitHeld(2));
    m_device.Unplug();

    EXPECT_EQ(reader.get(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(GetOverlappedResult(overlappedHandle, &ov.record, &bytes, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_CRC);
    EXPECT_TRUE(ov.SignalledNow());

    // Later calls fail at once, the same way.
    EXPECT_FALSE(DeviceIoControl(syncHandle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>("cZST"), 4, nullptr, 0, &bytes,
                                 nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(
        DeviceIoControl(overlappedHandle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov.record));
    EXPECT_EQ(GetLastError(), ERROR_CRC);
    EXPECT_TRUE(CloseHandle(syncHandle));
    EXPECT_TRUE(CloseHandle(overlappedHandle));

    // Unplugging removed the socket, so the path is still well formed but names nothing. The open
    // handles above did not keep it alive.
    EXPECT_EQ(qm::usb::OpenDevice(qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 1}), false), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceIoTest, AServerThatBreaksTheWireCountsAsGone) {
    using qm::usbwire::AnswerHeader;
    // Builds an answer as raw bytes, header first, followed by outSize filler bytes. This bypasses
    // FakeDevice::Send, which would correct the size and choose a known result.
    auto answer = [](uint32_t magic, uint32_t id, uint32_t ok, uint32_t outSize) {
        AnswerHeader header{magic, id, ok, 0, outSize};
        return std::string(reinterpret_cast<const char*>(&header), sizeof header) + std::string(outSize, 'x');
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases use 1 as the id of the handle's first request, so that just the named fault is
    // wrong. 65 is one byte more than the 64-byte buffer of StatusReadError. The last case
    // overwrites offset 16, the fifth 4-byte field, with a size of 0x7FFFFFFF and sends no
    // payload; the reader must reject the size instead of waiting for the bytes.
    const Case cases[] = {
        {"wrong magic", answer(0x12345678, 1, qm::usbwire::kAnswerSuccess, 0)},
        {"unknown request id", answer(qm::usbwire::kAnswerMagic, 77, qm::usbwire::kAnswerSuccess, 0)},
        {"longer than the caller's buffer", answer(qm::usbwire::kAnswerMagic, 1, qm::usbwire::kAnswerSuccess, 65)},
        {"pending notice for a synchronous call", answer(qm::usbwire::kAnswerMagic, 1, qm::usbwire::kAnswerPending, 0)},
        {"unknown result", answer(qm::usbwire::kAnswerMagic, 1, 9, 0)},
        {"payload above the wire limit", answer(qm::usbwire::kAnswerMagic, 1, qm::usbwire::kAnswerSuccess, 0)
                                             .replace(16, 4, std::string("\xFF\xFF\xFF\x7F", 4))},
    };
    for (const Case& c : cases) {
        // A new device for each case, since the client gives up the connection after a bad answer.
        // Its destructor removes the socket, which lets the next round bind the same path.
        FakeDevice device(GUID_iDuvAvo, 2, "USB\\VID_0B7B&PID_7802");
        device.SetHandler([](const FakeRequest&) { return FakeAnswer::Hold(); });
        HANDLE handle = qm::usb::OpenDevice(qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 2}), false);
        auto reader = std::async(std::launch::async, [&] { return StatusReadError(handle); });
        // SendRaw writes only to connections already accepted, and the bad bytes should meet a
        // call that is waiting.
        ASSERT_TRUE(device.WaitHeld(1)) << c.name;
        device.SendRaw(c.bytes);
        EXPECT_EQ(reader.get(), ERROR_ACCESS_DENIED) << c.name;
        CloseHandle(handle);
    }
}

TEST_F(DeviceIoTest, ABlockedDeviceReadLeavesTheSystemQuiescent) {
    ServeStatusLater();
    HANDLE handle = Open(false);
    // Returns the byte count, with 0 for a failure, so the 64 expected below proves both success
    // and size.
    TestThread reader([&]() -> DWORD {
        BYTE block[64];
        DWORD n = 0;
        return DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &n, nullptr) ? n : 0;
    });
    ASSERT_TRUE(m_device.WaitHeld(1));
    // The reading thread and the handle's helper both count as blocked.
    EXPECT_TRUE(qm::test::Settle());
    m_device.CompleteHeld(FakeAnswer::Ok(Block('\x01')));
    EXPECT_EQ(reader.Join(), 64u);
    CloseHandle(handle);
}

TEST_F(DeviceIoTest, RejectsBadHandlesPathsAndBuffers) {
    DWORD bytes = 0;
    BYTE block[64];
    EXPECT_FALSE(DeviceIoControl(nullptr, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A live handle of another kind: being open is not enough, it has to belong to a device.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(DeviceIoControl(event, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);

    EXPECT_EQ(qm::usb::OpenDevice("\\\\?\\qmusb#0001#{nonsense}", false), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The fixture serves instance 1 of the other class, so this path is valid but has no device.
    // That gives a different error from the malformed path above.
    EXPECT_EQ(qm::usb::OpenDevice(qm::usb::DeviceInterfacePath({GUID_DuvAvo, 1}), false), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE handle = Open(false);
    // A null buffer with a size of 64 must be refused before anything is written to it.
    EXPECT_FALSE(DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, nullptr, 64, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    OVERLAPPED stranger{};
    // Looks like a running request although none was started with it. Waiting for it would never
    // end, so the call must notice that it does not know this record.
    stranger.Internal = STATUS_PENDING;
    EXPECT_FALSE(GetOverlappedResult(handle, &stranger, &bytes, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(handle);
    // The refusals above happen on the caller's side; none of them reached the device.
    EXPECT_TRUE(m_device.Requests().empty());
}

}  // namespace

namespace {

// Checks which paths and dispositions CreateFileA takes. It uses no fixture, so the only device it
// serves is its own.
TEST(DeviceIoCreateFile, OpensOnlyPresentDevicesThatExist) {
    FakeDevice present(GUID_iDuvAvo, 3, "USB\\VID_0B7B&PID_7802");
    struct Case {
        const char* name;
        std::string path;
        DWORD disposition;
        // Doubles as the switch between the two branches of the loop.
        DWORD error;  // ERROR_SUCCESS: opens
    };
    // Instance 4 is well formed but not served, hence "file not found"; paths of any other form
    // give "path not found". The last case names a device that exists, so only its disposition can
    // be the reason for the refusal.
    const Case cases[] = {
        {"present device", qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 3}), OPEN_EXISTING, ERROR_SUCCESS},
        {"absent device", qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 4}), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"plain file", "C:\\data.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"malformed device path", "\\\\?\\qmusb#0001#{nonsense}", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"creating a device", qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 3}), 2 /* CREATE_ALWAYS */,
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE handle = CreateFileA(c.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        if (c.error == ERROR_SUCCESS) {
            EXPECT_NE(handle, INVALID_HANDLE_VALUE);
            EXPECT_TRUE(CloseHandle(handle));
        } else {
            EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // A null path must fail like any other bad path and not crash.
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

}  // namespace
