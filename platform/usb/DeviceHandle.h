#pragma once
// An open handle on a device of the USB driver substitute: one connection to
// the device's server, on which any number of threads may have requests
// outstanding at once. Answers are matched to requests by id, so a pending
// overlapped status read does not hold up commands on the same handle.
//
// Requests end in one of four ways: the server's answer; CloseHandle
// (ERROR_OPERATION_ABORTED); the device going away, i.e. the connection
// ends or the server breaks the wire protocol (synchronous requests fail with
// ERROR_ACCESS_DENIED, overlapped ones with ERROR_CRC, as the maker's driver
// does); or the driver's time limit: a device that takes no request for that
// long (it hangs, or is stopped) fails it with ERROR_SEM_TIMEOUT. Its late
// answer is then dropped, and the handle serves the next request as before.
// An overlapped request the server has taken may wait for its completion as
// long as it likes (the status read waits for a change).
//
// A caller reads the answer it waits for itself when no other thread reads
// the connection, so a synchronous request costs no hand-over between
// threads; a reader thread of the handle reads only while the server holds
// an overlapped request, whose completion nobody may be waiting for.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/Types.h"
#include "platform/usb/DeviceWire.h"

namespace qm::usb {

class DeviceHandle : public KernelObject {
public:
    // Connects to the server at `socket`; nullptr with `error` set when the
    // device is not there.
    static std::shared_ptr<DeviceHandle> Connect(const std::filesystem::path& socket, bool overlapped,
                                                 DWORD& error);
    ~DeviceHandle() override;

    // DeviceIoControl on this handle. `overlapped` is used only when the
    // handle was opened overlapped; without one such a handle completes the
    // call synchronously.
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                   OVERLAPPED* overlapped);
    BOOL OverlappedResult(OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);
    // The result of a request whose handle is already closed: the close ended
    // it, and its end is recorded in the OVERLAPPED (or soon will be, with
    // hEvent signalled), as the caller of a closed handle sees it.
    static BOOL RecordedResult(OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);

    void OnHandleClosed() override;

    DeviceHandle(int socket, bool overlapped);  // use Connect

    // How long the server may take to take a request. Real time: it guards
    // against a transport that hangs, and is no pause of the system, so
    // QM_TIME_SCALE does not shrink it (at scale 0 it would fail every
    // request). Tests shorten it.
    static constexpr DWORD kDefaultRequestTimeLimitMs = 2000;
    static void SetRequestTimeLimitForTesting(DWORD milliseconds);

private:
    static BOOL FinishedResult(OVERLAPPED* overlapped, DWORD* transferred);
    struct Request;
    enum class End { Closed, Gone };

    // False when `limit` passed first.
    template <class Predicate>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done,
                   std::optional<std::chrono::steady_clock::time_point> limit = std::nullopt);
    void WakeWaiters();

    // The connection is read by one thread at a time (m_reading): a caller
    // waiting for its request's first answer while nobody reads, else the
    // reader thread, which reads only while the server holds a request.
    struct Frame {
        usbwire::AnswerHeader header{};
        std::vector<uint8_t> data;
    };
    enum class Received { Frame, TimedOut, Ended };
    // False when `limit` passed before the request's first answer.
    bool AwaitFirstAnswer(std::unique_lock<std::mutex>& lock, const Request& request,
                          std::chrono::steady_clock::time_point limit);
    void ReadAnswers();  // the reader thread
    bool ReaderHasWork() const;
    bool AnyPending() const;
    // Reads one answer frame, without the lock, by the thread that reads.
    Received Receive(Frame& frame, std::optional<std::chrono::steady_clock::time_point> limit);
    // Sets the socket's receive time-out, unless it is set already; false when it cannot be set.
    bool ReceiveTimeoutIs(DWORD milliseconds);
    // Takes a whole frame from m_inbox; false when it holds none yet.
    bool TakeFrame(Frame& frame, Received& received);
    // Hands the frame to its request, under the lock; false when it breaks the protocol.
    bool Dispatch(Frame& frame);
    void ConnectionEnded(std::unique_lock<std::mutex>& lock);
    void EndAll(End end);
    void Deliver(Request& request, BOOL ok, DWORD error, const uint8_t* data, DWORD size);
    std::vector<std::shared_ptr<Request>>::iterator FindRequest(uint32_t id);
    DWORD FailureFor(const Request& request) const;

    const int m_socket;
    const bool m_overlapped;
    std::mutex m_sendMutex;  // one request frame at a time on the wire

    std::mutex m_mutex;  // guards everything below and every OVERLAPPED of a pending request
    std::condition_variable m_changed;
    // Few at a time (a command and a status read): a vector beats a tree.
    std::vector<std::shared_ptr<Request>> m_requests;
    std::shared_ptr<Request> m_spare;  // an ended request's record, for the next one
    std::set<uint32_t> m_abandoned;  // timed out; their late answers are dropped
    uint32_t m_nextId = 1;
    bool m_closed = false;
    bool m_gone = false;
    bool m_reading = false;  // a thread reads the connection
    bool m_ending = false;   // the handle is being destroyed: the reader thread ends
    std::vector<DWORD> m_waiters;  // threads blocked in WaitUntil, woken on every change
    std::vector<uint8_t> m_inbox;  // bytes read and not yet taken; only the thread that reads uses it
    Frame m_frame;                 // the frame being handed out; only the thread that reads uses it
    DWORD m_receiveTimeoutMs = 0;  // the socket's receive time-out (0: none); only the thread that reads uses it
    std::condition_variable m_readerChanged;
    DWORD m_readerWaiting = 0;  // the reader thread while it waits for work

    std::thread m_reader;
};

}  // namespace qm::usb
