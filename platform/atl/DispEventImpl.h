#pragma once
// A sink of an outgoing dispinterface, embedded in its owner: the source
// calls IDispatch::Invoke and the sink map routes each DISPID to a handler
// of T (a member of T itself, returning void or an HRESULT). The sink has no
// count of its own; it lives as long as T.
//
//   class CEventsSink : public IDispEventSimpleImpl<1, CEventsSink, &DIID_DeviceEvents> {
//       BEGIN_SINK_MAP(CEventsSink)
//           SINK_ENTRY_EX(1, DIID_DeviceEvents, 1, &CEventsSink::OnStatusChanged)
//       END_SINK_MAP()
//       void OnStatusChanged(BSTR status);
//   };
#include "platform/atl/ConnectionPointImpl.h"
#include "platform/com/DispMember.h"

struct _ATL_EVENT_ENTRY {
    UINT nControlID;
    const IID* piid;  // null ends the map
    qm::DispMember member;
};

#define BEGIN_SINK_MAP(x)                              \
    static const _ATL_EVENT_ENTRY* _GetSinkMap() {     \
        static const _ATL_EVENT_ENTRY _entries[] = {
#define SINK_ENTRY_EX(id, iid, dispid, fn) {UINT(id), &(iid), qm::DispMethod<fn>(u"", dispid)},
#define END_SINK_MAP()                                 \
    {0, nullptr, {}}};                                 \
    return _entries;                                   \
    }

template <UINT nID, class T, const IID* pdiid>
class IDispEventSimpleImpl : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == *pdiid) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // An event without a handler is accepted and ignored.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        for (const _ATL_EVENT_ENTRY* e = T::_GetSinkMap(); e->piid != nullptr; ++e) {
            if (e->nControlID != nID || *e->piid != *pdiid || e->member.dispid != dispid) continue;
            const qm::DispInterfaceInfo info{*pdiid, u"", std::span<const qm::DispMember>(&e->member, 1)};
            return qm::DispatchInvoke(static_cast<IDispatch*>(this), info, dispid, DISPATCH_METHOD, params, result,
                                      excepInfo, argErr);
        }
        return S_OK;
    }

    HRESULT DispEventAdvise(IUnknown* source) {
        return AtlAdvise(source, static_cast<IDispatch*>(this), *pdiid, &m_dwEventCookie);
    }
    HRESULT DispEventUnadvise(IUnknown* source) {
        HRESULT hr = AtlUnadvise(source, *pdiid, m_dwEventCookie);
        m_dwEventCookie = 0xFEFEFEFE;
        return hr;
    }

    DWORD m_dwEventCookie = 0xFEFEFEFE;
};
