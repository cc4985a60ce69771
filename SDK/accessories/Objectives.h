#pragma once
// The nosepiece's objectives: five items embedded in the collection, which
// is itself embedded in the nosepiece, so a client's reference to either
// keeps the nosepiece alive. Its count follows the nosepiece's upper
// position, never past the five it holds.
#include "SDK/accessories/Objective.h"
#include "SDK/core/ContainedArrayImpl.h"
#include "SDK/core/ContainedItemCopy.h"

inline constexpr int kNosepiecePositions = 5;

class CObjectives
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CObjectives, &CLSID_Objectives>,
      public IContainedArrayImpl<kNosepiecePositions, 1, CObjective, IObjective,
                                 CContainedItemCopy<CObjective, IObjective>, IObjectives, &IID_IObjectives,
                                 &LIBID_ORVEKQMLib> {
public:
    BEGIN_COM_MAP(CObjectives)
        COM_INTERFACE_ENTRY(IObjectives)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};
