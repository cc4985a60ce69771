#pragma once
// UTF-8 and UTF-16 coding shared by the conversions, the formatter and the
// string functions of the base layer.
#include <string>
#include <string_view>

namespace qm::utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances it. A malformed sequence
// (overlong, a surrogate, above U+10FFFF, cut short) yields kReplacement for
// its longest valid prefix, or for one byte, and sets `invalid`.
char32_t DecodeUtf8(std::string_view text, size_t& pos, bool& invalid);
// An unpaired surrogate yields kReplacement and sets `invalid`.
char32_t DecodeUtf16(std::u16string_view text, size_t& pos, bool& invalid);

void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

// Whole strings; `invalid` (when given) is set when something was replaced.
std::u16string Utf8ToUtf16(std::string_view text, bool* invalid = nullptr);
std::string Utf16ToUtf8(std::u16string_view text, bool* invalid = nullptr);

// The longest prefix of at most `max` units that does not end in a cut
// character.
size_t CharBoundary(std::string_view text, size_t max);
size_t CharBoundary(std::u16string_view text, size_t max);

// Steps over whole characters of UTF-16 text, a surrogate pair being one
// character and a lone half one of its own: where the character before (or
// after) offset `at` begins (or ends). From between the halves of a pair
// each stops at the pair's edge.
size_t PreviousChar(std::u16string_view text, size_t at);
size_t NextChar(std::u16string_view text, size_t at);
// Whether offset `at` falls between the two halves of a pair.
bool InsidePair(std::u16string_view text, size_t at);

}  // namespace qm::utf
