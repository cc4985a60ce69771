// The set-up control's helpers: validators, decimals, clamping, snapping,
// packing, mouse-message flushing and time stamps.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/ui/User.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/SetupUtil.h"

namespace qm::test {
namespace {

// The table fixes two rules that are easy to miss: empty text is valid, so a caller that needs a
// name must test for emptiness itself, and letters outside ASCII fail, even an accented one such
// as the last of "café".
TEST(SetupUtilTest, IsValidNameAcceptsTheNameCharactersOnly) {
    CSetupUtil util;
    struct Case {
        const char16_t* text;
        BOOL valid;
    };
    const Case cases[] = {
        {u"", TRUE},
        {u"PLAN-APO_20X (OIL) 9", TRUE},
        {u"a+b,c.d/e:f;g@h^i", TRUE},
        {u"no*star", FALSE},
        {u"no#hash", FALSE},
        {u"a&b", FALSE},
        {u"caf\u00e9", FALSE},
        {u"\u5bfe\u7269", FALSE},
        {u"tab\there", FALSE},
        {u"quote\"", FALSE},
        {u"less<", FALSE},
    };
    for (const Case& c : cases) {
        // gtest cannot print UTF-16 text readably, so the failing case is named in UTF-8.
        EXPECT_EQ(util.IsValidName(c.text), c.valid) << qm::ToUtf8(c.text);
    }
}

// The check looks at which characters stand where, not at whether they make a number: "-", "." and
// "-." pass without a digit, so a true result does not mean the text can be converted. Empty text
// fails here, although IsValidName accepts it.
TEST(SetupUtilTest, IsNumericAcceptsDigitsOnePointAndALeadingMinus) {
    CSetupUtil util;
    struct Case {
        const char16_t* text;
        BOOL numeric;
    };
    const Case cases[] = {
        {u"12.5", TRUE}, {u"-3", TRUE},   {u"0", TRUE},    {u"-", TRUE},     {u".", TRUE},   {u"-.", TRUE},
        {u".5", TRUE},   {u"", FALSE},    {u"1.2.3", FALSE}, {u"1-2", FALSE}, {u"1e3", FALSE}, {u" 1", FALSE},
        {u"+1", FALSE},  {u"--1", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util.IsNumeric(c.text), c.numeric) << qm::ToUtf8(c.text);
    }
}

TEST(SetupUtilTest, DecimalsFollowTheStep) {
    CSetupUtil util;
    // Each pair is the number of steps in one unit and the decimals that a step needs. With 20
    // steps a step is 0.05, hence 2 decimals; with 5 it is 0.2, hence 1. Zero and negative scales
    // give 0, and 11, which has no exact decimal step, gives 1.
    const std::pair<int, int> scales[] = {{1, 0},  {2, 1},   {5, 1},    {10, 1},  {20, 2},  {50, 2},
                                          {100, 2}, {1000, 3}, {0, 0},  {-10, 0}, {9, 1},   {11, 1}};
    for (auto [n, decimals] : scales) {
        EXPECT_EQ(util.DecimalsForScale(n), decimals) << n;
    }
    struct Case {
        double value;
        int n;
        int decimals;
    };
    // A value takes as few decimals as show it, up to those of its scale: 0.25 at 1000 steps needs
    // 2 of the 3, and 3 at 100 needs none. Zero is the exception and keeps the scale's full count.
    // 1e300 checks a value far too large to be counted in integer steps.
    const Case values[] = {{0.25, 1000, 2}, {2.50, 100, 1}, {3, 100, 0},   {0, 100, 2},   {-1.5, 10, 1},
                           {-2, 10, 0},     {0.125, 1000, 3}, {12.3, 10, 1}, {1e300, 10, 1}, {7, 0, 0}};
    for (const Case& c : values) {
        EXPECT_EQ(util.DecimalsForValue(c.value, c.n), c.decimals) << c.value << " " << c.n;
    }
}

TEST(SetupUtilTest, ClampToRangeTakesWholeStepsWithinTheRange) {
    CSetupUtil util;
    struct Case {
        double value;
        // As the cases show, the first two numbers are the limits counted in steps and the third
        // is the steps per unit: {-2500, 2500, 1000} runs from -2.5 to 2.5.
        ValueRange range;
        double expected;
    };
    // A value is cut down to a whole step after a tenth of a step is added. 12.295 is 122.95
    // steps, with the bias 123.05, so 123 steps or 12.3; 12.28 is 122.8, then 122.9, so 122 steps
    // or 12.2. The values of 1e300 must meet the limit before they become an integer, since that
    // conversion is undefined out of range. A range of zeros returns the value as it is.
    const Case cases[] = {
        {12.34, {0, 1000, 10}, 12.3},
        {-5, {0, 1000, 10}, 0},
        {250, {0, 1000, 10}, 100},
        {12.295, {0, 1000, 10}, 12.3},  // the bias of a tenth of a step lifts a value just below a step
        {12.28, {0, 1000, 10}, 12.2},
        {0.5, {-2500, 2500, 1000}, 0.5},
        {-3, {-2500, 2500, 1000}, -2.5},
        // Below zero the tenth of a step goes the other way: a negative value
        // keeps its step instead of losing one on every pass.
        {-1.25, {-2500, 2500, 1000}, -1.25},
        {-12.3, {-1000, 1000, 10}, -12.3},
        {-12.295, {-1000, 1000, 10}, -12.3},
        {1e300, {0, 1000, 10}, 100},
        {-1e300, {0, 1000, 10}, 0},
        {4.2, {0, 0, 0}, 4.2},  // no range loaded
    };
    for (const Case& c : cases) {
        // The result comes from a division, so it is compared within a few units of the last
        // place, not bit for bit.
        EXPECT_DOUBLE_EQ(util.ClampToRange(c.value, c.range), c.expected) << c.value;
    }
}

TEST(SetupUtilTest, SnapMagnificationTakesTheNearestStandardValue) {
    CSetupUtil util;
    // A value midway between two standard ones goes to the lower: 45 gives 40, 55 gives 50, and
    // 80, midway between 60 and 100, gives 60 while 81 gives 100. Zero counts as a standard value,
    // so 0.4 falls to 0, and values beyond the ends stop there: -3 at 0, 200 at 150.
    const std::pair<double, double> cases[] = {{45, 40},   {3.25, 2.5}, {3, 2.5}, {2.5, 2.5}, {200, 150},
                                               {0.4, 0},   {0.6, 1},    {55, 50}, {80, 60},   {81, 100},
                                               {-3, 0},    {150, 150},  {7.5, 5}, {7.6, 10}};
    for (auto [x, snapped] : cases) {
        EXPECT_EQ(util.SnapMagnification(x), snapped) << x;
    }
}

TEST(SetupUtilTest, ObservationKeysPackAndUnpack) {
    CSetupUtil util;
    // The second number has two decimal digits of the key, so 1 and 99 make 199; 100 would carry
    // into the first number and could not be unpacked.
    for (auto [a, b] : {std::pair{0, 0}, {7, 3}, {12, 5}, {1, 99}}) {
        int key = util.PackObservation(a, b);
        // Starting at -1, which no pair contains, shows an output left unwritten, even for the
        // pair 0 and 0.
        int x = -1;
        int y = -1;
        util.UnpackObservation(key, x, y);
        EXPECT_EQ(x, a);
        EXPECT_EQ(y, b);
    }
    // The round trip would pass with other layouts too; this line pins the layout itself, 7 * 100
    // + 3.
    EXPECT_EQ(util.PackObservation(7, 3), 703);
}

TEST(SetupUtilTest, IntToTextLeavesZeroEmpty) {
    CSetupUtil util;
    // The old content must not show through when zero is turned into empty text.
    std::u16string text = u"stale";
    EXPECT_EQ(std::u16string(util.IntToText(0, text)), u"");
    EXPECT_EQ(std::u16string(util.IntToText(-241, text)), u"-241");
    EXPECT_EQ(text, u"-241");
}

TEST(SetupUtilTest, TimeStampsHaveTheirTwoShapes) {
    CSetupUtil util;
    WCHAR buffer[32];
    std::string with = qm::ToUtf8(util.GetTimeStamp(TRUE, buffer, 32));
    EXPECT_TRUE(std::regex_match(with, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << with;
    std::string without = qm::ToUtf8(util.GetTimeStamp(FALSE, buffer, 32));
    EXPECT_TRUE(std::regex_match(without, std::regex(R"(\d{14})"))) << without;
    // A short buffer is cut, never overrun.
    WCHAR small[5] = {u'x', u'x', u'x', u'x', u'x'};
    // Told of 4 characters, the function may write three and the terminator at index 3. The fifth
    // element lies outside that length and must keep its x.
    util.GetTimeStamp(TRUE, small, 4);
    EXPECT_EQ(small[3], 0);
    EXPECT_EQ(small[4], u'x');
}

TEST(SetupUtilTest, FileExistsAndDocumentsFolder) {
    CSetupUtil util;
    std::u16string documents = u"unchanged";
    util.GetMyDocumentsPath(documents);
    EXPECT_NE(documents, u"unchanged");
    EXPECT_FALSE(util.FileExists((documents + u"\\no-such-file.xml").c_str()));
    EXPECT_FALSE(util.FileExists(nullptr));
    // A folder counts as existing too, so a true result does not prove that the path can be opened
    // as a file.
    EXPECT_TRUE(util.FileExists(u"C:\\"));
}

TEST(SetupUtilTest, FlushMouseMessagesDropsTheMouseMessagesOfTheWindowAndItsChildren) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QmSetupFlushTest";
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, u"QmSetupFlushTest", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND page = CreateWindowExW(0, u"QmSetupFlushTest", u"", WS_CHILD, 0, 0, 50, 50, frame, nullptr, nullptr,
                                nullptr);
    HWND button = CreateWindowExW(0, u"QmSetupFlushTest", u"", WS_CHILD, 0, 0, 10, 10, page, nullptr, nullptr,
                                  nullptr);
    HWND other = CreateWindowExW(0, u"QmSetupFlushTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    // The button is a child of the page, not of the frame, so the flush has to go down more than
    // one level. The other window is outside the tree.
    ASSERT_TRUE(frame && page && button && other);
    PostMessageW(button, WM_LBUTTONDOWN, 0, 0);
    // Together with the 0x20F posted below, which must stay, this marks the upper end of the
    // dropped range.
    PostMessageW(page, 0x20E, 0, 0);
    PostMessageW(frame, WM_MOUSEMOVE, 0, 0);
    PostMessageW(button, WM_USER + 7, 0, 0);
    PostMessageW(frame, 0x20F, 0, 0);
    PostMessageW(other, WM_LBUTTONDOWN, 0, 0);

    CSetupUtil().FlushMouseMessages(frame);

    std::vector<std::pair<HWND, UINT>> left;
    MSG msg;
    // The null window takes messages for the whole thread, and they are removed without being
    // dispatched, so no window procedure acts on them.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Messages posted to the thread itself have no window and are not part of the check.
        if (msg.hwnd != nullptr) {
            left.emplace_back(msg.hwnd, msg.message);
        }
    }
    // The survivors must also keep the order in which they were posted.
    std::vector<std::pair<HWND, UINT>> expected = {{button, WM_USER + 7}, {frame, 0x20F}, {other, WM_LBUTTONDOWN}};
    EXPECT_EQ(left, expected);
    DestroyWindow(other);
    // This destroys the page and the button as well; the class can be unregistered only when no
    // window of it is left.
    DestroyWindow(frame);
    UnregisterClassW(u"QmSetupFlushTest", nullptr);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST(SetupUtilFontTest, TheWizardFontsHaveTheirFacesSizesAndCharacterSets) {
    CSetupUtil util;
    struct Case {
        const char* name;
        HFONT font;
        std::u16string face;
        LONG height;
        BYTE charSet;
    };
    // The locale changes only the face of the fixed font; height and character set are the same
    // for both.
    const bool japanese = util.IsJapaneseLocale();
    const Case cases[] = {
        {"fixed", util.CreateFixedFont(), japanese ? u"Terminal" : u"Consolas", 14, DEFAULT_CHARSET},
        {"symbol", util.CreateSymbolFont(), u"Symbol", 17, SYMBOL_CHARSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.font, nullptr);
        LOGFONTW font{};
        ASSERT_EQ(GetObjectW(c.font, sizeof font, &font), static_cast<int>(sizeof font));
        // GetObject returns the description the font was created with, not the face that the font
        // mapper chose, so this compares the request.
        EXPECT_EQ(std::u16string(font.lfFaceName), c.face);
        // A positive height is that of the character cell; a negative one would mean the height of
        // the characters alone.
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfCharSet, c.charSet);
        EXPECT_EQ(font.lfWeight, 0);
        EXPECT_EQ(font.lfWidth, 0);
        DeleteObject(c.font);
    }
}

}  // namespace
}  // namespace qm::test
