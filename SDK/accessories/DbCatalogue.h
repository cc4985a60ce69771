#pragma once
// The controller's objective catalogue by index: the names of the objective
// models ("rORR") and types ("rOSR"), read once per link on the first Name
// get, and the two DIC prism positions, named A and B.
#include <atomic>
#include <mutex>
#include <string>

#include "SDK/accessories/ScopeAccessoryImpl.h"

template <class T, class I, const IID* piid>
class IDbCatalogueEntryImpl : public IScopeAccessoryImpl<T, I, piid> {
public:
    void SetItemIndex(int index) { m_lIndex = index + 1; }

    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR) override { return this->ReportError(S_OK, ""); }
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* pDevice) override {
        if (this->LinkDevice(pDevice) == S_OK) this->ReadControllerType();
        std::lock_guard lock(m_nameMutex);
        m_strName.clear();
        return S_OK;
    }

protected:
    IDbCatalogueEntryImpl() = default;
    ~IDbCatalogueEntryImpl() = default;

    // The kept name, or the reply of `command` from `from` on when it is
    // longer than `minimum` characters (then kept).
    HRESULT CachedName(const char* format, std::size_t from, std::size_t minimum, BSTR* pVal);

    std::atomic<LONG> m_lIndex{0};
    std::mutex m_nameMutex;
    std::string m_strName;
};

class CDbObjectiveModel : public CComObjectRootEx<CComMultiThreadModel>,
                          public CComCoClass<CDbObjectiveModel, &CLSID_DbObjectiveModel>,
                          public ISupportErrorInfoImpl<&IID_IDbObjectiveModel>,
                          public IDbCatalogueEntryImpl<CDbObjectiveModel, IDbObjectiveModel, &IID_IDbObjectiveModel> {
public:
    BEGIN_COM_MAP(CDbObjectiveModel)
        COM_INTERFACE_ENTRY(IDbObjectiveModel)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override;
};

class CDbObjectiveType : public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CDbObjectiveType, &CLSID_DbObjectiveType>,
                         public ISupportErrorInfoImpl<&IID_IDbObjectiveType>,
                         public IDbCatalogueEntryImpl<CDbObjectiveType, IDbObjectiveType, &IID_IDbObjectiveType> {
public:
    BEGIN_COM_MAP(CDbObjectiveType)
        COM_INTERFACE_ENTRY(IDbObjectiveType)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override;
};

class CDbObjectiveDic : public CComObjectRootEx<CComMultiThreadModel>,
                        public CComCoClass<CDbObjectiveDic, &CLSID_DbObjectiveDic>,
                        public ISupportErrorInfoImpl<&IID_IDbObjectiveDic>,
                        public IDbCatalogueEntryImpl<CDbObjectiveDic, IDbObjectiveDic, &IID_IDbObjectiveDic> {
public:
    BEGIN_COM_MAP(CDbObjectiveDic)
        COM_INTERFACE_ENTRY(IDbObjectiveDic)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    // "A" and "B" for the two positions; no device needed.
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override;
};
