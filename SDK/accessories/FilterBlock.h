#pragma once
// The filter block in one cassette position: an item of the cassette's
// FilterBlocks. Its code is the one the controller reports for the position
// ("rJIR"); setting a code mounts that block there.
#include "SDK/accessories/ElementImpl.h"
#include "SDK/accessories/FilterBlockImpl.h"

class CFilterBlock
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CFilterBlock, &CLSID_FilterBlock>,
      public ISupportErrorInfoImpl<&IID_IFilterBlock>,
      public IFilterBlockImpl<CFilterBlock, IElementImpl<CFilterBlock, IFilterBlock, &IID_IFilterBlock, 'I'>> {
public:
    BEGIN_COM_MAP(CFilterBlock)
        COM_INTERFACE_ENTRY(IFilterBlock)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Code(LONG newVal) override;

    LONG CompositionCode() { return -1; }
    LONG CompositionPosition() { return PositionValue(); }
    HRESULT PutFilterBlockData(::FilterBlockData* data);
};
