#pragma once
// What the transmitted-light and the reflected-light lamp share: every member
// of IVolumeAccessory, IVolumeAccessory2 and the lamp interface, the halogen
// and LED handling, the mount probe's LED detection and range, and the value
// lines. A lamp class adds only its constants:
//
//   static constexpr const qm::lamp::LampChannel& kChannel = qm::lamp::kDiaChannel;
//   static constexpr EnumAccessory kAccessoryType = AccessoryDiaLamp;
//   static constexpr const char* kAccessoryName = "DIA Lamp";
//   static constexpr const char* kClassName = "CDiaLamp";
//   static constexpr MountProbeInfo kMountProbe{4, 2, "DEVICE VALUE: DIA LAMP ISMOUNTED", "4: 1.0,12.0, 0.1",
//                                               "rIFB4 command error [%s]"};
//
// A halogen lamp's Value is in tenths of a volt (ValuePerUnit 10); an LED's
// is one of 111 intensity steps (ValuePerUnit 1), which the controller still
// takes as volts: volts = (Value + 10) / 10.
#include <atomic>
#include <string>

#include "SDK/accessories/LampMembers.h"
#include "SDK/accessories/LampProtocol.h"
#include "SDK/accessories/RangeReply.h"
#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/core/QelParamEnumTables.h"

template <class T, class I, const IID* piid>
class ILampImpl : public IScopeAccessoryMembersImpl<T, I, piid> {
    using Base = IScopeAccessoryMembersImpl<T, I, piid>;

public:
    // --- IScopeAccessory -----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        const bool led = IsLed();
        const LONG perUnit = PerUnit();
        const std::string prefill =
            qm::lamp::VoltsText(qm::lamp::VoltsOfValue(qm::sdk::CachedLong(m_scope.m_Value), perUnit, led));
        std::string answer;
        HRESULT hr = qm::sdk::ReadDeviceString(device, Channel().readVolts, prefill.c_str(), answer);
        if (FAILED(hr)) return this->ReportError(hr, "");
        // A short answer changes nothing: the stored setting stands.
        std::optional<qm::lamp::LampReading> reading;
        hr = qm::lamp::ReadingOfReply(answer, perUnit, led, reading);
        if (FAILED(hr)) return this->ReportError(hr, "");
        if (reading) {
            qm::sdk::StoreLong(m_scope.m_Value, reading->value, false);
            qm::sdk::StoreDouble(m_Voltage, reading->voltage, false);
        }
        *pVal = qm::sdk::CachedLong(m_scope.m_Value);
        return this->ReportError(S_OK, "");
    }

    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        const LONG perUnit = PerUnit();
        const double volts = qm::lamp::VoltsOfValue(newVal, perUnit, IsLed());
        HRESULT hr = qm::sdk::SendDeviceString(
            device, qm::lamp::SetVoltsCommand(Channel(), this->ControllerType(), volts));
        if (SUCCEEDED(hr)) StoreSetting(newVal);
        return this->ReportError(hr, "");
    }

    // --- IVolumeAccessory -----------------------------------------------------
    HRESULT STDMETHODCALLTYPE Increase() override { return Step(Channel().increase, +1); }
    HRESULT STDMETHODCALLTYPE Decrease() override { return Step(Channel().decrease, -1); }

    // --- IVolumeAccessory2 ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE On() override { return put__IsOn(StatusTrue); }
    HRESULT STDMETHODCALLTYPE Off() override { return put__IsOn(StatusFalse); }
    HRESULT STDMETHODCALLTYPE get_IsOn(VARIANT* pVal) override { return qm::sdk::MemberAsVariant(m_IsOn, pVal); }
    HRESULT STDMETHODCALLTYPE put_IsOn(VARIANT newVal) override { return m_IsOn.put_Value(newVal); }

    // The controller's answer as it comes, not stored: the value lines keep IsOn.
    HRESULT STDMETHODCALLTYPE get__IsOn(EnumStatus* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        *pVal = static_cast<EnumStatus>(qm::sdk::CachedLong(m_IsOn));
        CComBSTR command(Channel().readOn);
        return device->GetStatusData(nullptr, command, pVal);
    }

    HRESULT STDMETHODCALLTYPE put__IsOn(EnumStatus newVal) override {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        CComBSTR command(Channel().setOn);
        HRESULT hr = device->SendStatusData(nullptr, command, newVal);
        if (SUCCEEDED(hr)) qm::sdk::StoreLong(m_IsOn, newVal, true);
        return this->ReportError(hr, "");
    }

    // --- the lamp interface ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetVoltageForCamera() override {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        HRESULT hr = qm::sdk::SendDeviceString(device, Channel().camera);
        if (SUCCEEDED(hr)) StoreSetting(qm::lamp::CameraValue(IsLed()));
        return this->ReportError(hr, "");
    }

    HRESULT STDMETHODCALLTYPE get_Voltage(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(m_Voltage, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Voltage(VARIANT newVal) override { return m_Voltage.put_Value(newVal); }

    HRESULT STDMETHODCALLTYPE get__Voltage(double* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        LONG value = 0;
        HRESULT hr = get__Value(&value);
        if (SUCCEEDED(hr)) *pVal = qm::sdk::CachedDouble(m_Voltage);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put__Voltage(double newVal) override {
        const std::optional<LONG> value = qm::sdk::TruncatedLong(PerUnit() * newVal);
        if (!value) return this->ReportError(ORVEKQM_ERROR_INVALIDARG, "");
        return put__Value(*value);
    }

    HRESULT STDMETHODCALLTYPE get_LampType(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(m_LampType, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__LampType(EnumLampType* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = static_cast<EnumLampType>(m_lLampType.load());
        return this->ReportError(S_OK, "");
    }
    // The hidden setter: the member only; the lamp kind stays the probe's.
    HRESULT STDMETHODCALLTYPE put__LampType(EnumLampType newVal) override {
        qm::sdk::StoreLong(m_LampType, newVal, true);
        return S_OK;
    }

    // --- hooks of the accessory framework ---------------------------------------
    const char* UnitText() { return IsLed() ? "" : "V"; }
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }

    // Whether an intelligent controller reports this lamp as an LED, found
    // before the lamp kind is read.
    HRESULT BeforeMountProbe(IDevice* device, EnumStatus&, bool& done) {
        done = false;
        m_probeFoundLed = DetectLed(device);
        return S_OK;
    }
    MountKind ClassifyMountType(long type) {
        return qm::lamp::IsLampType(type) ? MountKind::Mounted : MountKind::NotMounted;
    }
    long ProbedMountType(long number) { return qm::lamp::LampTypeOfProbe(number, m_probeFoundLed); }
    void RecordMountType(long type) { m_lLampType = static_cast<LONG>(type); }

    // A halogen lamp reads its range in volts; an LED's steps are fixed.
    HRESULT ProbeMounted(IDevice* device) {
        if (!IsLed()) return Base::ProbeMounted(device);
        qm::sdk::StoreLong(m_scope.m_ValuePerUnit, 1, false);
        qm::sdk::StoreLong(m_scope.m_LowerLimit, 0, false);
        qm::sdk::StoreLong(m_scope.m_UpperLimit, qm::lamp::kLedUpper, false);
        ApplyRange(0, qm::lamp::kLedUpper, 1, 0.0, qm::lamp::kLedUpper, 1.0);
        return S_OK;
    }

    bool ApplyRangeReply(const std::string& reply) {
        auto range = qm::sdk::ParseDecimalRange(reply);
        if (!range) return false;
        const LONG lower = qm::sdk::TenthsOf(range->lower);
        const LONG upper = qm::sdk::TenthsOf(range->upper);
        qm::sdk::StoreLong(m_scope.m_ValuePerUnit, qm::lamp::kHalogenSteps, false);
        qm::sdk::StoreLong(m_scope.m_LowerLimit, lower, false);
        qm::sdk::StoreLong(m_scope.m_UpperLimit, upper, false);
        ApplyRange(lower, upper, qm::sdk::TenthsOf(range->step), range->lower, range->upper, range->step);
        return true;
    }

    void OnValueLine(const std::string& line) {
        const qm::lamp::LampChannel& channel = Channel();
        if (qm::sdk::HasKeyword(line, channel.onLine)) {
            const LONG on = qm::sdk::NumberAtEnd(line, 1);
            if (on != qm::sdk::CachedLong(m_IsOn)) qm::sdk::StoreLong(m_IsOn, on, true);
        } else if (qm::sdk::HasKeyword(line, channel.voltageLine)) {
            const LONG value = qm::lamp::ValueOfLineVoltage(qm::sdk::NumberAtEnd(line, 3), IsLed());
            if (value != qm::sdk::CachedLong(m_scope.m_Value)) StoreSetting(value);
        }
    }

    LONG LampKind() const { return m_lLampType; }

protected:
    ILampImpl() = default;
    ~ILampImpl() = default;

private:
    static const qm::lamp::LampChannel& Channel() { return T::kChannel; }
    IDispatch* Owner() { return static_cast<I*>(this); }
    bool IsLed() const { return qm::lamp::IsLedType(m_lLampType); }
    LONG PerUnit() { return qm::sdk::CachedLong(m_scope.m_ValuePerUnit); }

    // Value and, from it, Voltage, both announced.
    void StoreSetting(LONG value) {
        qm::sdk::StoreLong(m_scope.m_Value, value, false);
        qm::sdk::StoreDouble(m_Voltage, qm::lamp::VoltsOfValue(value, PerUnit(), false), false);
        m_scope.m_Value.Fire_ValueChanged();
        m_Voltage.Fire_ValueChanged();
    }

    HRESULT Step(const char* command, int direction) {
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        HRESULT hr = qm::sdk::SendDeviceString(device, command);
        if (SUCCEEDED(hr)) {
            LONG value = qm::sdk::CachedLong(m_scope.m_Value);
            const LONG next = value + direction;
            if (direction > 0 ? next <= qm::sdk::CachedLong(m_scope.m_UpperLimit)
                              : next >= qm::sdk::CachedLong(m_scope.m_LowerLimit))
                value = next;
            StoreSetting(value);
        }
        return this->ReportError(hr, "");
    }

    // Value's bounds and step in lamp steps, Voltage's in volts: the bounds
    // taken only where Value's differ, each step where it differs itself;
    // PropertiesChanged on both when any did.
    void ApplyRange(LONG lower, LONG upper, LONG step, double lowerVolts, double upperVolts, double stepVolts) {
        LONG valueLower = 0, valueUpper = 0;
        double voltsLower = 0, voltsUpper = 0;
        m_scope.m_Value.GetLimits(valueLower, valueUpper);
        m_Voltage.GetLimits(voltsLower, voltsUpper);
        bool changed = false;
        if (valueLower != lower) {
            valueLower = lower;
            voltsLower = lowerVolts;
            changed = true;
        }
        if (valueUpper != upper) {
            valueUpper = upper;
            voltsUpper = upperVolts;
            changed = true;
        }
        m_scope.m_Value.SetLimits(valueLower, valueUpper);
        m_Voltage.SetLimits(voltsLower, voltsUpper);
        // The steps each on their own: an LED keeps Value's step 1 but
        // Voltage's goes from 0.1 to 1.0.
        const bool valueStepChanged = qm::sdk::ChangeStep(m_scope.m_Value, step);
        const bool voltsStepChanged = qm::sdk::ChangeStep(m_Voltage, stepVolts);
        if (valueStepChanged || voltsStepChanged) changed = true;
        if (changed) {
            m_scope.m_Value.Fire_PropertiesChanged();
            m_Voltage.Fire_PropertiesChanged();
        }
    }

    // Type 4 from firmware 220 and type 2 from 320 report their lamp kinds
    // ("rLRK"); an older type 2 keeps them in the settings file.
    bool DetectLed(IDevice* device) {
        const LONG type = this->ControllerType();
        if (type != QM720WKR_Controller && type != X_Controller) return false;
        LONG firmware = 0;
        CComBSTR firmwareRead("GET_FIRM_VERSION");
        const bool firmwareKnown = SUCCEEDED(device->GetLongData(nullptr, firmwareRead, &firmware));
        if (firmwareKnown && qm::lamp::ReadsLampKinds(type, firmware)) {
            std::string kinds;
            return SUCCEEDED(qm::sdk::ReadDeviceString(device, "rLRK", "00", kinds)) &&
                   qm::lamp::LedFlagOfKinds(kinds, Channel());
        }
        if (type != X_Controller) return false;
        const qm::simulator::SimulatorState& settings = qm::simulator::Simulator();
        return (Channel().reflected ? settings.epiLamp : settings.diaLamp) == 1;
    }

    CScopeAccessoryMembers m_scope{Owner(), qm::lamp::kScopeRanges};
    CQelParMemTypedEnum<EnumStatus> m_IsOn{Owner(), qm::lamp::kIsOnInfo, kEnumStatusOnItems};
    CQelParMemRange<double> m_Voltage{Owner(), qm::lamp::kVoltageInfo, qm::lamp::kVoltageRange};
    CQelParMemTypedEnum<EnumLampType> m_LampType{Owner(), qm::lamp::kLampTypeInfo, kEnumLampTypeItems};

    // 0 none, 1 or 2 halogen, 7 or 8 LED; written by probes and value lines
    // on the window thread, read by client calls.
    std::atomic<LONG> m_lLampType{0};
    // The LED flag found before the probe's lamp kind is read.
    std::atomic<bool> m_probeFoundLed{false};
};
