#pragma once
// What every accessory class shares beyond the link and the controller
// type: the IScopeAccessory members in their common shape, the class's
// put__Device sequence, the mount probe with "rIFA<n>" and "rIFB<n>", and the
// common shape of _OnStatusChanged. A class adds only its own commands,
// tables and texts, as constants and hooks of T:
//
//   static constexpr EnumAccessory kAccessoryType = AccessoryZDrive;
//   static constexpr const char* kAccessoryName = "Z Drive";
//   static constexpr const char* kClassName = "CZDrive";   // in the traces
//   static constexpr MountProbeInfo kMountProbe{8, 5, "DEVICE VALUE: ZDRIVE ISMOUNTED",
//                                               "8:  -20000,  380000,       1", "rIFB8 command error [%s]"};
//
// and, where the class differs from the defaults below, hooks of the same
// names in T (found through CRTP, so a plain member function of T hides the
// default):
//   CScopeAccessoryMembers& ScopeMembers();        // required: the five members
//   const char* UnitText();                        // "" by default
//   EnumStatus MountState(); void StoreMountState(EnumStatus, bool fire);
//                                                  // the IsMounted member's value
//   HRESULT BeforeMountProbe(IDevice*, EnumStatus&, bool& done);   // class checks
//   MountKind ClassifyMountType(long type);        // 0 not mounted, else mounted
//   long ProbedMountType(long type);               // the probe's number as the class reads it
//   bool LineMountState(long type, EnumStatus&);   // a mount line's number; false: ignored
//   void RecordMountType(long type);               // the class's type field
//   HRESULT ProbeMounted(IDevice*);                // after a probe found it mounted:
//                                                  // the range probe by default
//   bool ApplyRangeReply(const std::string&);      // false: unreadable
//   const char* RangePrefill();                    // kMountProbe.rangeDefault by default
//   void ResetMountFields();                       // at every link
//   void AfterLink();                              // the class's follow-ups
//   void OnValueLine(const std::string&);          // lines while mounted
#include <cstring>
#include <string>

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/ScopeAccessoryMembers.h"
#include "SDK/accessories/ScopeAccessoryImpl.h"
#include "SDK/core/DebugTrace.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

struct MountProbeInfo {
    int number;                // appended to "rIFA" and "rIFB"; prefixes their replies
    int whoPosition;           // the class's digit in the simulated accessory string
    const char* mountLine;     // the status line that carries the mounted type
    const char* rangeDefault;  // the simulator's range answer; null: no range probe
    const char* rangeError;    // the alert for an unreadable range answer ("%s": the answer)
};

// What a mounted-type number means to a class.
enum class MountKind { NotMounted, Mounted, Unknown };

// The status line after which accessories that are not mounted probe again.
inline constexpr const char* kMountChangedLine = "DEVICE INFO: ISMOUNTED CHANGED";

template <class T, class I, const IID* piid, const GUID* plibid = &LIBID_ORVEKQMLib, WORD wMajor = 1,
          WORD wMinor = 0>
class IScopeAccessoryMembersImpl : public IScopeAccessoryImpl<T, I, piid, plibid, wMajor, wMinor> {
public:
    // --- IScopeAccessory: the class's constants -----------------------------
    HRESULT STDMETHODCALLTYPE get_Type(EnumAccessory* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = T::kAccessoryType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override { return NewText(pVal, T::kAccessoryName); }
    HRESULT STDMETHODCALLTYPE get_Unit(BSTR* pVal) override { return NewText(pVal, Self()->UnitText()); }

    // --- the parameter members and their hidden twins ---------------------------
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Members().m_Value, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT newVal) override { return Members().m_Value.put_Value(newVal); }
    HRESULT STDMETHODCALLTYPE get_LowerLimit(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Members().m_LowerLimit, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__LowerLimit(LONG* pVal) override { return CachedTwin(Members().m_LowerLimit, pVal); }
    HRESULT STDMETHODCALLTYPE put__LowerLimit(LONG newVal) override { return StoreTwin(Members().m_LowerLimit, newVal); }
    HRESULT STDMETHODCALLTYPE get_UpperLimit(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Members().m_UpperLimit, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__UpperLimit(LONG* pVal) override { return CachedTwin(Members().m_UpperLimit, pVal); }
    HRESULT STDMETHODCALLTYPE put__UpperLimit(LONG newVal) override { return StoreTwin(Members().m_UpperLimit, newVal); }
    HRESULT STDMETHODCALLTYPE get_ValuePerUnit(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Members().m_ValuePerUnit, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__ValuePerUnit(LONG* pVal) override {
        return CachedTwin(Members().m_ValuePerUnit, pVal);
    }
    HRESULT STDMETHODCALLTYPE put__ValuePerUnit(LONG newVal) override {
        return StoreTwin(Members().m_ValuePerUnit, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_IsMounted(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(Members().m_IsMounted, pVal);
    }

    // --- the mount probe and its state ---------------------------------------
    HRESULT STDMETHODCALLTYPE get__IsMounted(EnumStatus* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = StatusFalse;
        return this->ReportError(MountProbe(*pVal), "");
    }
    HRESULT STDMETHODCALLTYPE put__IsMounted(EnumStatus newVal) override {
        Self()->StoreMountState(newVal, true);
        return S_OK;
    }

    // --- _IDeviceLink ---------------------------------------------------------
    // The class's link sequence; classes with more to do on a link add it in
    // AfterLink.
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* pDevice) override {
        DebugTrace("### %s::put_Device : start\n", T::kClassName);
        if (this->IsLinkedTo(pDevice)) return S_OK;
        HRESULT hr = this->LinkDevice(pDevice);
        if (hr == S_OK) {
            this->ReadControllerType();
            Self()->StoreMountState(StatusUnknown, false);
            Self()->ResetMountFields();
            EnumStatus scratch = StatusUnknown;
            get__IsMounted(&scratch);
            Self()->AfterLink();
            // The probe of an unlink reports NODEVICE; the text stays the
            // link state.
            if (pDevice == nullptr) this->SetStatusText("Not connected.");
        }
        DebugTrace("### %s::put_Device : end\n", T::kClassName);
        return this->ReportError(hr, "");
    }

    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override {
        const std::string line = strStatus != nullptr ? qm::ToUtf8(strStatus) : std::string();
        const char* mountLine = T::kMountProbe.mountLine;
        size_t at = mountLine != nullptr ? line.find(mountLine) : std::string::npos;
        if (at != std::string::npos) {
            const long type = qm::sdk::NumberAt(line, at + std::strlen(mountLine));
            EnumStatus state = StatusUnknown;
            if (Self()->LineMountState(type, state) && state != Self()->MountState())
                Self()->StoreMountState(state, true);
        } else if (Self()->MountState() == StatusTrue) {
            Self()->OnValueLine(line);
        } else if (line.find(kMountChangedLine) != std::string::npos) {
            EnumStatus scratch = StatusUnknown;
            get__IsMounted(&scratch);
        }
        return this->ReportError(S_OK, "");
    }

    // --- defaults of the hooks -------------------------------------------------
    const char* UnitText() { return ""; }
    EnumStatus MountState() { return static_cast<EnumStatus>(qm::sdk::CachedLong(Members().m_IsMounted)); }
    void StoreMountState(EnumStatus state, bool fire) { qm::sdk::StoreLong(Members().m_IsMounted, state, fire); }
    HRESULT BeforeMountProbe(IDevice*, EnumStatus&, bool& done) {
        done = false;
        return S_OK;
    }
    MountKind ClassifyMountType(long type) { return type == 0 ? MountKind::NotMounted : MountKind::Mounted; }
    long ProbedMountType(long type) { return type; }
    bool LineMountState(long type, EnumStatus& state) { return MountStateOf(type, state); }
    void RecordMountType(long) {}
    bool ApplyRangeReply(const std::string&) { return true; }
    const char* RangePrefill() { return T::kMountProbe.rangeDefault; }
    void ResetMountFields() {}
    void AfterLink() {}
    void OnValueLine(const std::string&) {}

protected:
    IScopeAccessoryMembersImpl() = default;
    ~IScopeAccessoryMembersImpl() = default;

    T* Self() { return static_cast<T*>(this); }
    CScopeAccessoryMembers& Members() { return Self()->ScopeMembers(); }

    // A read-only member's hidden get: its cached value.
    HRESULT CachedTwin(CQelParamMember& member, LONG* pVal) {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = qm::sdk::CachedLong(member);
        return S_OK;
    }
    // Its hidden put: the owner's store, with ValueChanged.
    HRESULT StoreTwin(CQelParamMember& member, LONG value) {
        qm::sdk::StoreLong(member, value, true);
        return S_OK;
    }

    // Maps a mounted-type number to the mount state, recording the class's
    // type; false for a number the class does not know (nothing recorded).
    bool MountStateOf(long type, EnumStatus& state) {
        switch (Self()->ClassifyMountType(type)) {
        case MountKind::NotMounted:
            Self()->RecordMountType(0);
            state = StatusFalse;
            return true;
        case MountKind::Mounted:
            Self()->RecordMountType(type);
            state = StatusTrue;
            return true;
        case MountKind::Unknown:
            break;
        }
        return false;
    }

    // The probe proper: `state` is the caller's result, StatusFalse on entry.
    // The IsMounted value is set without an event; a probe that fails before
    // the answer is read leaves it as it was.
    HRESULT MountProbe(EnumStatus& state) {
        CComPtr<IDevice> device = this->Device();
        if (!device) return ORVEKQM_ERROR_NODEVICE;
        bool done = false;
        HRESULT hr = Self()->BeforeMountProbe(device, state, done);
        if (done) return hr;

        const MountProbeInfo& probe = T::kMountProbe;
        const std::string prefill =
            qm::Format("%d:%d", probe.number, qm::simulator::GetSimulationWhoDigit(probe.whoPosition));
        std::string answer;
        hr = qm::sdk::ReadDeviceString(device, qm::Format("rIFA%d", probe.number), prefill.c_str(), answer);
        if (FAILED(hr)) return hr;
        if (answer.size() < 3) return ORVEKQM_ERROR_BADRESPONSE;
        if (!MountStateOf(Self()->ProbedMountType(qm::sdk::NumberAt(answer, 2)), state))
            return ORVEKQM_ERROR_BADRESPONSE;
        Self()->StoreMountState(state, false);
        if (state != StatusTrue) return S_OK;
        return Self()->ProbeMounted(device);
    }

    // The range probe: "rIFB<n>", its answer handed to ApplyRangeReply; an
    // unreadable answer is shown to the user.
    HRESULT ProbeMounted(IDevice* device) {
        const MountProbeInfo& probe = T::kMountProbe;
        if (probe.rangeDefault == nullptr) return S_OK;
        std::string answer;
        HRESULT hr = qm::sdk::ReadDeviceString(device, qm::Format("rIFB%d", probe.number), Self()->RangePrefill(), answer);
        if (FAILED(hr)) return hr;
        if (!Self()->ApplyRangeReply(answer)) {
            qm::sdk::ShowAccessoryAlert(qm::Format(probe.rangeError, answer.c_str()));
            return ORVEKQM_ERROR_BADRESPONSE;
        }
        return S_OK;
    }

private:
    HRESULT NewText(BSTR* pVal, const char* text) {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = SysAllocString(qm::ToUtf16(text).c_str());
        return S_OK;
    }
};
