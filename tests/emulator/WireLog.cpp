#include "tests/emulator/WireLog.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/base/Clock.h"

namespace qm::emulator {

namespace {

// A client's bytes never break a log line: control bytes, bytes above ASCII
// and the backslash itself are written as escapes.
std::string Printable(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text.push_back(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text;
}

}  // namespace

std::unique_ptr<WireLog> WireLog::AppendTo(const std::filesystem::path& file) {
    std::FILE* out = std::fopen(file.c_str(), "a");
    if (out == nullptr) throw std::runtime_error("cannot open the log " + file.string() + ": " + std::strerror(errno));
    auto log = std::make_unique<WireLog>(out);
    log->m_owned = true;
    return log;
}

WireLog::~WireLog() {
    if (m_owned) std::fclose(m_out);
}

void WireLog::Command(int device, uint32_t connection, std::string_view text, bool taken) {
    Write(device, connection, taken ? "command" : "failed command", Printable(text));
}

void WireLog::Reply(int device, uint32_t connection, std::string_view line) {
    // The line end and the terminating NUL are the wire's, not the reply's.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '\0'))
        line.remove_suffix(1);
    Write(device, connection, "reply", Printable(line));
}

void WireLog::Status(int device, uint32_t connection, std::string_view block) {
    std::string hex;
    hex.reserve(block.size() * 3);
    for (const char c : block) {
        char byte[4];
        std::snprintf(byte, sizeof byte, hex.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
        hex += byte;
    }
    Write(device, connection, "status", hex);
}

void WireLog::Write(int device, uint32_t connection, std::string_view what, std::string_view text) {
    if (m_broken) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[128];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u device %d connection %u ", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, device, connection);
    std::string line = stamp;
    line.append(what);
    line.push_back(' ');
    line.append(text);
    line.push_back('\n');
    // One write per line, flushed at once: lines of several threads never
    // mix, and a reader sees each line as it happens (also after a kill).
    if (std::fwrite(line.data(), 1, line.size(), m_out) != line.size() || std::fflush(m_out) != 0) m_broken = true;
}

}  // namespace qm::emulator
