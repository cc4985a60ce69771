#pragma once
// The root object's device link: the link of every SDK object plus the sink
// through which the current device's status lines reach the root's
// _OnStatusChanged. The sink lives from the root's first change of device to
// the next change or the root's destruction; the old one is cut off and
// unadvised before the new one advises, so no line of the old device is
// delivered after a change.
#include "SDK/accessories/DeviceEventsSink.h"
#include "SDK/accessories/DeviceLinkImpl.h"

template <class T, class I, const IID* piid, const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1,
          WORD wMinor = 0>
class IDeviceClientImpl : public IDeviceLinkImpl<T, I, piid, plibid, wMajor, wMinor> {
public:
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* newVal) override {
        std::lock_guard change(m_changeMutex);
        if (!this->IsLinkedTo(newVal)) {
            this->LinkDevice(newVal);
            DestroySink();
            // Without memory the root goes on without a sink: no lines reach
            // it until the next change of device.
            m_pEventsSink = CDeviceEventsSink::Create(newVal, static_cast<_IDeviceLink*>(static_cast<T*>(this)));
        }
        return this->ReportError(S_OK, "");
    }

protected:
    IDeviceClientImpl() = default;
    // A client that ends takes its device's connection with it, so the port
    // and its status thread do not wait for the module's unload.
    ~IDeviceClientImpl() {
        DestroySink();
        if (CComPtr<IDevice> device = std::exchange(this->m_pDevice, nullptr)) device->Disconnect();
    }

    // The root's teardown cuts the sink off before its members go.
    void DestroySink() {
        if (CDeviceEventsSink* sink = std::exchange(m_pEventsSink, nullptr)) sink->Destroy();
    }

    std::string m_strExtra;  // kept empty; the routing compares long lines with it
    CDeviceEventsSink* m_pEventsSink = nullptr;
    std::mutex m_changeMutex;  // one change of device at a time
};
