#pragma once
// The standard class factory: creates instances through the class table's
// instance creator and refuses aggregation.
#include "platform/atl/ComObject.h"

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (m_pfnCreateInstance == nullptr) return E_UNEXPECTED;
        return m_pfnCreateInstance(nullptr, riid, result);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            qm::atl::ModuleLock();
        else
            qm::atl::ModuleUnlock();
        return S_OK;
    }
    // The class table hands the instance creator over as the creator's argument.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY_EX(cf) using _ClassFactoryCreatorClass = CComCreator<CComObjectCached<cf>>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(CComClassFactory)
#define DECLARE_NOT_AGGREGATABLE(x) using _CreatorClass = CComCreator<CComObject<x>>;
