#pragma once
// Files that are no regular files, for the readers that must refuse them at
// once: a FIFO nobody writes (an open for reading waits for a writer for
// ever) and a socket (which cannot be opened at all).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qm::test {

inline void MakeFifo(const std::filesystem::path& at) {
    ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0) << std::strerror(errno);
}

// A socket bound at `at`; its file stays when the socket is closed. Bound
// through its folder's descriptor, since a socket's path is short.
inline void MakeSocketFile(const std::filesystem::path& at) {
    const int folder = ::open(at.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << std::strerror(errno);
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + at.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, name.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int bound = fd < 0 ? -1 : ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::close(folder);
    ASSERT_EQ(bound, 0) << std::strerror(error);
}

// Watches a FIFO while the code under test reads it. A reader still in its
// open after `realSeconds` is let go (the writing end opened and closed, so
// it reads an empty file) and Released() tells so: the test fails instead of
// hanging. The watch ends with the guard.
class FifoGuard {
public:
    explicit FifoGuard(std::filesystem::path fifo, double realSeconds = 10)
        : m_fifo(std::move(fifo)), m_thread([this, realSeconds] { Watch(realSeconds); }) {}
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool Released() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }

private:
    void Watch(double realSeconds) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto patience = std::chrono::duration<double>(realSeconds);
        while (!m_changed.wait_for(lock, patience, [this] { return m_done; })) {
            // Opens only while a reader waits in its open; none yet: look again later.
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            ::close(fd);
            m_released = true;
        }
    }

    const std::filesystem::path m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

}  // namespace qm::test
