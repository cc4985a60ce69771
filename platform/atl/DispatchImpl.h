#pragma once
// IDispatch of a dual interface, served from the interface's member list in
// its registered type library: GetIDsOfNames and Invoke go through the
// type information, loaded once per interface with LoadRegTypeLib. A type
// library that is not registered makes them fail with its code
// (TYPE_E_LIBNOTREGISTERED).
#include <atomic>
#include <mutex>

#include "platform/com/TypeLib.h"

// The type information of one interface, loaded on first use and kept.
class CComTypeInfoHolder {
public:
    CComTypeInfoHolder(const GUID* iid, const GUID* libid, WORD major, WORD minor)
        : m_pguid(iid), m_plibid(libid), m_wMajor(major), m_wMinor(minor) {}

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;

    HRESULT GetTI(LCID lcid, ITypeInfo** info) {
        if (info == nullptr) return E_POINTER;
        *info = m_info.load(std::memory_order_acquire);
        if (*info != nullptr) return S_OK;
        std::lock_guard lock(m_mutex);
        if ((*info = m_info.load()) != nullptr) return S_OK;
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
        if (FAILED(hr)) return hr;
        ITypeInfo* found = nullptr;
        hr = lib->GetTypeInfoOfGuid(*m_pguid, &found);
        lib->Release();
        if (FAILED(hr)) return hr;
        m_info.store(found, std::memory_order_release);
        *info = found;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        HRESULT hr = GetTI(lcid, info);
        if (SUCCEEDED(hr)) (*info)->AddRef();
        return hr;
    }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTI(lcid, &info);
        return FAILED(hr) ? hr : info->GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(IDispatch* object, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTI(lcid, &info);
        return FAILED(hr) ? hr : info->Invoke(object, id, flags, params, result, excepInfo, argErr);
    }

private:
    // Type information lives as long as its (pinned) library: no reference is held.
    std::atomic<ITypeInfo*> m_info{nullptr};
    std::mutex m_mutex;
};

template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class IDispatchImpl : public T {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return _tih.GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return _tih.GetIDsOfNames(names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        // The member list's thunks are given the interface's own IDispatch.
        return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), id, lcid, flags, params, result,
                           excepInfo, argErr);
    }

    static inline CComTypeInfoHolder _tih{piid, plibid, wMajor, wMinor};
};
