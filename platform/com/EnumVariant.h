#pragma once
// IEnumVARIANT: the enumerator behind DISPID_NEWENUM (_NewEnum).
#include "platform/com/Variant.h"

struct IEnumVARIANT : IUnknown {
    // Fills up to `count` items (each a copy for the caller); S_FALSE when
    // fewer than `count` were left.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) = 0;

protected:
    ~IEnumVARIANT() = default;
};
QM_DEFINE_IID(IEnumVARIANT, "00020404-0000-0000-C000-000000000046");
