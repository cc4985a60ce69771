#pragma once
// The root object's sink on its device's _IDeviceEvents: every status line
// the device fires is handed to the root's _OnStatusChanged.
//
// The device fires on its window thread while a client thread may change
// the root's device or release the root, so the sink is counted (the
// device's connection point holds it while it calls) and Detach waits for a
// line being delivered before it returns: after Detach no line reaches the
// client, and a firing device never calls into a freed sink.
#include <atomic>
#include <mutex>

#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CDeviceEventsSink final : public IDispEventSimpleImpl<1, CDeviceEventsSink, &DIID__IDeviceEvents> {
public:
    BEGIN_SINK_MAP(CDeviceEventsSink)
        SINK_ENTRY_EX(1, DIID__IDeviceEvents, 1, &CDeviceEventsSink::OnStatusChanged)
    END_SINK_MAP()

    // A new sink with one reference (the caller's), or null when it cannot be
    // allocated. With both pointers non-null it keeps the device and advises
    // on it (a failing advice is ignored); otherwise it keeps nothing.
    static CDeviceEventsSink* Create(IDevice* device, _IDeviceLink* client);

    // What the owner does instead of deleting: unadvises, releases the
    // device and drops the owner's reference.
    void Destroy();

    void OnStatusChanged(BSTR strStatus);

    bool IsAdvised() const { return m_advised; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

private:
    CDeviceEventsSink(IDevice* device, _IDeviceLink* client);
    ~CDeviceEventsSink() = default;

    std::atomic<LONG> m_refs{1};
    // Held while a line is delivered; Destroy takes it to cut the client off.
    // Recursive, for a client that changes its device from inside a line.
    std::recursive_mutex m_deliveryMutex;
    CComPtr<IDevice> m_pDevice;
    _IDeviceLink* m_pClient;  // not counted: the client owns the sink
    bool m_advised = false;
};
