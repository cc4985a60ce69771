/*
 * Wraps one BSTR pointer and manages its ownership. Assignments go through Attach, which frees the
 * old string, while Detach hands the string to the caller. Content goes by the length stored with
 * the BSTR, so embedded nulls survive copying and comparing, and a null pointer reads as empty
 * text.
 */
#pragma once
// A BSTR owned by its object: freed with it, copied with it.
#include <string>
#include <string_view>
#include <memory>
#include <utility>

#include "platform/base/Utf.h"
#include "platform/com/Bstr.h"
#include "platform/base/Errors.h"

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text)) {}  // NOLINT: converting, as the Windows one
    CComBSTR(int length, LPCOLESTR text) : m_str(SysAllocStringLen(text, UINT(length))) {}
    // From UTF-8 (the ANSI code page).
    explicit CComBSTR(LPCSTR text) {
        if (text != nullptr) Assign(qm::utf::Utf8ToUtf16(text));
    }
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other) {
        if (this != std::addressof(other)) Attach(other.Copy());
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept {
        // Taking the pointer leaves other null, so only one of the two destructors frees the
        // string.
        if (this != std::addressof(other)) Attach(std::exchange(other.m_str, nullptr));
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR text) {
        // The copy is made before Attach frees the old string, so text may point into this
        // object's own string.
        Attach(SysAllocString(text));
        return *this;
    }

    // Lends the pointer: the object still owns it, so the caller must not free it.
    operator BSTR() const { return m_str; }
    // For out arguments: the string must be empty.
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return m_str == nullptr; }
    // Null and empty strings compare equal, as View has length zero for both.
    bool operator==(const CComBSTR& other) const { return View() == other.View(); }
    bool operator==(LPCOLESTR text) const { return View() == std::u16string_view(text != nullptr ? text : u""); }

    unsigned int Length() const { return SysStringLen(m_str); }
    unsigned int ByteLength() const { return SysStringByteLen(m_str); }
    std::u16string_view View() const { return std::u16string_view(m_str != nullptr ? m_str : u"", Length()); }

    BSTR Copy() const { return m_str == nullptr ? nullptr : SysAllocStringLen(m_str, Length()); }
    HRESULT CopyTo(BSTR* out) const {
        if (out == nullptr) return E_POINTER;
        *out = Copy();
        // A null copy is a failure only when there was a string to copy; a null source gives null
        // and S_OK.
        return (*out == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
    }
    void Attach(BSTR text) {
        // Attaching the string already held must not free it, or m_str would point at released
        // memory.
        if (text == m_str) return;
        SysFreeString(m_str);
        m_str = text;
    }
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    void Empty() { Attach(nullptr); }

    HRESULT Append(LPCOLESTR text, int length) {
        // Joining in a separate buffer lets a string be appended to itself: "ab" becomes "abab".
        std::u16string joined(View());
        joined.append(text, size_t(length));
        return Assign(joined);
    }
    HRESULT Append(LPCOLESTR text) { return text == nullptr ? S_OK : Append(text, int(std::u16string_view(text).size())); }
    HRESULT Append(const CComBSTR& other) { return Append(other.m_str, int(other.Length())); }
    CComBSTR& operator+=(LPCOLESTR text) {
        Append(text);
        return *this;
    }
    CComBSTR& operator+=(const CComBSTR& other) {
        Append(other);
        return *this;
    }

    BSTR m_str = nullptr;

private:
    HRESULT Assign(std::u16string_view text) {
        BSTR fresh = SysAllocStringLen(text.data(), UINT(text.size()));
        // The old string is still in place here, so a failed allocation leaves the value
        // unchanged.
        if (fresh == nullptr) return E_OUTOFMEMORY;
        Attach(fresh);
        return S_OK;
    }
};
