#pragma once
// What reached the emulated devices and what they sent back, one line each
// with the wall-clock time: the commands received, the reply lines handed
// out and the status blocks served. For a person, or a program outside,
// watching a client talk to the devices. An emulator without a log formats
// nothing.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace qm::emulator {

class WireLog {
public:
    // Writes to a stream the caller keeps open (standard error).
    explicit WireLog(std::FILE* out) : m_out(out) {}
    // Appends to a file, so an earlier run's lines are kept; throws
    // std::runtime_error when the file cannot be opened.
    static std::unique_ptr<WireLog> AppendTo(const std::filesystem::path& file);
    ~WireLog();
    WireLog(const WireLog&) = delete;
    WireLog& operator=(const WireLog&) = delete;

    // `device` counts the emulator's devices from 1 in the order they were
    // added, `connection` a device's connections from 1. A command whose
    // send was made to fail is a "failed command", so no command text can
    // pass for one. A log that can no longer be written (a closed pipe, a
    // full disk) is given up; the devices go on.
    void Command(int device, uint32_t connection, std::string_view text, bool taken);
    void Reply(int device, uint32_t connection, std::string_view line);
    void Status(int device, uint32_t connection, std::string_view block);

private:
    void Write(int device, uint32_t connection, std::string_view what, std::string_view text);

    std::FILE* m_out;
    bool m_owned = false;
    std::atomic<bool> m_broken{false};
};

}  // namespace qm::emulator
