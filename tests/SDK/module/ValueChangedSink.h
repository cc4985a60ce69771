#pragma once
// A sink of a parameter's events, as a client program advises one: counts
// ValueChanged and PropertiesChanged and notes the thread and the time of
// the last ValueChanged.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/base/Threads.h"

namespace qm::test {

class ValueChangedSink final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IQelParameterEvents) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on its owner's stack, longer than any advise.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        if (id == DISPID_QelValueChanged) {
            lastThread = GetCurrentThreadId();
            lastValueChangedNs = std::chrono::steady_clock::now().time_since_epoch().count();
            ++valueChanged;
        }
        if (id == DISPID_QelPropertiesChanged) ++propertiesChanged;
        return S_OK;
    }

    std::atomic<int> valueChanged{0};
    std::atomic<int> propertiesChanged{0};
    std::atomic<DWORD> lastThread{0};
    std::atomic<int64_t> lastValueChangedNs{0};  // steady clock
};

}  // namespace qm::test
