/*
 * Checks that text sent through either debug output call reaches the captures in place, whole and
 * in order, from one thread or several.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/Windows.h"

TEST(DebugOutput, CaptureCollectsTextsInOrder) {
    OutputDebugStringA("before\n");  // no capture: goes nowhere
    qm::debugout::Capture capture;
    OutputDebugStringA("QmMic:DLL_PROCESS_DETACH:\n");
    OutputDebugStringW(u"日本\n");
    // A null text adds no entry: the outer list goes straight from the wide text to "both".
    OutputDebugStringA(nullptr);
    {
        // Captures nest: "both" reaches the inner and the outer one.
        qm::debugout::Capture inner;
        OutputDebugStringA("both");
        EXPECT_EQ(inner.Texts(), std::vector<std::string>{"both"});
    }
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"QmMic:DLL_PROCESS_DETACH:\n", "日本\n", "both"}));
    capture.Clear();
    EXPECT_TRUE(capture.Texts().empty());
}

TEST(DebugOutput, ThreadsWriteWholeTexts) {
    qm::debugout::Capture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) OutputDebugStringA(qm::Format("%d:%d;", t, i).c_str());
        });
    for (auto& thread : threads) thread.join();
    auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 400u);
    int next[4] = {};
    for (const std::string& text : texts) {
        // The thread number is read from one character, so t must stay below 10.
        int t = text[0] - '0';
        EXPECT_EQ(text, qm::Format("%d:%d;", t, next[t]++));  // each thread's texts in its order
    }
}
