/*
 * Runs the emulated devices on one I/O thread that sleeps in poll over their listening sockets and
 * connections. The mutex guards the device list, the log and the stop flag. A caller changes state
 * under it and then writes to an eventfd, which makes the thread leave poll and rebuild its
 * descriptor list. The wait is also bounded by the earliest moment at which a device has motion
 * due.
 */
#include "tests/emulator/Emulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/base/Clock.h"
#include "platform/base/SystemRoot.h"

namespace qm::emulator {

Emulator::Emulator() : Emulator(qm::SystemRoot()) {}

Emulator::Emulator(std::filesystem::path root) : m_root(std::move(root)) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) throw std::runtime_error("emulator: cannot create its wake-up event");
    // The thread starts last because Run polls the wake-up descriptor from its first round; a
    // throw above leaves no thread to join.
    m_thread = std::thread([this] { Run(); });
}

Emulator::~Emulator() {
    {
        // The lock must be released before the join: Run takes the same mutex to see the stop
        // flag, so holding it would deadlock.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    for (auto& device : m_devices) device->ShutDownLocked();
    m_devices.clear();
    close(m_wakeFd);
}

EmulatedDevice& Emulator::AddDevice(EmulatedDeviceConfig config) {
    std::unique_lock lock(m_mutex);
    for (const auto& device : m_devices)
        if (device->InterfaceClass() == config.interfaceClass && device->Instance() == config.instance)
            throw std::runtime_error("emulator: a device with this class and instance exists already");
    auto device = std::make_unique<EmulatedDevice>(*this, std::move(config));
    device->m_number = static_cast<int>(m_devices.size()) + 1;
    // Plugging comes before the device joins the list, so if it throws, the list is unchanged and
    // the device is destroyed here.
    device->PlugLocked();
    m_devices.push_back(std::move(device));
    // The list holds pointers to devices, so this reference stays valid when later additions make
    // the vector grow.
    EmulatedDevice& added = *m_devices.back();
    lock.unlock();
    Wake();
    return added;
}

std::vector<EmulatedDevice*> Emulator::Devices() const {
    std::lock_guard lock(m_mutex);
    std::vector<EmulatedDevice*> devices;
    for (const auto& device : m_devices) devices.push_back(device.get());
    return devices;
}

void Emulator::SetLog(std::unique_ptr<WireLog> log) {
    std::lock_guard lock(m_mutex);
    m_log = std::move(log);
}

void Emulator::Wake() {
    uint64_t one = 1;
    ssize_t n = write(m_wakeFd, &one, sizeof one);
    (void)n;  // a full counter already wakes the thread
}

namespace {

// A manual clock moves only when a test advances it, which wakes nobody here:
// look again this often (real time) while something moves.
constexpr int kManualClockRecheckMs = 5;

}  // namespace

int Emulator::RealWaitMs(int64_t dueNs) {
    if (clock::IsManual()) return kManualClockRecheckMs;
    const int64_t left = dueNs - clock::NowNs();
    if (left <= 0) return 0;
    // Virtual time runs at the real rate at scale 0.
    const double scale = clock::Scale() > 0 ? clock::Scale() : 1.0;
    // Rounds up so the thread does not wake before the due time: 2,500,000 ns left at scale 1 is
    // 2.5 ms and waits 3. The upper bound of 1,000,000 ms keeps the value within an int; a longer
    // wait is simply worked out again next round.
    return static_cast<int>(std::clamp(std::ceil(static_cast<double>(left) * scale / 1e6), 1.0, 1e6));
}

bool Emulator::OnIoThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

void Emulator::Run() {
    struct Target {
        EmulatedDevice* device;
        EmulatedDevice::Connection* connection;  // null: the device's listening socket
    };
    std::vector<pollfd> fds;
    std::vector<Target> targets;
    for (;;) {
        fds.clear();
        targets.clear();
        std::optional<int64_t> motionDue;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            fds.push_back({m_wakeFd, POLLIN, 0});
            // Keeps both vectors aligned by index; slot 0 is the wake-up descriptor and has no
            // device.
            targets.push_back({nullptr, nullptr});
            for (auto& device : m_devices) {
                // Closing and sweeping come before the pointers are collected, so this round's
                // targets do not include connections removed here.
                device->CloseRequestedConnections();
                device->SweepClosedConnections();
                if (auto due = device->MotionDueLocked(); due && (!motionDue || *due < *motionDue)) motionDue = due;
                if (device->m_listenFd >= 0) {
                    fds.push_back({device->m_listenFd, POLLIN, 0});
                    targets.push_back({device.get(), nullptr});
                }
                for (auto& connection : device->m_connections) {
                    short events = POLLIN;
                    // A socket with room to send is writable at once, so asking for this without
                    // queued output would make the loop spin.
                    if (!connection->output.empty()) events |= POLLOUT;
                    fds.push_back({connection->fd, events, 0});
                    targets.push_back({device.get(), connection.get()});
                }
            }
        }
        // Polls without the mutex so that other threads can change devices meanwhile; what comes
        // back is therefore checked again under the lock.
        int ready = poll(fds.data(), fds.size(), motionDue ? RealWaitMs(*motionDue) : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        std::lock_guard lock(m_mutex);
        if (fds[0].revents) {
            // Reading resets the counter, however many wakes it gathered; otherwise the next poll
            // would return immediately.
            uint64_t count;
            ssize_t n = read(m_wakeFd, &count, sizeof count);
            (void)n;
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            EmulatedDevice* device = targets[i].device;
            // A device unplugged meanwhile has closed these descriptors already.
            if (targets[i].connection == nullptr) {
                if (device->m_listenFd == fds[i].fd) device->OnListenReady();
            } else if (!targets[i].connection->closed) {
                device->OnConnectionReady(*targets[i].connection, fds[i].revents);
            }
        }
        for (auto& device : m_devices) device->FollowMotionLocked();
    }
}

}  // namespace qm::emulator
