#pragma once
#include <filesystem>

namespace qm::test {

// A fresh, empty system root for this test process, removed when the object
// goes away. Sets QM_SYSTEM_ROOT so the platform (and child processes) use it.
class TempSystemRoot {
public:
    TempSystemRoot();
    ~TempSystemRoot();
    TempSystemRoot(const TempSystemRoot&) = delete;
    TempSystemRoot& operator=(const TempSystemRoot&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
    bool m_hadPrevious = false;
};

// The root the test main made for the running test.
const std::filesystem::path& TestSystemRoot();

}  // namespace qm::test
