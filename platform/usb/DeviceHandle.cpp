#include "platform/usb/DeviceHandle.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/base/Errors.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/LocalSocketAddress.h"

namespace qm::usb {

struct DeviceHandle::Request {
    enum class State {
        Sent,      // waiting for the server's first answer
        Pending,   // the server holds it; the reader thread delivers the answer
        Answered,  // the issuing call delivers the answer
        Done,      // delivered to the caller's OVERLAPPED
    };
    uint32_t id = 0;
    OVERLAPPED* overlapped = nullptr;  // set for overlapped requests
    uint8_t* out = nullptr;
    DWORD outSize = 0;
    State state = State::Sent;
    BOOL ok = FALSE;
    DWORD error = ERROR_SUCCESS;
    DWORD size = 0;  // of the answer, once answered: already in `out`
};

namespace {

std::atomic<DWORD> g_requestTimeLimitMs{DeviceHandle::kDefaultRequestTimeLimitMs};

std::atomic_ref<ULONG_PTR> Status(OVERLAPPED* overlapped) { return std::atomic_ref<ULONG_PTR>(overlapped->Internal); }

// The Internal field of a finished OVERLAPPED: 0 or the error code.
ULONG_PTR CompletionStatus(BOOL ok, DWORD error) { return ok ? 0 : (error ? error : ERROR_GEN_FAILURE); }

bool WriteAll(int socket, const void* data, size_t size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = send(socket, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::shared_ptr<DeviceHandle> DeviceHandle::Connect(const std::filesystem::path& socketPath, bool overlapped,
                                                    DWORD& error) {
    LocalSocketAddress address(socketPath);
    if (!address.IsValid()) {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ERROR_TOO_MANY_OPEN_FILES;
        return nullptr;
    }
    int rc;
    do {
        rc = connect(fd, address.Address(), address.Length());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // A socket file nobody serves is a device that has gone.
        error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        close(fd);
        return nullptr;
    }
    auto handle = std::make_shared<DeviceHandle>(fd, overlapped);
    handle->m_reader = std::thread([raw = handle.get()] { raw->ReadAnswers(); });
    return handle;
}

DeviceHandle::DeviceHandle(int socket, bool overlapped) : m_socket(socket), m_overlapped(overlapped) {}

DeviceHandle::~DeviceHandle() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        WakeWaiters();
    }
    shutdown(m_socket, SHUT_RDWR);
    if (m_reader.joinable()) m_reader.join();
    close(m_socket);
}

void DeviceHandle::OnHandleClosed() {
    EndAll(End::Closed);
    shutdown(m_socket, SHUT_RDWR);
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

DWORD DeviceHandle::FailureFor(const Request& request) const {
    if (m_closed) return ERROR_OPERATION_ABORTED;
    return request.overlapped ? ERROR_CRC : ERROR_ACCESS_DENIED;
}

void DeviceHandle::SetRequestTimeLimitForTesting(DWORD milliseconds) { g_requestTimeLimitMs.store(milliseconds); }

template <class Predicate>
bool DeviceHandle::WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done,
                             std::optional<std::chrono::steady_clock::time_point> limit) {
    if (done()) return true;
    DWORD self = quiescence::RegisterCurrentThread();
    m_waiters.push_back(self);
    bool met = true;
    {
        BlockedScope blocked;
        for (;;) {
            if (limit) {
                if (m_changed.wait_until(lock, *limit) == std::cv_status::timeout && !done()) {
                    met = false;
                    break;
                }
            } else {
                m_changed.wait(lock);
            }
            if (done()) break;
            blocked.Rearm();
        }
    }
    m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), self));
    return met;
}

void DeviceHandle::WakeWaiters() {
    // Every thread waiting on m_changed is in m_waiters.
    if (!m_waiters.empty()) {
        for (DWORD thread : m_waiters) quiescence::WakeThread(thread);
        m_changed.notify_all();
    }
    // The reader thread has a wait of its own: it is woken only when it has
    // something to do, not at every answer a caller reads.
    if (m_readerWaiting != 0 && ReaderHasWork()) {
        quiescence::WakeThread(m_readerWaiting);
        m_readerChanged.notify_one();
    }
}

BOOL DeviceHandle::IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                             OVERLAPPED* overlapped) {
    if (!m_overlapped) overlapped = nullptr;
    if (returned) *returned = 0;
    if ((!in && inSize) || (!out && outSize) || inSize > usbwire::kMaxPayload) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (overlapped && overlapped->hEvent) ResetEvent(overlapped->hEvent);
    std::shared_ptr<Request> request;
    {
        std::lock_guard lock(m_mutex);
        // The last ended request's record is nobody's any more: taken again, it saves an allocation.
        request = m_spare ? std::move(m_spare) : std::make_shared<Request>();
        *request = Request{};
        request->overlapped = overlapped;
        request->out = static_cast<uint8_t*>(out);
        request->outSize = std::min(outSize, usbwire::kMaxPayload);
        if (m_closed || m_gone) {
            SetLastError(FailureFor(*request));
            return FALSE;
        }
        request->id = m_nextId++;
        if (overlapped) {
            overlapped->InternalHigh = 0;
            Status(overlapped).store(STATUS_PENDING);
        }
        m_requests.push_back(request);
    }

    usbwire::RequestHeader header{usbwire::kRequestMagic, request->id, code,
                                  overlapped ? usbwire::kFlagOverlapped : 0u, request->outSize, inSize};
    bool sent;
    {
        std::lock_guard lock(m_sendMutex);
        sent = WriteAll(m_socket, &header, sizeof header) && (inSize == 0 || WriteAll(m_socket, in, inSize));
    }
    // A connection that cannot take the request has ended: the reader thread
    // sees the end and fails every request, this one included.
    if (!sent) shutdown(m_socket, SHUT_RDWR);

    std::unique_lock lock(m_mutex);
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_requestTimeLimitMs.load());
    if (!AwaitFirstAnswer(lock, *request, limit)) {
        if (auto it = FindRequest(request->id); it != m_requests.end()) m_requests.erase(it);
        m_abandoned.insert(request->id);
        if (overlapped) {
            Status(overlapped).store(ERROR_SEM_TIMEOUT);
            if (overlapped->hEvent) SetEvent(overlapped->hEvent);
        }
        SetLastError(ERROR_SEM_TIMEOUT);
        return FALSE;
    }
    if (request->state != Request::State::Answered) {
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    // Answered: out of the list, and its answer is in `out`; the record is ours alone.
    const BOOL ok = request->ok;
    const DWORD error = request->error;
    const DWORD size = request->size;
    m_spare = std::move(request);
    lock.unlock();
    if (returned) *returned = size;
    if (overlapped) {
        overlapped->InternalHigh = size;
        Status(overlapped).store(CompletionStatus(ok, error));
        if (overlapped->hEvent) SetEvent(overlapped->hEvent);
    }
    if (!ok) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

std::vector<std::shared_ptr<DeviceHandle::Request>>::iterator DeviceHandle::FindRequest(uint32_t id) {
    return std::find_if(m_requests.begin(), m_requests.end(), [id](const auto& request) { return request->id == id; });
}

BOOL DeviceHandle::OverlappedResult(OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_lock lock(m_mutex);
    auto finished = [&] { return Status(overlapped).load() != STATUS_PENDING; };
    if (!finished()) {
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        bool known = std::any_of(m_requests.begin(), m_requests.end(),
                                 [&](const auto& request) { return request->overlapped == overlapped; });
        if (!known) {  // not a request of this handle: it would never complete
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        WaitUntil(lock, finished);
    }
    return FinishedResult(overlapped, transferred);
}

BOOL DeviceHandle::RecordedResult(OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Status(overlapped).load() == STATUS_PENDING) {
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        // The closing thread ends every request of the handle and signals
        // its event; without an event nothing would say when that happened.
        if (!overlapped->hEvent) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        while (Status(overlapped).load() == STATUS_PENDING)
            if (WaitForSingleObject(overlapped->hEvent, INFINITE) != WAIT_OBJECT_0) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
    }
    return FinishedResult(overlapped, transferred);
}

BOOL DeviceHandle::FinishedResult(OVERLAPPED* overlapped, DWORD* transferred) {
    if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    ULONG_PTR status = Status(overlapped).load();
    if (status != 0) {
        SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    return TRUE;
}

void DeviceHandle::Deliver(Request& request, BOOL ok, DWORD error, const uint8_t* data, DWORD size) {
    if (size) std::memcpy(request.out, data, size);
    request.overlapped->InternalHigh = size;
    Status(request.overlapped).store(CompletionStatus(ok, error));
    request.state = Request::State::Done;
    if (request.overlapped->hEvent) SetEvent(request.overlapped->hEvent);
}

void DeviceHandle::EndAll(End end) {
    std::lock_guard lock(m_mutex);
    if (end == End::Closed)
        m_closed = true;
    else
        m_gone = true;
    for (auto& request : m_requests) {
        DWORD error = FailureFor(*request);
        if (request->state == Request::State::Sent) {
            request->ok = FALSE;
            request->error = error;
            request->state = Request::State::Answered;
        } else {
            Deliver(*request, FALSE, error, nullptr, 0);
        }
    }
    m_requests.clear();
    WakeWaiters();
}

bool DeviceHandle::AnyPending() const {
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [](const auto& request) { return request->state == Request::State::Pending; });
}

bool DeviceHandle::AwaitFirstAnswer(std::unique_lock<std::mutex>& lock, const Request& request,
                                    std::chrono::steady_clock::time_point limit) {
    for (;;) {
        if (request.state != Request::State::Sent) return true;
        if (m_reading) {
            // Another thread reads the connection: it hands this answer over,
            // or gives the reading up to us.
            if (!WaitUntil(lock, [&] { return request.state != Request::State::Sent || !m_reading; }, limit))
                return false;
            continue;
        }
        // Nobody reads: read our own answer, handing out whatever comes before it.
        m_reading = true;
        lock.unlock();
        Received received = Receive(m_frame, limit);
        lock.lock();
        // Still ours to use until the lock is let go: nobody reads before.
        m_reading = false;
        if (received == Received::Frame && !Dispatch(m_frame)) received = Received::Ended;
        if (received == Received::Ended) ConnectionEnded(lock);
        // Someone else may have to read now (a waiting caller, or the reader
        // thread for a request the server holds).
        WakeWaiters();
        if (received == Received::TimedOut && request.state == Request::State::Sent) return false;
    }
}

bool DeviceHandle::ReaderHasWork() const { return m_ending || m_closed || m_gone || (!m_reading && AnyPending()); }

void DeviceHandle::ReadAnswers() {
    const DWORD self = quiescence::RegisterCurrentThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Only requests the server holds need this thread: the callers read
        // the answers they wait for themselves.
        if (!ReaderHasWork()) {
            m_readerWaiting = self;
            {
                BlockedScope blocked;
                for (;;) {
                    m_readerChanged.wait(lock);
                    if (ReaderHasWork()) break;
                    blocked.Rearm();
                }
            }
            m_readerWaiting = 0;
        }
        if (m_ending || m_closed || m_gone) return;
        m_reading = true;
        lock.unlock();
        Received received = Receive(m_frame, std::nullopt);
        lock.lock();
        m_reading = false;
        if (received != Received::Frame || !Dispatch(m_frame)) ConnectionEnded(lock);
        WakeWaiters();
    }
}

void DeviceHandle::ConnectionEnded(std::unique_lock<std::mutex>& lock) {
    // The server went away or broke the protocol: the device is gone.
    lock.unlock();
    shutdown(m_socket, SHUT_RDWR);
    EndAll(End::Gone);
    lock.lock();
}

bool DeviceHandle::TakeFrame(Frame& frame, Received& received) {
    usbwire::AnswerHeader header;
    if (m_inbox.size() < sizeof header) return false;
    std::memcpy(&header, m_inbox.data(), sizeof header);
    if (header.magic != usbwire::kAnswerMagic || header.outSize > usbwire::kMaxPayload) {
        received = Received::Ended;
        return true;
    }
    const size_t size = sizeof header + header.outSize;
    if (m_inbox.size() < size) return false;
    frame.header = header;
    frame.data.assign(m_inbox.begin() + sizeof header, m_inbox.begin() + static_cast<std::ptrdiff_t>(size));
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(size));
    received = Received::Frame;
    return true;
}

bool DeviceHandle::ReceiveTimeoutIs(DWORD milliseconds) {
    if (m_receiveTimeoutMs == milliseconds) return true;
    timeval timeout{static_cast<time_t>(milliseconds / 1000), static_cast<suseconds_t>(milliseconds % 1000) * 1000};
    if (setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return false;
    m_receiveTimeoutMs = milliseconds;
    return true;
}

DeviceHandle::Received DeviceHandle::Receive(Frame& frame,
                                             std::optional<std::chrono::steady_clock::time_point> limit) {
    uint8_t bytes[4096];
    // What one receive brought: bytes (kept), nothing yet (a time-out or an
    // interruption, tried again), or the connection's end (false).
    auto kept = [&](ssize_t n) {
        if (n > 0) {
            m_inbox.insert(m_inbox.end(), bytes, bytes + n);
            return true;
        }
        return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
    };
    for (;;) {
        Received received;
        if (TakeFrame(frame, received)) return received;
        int timeout = -1;
        if (limit) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*limit - std::chrono::steady_clock::now());
            // Right after a request, nearly its whole time limit is left: one
            // blocking receive with the limit as the socket's time-out waits
            // and reads in one call, at most two milliseconds past the limit.
            const DWORD whole = g_requestTimeLimitMs.load();
            if (left.count() + 1 >= static_cast<std::chrono::milliseconds::rep>(whole) && whole > 0 &&
                ReceiveTimeoutIs(whole)) {
                ssize_t n;
                {
                    BlockedScope blocked;
                    n = recv(m_socket, bytes, sizeof bytes, 0);
                }
                // A time-out is judged against the limit on the next round.
                if (!kept(n)) return Received::Ended;
                continue;
            }
            // Past the limit, what has already arrived is still taken.
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT32_MAX));
        }
        // The wait first: an answer is read right after its request went
        // out, and has hardly ever arrived yet.
        pollfd ready{m_socket, POLLIN, 0};
        int rc;
        {
            BlockedScope blocked;
            rc = poll(&ready, 1, timeout);
        }
        if (rc == 0) return Received::TimedOut;
        if (rc < 0) {
            if (errno != EINTR) return Received::Ended;
            continue;
        }
        // Whatever has arrived, in one call.
        if (!kept(recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT))) return Received::Ended;
    }
}

bool DeviceHandle::Dispatch(Frame& frame) {
    const usbwire::AnswerHeader& header = frame.header;
    auto it = FindRequest(header.id);
    if (it == m_requests.end()) {
        // A request that timed out gets its answer late, or after close
        // nothing is expected any more; anything else breaks the protocol.
        if (m_abandoned.count(header.id)) {
            if (header.ok != usbwire::kAnswerPending) m_abandoned.erase(header.id);
            return true;
        }
        return m_closed;
    }
    std::shared_ptr<Request> request = *it;
    if (header.ok == usbwire::kAnswerPending) {
        if (!request->overlapped || request->state != Request::State::Sent || header.outSize) return false;
        request->state = Request::State::Pending;
        WakeWaiters();
        return true;
    }
    if ((header.ok != usbwire::kAnswerSuccess && header.ok != usbwire::kAnswerFailure) ||
        header.outSize > request->outSize)
        return false;
    m_requests.erase(it);
    BOOL ok = header.ok == usbwire::kAnswerSuccess;
    if (request->state == Request::State::Sent) {
        // Its caller waits for this answer, its buffer with it.
        if (header.outSize) std::memcpy(request->out, frame.data.data(), header.outSize);
        request->ok = ok;
        request->error = header.lastError;
        request->size = header.outSize;
        request->state = Request::State::Answered;
    } else {
        Deliver(*request, ok, header.lastError, frame.data.data(), header.outSize);
    }
    WakeWaiters();
    return true;
}

}  // namespace qm::usb
