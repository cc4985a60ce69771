/*
 * Checks the text DebugTrace hands to the debug output, as taken by a Capture, and that GetSeconds
 * is positive and does not run backwards.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "SDK/core/DebugTrace.h"
#include "platform/base/DebugOutput.h"

namespace {

TEST(DebugTrace, TimeStampedFormattedMessage) {
    qm::debugout::Capture capture;
    DebugTrace("### CZDrive::put_Device : start\n");
    DebugTrace("### COrvekQm::FinalConstruct : finished, hr=0x%x, g_hIOMutex=0x%x, m_bIsLocked=%d\n", 0, 0x1c, 1);
    auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    // The stamp "yyyy-mm-dd hh:mm:ss.mmm " takes 10 + 1 + 12 + 1 = 24 characters, so the message
    // proper starts at index 24.
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(R"(.{24}### CZDrive::put_Device : start\n)"))) << texts[0];
    EXPECT_TRUE(std::regex_search(texts[0].substr(0, 24), stamp));
    EXPECT_EQ(texts[1].substr(24),
              "### COrvekQm::FinalConstruct : finished, hr=0x0, g_hIOMutex=0x1c, m_bIsLocked=1\n");
}

TEST(DebugTrace, LongMessagesAreNotCut) {
    qm::debugout::Capture capture;
    std::string longText(3000, 'a');
    DebugTrace("%s\n", longText.c_str());
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0].size(), 24 + 3000 + 1u);
}

TEST(DebugTrace, SecondsMoveForward) {
    double a = GetSeconds();
    double b = GetSeconds();
    EXPECT_GT(a, 0.0);
    // Equal readings pass, since both calls can fall in the same clock tick.
    EXPECT_GE(b, a);
}

}  // namespace
