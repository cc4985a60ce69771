/*
 * Moves single values between a control's variables and a property bag, in the direction m_loading
 * gives. The version exchange, PX_Long and PX_Bool all pass through ExchangeProp, which handles
 * values as LONG and uses a VARIANT only towards the bag.
 */
#include "platform/mfc/PropExchange.h"

BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion) {
    LONG value = static_cast<LONG>(version);
    const LONG fallback = static_cast<LONG>(defaultVersion);
    BOOL ok = ExchangeProp(u"_Version", VT_I4, &value, &fallback);
    // After a failed read, value already holds the fallback. Saving leaves the caller's variable
    // alone, but m_version is set both ways.
    if (m_loading) version = static_cast<DWORD>(value);
    m_version = version;
    return ok;
}

BOOL CPropExchange::ExchangeProp(LPCOLESTR name, VARTYPE vt, void* value, const void* defaultValue) {
    // Both pointers are read as LONG below, so only types whose variable is a 32-bit integer may
    // pass; BOOL is one.
    if (vt != VT_I4 && vt != VT_BOOL) return FALSE;
    auto* number = static_cast<LONG*>(value);
    if (m_bag == nullptr) {  // a reset: every value takes its default
        if (m_loading && defaultValue != nullptr) *number = *static_cast<const LONG*>(defaultValue);
        return m_loading;
    }
    if (!m_loading) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        // VARIANT_TRUE is -1, so a BOOL of 1 has to be mapped, not copied.
        if (vt == VT_I4)
            v.lVal = *number;
        else
            v.boolVal = *number ? VARIANT_TRUE : VARIANT_FALSE;
        return SUCCEEDED(m_bag->Write(name, &v)) ? TRUE : FALSE;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // The type set in v.vt beforehand tells the bag which type is wanted; the check after it
    // refuses another one.
    HRESULT hr = m_bag->Read(name, &v, nullptr);
    BOOL ok = SUCCEEDED(hr) && v.vt == vt;
    if (ok)
        *number = vt == VT_I4 ? v.lVal : (v.boolVal != VARIANT_FALSE ? TRUE : FALSE);
    else if (defaultValue != nullptr)
        *number = *static_cast<const LONG*>(defaultValue);
    VariantClear(&v);
    return ok;
}

BOOL PX_Long(CPropExchange* px, LPCOLESTR name, LONG& value, LONG defaultValue) {
    return px->ExchangeProp(name, VT_I4, &value, &defaultValue);
}

BOOL PX_Bool(CPropExchange* px, LPCOLESTR name, BOOL& value, BOOL defaultValue) {
    return px->ExchangeProp(name, VT_BOOL, &value, &defaultValue);
}
