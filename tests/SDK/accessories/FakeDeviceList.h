/*
 * Serves a plain vector of fake devices through the device list interface, while the slots not
 * replaced answer E_NOTIMPL.
 */
#pragma once
// A device list stand-in for the root object's tests: its items are the
// fake devices a test puts in (item 0 plays the simulator).
#include <vector>

#include "tests/SDK/accessories/FakeDevice.h"

namespace qm::test {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QM_FAKE_LIST_STUB(Interface, kind, dispid, name, params) \
    HRESULT STDMETHODCALLTYPE QM_ORVEKQM_SLOT_NAME(kind, name) params override { return E_NOTIMPL; }
// A separate base, so that the list object overrides just the count and the item access.
class FakeDeviceListStubs : public IDispatchImpl<IOrvekQmDevices, &IID_IOrvekQmDevices, &LIBID_ORVEKQMLib> {
public:
    QM_MEMBERS_IOrvekQmDevices(QM_FAKE_LIST_STUB)
};
#undef QM_FAKE_LIST_STUB
#pragma GCC diagnostic pop

class FakeDeviceListObject : public CComObjectRootEx<CComMultiThreadModel>, public FakeDeviceListStubs {
public:
    BEGIN_COM_MAP(FakeDeviceListObject)
        COM_INTERFACE_ENTRY(IOrvekQmDevices)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = static_cast<LONG>(devices.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, IOrvekQmDevice** pVal) override {
        if (pVal == nullptr) return E_POINTER;
        // Indexes count from 0: with two devices, 2 fails and leaves the result untouched. A
        // device handed out carries its own reference, which the caller must release.
        if (Index < 0 || static_cast<size_t>(Index) >= devices.size()) return E_FAIL;
        *pVal = devices[static_cast<size_t>(Index)];
        (*pVal)->AddRef();
        return S_OK;
    }

    // Filled directly by the test and read without a lock, so complete it before other threads use
    // the list.
    std::vector<CComPtr<FakeDevice>> devices;
};

using FakeDeviceList = CComObject<FakeDeviceListObject>;

}  // namespace qm::test
