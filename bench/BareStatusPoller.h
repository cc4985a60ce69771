#pragma once
// The floor an idle client is held against: a plain thread, outside the
// platform, reading a device's status block over its own connection to the
// device's server, one request and its answer every period on an absolute
// deadline. Reports its own CPU time and context switches.
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/LocalSocketAddress.h"

namespace qm::bench {

class BareStatusPoller {
public:
    struct Cost {
        double m_cpu = 0;   // seconds of the thread's CPU time
        double m_wall = 0;  // seconds it ran
        long m_switches = 0;
        long m_polls = 0;
    };

    BareStatusPoller(const std::filesystem::path& socket, long periodMs) : m_periodNs(periodMs * 1'000'000) {
        usb::LocalSocketAddress address(socket);
        m_fd = address.IsValid() ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
        if (m_fd >= 0 && connect(m_fd, address.Address(), address.Length()) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~BareStatusPoller() {
        Stop();
        if (m_fd >= 0) close(m_fd);
    }
    BareStatusPoller(const BareStatusPoller&) = delete;
    BareStatusPoller& operator=(const BareStatusPoller&) = delete;

    bool Connected() const { return m_fd >= 0; }

    void Start() {
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }

    // Ends the thread; what it cost from Start on.
    Cost Stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_cost;
    }

private:
    void Run() {
        timespec due{};
        clock_gettime(CLOCK_MONOTONIC, &due);
        const timespec start = due;
        long polls = 0;
        bool ok = true;
        while (ok && !m_stop) {
            due.tv_nsec += m_periodNs;
            due.tv_sec += due.tv_nsec / 1'000'000'000;
            due.tv_nsec %= 1'000'000'000;
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
            }
            ok = Poll();
            ++polls;
        }
        timespec cpu{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        clock_gettime(CLOCK_MONOTONIC, &end);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        m_cost = {Seconds(cpu), Seconds(end) - Seconds(start), usage.ru_nvcsw + usage.ru_nivcsw, polls};
    }

    // One send of a status read and one receive of its answer.
    bool Poll() {
        usbwire::RequestHeader request{usbwire::kRequestMagic, ++m_id, IOCTL_QM_READ_STATUS, 0, kBlockBytes, 0};
        if (send(m_fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) return false;
        // The whole answer normally comes in one piece; the rest is read if it does not.
        uint8_t answer[sizeof(usbwire::AnswerHeader) + kBlockBytes];
        size_t have = 0;
        size_t want = sizeof(usbwire::AnswerHeader);
        while (have < want) {
            ssize_t n = recv(m_fd, answer + have, sizeof answer - have, 0);
            if (n <= 0) return false;
            have += static_cast<size_t>(n);
            if (want == sizeof(usbwire::AnswerHeader) && have >= want) {
                usbwire::AnswerHeader header;
                std::memcpy(&header, answer, sizeof header);
                if (header.outSize > kBlockBytes) return false;
                want += header.outSize;
            }
        }
        return true;
    }

    static double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

    static constexpr uint32_t kBlockBytes = 64;

    const long m_periodNs;
    int m_fd = -1;
    uint32_t m_id = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Cost m_cost;
};

}  // namespace qm::bench
