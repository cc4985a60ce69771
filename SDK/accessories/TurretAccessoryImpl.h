#pragma once
// The turret layer (nosepiece, filter-block cassette): the command letter
// that stands in the turret commands and the accessory kind, with the
// default Forward and Reverse, which the turret classes replace.
#include "SDK/accessories/ScopeAccessoryMembersImpl.h"

template <class T, class I, const IID* piid, EnumAccessory kind, char letter,
          const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1, WORD wMinor = 0>
class ITurretAccessoryImpl : public IScopeAccessoryMembersImpl<T, I, piid, plibid, wMajor, wMinor> {
public:
    HRESULT STDMETHODCALLTYPE Forward() override { return Turn("c%cCW"); }
    HRESULT STDMETHODCALLTYPE Reverse() override { return Turn("c%cCC"); }

protected:
    ITurretAccessoryImpl() = default;
    ~ITurretAccessoryImpl() = default;

    // The device's own result as it comes: the device has set the error
    // information.
    HRESULT Turn(const char* format) {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        return qm::sdk::SendDeviceString(device, qm::Format(format, m_chCommand));
    }

    const char m_chCommand = letter;
    const EnumAccessory m_lKind = kind;
};
