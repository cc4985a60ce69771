#pragma once
// The process-wide device list: 101 device objects embedded in fixed slots,
// slot 0 the simulator and slots 1 to 100 the USB controllers and autofocus
// units found on the driver's two interface classes. A device keeps its
// slot for the life of the process: a later enumeration finds its path
// again, an unplugged one keeps its slot and a new one takes the next free
// slot. The device objects, and so their hidden windows, belong to the
// thread that creates the list.
#include <string>

#include "SDK/core/ContainedArrayImpl.h"
#include "SDK/core/ContainedItemCopy.h"
#include "SDK/core/OrvekQmDevice.h"
#include "SDK/core/QelSingletonObject.h"

template <class T>
class CProxy_IDevicesEvents : public IConnectionPointImpl<T, &DIID__IDevicesEvents> {};

class COrvekQmDevices
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<COrvekQmDevices, &CLSID_OrvekQmDevices>,
      public IContainedArrayImpl<kDeviceSlotCount, 0, COrvekQmDevice, IOrvekQmDevice,
                                 CContainedItemCopy<COrvekQmDevice, IOrvekQmDevice>, IOrvekQmDevices,
                                 &IID_IOrvekQmDevices, &LIBID_ORVEKQMLib>,
      public IConnectionPointContainerImpl<COrvekQmDevices>,
      public CProxy_IDevicesEvents<COrvekQmDevices> {
public:
    DECLARE_QEL_SINGLETON(COrvekQmDevices)

    BEGIN_COM_MAP(COrvekQmDevices)
        COM_INTERFACE_ENTRY(IOrvekQmDevices)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(COrvekQmDevices)
        CONNECTION_POINT_ENTRY(DIID__IDevicesEvents)
    END_CONNECTION_POINT_MAP()

    COrvekQmDevices();
    // The first device that could not be built fails the list.
    HRESULT FinalConstruct() { return m_hrInit; }

    HRESULT STDMETHODCALLTYPE Refresh() override;

    // The first slot from 1 below the count whose device path is `path`
    // (case-sensitive); else the count, the next free slot.
    LONG FindSlot(const std::string& path);
    COrvekQmDevice& Device(LONG slot) { return m_aItems[slot]; }
    std::string StatusText() const { return m_statusText; }

private:
    void Enumerate();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string m_statusText = "No available devices.";
};
