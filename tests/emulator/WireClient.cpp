/*
 * Speaks the device wire as a client over a Unix stream socket. Submit sends a request and returns
 * its id without waiting; Await reads until the answer with that id is there, so several requests
 * can be open at once and collected in another order. ReceiveSome turns the byte stream into
 * answers kept by id and sets m_dropped when the connection ends or a header is bad, after which
 * nothing more is read. Without a connection the waiting calls return nullopt.
 */
#include "tests/emulator/WireClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"

namespace qm::emulator::test {

using namespace qm::usbwire;

WireClient::WireClient(const std::filesystem::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = socketPath.string();
    // The path and its terminating zero must fit into sun_path; a longer one leaves the client
    // unconnected rather than being cut short.
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
}

WireClient::~WireClient() { Close(); }

void WireClient::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

bool WireClient::SendRaw(std::string_view bytes) {
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
        // into an error instead of SIGPIPE.
        ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_dropped = true;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

uint32_t WireClient::Submit(DWORD controlCode, uint32_t flags, std::string_view input, uint32_t outSize) {
    uint32_t id = m_nextId++;
    RequestHeader header{kRequestMagic, id, controlCode, flags, outSize, static_cast<uint32_t>(input.size())};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(input);
    // The result is not passed on: a failed send sets m_dropped, and Await then returns nullopt
    // for this id.
    SendRaw(bytes);
    return id;
}

// True means that calling again is worthwhile, even if no answer is complete yet; false ends the
// wait, as on a passed deadline or a lost connection.
bool WireClient::ReceiveSome(std::chrono::steady_clock::time_point deadline) {
    if (m_fd < 0 || m_dropped) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd fd{m_fd, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready <= 0) return ready < 0 && errno == EINTR;
    char buffer[4096];
    ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
        m_dropped = true;
        return false;
    }
    m_input.append(buffer, static_cast<std::size_t>(n));
    while (m_input.size() >= sizeof(AnswerHeader)) {
        AnswerHeader header;
        std::memcpy(&header, m_input.data(), sizeof header);
        if (header.magic != kAnswerMagic) {
            m_dropped = true;
            return false;
        }
        // An answer that has arrived in part stays in m_input until later bytes complete it.
        if (m_input.size() < sizeof header + header.outSize) break;
        m_answers.emplace(header.id, Answer{header.ok, header.lastError, m_input.substr(sizeof header, header.outSize)});
        m_input.erase(0, sizeof header + header.outSize);
    }
    return true;
}

bool WireClient::TakeAnswer(uint32_t id, Answer& answer) {
    auto it = m_answers.find(id);
    if (it == m_answers.end()) return false;
    answer = std::move(it->second);
    m_answers.erase(it);
    return true;
}

std::optional<WireClient::Answer> WireClient::Await(uint32_t id, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    Answer answer;
    while (!TakeAnswer(id, answer))
        if (!ReceiveSome(deadline)) return std::nullopt;
    return answer;
}

std::optional<WireClient::Answer> WireClient::Call(DWORD controlCode, std::string_view input, uint32_t outSize,
                                                   uint32_t flags) {
    return Await(Submit(controlCode, flags, input, outSize));
}

bool WireClient::WaitForDrop(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReceiveSome(deadline)) {
    }
    return m_dropped;
}

std::optional<WireClient::Answer> WireClient::SendCommand(std::string_view command) {
    return Call(IOCTL_QM_WRITE_COMMAND, command, 0);
}

std::optional<WireClient::Answer> WireClient::ReadReply(uint32_t outSize) {
    return Call(IOCTL_QM_READ_REPLY, {}, outSize);
}

// An unsuccessful answer uses up an attempt; a missing one ends the loop at once. The line stops
// at the first zero byte, or with the data if there is none.
std::optional<std::string> WireClient::ReadLine(int attempts, uint32_t outSize) {
    for (int i = 0; i < attempts; ++i) {
        auto answer = ReadReply(outSize);
        if (!answer) return std::nullopt;
        if (answer->ok == kAnswerSuccess) return answer->data.substr(0, answer->data.find('\0'));
    }
    return std::nullopt;
}

}  // namespace qm::emulator::test
