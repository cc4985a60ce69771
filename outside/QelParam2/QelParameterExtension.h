#pragma once
// The parameter extension: ties a parameter to a window. Once attached it
// listens to the parameter's events and posts the message it was given to
// the window, with the given word as wParam and lParam 1 for a value change
// or 2 for a change of the parameter's properties.
//
// One message of each kind is outstanding at a time: after posting, the next
// one of that kind waits until the window has called ValueNotified (or
// StateNotified), which it does before it reads the parameter. So a burst of
// changes costs the window one message, and no change after its read is lost.
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "platform/ui/UiTypes.h"

class CQelParameterExtension : public CComObjectRootEx<CComMultiThreadModel>,
                               public CComCoClass<CQelParameterExtension, &CLSID_QelParameterExtension>,
                               public IDispatchImpl<IQelParameterExtension, &IID_IQelParameterExtension,
                                                    &LIBID_QelParam2Lib, kQelParam2LibMajor, kQelParam2LibMinor>,
                               public ISupportErrorInfoImpl<&IID_IQelParameterExtension> {
public:
    DECLARE_CLASS_REGISTRATION(u"QelParameterExtension Class", u"QelParam2.QelParameterExtension.1",
                               u"QelParam2.QelParameterExtension", u"Both", true, true, &LIBID_QelParam2Lib)

    BEGIN_COM_MAP(CQelParameterExtension)
        COM_INTERFACE_ENTRY(IQelParameterExtension)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    CQelParameterExtension() : m_sink(*this) {}
    void FinalRelease() { Detach(); }

    QM_MEMBERS_IQelParameterExtension(QM_QELPARAM2_OVERRIDE_SLOT)

private:
    // The listener advised on the parameter: its counts are the extension's.
    class Sink final : public IDispatch {
    public:
        explicit Sink(CQelParameterExtension& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                         UINT*) override;

    private:
        CQelParameterExtension& m_owner;
    };

    void Notify(LPARAM kind);

    Sink m_sink;
    // Under the object's lock.
    CComPtr<IQelParameter> m_parameter;
    DWORD m_cookie = 0;
    HWND m_window = nullptr;
    UINT m_message = 0;
    WPARAM m_word = 0;
    bool m_valuePending = false;
    bool m_statePending = false;
};
