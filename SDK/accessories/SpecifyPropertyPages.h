#pragma once
// ISpecifyPropertyPages, which the root object offers with no pages.
#include "platform/com/Com.h"
#include "platform/com/SpecifyPropertyPages.h"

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
