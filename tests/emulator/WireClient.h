#pragma once
// A bare client of the device wire for the emulator's own tests: framed
// requests out, answers back by id, every wait bounded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace qm::emulator::test {

inline constexpr std::chrono::milliseconds kWireTimeout{10000};

class WireClient {
public:
    struct Answer {
        uint32_t ok;
        DWORD lastError;
        std::string data;
    };

    explicit WireClient(const std::filesystem::path& socketPath);
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    void Close();

    // Bytes as they are, for peers that do not keep to the wire.
    bool SendRaw(std::string_view bytes);
    uint32_t Submit(DWORD controlCode, uint32_t flags, std::string_view input, uint32_t outSize);
    // The next answer of that request (a pending notice, then the final
    // answer); nullopt when it does not come in time or the connection drops.
    std::optional<Answer> Await(uint32_t id, std::chrono::milliseconds timeout = kWireTimeout);
    std::optional<Answer> Call(DWORD controlCode, std::string_view input, uint32_t outSize, uint32_t flags = 0);
    // Whether the server dropped the connection (waits at most the time-out).
    bool WaitForDrop(std::chrono::milliseconds timeout = kWireTimeout);

    std::optional<Answer> SendCommand(std::string_view command);
    std::optional<Answer> ReadReply(uint32_t outSize = 120);
    // Reads until a line is there or `attempts` reads failed; the line up to its NUL.
    std::optional<std::string> ReadLine(int attempts = 1, uint32_t outSize = 120);

private:
    bool ReceiveSome(std::chrono::steady_clock::time_point deadline);
    bool TakeAnswer(uint32_t id, Answer& answer);

    int m_fd = -1;
    uint32_t m_nextId = 1;
    bool m_dropped = false;
    std::string m_input;
    std::multimap<uint32_t, Answer> m_answers;
};

}  // namespace qm::emulator::test
