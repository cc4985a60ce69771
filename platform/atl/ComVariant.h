/*
 * Gives a VARIANT value semantics: constructors set the type tag and matching union member
 * together, and the destructor clears whatever is held. Copies go through VariantCopy, which
 * duplicates texts and adds references to objects. Moves, Attach and Detach carry the raw bytes
 * across and then reset the source, so one side is left owning the value. Constructors and
 * assignments return no HRESULT, so a failed copy shows up as a VT_ERROR value instead.
 */
#pragma once
// A VARIANT that owns its value: cleared with it, copied with it.
#include <cstring>
#include <utility>

#include "platform/com/Dispatch.h"

// Adds no fields or virtual functions, so copying sizeof(VARIANT) bytes moves the entire value.
class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& other) {  // NOLINT: converting, as the Windows one
        // VariantCopy clears its destination first, so the tag must be valid before it runs, or
        // leftover bytes would be freed as a value.
        VariantInit(this);
        InternalCopy(&other);
    }
    CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
    CComVariant(CComVariant&& other) noexcept {
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
        // Resets the tag without freeing, as the text or object now belongs to the new variant.
        VariantInit(&other);
    }
    // The text is copied, so the caller keeps its own; a null text gives VT_BSTR with a null BSTR.
    CComVariant(LPCOLESTR text) { Set(VT_BSTR, [&] { bstrVal = SysAllocString(text); }); }  // NOLINT
    CComVariant(bool value) { Set(VT_BOOL, [&] { boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }); }  // NOLINT
    CComVariant(VARIANT_BOOL value) { Set(VT_BOOL, [&] { boolVal = value; }); }  // NOLINT
    CComVariant(int value) { Set(VT_I4, [&] { lVal = value; }); }             // NOLINT
    CComVariant(SHORT value) { Set(VT_I2, [&] { iVal = value; }); }           // NOLINT
    CComVariant(BYTE value) { Set(VT_UI1, [&] { bVal = value; }); }           // NOLINT
    CComVariant(ULONG value) { Set(VT_UI4, [&] { ulVal = value; }); }         // NOLINT
    CComVariant(LONGLONG value) { Set(VT_I8, [&] { llVal = value; }); }       // NOLINT
    CComVariant(ULONGLONG value) { Set(VT_UI8, [&] { ullVal = value; }); }    // NOLINT
    CComVariant(float value) { Set(VT_R4, [&] { fltVal = value; }); }         // NOLINT
    CComVariant(double value) { Set(VT_R8, [&] { dblVal = value; }); }        // NOLINT
    CComVariant(CY value) { Set(VT_CY, [&] { cyVal = value; }); }             // NOLINT
    // The added reference balances the Release that VariantClear makes for an object value.
    CComVariant(IDispatch* value) {  // NOLINT
        Set(VT_DISPATCH, [&] { pdispVal = value; });
        if (value != nullptr) value->AddRef();
    }
    CComVariant(IUnknown* value) {  // NOLINT
        Set(VT_UNKNOWN, [&] { punkVal = value; });
        if (value != nullptr) value->AddRef();
    }
    ~CComVariant() { VariantClear(this); }

    CComVariant& operator=(const CComVariant& other) {
        if (this != &other) InternalCopy(&other);
        return *this;
    }
    CComVariant& operator=(CComVariant&& other) noexcept {
        // Without this test a self-move would clear the value before copying it.
        if (this != &other) {
            VariantClear(this);
            std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
            VariantInit(&other);
        }
        return *this;
    }
    CComVariant& operator=(const VARIANT& other) {
        if (&other != this) InternalCopy(&other);
        return *this;
    }

    // Same type and value (texts by content, objects by pointer).
    bool operator==(const VARIANT& other) const;

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT CopyTo(BSTR* out) const;
    // With no src the value is converted in place. The parameter vt hides the member of that name,
    // so the requested type is what gets passed.
    HRESULT ChangeType(VARTYPE vt, const VARIANT* src = nullptr) {
        return VariantChangeType(this, src != nullptr ? src : this, 0, vt);
    }
    // Takes src's value over; src is left empty.
    HRESULT Attach(VARIANT* src) {
        HRESULT hr = VariantClear(this);
        if (FAILED(hr)) return hr;
        std::memcpy(static_cast<VARIANT*>(this), src, sizeof(VARIANT));
        VariantInit(src);
        return S_OK;
    }
    // Hands the value over to dest (whose old value is cleared).
    HRESULT Detach(VARIANT* dest) {
        // dest must already be initialised, because its tag decides what is freed. If clearing
        // fails, this variant keeps its value.
        HRESULT hr = VariantClear(dest);
        if (FAILED(hr)) return hr;
        std::memcpy(dest, static_cast<VARIANT*>(this), sizeof(VARIANT));
        VariantInit(this);
        return S_OK;
    }

private:
    // Overwrites without clearing, which is right for the constructors that call it, where nothing
    // is owned yet.
    template <class F>
    void Set(VARTYPE type, F&& fill) {
        VariantInit(this);
        vt = type;
        fill();
    }
    // Whatever code VariantCopy fails with, the result is VT_ERROR holding E_OUTOFMEMORY; call
    // Copy when the actual code matters.
    void InternalCopy(const VARIANT* src) {
        if (FAILED(VariantCopy(this, src))) {
            VariantClear(this);
            vt = VT_ERROR;
            scode = E_OUTOFMEMORY;
        }
    }
};

inline bool CComVariant::operator==(const VARIANT& other) const {
    if (vt != other.vt) return false;
    switch (vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR: {
        // SysStringLen gives 0 for null, so a null BSTR equals an empty one and memcmp is skipped
        // for both. The stored length also brings embedded null characters into the comparison.
        UINT n = SysStringLen(bstrVal);
        return n == SysStringLen(other.bstrVal) && (n == 0 || std::memcmp(bstrVal, other.bstrVal, n * sizeof(OLECHAR)) == 0);
    }
    case VT_I1: case VT_UI1: return bVal == other.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return iVal == other.iVal;
    // Types of equal width share one integer member of the union, so VT_R4 is compared by its four
    // bytes rather than as a float.
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: return lVal == other.lVal;
    default: return llVal == other.llVal;
    }
}

// Converts into a temporary, leaving this variant unchanged. On success the caller owns the BSTR
// and frees it with SysFreeString; on a failed conversion *out stays null.
inline HRESULT CComVariant::CopyTo(BSTR* out) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    CComVariant text;
    HRESULT hr = VariantChangeType(&text, this, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    *out = text.bstrVal;
    // Emptying the tag stops the temporary's destructor from freeing the text just handed out.
    text.vt = VT_EMPTY;
    return S_OK;
}
