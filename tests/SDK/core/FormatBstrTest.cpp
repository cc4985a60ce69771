/*
 * Checks the text that FormatBstr builds from printf-style formats, with Take turning each BSTR
 * into UTF-8 and freeing it so that a case can compare plain strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "SDK/core/FormatBstr.h"
#include "platform/base/CodePage.h"

namespace {

std::string Take(BSTR b) {
    // A null BSTR has length 0 and reads as "", so the test for invalid formats compares the
    // pointer instead.
    std::string s = qm::ToUtf8(std::u16string_view(b, SysStringLen(b)));
    SysFreeString(b);
    return s;
}

TEST(FormatBstr, FormatsWithTheRunTimeRules) {
    EXPECT_EQ(Take(FormatBstr("c%cCW", 'R')), "cRCW");
    // The number has six characters, so a width of 8 puts two spaces before it.
    EXPECT_EQ(Take(FormatBstr("cFLQ8:2,%8d", -20000)), "cFLQ8:2,  -20000");
    EXPECT_EQ(Take(FormatBstr("cLMC%4.1lf", 12.0)), "cLMC12.0");
    EXPECT_EQ(Take(FormatBstr("%03d:%s", 241, "Custom")), "241:Custom");
    EXPECT_EQ(Take(FormatBstr("%08lX", static_cast<LONG>(0xE00004B9u))), "E00004B9");
    EXPECT_EQ(Take(FormatBstr("%I64d", static_cast<LONGLONG>(1) << 40)), "1099511627776");
    EXPECT_EQ(Take(FormatBstr("%*.*f", 8, 2, 3.14159)), "    3.14");
    EXPECT_EQ(Take(FormatBstr("100%%")), "100%");
    EXPECT_EQ(Take(FormatBstr("%s", static_cast<const char*>(nullptr))), "(null)");
    EXPECT_EQ(Take(FormatBstr("%e", 1e300)), "1.000000e+300");
    // 301 digits, the point and six decimals make 308.
    EXPECT_EQ(Take(FormatBstr("%f", 1e300)).size(), 308u);
}

TEST(FormatBstr, NeverTruncates) {
    std::string big(100000, 'q');
    EXPECT_EQ(Take(FormatBstr("<%s>", big.c_str())), "<" + big + ">");
}

TEST(FormatBstr, KeepsNonAsciiText) { EXPECT_EQ(Take(FormatBstr("%s", "µm")), "µm"); }

TEST(FormatBstr, InvalidFormatGivesNull) {
    EXPECT_EQ(FormatBstr("%y"), nullptr);
    EXPECT_EQ(FormatBstr(nullptr), nullptr);
}

}  // namespace
