#pragma once
// A control's persistent state, exchanged by name with a property bag:
// DoPropExchange is written once and serves loading and saving.
#include "platform/mfc/OleInterfaces.h"

// A loading exchange without a bag resets: every value takes its default.
class CPropExchange {
public:
    CPropExchange(IPropertyBag* bag, BOOL loading) : m_bag(bag), m_loading(loading) {}

    BOOL IsLoading() const { return m_loading; }
    // The version of the state being loaded (or the one being saved).
    DWORD GetVersion() const { return m_version; }
    // "_Version": loading keeps the stored version (the default when there is
    // none); saving writes `version`.
    BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion);
    // One value of type `vt` (VT_I4 or VT_BOOL): a missing or unconvertible
    // value loads `defaultValue`, and FALSE tells so.
    BOOL ExchangeProp(LPCOLESTR name, VARTYPE vt, void* value, const void* defaultValue);

private:
    IPropertyBag* m_bag;
    BOOL m_loading;
    DWORD m_version = 0;
};

BOOL PX_Long(CPropExchange* px, LPCOLESTR name, LONG& value, LONG defaultValue);
BOOL PX_Bool(CPropExchange* px, LPCOLESTR name, BOOL& value, BOOL defaultValue);
