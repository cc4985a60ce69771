#pragma once
// The fake device object with the number, status and relay calls the way the
// device object makes them: a number read is a string read of the pre-filled
// number, a number send appends the number to the command, a status read or
// send goes through them as 0 or 1; the last response and the objective's
// crossing aperture are what the test sets.
#include <cstdlib>
#include <string>

#include "tests/SDK/accessories/FakeDevice.h"

namespace qm::test {

class FakeNumberDeviceObject : public FakeDeviceObject {
public:
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR cookie, BSTR strCommand, LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        BSTR answer = SysAllocString(ToUtf16(std::to_string(*pVal)).c_str());
        HRESULT hr = GetStringData(cookie, strCommand, &answer);
        if (SUCCEEDED(hr)) *pVal = static_cast<LONG>(std::strtol(ToUtf8(answer).c_str(), nullptr, 10));
        SysFreeString(answer);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SendLongData(BSTR cookie, BSTR strCommand, LONG lArgument) override {
        CComBSTR text((ToUtf8(strCommand) + std::to_string(lArgument)).c_str());
        return SendStringData(cookie, text, nullptr);
    }
    HRESULT STDMETHODCALLTYPE GetStatusData(BSTR cookie, BSTR strCommand, EnumStatus* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        LONG value = *pVal == StatusUnknown ? 2 : *pVal != StatusFalse ? 1 : 0;
        HRESULT hr = GetLongData(cookie, strCommand, &value);
        *pVal = value == 0 ? StatusFalse : value == 1 ? StatusTrue : StatusUnknown;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SendStatusData(BSTR cookie, BSTR strCommand, EnumStatus statusArgument) override {
        if (statusArgument == StatusUnknown) return E_INVALIDARG;
        return SendLongData(cookie, strCommand, statusArgument != StatusFalse ? 1 : 0);
    }
    HRESULT STDMETHODCALLTYPE get_LastResponse(BSTR* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = SysAllocString(ToUtf16(lastResponse).c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE _CalcNaCrossMag(LONG nNosepiece, double* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        crossMagPosition = nNosepiece;
        *pVal = crossMagResult == S_OK ? crossMag : 0.0;
        return crossMagResult;
    }

    std::string lastResponse;
    double crossMag = 0.0;
    HRESULT crossMagResult = S_OK;
    LONG crossMagPosition = 0;
};
using FakeNumberDevice = CComObject<FakeNumberDeviceObject>;

inline CComPtr<FakeNumberDevice> MakeFakeNumberDevice() {
    FakeNumberDevice* device = nullptr;
    FakeNumberDevice::CreateInstance(&device);
    return CComPtr<FakeNumberDevice>(device);
}

}  // namespace qm::test
