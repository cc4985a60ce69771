#include "tests/support/TempSystemRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qm::test {
namespace {

// The platform writes its files atomically and syncs them: the registry
// alone is rewritten hundreds of times while a test registers its classes.
// On a disk those syncs wait for the device and dominate a test's time; on
// a memory file system they return at once. A TMPDIR given still wins.
std::filesystem::path RootsFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if ((!tmpdir || !*tmpdir) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Set for the processes a test program starts: the folder of its run.
constexpr const char* kRunVariable = "QM_TEST_RUN_FOLDER";

// The run's folder, when this process is part of a run that has one.
std::optional<std::filesystem::path> RunFolder() {
    const char* run = std::getenv(kRunVariable);
    std::error_code ec;
    if (run && *run && std::filesystem::is_directory(run, ec)) return std::filesystem::path(run);
    return std::nullopt;
}

}  // namespace

TestRunFolder::TestRunFolder() {
    if (RunFolder()) return;
    std::string pattern = (RootsFolder() / "qm-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;  // roots are then made where they always were
    m_made = pattern;
    setenv(kRunVariable, m_made.c_str(), 1);
}

TestRunFolder::~TestRunFolder() {
    if (m_made.empty()) return;
    unsetenv(kRunVariable);
    std::error_code ec;
    std::filesystem::remove_all(m_made, ec);
}

TempSystemRoot::TempSystemRoot() {
    if (const char* prev = std::getenv("QM_SYSTEM_ROOT")) {
        m_previous = prev;
        m_hadPrevious = true;
    }
    std::string pattern = (RunFolder().value_or(RootsFolder()) / "qm-root-XXXXXX").string();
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
