#pragma once
// A tiny device server on the driver wire, for tests of the driver substitute
// and of the code right above it. It answers each request through a handler
// the test sets, can hold requests and complete them later, records every
// request, and can be unplugged.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Types.h"

namespace qm::test {

struct FakeRequest {
    uint32_t id = 0;
    DWORD code = 0;
    bool overlapped = false;
    DWORD outSize = 0;
    std::string in;
};

struct FakeAnswer {
    enum class Kind { Success, Failure, Hold, Pend } kind = Kind::Success;
    DWORD error = 0;   // for Failure
    std::string out;   // output bytes (also sent with a failure)

    static FakeAnswer Ok(std::string out = {}) { return {Kind::Success, 0, std::move(out)}; }
    static FakeAnswer Fail(DWORD error) { return {Kind::Failure, error, {}}; }
    // Overlapped requests: send a pending notice and hold the request.
    static FakeAnswer Pend() { return {Kind::Pend, 0, {}}; }
    // Hold the request without any answer (a synchronous request then waits).
    static FakeAnswer Hold() { return {Kind::Hold, 0, {}}; }
};

class FakeDevice {
public:
    using Handler = std::function<FakeAnswer(const FakeRequest&)>;

    // Serves <root>/devices/<class>/<instance>.sock with the given hardware id.
    FakeDevice(const GUID& interfaceClass, int instance, const std::string& hardwareId);
    ~FakeDevice();
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    // Runs on the connection's thread. The default answers every request with
    // success and no bytes.
    void SetHandler(Handler handler);

    // Waits (bounded) until `count` requests are held; false on time-out.
    bool WaitHeld(size_t count);
    // Answers the oldest held request; false when none is held.
    bool CompleteHeld(const FakeAnswer& answer);
    // Waits (bounded) until `count` requests have arrived in all.
    bool WaitRequests(size_t count);
    std::vector<FakeRequest> Requests();
    // Connections accepted so far (one per handle opened).
    size_t Connections();

    // Writes raw bytes on every open connection (to break the protocol).
    void SendRaw(const std::string& bytes);
    // Removes the socket, then drops every connection.
    void Unplug();

private:
    struct Connection;
    struct Held {
        std::shared_ptr<Connection> connection;
        uint32_t id;
        DWORD outSize;
    };

    void Accept();
    void Serve(std::shared_ptr<Connection> connection);
    static void Send(Connection& connection, uint32_t id, const FakeAnswer& answer, DWORD outSize);

    std::string m_socketPath;
    int m_listener = -1;
    std::thread m_acceptor;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Handler m_handler;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<std::thread> m_servers;
    std::deque<Held> m_held;
    std::vector<FakeRequest> m_requests;
    bool m_unplugged = false;
};

}  // namespace qm::test
