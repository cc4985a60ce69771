/*
 * Passes a device's status lines to one client for as long as the owner keeps the sink. Create
 * advises on the device, OnStatusChanged forwards under m_deliveryMutex, and Destroy cuts the
 * client off before it unadvises and gives up the owner's reference.
 */
#include "SDK/accessories/DeviceEventsSink.h"

#include <new>

CDeviceEventsSink* CDeviceEventsSink::Create(IDevice* device, _IDeviceLink* client) {
    auto* sink = new (std::nothrow) CDeviceEventsSink(device, client);
    if (sink != nullptr && device != nullptr && client != nullptr)
        sink->m_advised = SUCCEEDED(sink->DispEventAdvise(device));
    return sink;
}

CDeviceEventsSink::CDeviceEventsSink(IDevice* device, _IDeviceLink* client) : m_pClient(client) {
    if (device != nullptr && client != nullptr) m_pDevice = device;
    else m_pClient = nullptr;
}

void CDeviceEventsSink::Destroy() {
    {
        // Taking the lock waits for a delivery on another thread to finish. It is released before
        // the unadvise, and a line arriving in between finds a null client.
        std::lock_guard lock(m_deliveryMutex);
        m_pClient = nullptr;
    }
    if (m_pDevice) {
        if (m_advised) DispEventUnadvise(m_pDevice);
        m_advised = false;
        m_pDevice.Release();
    }
    // This may delete the sink, so no member can be touched after it.
    Release();
}

void CDeviceEventsSink::OnStatusChanged(BSTR strStatus) {
    std::lock_guard lock(m_deliveryMutex);
    if (m_pClient != nullptr) m_pClient->_OnStatusChanged(strStatus);
}

HRESULT STDMETHODCALLTYPE CDeviceEventsSink::QueryInterface(REFIID riid, void** object) {
    HRESULT hr = IDispEventSimpleImpl::QueryInterface(riid, object);
    if (SUCCEEDED(hr)) AddRef();
    return hr;
}

ULONG STDMETHODCALLTYPE CDeviceEventsSink::AddRef() { return ULONG(++m_refs); }

ULONG STDMETHODCALLTYPE CDeviceEventsSink::Release() {
    // The count is kept in a local because m_refs is gone after the delete.
    LONG left = --m_refs;
    if (left == 0) delete this;
    return ULONG(left);
}
