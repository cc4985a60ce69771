#pragma once
// The floor an idle client is held against: a plain thread, outside the
// platform, reading a device's status block over its own connection to the
// device's server, one request and its answer every period on an absolute
// deadline. Reports its own CPU time and context switches.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "bench/BarePeriodicThread.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/LocalSocketAddress.h"

namespace qm::bench {

class BareStatusPoller {
public:
    using Cost = BarePeriodicThread::Cost;

    BareStatusPoller(const std::filesystem::path& socket, long periodMs) : m_thread(periodMs, [this] { return Poll(); }) {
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

    void Start() { m_thread.Start(); }

    // Ends the thread; what it cost from Start on.
    Cost Stop() { return m_thread.Stop(); }

private:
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

    static constexpr uint32_t kBlockBytes = 64;

    int m_fd = -1;
    uint32_t m_id = 0;
    BarePeriodicThread m_thread;  // last: it stops before the socket goes
};

}  // namespace qm::bench
