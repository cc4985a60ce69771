#pragma once
// A limit in real time on each test of a test program. A test still running
// when it runs out has its threads' stacks printed to its output (those of
// its process and of every program of the build it started or forked,
// through gdb), its programs killed and its process aborted: a hang read
// from a CI log rather than a silent time-out. The watch is a process of
// its own, forked at the start: a thread would make every test process one
// with threads before it forks its own children (which ThreadSanitizer
// refuses), and it would count for quiescence once it called the platform.
// Once the test process has ended, however (aborted, crashed, killed), the
// watchdog removes what it was given to remove: the run's folder of roots.
#include <chrono>
#include <filesystem>
#include <string>

namespace qm::test {

class TestWatchdog {
public:
    // `leftBehind`, when given, is removed once the test process has ended.
    explicit TestWatchdog(std::chrono::seconds limit, const std::filesystem::path& leftBehind = {});
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

    // The limit from QM_TEST_LIMIT (seconds), `fallback` when it is unset.
    static std::chrono::seconds LimitFromEnvironment(std::chrono::seconds fallback);

    // A test began (its limit runs from now) or ended.
    void Started(const std::string& test);
    void Ended();

private:
    void Tell(const std::string& line);

    int m_pipe = -1;  // to the watchdog process, which ends with its last writer
};

}  // namespace qm::test
