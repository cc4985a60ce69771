/*
 * Wraps one parameter object and its notifier for the bound controls. A control binds a parameter,
 * attaches the notifier to its window, acknowledges each notification and then reads the parameter
 * through the accessors here. The accessors do not test for a bound parameter, so callers check
 * IsBound first. Results are copied into the caller's own strings and variants, and COM ownership
 * stays inside.
 */
#include "setupcontrol/wizard/ParamBinding.h"

#include <cstdint>

#include "setupcontrol/core/QMSetupApp.h"

namespace {

HRESULT Converted(const VARIANT& value, VARTYPE type, CComVariant& out) {
    return VariantChangeType(&out, &value, 0, type);
}

}  // namespace

HRESULT ParamValueToInt(const VARIANT& value, int& number) {
    CComVariant out;
    HRESULT hr = Converted(value, VT_I4, out);
    // On failure the caller's number keeps what it held, so a default set beforehand survives.
    if (SUCCEEDED(hr)) number = out.lVal;
    return hr;
}

HRESULT ParamValueToDouble(const VARIANT& value, double& number) {
    CComVariant out;
    HRESULT hr = Converted(value, VT_R8, out);
    if (SUCCEEDED(hr)) number = out.dblVal;
    return hr;
}

// A last attempt to detach; a failure can only be logged, and the smart pointer then releases the
// notifier anyway.
CParamBinding::~CParamBinding() { Report(u"CParamBinding::Detach()", Detach()); }

HRESULT CParamBinding::Attach(HWND window, UINT message, WPARAM word) {
    if (m_parameter == nullptr) return E_FAIL;
    // This releases the old notifier without detaching it, so a caller that replaces one calls
    // Detach first, as CParamControl::Advise does.
    m_notifier.Release();
    // The component takes window handles as 32-bit values.
    const auto handle = static_cast<LONG>(reinterpret_cast<uintptr_t>(window));
    // Received in a local so that m_notifier stays null, and IsAttached false, when the call
    // fails.
    CComPtr<IQelParameterExtension> notifier;
    HRESULT hr = m_parameter->CallExtension(handle, static_cast<LONG>(message), static_cast<LONG>(word), &notifier);
    if (SUCCEEDED(hr)) m_notifier = notifier;
    return hr;
}

HRESULT CParamBinding::Detach() {
    if (m_notifier == nullptr) return S_OK;
    HRESULT hr = m_notifier->Detach();
    // Keeping the notifier lets a later Detach try again.
    if (FAILED(hr)) return hr;
    m_notifier.Release();
    return hr;
}

HRESULT CParamBinding::ValueNotified() { return m_notifier != nullptr ? m_notifier->ValueNotified() : S_OK; }

HRESULT CParamBinding::StateNotified() { return m_notifier != nullptr ? m_notifier->StateNotified() : S_OK; }

HRESULT CParamBinding::Value(CComVariant& value) const {
    // The getter writes over the variant as an out parameter, so a string or object still held in
    // it would leak.
    value.Clear();
    return m_parameter->get_Value(&value);
}

HRESULT CParamBinding::PutValue(const CComVariant& value) const { return m_parameter->put_Value(value); }

HRESULT CParamBinding::ValueText(std::u16string& text) const {
    CComBSTR value;
    HRESULT hr = m_parameter->get_Text(&value);
    // A null BSTR is a valid empty string, but a std::u16string must not be built from a null
    // pointer.
    text = value.m_str != nullptr ? std::u16string(value.m_str) : std::u16string();
    return hr;
}

HRESULT CParamBinding::TextToValue(const std::u16string& text, CComVariant& value) const {
    CComBSTR given(text.c_str());
    value.Clear();
    return m_parameter->TextToValue(given, &value);
}

bool CParamBinding::ReadOnly() const {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    m_parameter->get_IsReadOnly(&readOnly);
    return readOnly == VARIANT_TRUE;
}

LONG CParamBinding::LimitationType() const {
    LONG type = 0;
    if (FAILED(m_parameter->get_LimitationType(&type))) return 0;
    return type;
}

HRESULT CParamBinding::RangeLower(CComVariant& value) const {
    value.Clear();
    return m_parameter->get_Minimum(&value);
}

HRESULT CParamBinding::RangeUpper(CComVariant& value) const {
    value.Clear();
    return m_parameter->get_Maximum(&value);
}

HRESULT CParamBinding::RangeStep(CComVariant& value) const {
    value.Clear();
    return m_parameter->get_Step(&value);
}

HRESULT CParamBinding::Enumeration(CComPtr<IQelEnumerationSet>& set) const {
    set.Release();
    return m_parameter->get_EnumerationSet(&set);
}

HRESULT CParamBinding::EnumerationItem(LONG index, std::u16string& text, CComVariant& value) const {
    CComPtr<IQelEnumerationSet> set;
    HRESULT hr = Enumeration(set);
    if (FAILED(hr)) return hr;
    if (set == nullptr) return E_FAIL;
    // Text and value start out empty so that the cleanup below also works when Item fails and
    // fills nothing in.
    QelEnumerationItem item{nullptr, {}};
    VariantInit(&item.Value);
    hr = set->Item(index, &item);
    text = item.Text != nullptr ? std::u16string(item.Text) : std::u16string();
    value.Clear();
    if (SUCCEEDED(hr)) value.Copy(&item.Value);
    // The item's text and value belong to this method; both were copied above, so they are freed
    // on success and failure alike.
    SysFreeString(item.Text);
    VariantClear(&item.Value);
    return hr;
}

HRESULT CParamBinding::Report(const char16_t* where, HRESULT hr) {
    if (FAILED(hr)) theApp.m_Log.Print(u"==== %s  error hr=%08lx \n", where, hr);
    return hr;
}
