#pragma once
// The link of an SDK object to one device object: the device it talks to and
// the status text, which is both the link state ("Connected.", "Not
// connected.") and the description its errors carry. Every accessory,
// element and database class stands on it; the class's own interface is I,
// whose first base is _IDeviceLink, and T is the class itself (for its class
// id in error reports).
//
// The templates talk to the microscope only through IDevice, with a NULL lock
// cookie. The status text and the device pointer are read and written from
// client threads and from the window thread that routes status lines, so a
// small leaf lock guards them; nothing is called while it is held.
#include <atomic>
#include <mutex>
#include <string>

#include "SDK/core/ErrorResult.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

// A device-object code (0xE00A04xx) as an accessory returns it without
// passing through ReportError.
constexpr HRESULT AccessoryCode(HRESULT deviceCode) {
    return static_cast<HRESULT>(ORVEKQM_OBJECT_ERROR_BASE | (static_cast<DWORD>(deviceCode) & 0xFFFFu));
}

template <class T, class I, const IID* piid, const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1,
          WORD wMinor = 0>
class IDeviceLinkImpl : public IDispatchImpl<I, piid, plibid, wMajor, wMinor> {
public:
    using _LinkInterface = I;

    // --- _IDeviceLink ------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Device(IDevice** pVal) override {
        if (pVal == nullptr) return ReportError(E_POINTER, "");
        CComPtr<IDevice> device = Device();
        if (!device) return ReportError(ORVEKQM_ERROR_NOTCONNECTED, "");
        return ReportError(device->QueryInterface(IID_IDevice, reinterpret_cast<void**>(pVal)), "");
    }
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* newVal) override { return LinkDevice(newVal); }

    // The class's own error report, after its interface's last member: the
    // code re-based under 0xE0000000 with its description in the status text
    // (the text given, else the message library's), and for any result but
    // S_OK the thread's error object under the class and its interface. An
    // S_OK call also empties a "Connected." status text.
    virtual HRESULT ReportError(HRESULT hr, const char* text) {
        std::lock_guard lock(m_linkMutex);
        return ReportErrorInfo(hr, text, m_strStatus, ORVEKQM_OBJECT_ERROR_BASE, T::GetObjectCLSID(), *piid);
    }

    // Keeps pDevice when it differs from the linked one, the status text
    // following ("Connected." or "Not connected."); always ReportError(S_OK).
    HRESULT LinkDevice(IDevice* pDevice) {
        CComPtr<IDevice> old;
        {
            std::lock_guard lock(m_linkMutex);
            if (pDevice != m_pDevice.p) {
                old = std::move(m_pDevice);  // released outside the lock
                m_pDevice = pDevice;
                m_strStatus = pDevice != nullptr ? "Connected." : "Not connected.";
            }
        }
        return ReportError(S_OK, "");
    }

    // The linked device (a new reference), or null.
    CComPtr<IDevice> Device() const {
        std::lock_guard lock(m_linkMutex);
        return m_pDevice;
    }
    bool IsLinkedTo(IDevice* pDevice) const {
        std::lock_guard lock(m_linkMutex);
        return m_pDevice.p == pDevice;
    }
    void SetStatusText(std::string text) {
        std::lock_guard lock(m_linkMutex);
        m_strStatus = std::move(text);
    }
    std::string StatusText() const {
        std::lock_guard lock(m_linkMutex);
        return m_strStatus;
    }

protected:
    IDeviceLinkImpl() = default;
    ~IDeviceLinkImpl() = default;

    mutable std::mutex m_linkMutex;
    std::string m_strStatus = "Not connected.";
    CComPtr<IDevice> m_pDevice;
};
