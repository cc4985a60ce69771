/*
 * Plays the device behind the parameter members: property gets and puts arriving through IDispatch
 * read and write one map, and a test can reach the same map directly. A mutex guards the map and
 * the log of puts. Values set by the test skip the log, so it holds just what came through Invoke.
 * The event sink is independent of this and only counts calls.
 */
#include "tests/SDK/core/ParamTestOwner.h"

#include <gtest/gtest.h>

#include "platform/base/Module.h"

namespace qm::test {

// kPlainId gets no entry, so a get of it answers DISP_E_MEMBERNOTFOUND until something stores a
// value.
ParamTestOwner::ParamTestOwner() {
    SetDevice(kValueId, CComVariant(0));
    SetDevice(kMountedId, CComVariant(1));
    SetDevice(kSpeedId, CComVariant(1));
    SetDevice(kVoltageId, CComVariant(0.0));
    SetDevice(kStepsId, CComVariant(0));
}

void ParamTestOwner::SetDevice(DISPID id, const VARIANT& value) {
    std::lock_guard lock(m_mutex);
    m_device[id] = value;
}

CComVariant ParamTestOwner::Device(DISPID id) {
    std::lock_guard lock(m_mutex);
    return m_device[id];
}

std::vector<std::pair<DISPID, CComVariant>> ParamTestOwner::Puts() {
    std::lock_guard lock(m_mutex);
    return m_puts;
}

HRESULT STDMETHODCALLTYPE ParamTestOwner::QueryInterface(REFIID riid, void** object) {
    if (riid != IID_IUnknown && riid != IID_IDispatch) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ParamTestOwner::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ParamTestOwner::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                 VARIANT* result, EXCEPINFO* excepInfo, UINT*) {
    // The flags are compared whole, so a get combined with DISPATCH_METHOD is not taken as a get.
    if (flags == DISPATCH_PROPERTYGET) {
        if (m_getMode == GetMode::Throw) throw std::runtime_error("the device is gone");
        if (m_getMode == GetMode::Fail) {
            // By the COM rule the caller frees these strings. excepInfo must not be null in this
            // mode.
            excepInfo->scode = kOwnerError;
            excepInfo->bstrDescription = SysAllocString(u"No device is selected.");
            excepInfo->bstrSource = SysAllocString(u"Owner");
            return DISP_E_EXCEPTION;
        }
        std::lock_guard lock(m_mutex);
        auto found = m_device.find(id);
        if (found == m_device.end()) return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &found->second);
    }
    if (flags == DISPATCH_PROPERTYPUT || flags == DISPATCH_PROPERTYPUTREF) {
        // A property put carries its new value as the single argument, named DISPID_PROPERTYPUT.
        if (params == nullptr || params->cArgs != 1 || params->cNamedArgs != 1 ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_BADPARAMCOUNT;
        std::lock_guard lock(m_mutex);
        // An unknown id is accepted and gets an entry.
        m_device[id] = params->rgvarg[0];
        m_puts.emplace_back(id, params->rgvarg[0]);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE ParamEventSink::QueryInterface(REFIID riid, void** object) {
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IQelParameterEvents) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ParamEventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ParamEventSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT*,
                                                 EXCEPINFO*, UINT*) {
    if (flags != DISPATCH_METHOD) return DISP_E_MEMBERNOTFOUND;
    if (id == DISPID_QelValueChanged) ++valueChanged;
    else if (id == DISPID_QelPropertiesChanged) ++propertiesChanged;
    else return DISP_E_MEMBERNOTFOUND;
    return S_OK;
}

}  // namespace qm::test
