#pragma once
// The class side of a creatable COM class: its class id, its creators for
// the class table, and error reporting under its class id.
#include "platform/atl/ClassFactory.h"
#include "platform/atl/ReportError.h"

template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_NOT_AGGREGATABLE(T)

    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static LPCOLESTR GetObjectDescription() { return nullptr; }
    static const void* GetCategoryMap() { return nullptr; }
    static void ObjectMain(bool) {}

    static HRESULT Error(LPCOLESTR description, REFIID iid = GUID_NULL, HRESULT hr = 0) {
        return AtlReportError(GetObjectCLSID(), description, iid, hr);
    }
    static HRESULT Error(LPCSTR description, REFIID iid = GUID_NULL, HRESULT hr = 0) {
        return AtlReportError(GetObjectCLSID(), description, iid, hr);
    }

    // A new instance asked for Q, through the class's instance creator.
    template <class Q>
    static HRESULT CreateInstance(Q** result) {
        return T::_CreatorClass::CreateInstance(nullptr, qm::uuidof<Q>(), reinterpret_cast<void**>(result));
    }
};
