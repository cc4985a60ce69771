/*
 * Turns a parameter's change events into messages posted to a window. Attach stores the target and
 * advises the sink on the parameter; events then pass through Sink::Invoke to Notify, which posts
 * and marks that kind as pending until ValueNotified or StateNotified clears it. Attach runs
 * Detach first, so one parameter is tied at a time. The object's lock guards the shared state but
 * is not held across the advise and unadvise calls.
 */
#include "outside/QelParam2/QelParameterExtension.h"

#include "platform/ui/Messaging.h"

HRESULT STDMETHODCALLTYPE CQelParameterExtension::Sink::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The events interface is answered with the plain IDispatch pointer, since its events arrive
    // through Invoke.
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IQelParameterEvents) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::Sink::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::Sink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                                               EXCEPINFO*, UINT*) {
    if (id == DISPID_QelValueChanged) m_owner.Notify(kQelNotifyValue);
    else if (id == DISPID_QelPropertiesChanged) m_owner.Notify(kQelNotifyState);
    else return DISP_E_MEMBERNOTFOUND;
    return S_OK;
}

void CQelParameterExtension::Notify(LPARAM kind) {
    CComObjectLock lock(this);
    if (m_parameter == nullptr) return;
    // Each kind has its own flag: three value changes before ValueNotified post one message, while
    // a state change among them still posts its own.
    bool& pending = kind == kQelNotifyValue ? m_valuePending : m_statePending;
    if (pending) return;
    // A window that is gone takes nothing; the next change tries again.
    pending = PostMessage(m_window, m_message, m_word, kind) != FALSE;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::ValueNotified() {
    CComObjectLock lock(this);
    m_valuePending = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::StateNotified() {
    CComObjectLock lock(this);
    m_statePending = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::Detach() {
    CComPtr<IQelParameter> parameter;
    DWORD cookie;
    {
        CComObjectLock lock(this);
        // Moving the pointer and cookie into locals makes a second Detach find null and 0, and so
        // do nothing.
        parameter.Attach(m_parameter.Detach());
        cookie = m_cookie;
        m_cookie = 0;
        m_valuePending = m_statePending = false;
    }
    // Outside the lock: unadvising releases the sink, and a firing in
    // progress may be calling it.
    if (parameter != nullptr && cookie != 0) AtlUnadvise(parameter, IID_IQelParameterEvents, cookie);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParameterExtension::Attach(IQelParameter* parameter, LONG window, LONG message,
                                                         LONG word) {
    if (parameter == nullptr) return E_POINTER;
    Detach();
    {
        CComObjectLock lock(this);
        // Window handles travel as 32-bit values.
        m_window = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<ULONG>(window)));
        m_message = static_cast<UINT>(message);
        // Going through ULONG, a word of -1 becomes 0xFFFFFFFF and is not sign-extended in a wider
        // WPARAM.
        m_word = static_cast<WPARAM>(static_cast<ULONG>(word));
        // Set before the advise, because Notify drops events while the parameter is null.
        m_parameter = parameter;
    }
    DWORD cookie = 0;
    HRESULT hr = AtlAdvise(parameter, &m_sink, IID_IQelParameterEvents, &cookie);
    CComObjectLock lock(this);
    if (FAILED(hr)) {
        m_parameter.Release();
        return hr;
    }
    m_cookie = cookie;
    return S_OK;
}
