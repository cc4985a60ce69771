#pragma once
// The address of a Unix-domain socket given by a file path, also when the
// path is longer than sockaddr_un allows: the folder is then opened and the
// socket named through /proc/self/fd/<folder>/<name>. Shared by the device
// client (connect) and device servers (bind).
#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>

namespace qm::usb {

class LocalSocketAddress {
public:
    explicit LocalSocketAddress(const std::filesystem::path& path);
    ~LocalSocketAddress();
    LocalSocketAddress(const LocalSocketAddress&) = delete;
    LocalSocketAddress& operator=(const LocalSocketAddress&) = delete;

    // False when the path cannot be expressed (its folder cannot be opened).
    bool IsValid() const { return m_valid; }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Length() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
};

}  // namespace qm::usb
