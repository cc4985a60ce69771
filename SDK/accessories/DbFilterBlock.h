#pragma once
// One filter-block entry of the controller's database (code 1 to 249): its
// composition, and the cassette position that holds it; placing it at a
// position mounts it there.
#include "SDK/accessories/DbElementImpl.h"
#include "SDK/accessories/FilterBlockImpl.h"

class CDbFilterBlock
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CDbFilterBlock, &CLSID_DbFilterBlock>,
      public ISupportErrorInfoImpl<&IID_IDbFilterBlock>,
      public IFilterBlockImpl<CDbFilterBlock,
                              IDbElementImpl<CDbFilterBlock, IDbFilterBlock, &IID_IDbFilterBlock, 'I', 4>> {
public:
    BEGIN_COM_MAP(CDbFilterBlock)
        COM_INTERFACE_ENTRY(IDbFilterBlock)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Position(LONG newVal) override;

    LONG CompositionCode() { return CodeValue(); }
    LONG CompositionPosition() { return -1; }
    HRESULT PutFilterBlockData(::FilterBlockData* data);
    // Frees a custom entry: no name, no parts.
    HRESULT Clear();
};
