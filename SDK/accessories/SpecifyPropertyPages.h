#pragma once
// ISpecifyPropertyPages, which the root object offers with no pages.
#include "platform/com/Com.h"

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

template <class T>
class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) override {
        if (pPages == nullptr) return E_POINTER;
        pPages->cElems = 0;
        pPages->pElems = nullptr;
        return S_OK;
    }
};
