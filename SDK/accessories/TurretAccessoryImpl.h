#pragma once
// The turret layer (nosepiece, filter-block cassette): the command letter
// that stands in the turret commands and the accessory kind, Position as the
// same position as Value, the local interlock setting and the interlock
// digit it gives moves and steps, and the turret's range from its probe.
//
// Hooks of T beyond the accessory framework's:
//   CTurretMembers& TurretMembers();
//   bool KeepsInterlockSetting();   // whether put__IsInterlockEnabled stores (default: always)
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/accessories/TurretMembers.h"
#include "SDK/accessories/TurretProtocol.h"

template <class T, class I, const IID* piid, EnumAccessory kind, char letter,
          const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1, WORD wMinor = 0>
class ITurretAccessoryImpl : public IScopeAccessoryMembersImpl<T, I, piid, plibid, wMajor, wMinor> {
public:
    HRESULT STDMETHODCALLTYPE Forward() override { return Turn("c%cCW"); }
    HRESULT STDMETHODCALLTYPE Reverse() override { return Turn("c%cCC"); }

    // --- Position: the same position as Value ---------------------------------
    HRESULT STDMETHODCALLTYPE get_Position(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Turret().m_Position, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Position(VARIANT newVal) override { return Turret().m_Position.put_Value(newVal); }
    HRESULT STDMETHODCALLTYPE get__Position(LONG* pVal) override { return this->Self()->get__Value(pVal); }
    HRESULT STDMETHODCALLTYPE put__Position(LONG newVal) override { return this->Self()->put__Value(newVal); }

    // --- the interlock setting ---------------------------------------------
    // Members of the turrets' own interfaces (INosepiece1,
    // IFilterBlockCassette), which they implement there.
    HRESULT STDMETHODCALLTYPE EnableInterlock() { return this->Self()->put__IsInterlockEnabled(StatusTrue); }
    HRESULT STDMETHODCALLTYPE DisableInterlock() { return this->Self()->put__IsInterlockEnabled(StatusFalse); }
    HRESULT STDMETHODCALLTYPE get_IsInterlockEnabled(VARIANT* pVal) {
        return qm::sdk::MemberAsVariant(Turret().m_IsInterlockEnabled, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_IsInterlockEnabled(VARIANT newVal) {
        return Turret().m_IsInterlockEnabled.put_Value(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__IsInterlockEnabled(EnumStatus* pVal) {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = static_cast<EnumStatus>(qm::sdk::CachedLong(Turret().m_IsInterlockEnabled));
        return this->ReportError(S_OK, "");
    }
    // A local setting: nothing is sent and nothing fired.
    HRESULT STDMETHODCALLTYPE put__IsInterlockEnabled(EnumStatus newVal) {
        if (this->Self()->KeepsInterlockSetting()) qm::sdk::StoreLong(Turret().m_IsInterlockEnabled, newVal, false);
        return S_OK;
    }

    bool KeepsInterlockSetting() { return true; }

protected:
    ITurretAccessoryImpl() = default;
    ~ITurretAccessoryImpl() = default;

    CTurretMembers& Turret() { return this->Self()->TurretMembers(); }

    // The device's own result as it comes: the device has set the error
    // information.
    HRESULT Turn(const char* format) {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        return qm::sdk::SendDeviceString(device, qm::Format(format, m_chCommand));
    }

    // The digit of the interlock setting, or ORVEKQM_ERROR_UNSAFE for a
    // setting that is neither on nor off.
    HRESULT InterlockDigit(int& digit) {
        EnumStatus setting = StatusUnknown;
        HRESULT hr = this->Self()->get__IsInterlockEnabled(&setting);
        if (FAILED(hr)) return hr;
        auto d = qm::turret::InterlockDigit(setting);
        if (!d) return ORVEKQM_ERROR_UNSAFE;
        digit = *d;
        return S_OK;
    }

    LONG StoredPosition() { return qm::sdk::CachedLong(this->Members().m_Value); }
    // Value and Position together; with `fire` Value's then Position's event.
    void StorePosition(LONG position, bool fire) {
        qm::sdk::StoreLong(this->Members().m_Value, position, false);
        qm::sdk::StoreLong(Turret().m_Position, position, false);
        if (!fire) return;
        this->Members().m_Value.Fire_ValueChanged();
        Turret().m_Position.Fire_ValueChanged();
    }
    // The position after one step, wrapping at the limits.
    LONG SteppedPosition(bool forward) {
        return qm::turret::StepPosition(StoredPosition(), forward, qm::sdk::CachedLong(this->Members().m_LowerLimit),
                                        qm::sdk::CachedLong(this->Members().m_UpperLimit));
    }

    // The probed first and last positions into the limits and the bounds of
    // Value and Position; true when the bounds moved.
    bool TakeRange(LONG first, LONG last) {
        qm::sdk::StoreLong(this->Members().m_LowerLimit, first, false);
        qm::sdk::StoreLong(this->Members().m_UpperLimit, last, false);
        bool changed = qm::sdk::ChangeLimits(this->Members().m_Value, first, last);
        return qm::sdk::ChangeLimits(Turret().m_Position, first, last) || changed;
    }
    // A new step of Value and Position; true when it differed.
    bool TakeStep(LONG step) {
        bool changed = false;
        for (CQelParMemRange<LONG>* member : {&this->Members().m_Value, &Turret().m_Position}) {
            CComVariant current;
            member->CQelParamMember::get_Step(&current);
            if (current.vt == VT_I4 && current.lVal == step) continue;
            member->CQelParamMember::put_Step(CComVariant(int(step)));
            changed = true;
        }
        return changed;
    }
    void FireRangeChanged() {
        this->Members().m_Value.Fire_PropertiesChanged();
        Turret().m_Position.Fire_PropertiesChanged();
    }

    const char m_chCommand = letter;
    const EnumAccessory m_lKind = kind;
};
