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

// The folder of a test program's run: made by its first process (the one
// ctest started) for the whole run, where every root of that process and
// of the test programs it starts is made, and removed with all that is in
// it when that first process's run ends. A child that a test kills removes
// nothing: its root is left there, not behind the run.
class TestRunFolder {
public:
    TestRunFolder();
    ~TestRunFolder();
    TestRunFolder(const TestRunFolder&) = delete;
    TestRunFolder& operator=(const TestRunFolder&) = delete;

    // The folder, when this process made it (it then removes it).
    const std::filesystem::path& Made() const { return m_made; }

private:
    std::filesystem::path m_made;  // empty in a process started by the run
};

// The root the test main made for the running test.
const std::filesystem::path& TestSystemRoot();

}  // namespace qm::test
