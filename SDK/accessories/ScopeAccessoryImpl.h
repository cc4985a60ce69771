#pragma once
// The common accessory layer over the device link: the controller type of
// the linked device, which class code branches on. Accessories, presets,
// the database and the element classes all stand on it.
#include <atomic>

#include "SDK/accessories/DeviceLinkImpl.h"

template <class T, class I, const IID* piid, const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1,
          WORD wMinor = 0>
class IScopeAccessoryImpl : public IDeviceLinkImpl<T, I, piid, plibid, wMajor, wMinor> {
public:
    // The linked device's _QmDeviceType into m_lControllerType. Without a
    // device: ORVEKQM_ERROR_NODEVICE under the accessory base, not reported.
    // On any failure the controller type keeps its previous value.
    HRESULT ReadControllerType() {
        CComPtr<IDevice> device = this->Device();
        if (!device) return AccessoryCode(ORVEKQM_ERROR_NODEVICE);
        CComPtr<IOrvekQmDevice> qmDevice;
        HRESULT hr = device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice));
        if (FAILED(hr)) return hr;
        EnumController type = ControllerUnknown;
        hr = qmDevice->get__QmDeviceType(&type);
        if (FAILED(hr)) return hr;
        m_lControllerType = type;
        return S_OK;
    }
    LONG ControllerType() const { return m_lControllerType; }

protected:
    IScopeAccessoryImpl() = default;
    ~IScopeAccessoryImpl() = default;

    // Written on linking (a client thread), read by class code on any thread.
    std::atomic<LONG> m_lControllerType{ControllerUnknown};
};
