#pragma once
// Serves emulated devices on the device wire from one I/O thread. A test
// makes one on its own system root, adds the devices it needs and talks to
// them through the USB substitute (or the raw wire); the program qm-emulator
// serves the same from the command line. Destroying the emulator removes its
// devices' files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/emulator/EmulatedDevice.h"
#include "tests/emulator/EmulatedDeviceConfig.h"
#include "tests/emulator/WireLog.h"

namespace qm::emulator {

class Emulator {
public:
    // Serves under <root>/devices; the default root is the process's system root.
    Emulator();
    explicit Emulator(std::filesystem::path root);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Adds a device and plugs it in. Throws std::runtime_error when its
    // socket cannot be created or another device has the same class and instance.
    EmulatedDevice& AddDevice(EmulatedDeviceConfig config);
    std::vector<EmulatedDevice*> Devices() const;
    // Every device's traffic from now on goes to this log (none: no log).
    void SetLog(std::unique_ptr<WireLog> log);
    const std::filesystem::path& Root() const { return m_root; }

private:
    friend class EmulatedDevice;

    void Run();
    void Wake();
    bool OnIoThread() const;
    // The real milliseconds to wait for a point on the platform clock.
    static int RealWaitMs(int64_t dueNs);

    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    int m_wakeFd = -1;
    bool m_stop = false;
    std::vector<std::unique_ptr<EmulatedDevice>> m_devices;
    std::unique_ptr<WireLog> m_log;
    std::thread m_thread;
};

}  // namespace qm::emulator
