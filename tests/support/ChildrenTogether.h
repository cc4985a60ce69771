#pragma once
// Several processes doing one thing at the same moment: copies of the
// running test program, each running one ...Child test on the parent test's
// system root, held until every one of them is ready and then let go at once,
// so that what they do overlaps as far as processes can be made to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempSystemRoot.h"
#include "tests/support/TestWaits.h"

namespace qm::test {

inline constexpr const char* kTogetherRootVariable = "QM_TOGETHER_ROOT";
inline constexpr const char* kTogetherChildVariable = "QM_TOGETHER_CHILD";

inline std::string TogetherReadyName(int child) { return "QmTogetherReady" + std::to_string(child); }
inline constexpr const char* kTogetherGoName = "QmTogetherGo";

// The parent's side: starts `count` children running `childTest`
// ("Suite.Case"), each told its number (1 to count).
class ChildrenTogether {
public:
    ChildrenTogether(const std::string& childTest, int count) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        m_go = CreateEventA(nullptr, TRUE, FALSE, kTogetherGoName);
        for (int child = 1; child <= count; ++child) {
            m_ready.push_back(CreateEventA(nullptr, TRUE, FALSE, TogetherReadyName(child).c_str()));
            m_children.push_back(std::make_unique<Program>(
                std::vector<std::string>{self, "--gtest_filter=" + childTest},
                std::vector<std::string>{std::string(kTogetherRootVariable) + "=" + TestSystemRoot().string(),
                                         std::string(kTogetherChildVariable) + "=" + std::to_string(child)},
                true));
        }
    }
    ~ChildrenTogether() {
        if (m_go) CloseHandle(m_go);
        for (HANDLE ready : m_ready)
            if (ready) CloseHandle(ready);
    }
    ChildrenTogether(const ChildrenTogether&) = delete;
    ChildrenTogether& operator=(const ChildrenTogether&) = delete;

    // Lets them go once all are ready and waits for their ends; a child that
    // was not ready in time or did not pass fails the test.
    void Run() {
        ASSERT_TRUE(m_go);
        for (HANDLE ready : m_ready) ASSERT_TRUE(ready);
        ASSERT_EQ(WaitRealMultiple(static_cast<DWORD>(m_ready.size()), m_ready.data(), TRUE, "every child's readiness"),
                  WAIT_OBJECT_0);
        SetEvent(m_go);
        for (auto& child : m_children) {
            const int status = child->Wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }

private:
    HANDLE m_go = nullptr;
    std::vector<HANDLE> m_ready;
    std::vector<std::unique_ptr<Program>> m_children;
};

// Whether every child (1 to count) is found to have written its lines 0 to
// `lines` - 1 once each: `found[child]` holds the numbers of its lines found.
inline void ExpectEveryChildsLinesOnce(std::vector<std::vector<int>> found, int lines) {
    std::vector<int> expected(lines);
    for (int i = 0; i < lines; ++i) expected[i] = i;
    for (size_t child = 1; child < found.size(); ++child) {
        std::sort(found[child].begin(), found[child].end());
        EXPECT_EQ(found[child], expected) << "child " << child;
    }
}

// A readable name for a case of several writers (the count is the parameter).
inline std::string WritersName(const testing::TestParamInfo<int>& info) {
    return info.param == 2 ? "Two" : info.param == 3 ? "Three" : std::to_string(info.param);
}

// The child's side: moves onto the parent's system root, runs `prepare`,
// says it is ready and waits to be let go. Its number; 0 when the test was
// not started by ChildrenTogether (it then skips), -1 when it was not let go.
inline int JoinChildrenTogether(const std::function<void()>& prepare = {}) {
    const char* parentRoot = std::getenv(kTogetherRootVariable);
    const char* number = std::getenv(kTogetherChildVariable);
    if (parentRoot == nullptr || number == nullptr) return 0;
    setenv("QM_SYSTEM_ROOT", parentRoot, 1);
    if (prepare) prepare();
    const int child = std::atoi(number);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, TogetherReadyName(child).c_str());
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, kTogetherGoName);
    const bool opened = ready && go;
    if (opened) SetEvent(ready);
    const bool let = opened && WaitReal(go, "the parent's go") == WAIT_OBJECT_0;
    if (ready) CloseHandle(ready);
    if (go) CloseHandle(go);
    return let ? child : -1;
}

}  // namespace qm::test
