#pragma once
// ISpecifyPropertyPages: the property pages (by class id) an object offers.
#include "platform/com/Unknown.h"

// A counted array of GUIDs in task memory (the receiver frees pElems).
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
QM_DEFINE_IID(ISpecifyPropertyPages, "B196B28B-BAB4-101A-B69C-00AA00341D07");
