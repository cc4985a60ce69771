#pragma once
// Text helpers of the window core: names and window texts are kept as UTF-16;
// the A entry points speak UTF-8 (the ANSI code page).
#include <string>

#include "platform/ui/UiTypes.h"

namespace qm::ui {

std::u16string WideText(LPCWSTR text);  // null gives ""
std::u16string WideFromUtf8(LPCSTR text);
std::string Utf8FromWide(const std::u16string& text);
inline std::u16string WideText(LPCSTR text) { return WideFromUtf8(text); }
// The text in the form a procedure of that character type speaks.
inline const std::u16string& TextFor(const std::u16string& text, const WCHAR*) { return text; }
inline std::string TextFor(const std::u16string& text, const char*) { return Utf8FromWide(text); }
bool EqualsIgnoreCase(const std::u16string& a, const std::u16string& b);

// Copies into a caller's buffer of `size` units, terminated and never cutting
// a character; returns the units copied without the terminator.
int CopyText(const std::u16string& text, LPWSTR buffer, int size);
int CopyText(const std::string& text, LPSTR buffer, int size);

// A class given by name or by atom (MAKEINTATOM).
struct ClassRef {
    std::u16string m_name;
    ATOM m_atom = 0;
};
ClassRef ClassRefOf(LPCWSTR name);
ClassRef ClassRefOf(LPCSTR name);

}  // namespace qm::ui
