/*
 * Plays the device end of the driver wire on a Unix stream socket. One thread accepts connections
 * and starts a serving thread for each; that thread reads requests, records them, asks the handler
 * and sends the answer or parks the request until the test completes it. m_mutex guards the state
 * shared between these threads and the test, and a mutex in each connection keeps its answers
 * whole. Unplugging shuts the sockets down, which makes the threads return so that the destructor
 * can join them.
 */
#include "tests/platform/usb/FakeDevice.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/usb/DevicePath.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/LocalSocketAddress.h"

namespace qm::test {
namespace {

constexpr auto kBound = std::chrono::seconds(20);  // no wait of a test is unbounded

// A stream may deliver a message in pieces, so this loops until size bytes are there. False means
// an error or the end of the stream, possibly with part of the data already stored.
bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WriteAll(int fd, const void* data, size_t size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a client that has closed its end would raise SIGPIPE
        // and kill the test process.
        ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

// Shared by the connection list, the serving thread and held requests. The descriptor is closed
// when the last of them lets go, so its number cannot be reused while one may still write to it.
struct FakeDevice::Connection {
    explicit Connection(int socket) : fd(socket) {}
    ~Connection() { close(fd); }
    const int fd;
    std::mutex sendMutex;
};

FakeDevice::FakeDevice(const GUID& interfaceClass, int instance, const std::string& hardwareId) {
    m_handler = [](const FakeRequest&) { return FakeAnswer::Ok(); };
    std::filesystem::create_directories(usb::DeviceClassFolder(interfaceClass));
    // The temporary stream closes at the end of the statement, so the id is on disk before the
    // socket appears.
    std::ofstream(usb::DeviceHardwareIdPath(interfaceClass, instance)) << hardwareId << "\n";
    m_socketPath = usb::DeviceSocketPath(interfaceClass, instance).string();
    usb::LocalSocketAddress address(m_socketPath);
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || !address.IsValid() || bind(m_listener, address.Address(), address.Length()) != 0 ||
        listen(m_listener, 16) != 0)
        throw std::runtime_error("cannot serve " + m_socketPath);
    // Started in the body, when all members exist: Accept uses the mutex and lists that are
    // declared after m_acceptor.
    m_acceptor = std::thread([this] { Accept(); });
}

FakeDevice::~FakeDevice() {
    Unplug();
    // The acceptor goes first because it adds to m_servers; after that the list is final.
    m_acceptor.join();
    std::vector<std::thread> servers;
    {
        // The lock is dropped before the joins, since a serving thread may need m_mutex to finish.
        std::lock_guard lock(m_mutex);
        servers.swap(m_servers);
    }
    for (std::thread& server : servers) server.join();
    close(m_listener);
}

void FakeDevice::SetHandler(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void FakeDevice::Accept() {
    for (;;) {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // the listener was shut down
        }
        // One lock covers both the test of m_unplugged and the insertion. Unplug therefore either
        // finds the new connection in the list or has set the flag seen here.
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            close(fd);
            return;
        }
        auto connection = std::make_shared<Connection>(fd);
        m_connections.push_back(connection);
        m_servers.emplace_back([this, connection] { Serve(connection); });
    }
}

void FakeDevice::Serve(std::shared_ptr<Connection> connection) {
    for (;;) {
        usbwire::RequestHeader header{};
        // The size is checked before a buffer of that length is allocated. A bad header ends this
        // connection only.
        if (!ReadAll(connection->fd, &header, sizeof header) || header.magic != usbwire::kRequestMagic ||
            header.inSize > usbwire::kMaxPayload)
            return;
        FakeRequest request{header.id, header.controlCode, (header.flags & usbwire::kFlagOverlapped) != 0,
                            header.outSize, std::string(header.inSize, '\0')};
        if (header.inSize && !ReadAll(connection->fd, request.in.data(), header.inSize)) return;
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            handler = m_handler;
            m_changed.notify_all();
        }
        // Runs on a copy and without the lock, so a handler may block or call back into the
        // device, and SetHandler may replace it meanwhile.
        FakeAnswer answer = handler(request);
        if (answer.kind == FakeAnswer::Kind::Hold || answer.kind == FakeAnswer::Kind::Pend) {
            // Sent before the request is queued; otherwise CompleteHeld could send the final
            // answer ahead of the notice.
            if (answer.kind == FakeAnswer::Kind::Pend) Send(*connection, header.id, answer, 0);
            std::lock_guard lock(m_mutex);
            m_held.push_back({connection, header.id, header.outSize});
            m_changed.notify_all();
            continue;
        }
        Send(*connection, header.id, answer, header.outSize);
    }
}

void FakeDevice::Send(Connection& connection, uint32_t id, const FakeAnswer& answer, DWORD outSize) {
    // Never sends more than the caller's buffer takes: 70 bytes for a 64-byte buffer go out as 64.
    std::string out = answer.out.substr(0, outSize);
    uint32_t ok = answer.kind == FakeAnswer::Kind::Success ? usbwire::kAnswerSuccess
                  : answer.kind == FakeAnswer::Kind::Pend  ? usbwire::kAnswerPending
                                                           : usbwire::kAnswerFailure;
    usbwire::AnswerHeader header{usbwire::kAnswerMagic, id, ok, answer.error, static_cast<uint32_t>(out.size())};
    std::lock_guard lock(connection.sendMutex);
    WriteAll(connection.fd, &header, sizeof header);
    WriteAll(connection.fd, out.data(), out.size());
}

// Counts requests held at this moment, so completed ones no longer count; WaitRequests counts all
// arrivals.
bool FakeDevice::WaitHeld(size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kBound, [&] { return m_held.size() >= count; });
}

bool FakeDevice::CompleteHeld(const FakeAnswer& answer) {
    Held held;
    {
        std::lock_guard lock(m_mutex);
        if (m_held.empty()) return false;
        held = m_held.front();
        m_held.pop_front();
    }
    Send(*held.connection, held.id, answer, held.outSize);
    return true;
}

bool FakeDevice::WaitRequests(size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kBound, [&] { return m_requests.size() >= count; });
}

std::vector<FakeRequest> FakeDevice::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t FakeDevice::Connections() {
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}

void FakeDevice::SendRaw(const std::string& bytes) {
    // Lock order is m_mutex, then sendMutex. Send takes only the second, so the two cannot
    // deadlock.
    std::lock_guard lock(m_mutex);
    for (auto& connection : m_connections) {
        std::lock_guard sendLock(connection->sendMutex);
        WriteAll(connection->fd, bytes.data(), bytes.size());
    }
}

void FakeDevice::Unplug() {
    std::lock_guard lock(m_mutex);
    if (m_unplugged) return;
    m_unplugged = true;
    // The path goes first, so a client that notices the drop can no longer connect again.
    unlink(m_socketPath.c_str());
    shutdown(m_listener, SHUT_RDWR);
    // Shutdown wakes the blocked reads but keeps the descriptors valid for the threads still using
    // them.
    for (auto& connection : m_connections) shutdown(connection->fd, SHUT_RDWR);
    m_held.clear();
}

}  // namespace qm::test
