// Every test gets its own empty system root, so files, the registry, named
// objects and devices of one test never meet another's: alone under ctest
// as in a whole test program run at once. And a limit in real time: a test
// that hangs shows its threads' stacks before anyone kills it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/TempSystemRoot.h"
#include "tests/support/TestWatchdog.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

std::unique_ptr<TempSystemRoot> g_root;

// A test's root stays in place until the next test starts, so what a test
// left running writes into its own root, never into the next one's.
class RootPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        g_root.reset();
        g_root = std::make_unique<TempSystemRoot>();
    }
    // A window manager is started by the test that needs one, so the tests
    // after it find the bare server they would find alone.
    void OnTestEnd(const testing::TestInfo&) override { XvfbScreen::EndTestsWindowManager(); }
};

// The limit of a test program run by hand; under ctest the build's
// QM_TEST_LIMIT, below ctest's own.
constexpr std::chrono::seconds kTestLimit{120};

TestWatchdog* g_watchdog = nullptr;

class LimitPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override {
        g_watchdog->Started(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const testing::TestInfo&) override { g_watchdog->Ended(); }
};

}  // namespace

const std::filesystem::path& TestSystemRoot() { return g_root->Path(); }

}  // namespace qm::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qm::test::TestRunFolder run;
    testing::UnitTest::GetInstance()->listeners().Append(new qm::test::RootPerTest);
    // Line by line: a test aborted by its watchdog keeps what it printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    using qm::test::TestWatchdog;
    // A run aborted by its watchdog, or ended otherwise before its end,
    // leaves no roots behind either.
    qm::test::g_watchdog = new TestWatchdog(TestWatchdog::LimitFromEnvironment(qm::test::kTestLimit), run.Made());
    testing::UnitTest::GetInstance()->listeners().Append(new qm::test::LimitPerTest);
    int rc = RUN_ALL_TESTS();
    qm::test::g_root.reset();
    return rc;
}
