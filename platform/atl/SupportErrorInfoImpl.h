#pragma once
// ISupportErrorInfo for a class whose one main interface reports errors.
#include "platform/com/ErrorInfo.h"

template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == *piid ? S_OK : S_FALSE;
    }
};
