/*
 * Fills a sockaddr_un for a path, reaching one too long for sun_path through an open descriptor of
 * its folder under /proc/self/fd, so the object must outlive the connect or bind that uses the
 * address.
 */
#include "platform/usb/LocalSocketAddress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace qm::usb {

namespace {
// Strictly less, which leaves room for the terminating null.
bool Fits(const std::string& text, const sockaddr_un& address) { return text.size() < sizeof address.sun_path; }
}  // namespace

LocalSocketAddress::LocalSocketAddress(const std::filesystem::path& path) {
    m_address.sun_family = AF_UNIX;
    std::string text = path.string();
    if (!Fits(text, m_address)) {
        m_folder = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) return;
        text = "/proc/self/fd/" + std::to_string(m_folder) + "/" + path.filename().string();
        if (!Fits(text, m_address)) return;
    }
    std::memcpy(m_address.sun_path, text.c_str(), text.size() + 1);
    m_valid = true;
}

LocalSocketAddress::~LocalSocketAddress() {
    if (m_folder >= 0) close(m_folder);
}

}  // namespace qm::usb
