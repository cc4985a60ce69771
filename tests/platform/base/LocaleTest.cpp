/*
 * Checks how the user's language is derived from the environment, and how the C runtime's locale
 * names choose a code page. The language tests set the variables through a fixture that puts them
 * back afterwards, and expect the very next query to see the change. The code page test instead
 * changes the process-wide locale, so its cases build on one another.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/base/Windows.h"

namespace {

class LocaleVariables : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) m_saved.emplace_back(name, v);
    }
    // Clears all three before restoring, because SetUp saved only those that were set; one that
    // was unset before must end up unset again.
    void TearDown() override {
        for (const char* name : kNames) unsetenv(name);
        for (auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
    }
    // Null removes a variable, while "" sets it to empty, and the cases need both.
    static void Set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i)
            if (values[i]) setenv(kNames[i], values[i], 1);
            else unsetenv(kNames[i]);
    }
    // In order of precedence, and in the order of Set's parameters, which are matched to it by
    // index.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::string>> m_saved;
};

}  // namespace

// The first variable with a non-empty value decides alone: en_US in LC_ALL wins over ja_JP in the
// other two, while two empty ones are passed over for LANG. Whatever is not Japanese, "C" and
// nothing at all included, gives US English.
TEST_F(LocaleVariables, JapaneseWhenTheFirstSetVariableSaysSo) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID expected;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", 0x0411}, {nullptr, nullptr, "en_US.UTF-8", 0x0409},
        {nullptr, "ja_JP", "en_US", 0x0411},       {"en_US", "ja_JP", "ja_JP", 0x0409},
        {"", "", "ja", 0x0411},                    {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, nullptr, "C", 0x0409},
    };
    for (const Case& c : cases) {
        Set(c.all, c.messages, c.lang);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << (c.lang ? c.lang : "-");
        EXPECT_EQ(GetUserDefaultLangID(), c.expected);
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected);
        EXPECT_EQ(GetUserDefaultLCID(), static_cast<LCID>(c.expected));
        EXPECT_EQ(GetThreadLocale(), static_cast<LCID>(c.expected));
    }
    // The low ten bits hold the primary language: 0x0411 gives 0x11.
    EXPECT_EQ(PRIMARYLANGID(0x0411), LANG_JAPANESE);
    EXPECT_EQ(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0x0409);
}

TEST_F(LocaleVariables, LanguageNumberAsText) {
    Set(nullptr, nullptr, "ja_JP.UTF-8");
    int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, nullptr, 0);
    // Four hex digits and the terminator.
    ASSERT_EQ(size, 5);
    char text[5];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, text, size), 5);
    EXPECT_STREQ(text, "0411");
    WCHAR wide[5];
    Set(nullptr, nullptr, "en_GB");
    // British English also reports 0409, since English has just the one answer here.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, wide, 5), 5);
    EXPECT_EQ(std::u16string(wide), u"0409");
    // One place too few for the terminator.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, text, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x1234, text, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(CrtLocale, WindowsNamesChooseTheCodePage) {
    struct Case {
        const char16_t* name;
        const char16_t* result;  // null: refused
        UINT codePage;
    };
    // Order matters: the refused name expects 932 because the row before it left that code page in
    // force.
    const Case cases[] = {
        {u"jpn", u"Japanese_Japan.932", 932},
        {u"Japanese", u"Japanese_Japan.932", 932},
        {u"no-such-locale", nullptr, 932},  // refused: the locale stays
        {u"eng", u"English_United States.1252", 1252},
        {u"English_United States.1252", u"English_United States.1252", 1252},
        {u"C", u"C", 0},
    };
    for (const Case& c : cases) {
        const WCHAR* result = _wsetlocale(LC_ALL, c.name);
        if (c.result) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::u16string(result), c.result);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_EQ(qm::CrtCodePage(), c.codePage);
    }
    // A null name only asks, and finds the last row's locale still set.
    EXPECT_EQ(std::u16string(_wsetlocale(LC_ALL, nullptr)), u"C");
}
