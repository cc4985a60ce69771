#pragma once
// An object for the root's slots that records what the root hands it: the
// lines routed to it and the device it is linked to. The root reaches its
// objects only through the _IDeviceLink slots their interfaces start with,
// so a test may place it in any slot.
#include <string>
#include <vector>

#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"
#include "platform/base/CodePage.h"

namespace qm::test {

class RecordingLinkObject : public CComObjectRootEx<CComMultiThreadModel>,
                            public IDispatchImpl<_IDeviceLink, &IID__IDeviceLink, &LIBID_ORVEKQMLib> {
public:
    BEGIN_COM_MAP(RecordingLinkObject)
        COM_INTERFACE_ENTRY(_IDeviceLink)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override {
        lines.push_back(ToUtf8(strStatus));
        return result;
    }
    HRESULT STDMETHODCALLTYPE get__Device(IDevice**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* newVal) override {
        device = newVal;
        ++links;
        return linkResult;
    }
    bool Saw(const std::string& line) const {
        for (const std::string& seen : lines)
            if (seen == line) return true;
        return false;
    }

    std::vector<std::string> lines;
    CComPtr<IDevice> device;
    int links = 0;
    HRESULT result = S_OK;
    HRESULT linkResult = S_OK;
};
using RecordingLink = CComObject<RecordingLinkObject>;

inline CComPtr<RecordingLink> MakeRecordingLink() {
    RecordingLink* object = nullptr;
    RecordingLink::CreateInstance(&object);
    return CComPtr<RecordingLink>(object);
}

}  // namespace qm::test
