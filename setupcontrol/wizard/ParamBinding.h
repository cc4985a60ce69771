#pragma once
// The link of one wizard control to an SDK parameter object: the object and
// the notifier that turns its change events into WM_USER_PARAMETER messages
// to the control's window. The parameter's members are reached here under
// the names the controls use, mapped onto IQelParameter's own.
//
// Failures come back as HRESULTs and go no further than the control's
// operation or message handler that met them: Report logs them there.
#include <string>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "platform/ui/User.h"

// Sent by the notifier: lParam 1 the value changed, 2 the state (read-only
// flag, range, choices).
inline constexpr UINT WM_USER_PARAMETER = WM_USER + 1;

class CParamBinding {
public:
    CParamBinding() = default;
    ~CParamBinding();
    CParamBinding(const CParamBinding&) = delete;
    CParamBinding& operator=(const CParamBinding&) = delete;

    // Has the parameter attach a notifier that sends `message` with `word`
    // to `window`; E_FAIL while no parameter is bound.
    HRESULT Attach(HWND window, UINT message, WPARAM word);
    // Detaches and drops the notifier; one that fails to detach is kept.
    HRESULT Detach();

    // Replaces the bound parameter (the notifier stays as it is).
    void SetParameter(IQelParameter* parameter) { m_parameter = parameter; }
    bool IsBound() const { return m_parameter != nullptr; }
    bool IsAttached() const { return m_notifier != nullptr; }

    // The notifier posts one message of each kind until these are called,
    // so they come before the parameter is read. S_OK without a notifier.
    HRESULT ValueNotified();
    HRESULT StateNotified();

    // The parameter's members; each needs a bound parameter.
    HRESULT Value(CComVariant& value) const;
    HRESULT PutValue(const CComVariant& value) const;
    HRESULT ValueText(std::u16string& text) const;
    HRESULT TextToValue(const std::u16string& text, CComVariant& value) const;
    // TRUE only for VARIANT_TRUE; a failed read reads as not read-only.
    bool ReadOnly() const;
    // 1 range, 2 enumeration; 0 when it cannot be read.
    LONG LimitationType() const;
    HRESULT RangeLower(CComVariant& value) const;
    HRESULT RangeUpper(CComVariant& value) const;
    HRESULT RangeStep(CComVariant& value) const;
    // S_OK with a null set when the parameter gave none.
    HRESULT Enumeration(CComPtr<IQelEnumerationSet>& set) const;
    // Item `index` (from 1) of the parameter's enumeration set.
    HRESULT EnumerationItem(LONG index, std::u16string& text, CComVariant& value) const;

    // Logs a failure of the operation `where`; returns `hr`.
    static HRESULT Report(const char16_t* where, HRESULT hr);

private:
    CComPtr<IQelParameter> m_parameter;
    CComPtr<IQelParameterExtension> m_notifier;
};

// A value as a 32-bit integer by the OLE Automation conversion (nearest,
// halves to even); out of range fails with DISP_E_OVERFLOW, never wraps.
HRESULT ParamValueToInt(const VARIANT& value, int& number);
HRESULT ParamValueToDouble(const VARIANT& value, double& number);
