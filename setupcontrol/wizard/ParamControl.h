#pragma once
// What the three bound controls (check box, combo box, slider) share over
// their platform control class: the binding, the auto-apply flag, binding a
// parameter object, attaching its notifier, the notifier's messages and
// letting go of the notifier when the window goes.
//
// No failure leaves an operation or a message handler: it is logged, and
// the control keeps working with what it has.
#include "platform/mfc/Mfc.h"
#include "setupcontrol/wizard/ParamBinding.h"

template <class TBase>
class CParamControl : public TBase {
public:
    // E_POINTER for null. An object that is no parameter leaves the control
    // as it was (OnNotParameter says what it answers).
    HRESULT SetParameter(IUnknown* object) {
        if (object == nullptr) return E_POINTER;
        CComPtr<IQelParameter> parameter;
        HRESULT hr = object->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter));
        if (FAILED(hr) || parameter == nullptr) return OnNotParameter(FAILED(hr) ? hr : E_NOINTERFACE);
        m_binding.SetParameter(parameter);
        hr = Bound();
        if (SUCCEEDED(hr)) hr = ShowValue();
        if (SUCCEEDED(hr)) hr = Advise();
        return CParamBinding::Report(u"SetParameter()", hr);
    }
    LRESULT SetAutoApply(BOOL autoApply) {
        m_bAutoApply = autoApply;
        return 0;
    }
    LRESULT Unbind() {
        CParamBinding::Report(u"Unbind()", m_binding.Detach());
        return 0;
    }
    BOOL DestroyWindow() override {
        Unbind();
        return TBase::DestroyWindow();
    }

protected:
    // What the control answers for an object without IQelParameter.
    virtual HRESULT OnNotParameter(HRESULT) { return S_OK; }
    // Run before the first ShowValue of a newly bound parameter.
    virtual HRESULT Bound() { return S_OK; }
    virtual HRESULT ShowValue() = 0;

    virtual HRESULT OnValueChanged() {
        HRESULT hr = m_binding.ValueNotified();
        return FAILED(hr) ? hr : ShowValue();
    }
    // The read-only flag enables or disables the window.
    virtual HRESULT OnStateChanged() {
        HRESULT hr = m_binding.StateNotified();
        if (FAILED(hr)) return hr;
        if (m_binding.IsBound()) this->EnableWindow(m_binding.ReadOnly() ? FALSE : TRUE);
        return S_OK;
    }

    HRESULT Advise() {
        Unbind();
        if (!::IsWindow(this->m_hWnd)) return S_OK;
        HRESULT hr = m_binding.Attach(this->m_hWnd, WM_USER_PARAMETER, 0);
        return FAILED(hr) ? hr : OnStateChanged();
    }

    LRESULT OnParameterMessage(WPARAM, LPARAM kind) {
        if (kind == kQelNotifyValue) CParamBinding::Report(u"OnValueChanged()", OnValueChanged());
        else if (kind == kQelNotifyState) CParamBinding::Report(u"OnStateChanged()", OnStateChanged());
        return 0;
    }
    void OnDestroy() {
        this->Default();
        Unbind();
    }

    CParamBinding m_binding;
    BOOL m_bAutoApply = TRUE;

    // The message map, written out: the map macros take no template.
    static const AFX_MSGMAP* GetThisMessageMap() {
        using ThisClass = CParamControl;
        static const AFX_MSGMAP_ENTRY kEntries[] = {
            ON_MESSAGE(WM_USER_PARAMETER, &ThisClass::OnParameterMessage)
            ON_WM_DESTROY()
            {0, 0, 0, 0, nullptr},
        };
        static const AFX_MSGMAP kMap = {&TBase::GetThisMessageMap, kEntries};
        return &kMap;
    }
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
};
