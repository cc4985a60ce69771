#include "tests/support/TempSystemRoot.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qm::test {

TempSystemRoot::TempSystemRoot() {
    if (const char* prev = std::getenv("QM_SYSTEM_ROOT")) {
        m_previous = prev;
        m_hadPrevious = true;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-root-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary system root");
    m_path = pattern;
    setenv("QM_SYSTEM_ROOT", m_path.c_str(), 1);
}

TempSystemRoot::~TempSystemRoot() {
    if (m_hadPrevious)
        setenv("QM_SYSTEM_ROOT", m_previous.c_str(), 1);
    else
        unsetenv("QM_SYSTEM_ROOT");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace qm::test
