#pragma once
// CString: a UTF-16 string with the members the programs use. Narrow text
// converts from and to UTF-8 (the ANSI code page).
#include <algorithm>
#include <string>

#include "platform/base/Types.h"

class CString {
public:
    CString() = default;
    CString(LPCWSTR text) : m_text(text ? text : u"") {}
    CString(LPCWSTR text, int length) : m_text(text ? std::u16string(text, static_cast<size_t>(std::max(length, 0))) : u"") {}
    CString(const std::u16string& text) : m_text(text) {}
    CString(WCHAR ch, int repeat = 1) : m_text(static_cast<size_t>(std::max(repeat, 0)), ch) {}
    explicit CString(const char* utf8);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    operator LPCWSTR() const { return m_text.c_str(); }
    LPCWSTR GetString() const { return m_text.c_str(); }
    const std::u16string& Str() const { return m_text; }
    std::string Utf8() const;

    WCHAR GetAt(int i) const { return m_text.at(static_cast<size_t>(i)); }
    void SetAt(int i, WCHAR ch) { m_text.at(static_cast<size_t>(i)) = ch; }
    WCHAR operator[](int i) const { return GetAt(i); }

    CString& operator=(LPCWSTR text) { m_text = text ? text : u""; return *this; }
    CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
    CString& operator+=(LPCWSTR text) { if (text) m_text += text; return *this; }
    CString& operator+=(WCHAR ch) { m_text += ch; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, LPCWSTR b) { return a + CString(b); }
    friend CString operator+(LPCWSTR a, const CString& b) { return CString(a) + b; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.m_text == (b ? b : u""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;
    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR part, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first, int count = -1) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    int Replace(LPCWSTR old, LPCWSTR now);
    int Remove(WCHAR ch);

    // printf-style with the Windows wide conventions (%s wide, %S narrow).
    void Format(LPCWSTR format, ...);
    void AppendFormat(LPCWSTR format, ...);
    // The string resource of the resource module in the UI language; FALSE when missing.
    BOOL LoadString(UINT id);

    // A writable buffer of at least `minLength` characters; ReleaseBuffer
    // takes the text up to its terminator (or `length` characters).
    LPWSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int length = -1);

private:
    std::u16string m_text;
};
