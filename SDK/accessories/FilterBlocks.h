#pragma once
// The cassette's filter blocks: four items embedded in the collection, which
// is itself embedded in the cassette.
#include "SDK/accessories/FilterBlock.h"
#include "SDK/core/ContainedArrayImpl.h"
#include "SDK/core/ContainedItemCopy.h"

class CFilterBlocks
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CFilterBlocks, &CLSID_FilterBlocks>,
      public IContainedArrayImpl<qm::filters::kCassettePositions, 1, CFilterBlock, IFilterBlock,
                                 CContainedItemCopy<CFilterBlock, IFilterBlock>, IFilterBlocks, &IID_IFilterBlocks,
                                 &LIBID_ORVEKQMLib> {
public:
    BEGIN_COM_MAP(CFilterBlocks)
        COM_INTERFACE_ENTRY(IFilterBlocks)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};
