// The test main's limit per test: a test that hangs shows where each of its
// threads and of the processes it forked stands, and nothing of it is left.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/ChildProgram.h"

namespace qm::test {
namespace {

constexpr const char* kChildVariable = "QM_WATCHDOG_TEST_CHILD";

[[gnu::noinline]] void WatchdogTestHangsHere() {
    for (;;) pause();
}

// Whether the process runs (neither gone nor a zombie).
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// The child's side: a test that hangs on two threads and in a forked process.
TEST(TestWatchdogChild, Hangs) {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as the child of a TestWatchdog test";
    std::fflush(nullptr);
    const pid_t forked = fork();
    if (forked == 0) WatchdogTestHangsHere();
    std::printf("forked %d\n", static_cast<int>(forked));
    std::thread(WatchdogTestHangsHere).detach();
    WatchdogTestHangsHere();
}

TEST(TestWatchdog, AHangingTestShowsTheStacksOfItsThreadsAndOfItsChildThenEnds) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const ProgramRun run = RunProgram(std::string("QM_TEST_LIMIT=1 ") + kChildVariable + "=1 " + self +
                                      " --gtest_filter=TestWatchdogChild.Hangs");
    EXPECT_NE(run.exitCode, 0);
    const size_t forkedAt = run.output.find("forked ");
    ASSERT_NE(forkedAt, std::string::npos) << "what the test printed before it hung is kept:\n" << run.output;
    EXPECT_NE(run.output.find("[ WATCHDOG ] TestWatchdogChild.Hangs still runs after 1 s (real time)."),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("started by the test:"), std::string::npos) << run.output;
    // Both threads of the test and the forked process, each at its own frame.
    size_t frames = 0;
    for (size_t at = run.output.find("WatchdogTestHangsHere"); at != std::string::npos;
         at = run.output.find("WatchdogTestHangsHere", at + 1))
        ++frames;
    EXPECT_GE(frames, 3u) << run.output;
    EXPECT_NE(run.output.find("[ WATCHDOG ] TestWatchdogChild.Hangs aborted."), std::string::npos) << run.output;
    int forked = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + forkedAt, "forked %d", &forked), 1);
    // A kill takes effect a moment after it is sent (longer under the
    // sanitizers): the process is looked at until it has gone, bounded.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Runs(forked) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_FALSE(Runs(forked)) << "the forked process is killed with the test";
}

}  // namespace
}  // namespace qm::test
