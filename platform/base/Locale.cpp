/*
 * Answers locale queries from the environment and keeps a process-wide C runtime locale. The
 * language is worked out afresh on each query and is either Japanese or US English, so the user,
 * system, thread and UI functions agree. The runtime locale is separate state: it starts as C,
 * changes only through _wsetlocale, and supplies CrtCodePage.
 */
#include "platform/base/Locale.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Errors.h"

namespace {

constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The language the POSIX locale variables select, in their order of
// precedence; an empty variable counts as unset.
LANGID UserLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides alone: LC_ALL=en_US beats LANG=ja_JP, and a value
        // such as C means English.
        if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? kJapanese : kEnglish;
    }
    return kEnglish;
}

template <typename Char>
int LocaleInfo(LCID locale, DWORD type, Char* data, int size) {
    if (size < 0 || (size > 0 && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only the low 16 bits name the item; flags in the high bits are ignored.
    if ((type & 0xFFFF) != LOCALE_ILANGUAGE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    LANGID language = (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_NEUTRAL)
                           ? UserLanguage()
                           : LANGIDFROMLCID(locale);
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(language));
    // A LANGID has 16 bits, so the text is four hex digits and the count five with the NUL:
    // Japanese gives "0411". A size of 0 asks for that count, and a size of 4 fails.
    int needed = static_cast<int>(std::strlen(text)) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < needed; ++i) data[i] = static_cast<Char>(text[i]);
    return needed;
}

}  // namespace

LCID GetUserDefaultLCID() { return MAKELCID(UserLanguage(), SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
LANGID GetUserDefaultLangID() { return UserLanguage(); }
LANGID GetSystemDefaultLangID() { return UserLanguage(); }
LANGID GetUserDefaultUILanguage() { return UserLanguage(); }
LANGID GetSystemDefaultUILanguage() { return UserLanguage(); }

int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size) { return LocaleInfo(locale, type, data, size); }
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size) { return LocaleInfo(locale, type, data, size); }

namespace {

struct CrtLocale {
    const WCHAR* name;
    UINT codePage;
};
constexpr CrtLocale kCLocale = {u"C", 0};
constexpr CrtLocale kEnglishLocale = {u"English_United States.1252", 1252};
constexpr CrtLocale kJapaneseLocale = {u"Japanese_Japan.932", 932};
// Points at one of the constants above, so a single atomic load gets a name and code page that
// belong together, and returned names stay valid.
std::atomic<const CrtLocale*> g_crtLocale{&kCLocale};

// Only the text is folded to lower case, so the prefix must be passed in lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

const WCHAR* _wsetlocale(int, const WCHAR* locale) {
    // A null name is a query and changes nothing.
    if (locale == nullptr) return g_crtLocale.load()->name;
    std::u16string_view name(locale);
    const CrtLocale* chosen = nullptr;
    if (name.empty())
        chosen = UserLanguage() == kJapanese ? &kJapaneseLocale : &kEnglishLocale;
    else if (name == u"C")
        chosen = &kCLocale;
    else if (StartsWithNoCase(name, u"eng"))
        chosen = &kEnglishLocale;
    else if (StartsWithNoCase(name, u"jpn") || StartsWithNoCase(name, u"japanese"))
        chosen = &kJapaneseLocale;
    // An unrecognised name leaves the current locale in place.
    if (chosen == nullptr) return nullptr;
    g_crtLocale.store(chosen);
    return chosen->name;
}

namespace qm {
UINT CrtCodePage() { return g_crtLocale.load()->codePage; }
}  // namespace qm
