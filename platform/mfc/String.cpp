/*
 * Carries out the comparing, searching, slicing, editing and formatting of a string kept in one
 * std::u16string. Positions and lengths count UTF-16 units, so a character outside the basic plane
 * counts as two. The slicing methods return new strings and clamp their arguments, while the case
 * and trim methods change the string in place and return it for chaining.
 */
#include "platform/mfc/String.h"

#include <cstdarg>

#include "platform/base/Format.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/StringResource.h"
#include "platform/base/Utf.h"
#include "platform/mfc/WinApp.h"

CString::CString(const char* utf8) : m_text(utf8 ? qm::utf::Utf8ToUtf16(utf8) : u"") {}

std::string CString::Utf8() const { return qm::utf::Utf16ToUtf8(m_text); }

// Orders by code unit value, whereas CompareNoCase uses the locale's rules through lstrcmpiW; the
// two can sort differently.
int CString::Compare(LPCWSTR other) const { return m_text.compare(other ? other : u""); }

int CString::CompareNoCase(LPCWSTR other) const { return lstrcmpiW(m_text.c_str(), other ? other : u""); }

int CString::Find(WCHAR ch, int start) const {
    // A start equal to the length is allowed and finds no character there.
    if (start < 0 || start > GetLength()) return -1;
    size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR part, int start) const {
    if (!part || start < 0 || start > GetLength()) return -1;
    size_t at = m_text.find(part, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(WCHAR ch) const {
    size_t at = m_text.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const { return CString(m_text.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength())))); }

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

// first is clamped before the rest is computed from it: Mid(1, 5) of "abc" takes min(5, 2)
// characters, "bc". A negative count means up to the end.
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    if (count < 0) count = GetLength() - first;
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(std::min(count, GetLength() - first))));
}

// Only ASCII letters change, here and in MakeLower: 'a' (97) becomes 'A' (65), while an accented
// letter stays as it is.
CString& CString::MakeUpper() {
    for (auto& c : m_text)
        if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : m_text)
        if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
    return *this;
}

namespace {
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }
}  // namespace

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_text.size() && IsBlank(m_text[i])) ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_text.empty() && IsBlank(m_text.back())) m_text.pop_back();
    return *this;
}

// Trimming the end first leaves fewer characters to shift when the front is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

int CString::Replace(LPCWSTR old, LPCWSTR now) {
    // An empty search text would match at each position and the loop would never end.
    if (!old || !*old) return 0;
    // Copies, because either argument may point into this very string, which the loop changes.
    const std::u16string from = old, to = now ? now : u"";
    int count = 0;
    // The search resumes behind the inserted text, so replacing "a" with "aa" in "ba" gives "baa"
    // and a count of 1 instead of running on.
    for (size_t at = m_text.find(from); at != std::u16string::npos; at = m_text.find(from, at + to.size())) {
        m_text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

int CString::Remove(WCHAR ch) {
    size_t before = m_text.size();
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

void CString::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    // The result is complete before m_text changes, so an argument may point to this string's own
    // text.
    m_text = qm::VFormat(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    m_text += qm::VFormat(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id) {
    LPCWSTR text = nullptr;
    int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    // On failure the string keeps its former text.
    if (length <= 0 || !text) return FALSE;
    m_text.assign(text, static_cast<size_t>(length));
    return TRUE;
}

// Growing pads with nulls, and GetLength counts them until ReleaseBuffer is called. The pointer
// holds only until the string is next changed.
LPWSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

void CString::ReleaseBuffer(int length) {
    if (length < 0) length = static_cast<int>(qm::wcslen16(m_text.c_str()));
    // Can only shorten: after GetBuffer(260) and writing "abc", a call without a length cuts the
    // 260 characters to 3.
    m_text.resize(static_cast<size_t>(std::min(length, GetLength())));
}
