/*
 * Frees and duplicates VARIANTs together with what they own: strings, arrays, interface references
 * and records. Ownership turns on VT_BYREF: with that flag set the value is borrowed, and clearing
 * or copying leaves the target of the pointer alone. Copies are built complete in a local, then
 * the destination is cleared, then the bits are moved in with memcpy, so a source that cannot be
 * duplicated leaves the destination as it was. The destination is cleared rather than overwritten,
 * so it must hold an initialised VARIANT beforehand.
 */
#include "platform/com/Variant.h"

#include <cstring>

#include "platform/com/Dispatch.h"
#include "platform/com/RecordInfo.h"
#include "platform/com/SafeArray.h"

namespace {

// The array and reference flags are masked off first, so an array of strings (0x2008) is judged by
// its element type 8.
bool KnownType(VARTYPE vt) {
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT:
    case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_RECORD:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Overwrites without freeing, so it suits fresh storage or a value already released.
void VariantInit(VARIANTARG* v) { std::memset(v, 0, sizeof(VARIANT)); }

HRESULT VariantClear(VARIANTARG* v) {
    if (v == nullptr) return E_INVALIDARG;
    if (!KnownType(v->vt)) return DISP_E_BADVARTYPE;
    if ((v->vt & VT_BYREF) == 0) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr)) return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal != nullptr) v->punkVal->Release();
        } else if (v->vt == VT_RECORD && v->pRecInfo != nullptr) {
            // The record description does the destroying, so its own reference is dropped
            // afterwards.
            v->pRecInfo->RecordDestroy(v->pvRecord);
            v->pRecInfo->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (dest == nullptr || src == nullptr) return E_INVALIDARG;
    if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    VARIANT copy;
    // The raw copy is already right for numbers and borrowed pointers; the branches below replace
    // what needs its own duplicate or reference.
    std::memcpy(&copy, src, sizeof(VARIANT));
    if ((src->vt & VT_BYREF) == 0) {
        if (src->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr)) return hr;
        } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
            // Copying by byte length keeps embedded nulls and an odd trailing byte.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
            if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal != nullptr) {
            src->punkVal->AddRef();
        } else if (src->vt == VT_RECORD) {
            if (src->pRecInfo == nullptr) return E_INVALIDARG;
            copy.pvRecord = nullptr;
            if (src->pvRecord != nullptr) {
                HRESULT hr = src->pRecInfo->RecordCreateCopy(src->pvRecord, &copy.pvRecord);
                if (FAILED(hr)) return hr;
            }
            src->pRecInfo->AddRef();
        }
    }
    // src may sit inside an array that dest owns, so dest is cleared after the duplicate exists.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(dest, &copy, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (dest == nullptr || src == nullptr) return E_INVALIDARG;
    if ((src->vt & VT_BYREF) == 0) return VariantCopy(dest, src);
    if (src->byref == nullptr) return E_INVALIDARG;
    VARTYPE vt = src->vt & ~VT_BYREF;
    // The referenced VARIANT may be a reference too, and the recursion then follows that one.
    if (vt == VT_VARIANT) return VariantCopyInd(dest, src->pvarVal);
    if (!KnownType(vt)) return DISP_E_BADVARTYPE;
    VARIANT value;
    VariantInit(&value);
    if (vt == VT_DECIMAL) {
        std::memcpy(&value, src->pdecVal, sizeof(DECIMAL));
    } else if (vt == VT_RECORD) {
        // A record keeps its two pointers in the VARIANT itself even with VT_BYREF, so nothing is
        // dereferenced.
        value.pvRecord = src->pvRecord;
        value.pRecInfo = src->pRecInfo;
    } else {
        // The array test comes first because an array of VT_I2 is referenced through a pointer to
        // SAFEARRAY*, not through a 2-byte value.
        size_t size = (vt & VT_ARRAY) ? sizeof(SAFEARRAY*)
                      : vt == VT_I1 || vt == VT_UI1 ? 1
                      : vt == VT_I2 || vt == VT_UI2 || vt == VT_BOOL ? 2
                      : vt == VT_I4 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT || vt == VT_R4 || vt == VT_ERROR
                          ? 4
                      : vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH ? sizeof(void*)
                                                                               : 8;
        std::memcpy(&value.llVal, src->byref, size);
    }
    // Set after the DECIMAL copy, which overwrites the type word.
    value.vt = vt;
    // `value` now borrows the referenced value; VariantCopy duplicates it.
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) return hr;
    // The duplicate is finished by now, so dest may be the same VARIANT as src.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(dest, &copy, sizeof(VARIANT));
    return S_OK;
}
