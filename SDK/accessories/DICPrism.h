#pragma once
// The motorised DIC prism: its slide position in controller steps (Value),
// the phase difference in wavelengths around the calibration reference the
// controller keeps (PhaseDifference), its two positions A and B, the move out
// of the light path, and the calibration of that reference.
#include <atomic>

#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CDICPrism : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CDICPrism, &CLSID_DICPrism>,
                  public ISupportErrorInfoImpl<&IID_IDICPrism>,
                  public IScopeAccessoryMembersImpl<CDICPrism, IDICPrism, &IID_IDICPrism> {
public:
    CDICPrism();
    ~CDICPrism();

    BEGIN_COM_MAP(CDICPrism)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory)
        COM_INTERFACE_ENTRY(IDICPrism)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryDICPrism;
    static constexpr const char* kAccessoryName = "DIC Prism";
    static constexpr const char* kClassName = "CDICPrism";
    static constexpr MountProbeInfo kMountProbe{9, 6, "DEVICE VALUE: DICPRISM ISMOUNTED", "9: 7567,10006,    1",
                                                "rIFB9 command error [%s]"};

    // --- IScopeAccessory ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;

    // --- IVolumeAccessory ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE Increase() override;
    HRESULT STDMETHODCALLTYPE Decrease() override;

    // --- IDICPrism ----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE GoOutOfPosition() override;
    HRESULT STDMETHODCALLTYPE get_Limitation(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__Limitation(EnumLimitation* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Limitation(EnumLimitation newVal) override;
    HRESULT STDMETHODCALLTYPE get_DICPosition(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DICPosition(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__DICPosition(EnumDICPosition* pVal) override;
    HRESULT STDMETHODCALLTYPE put__DICPosition(EnumDICPosition newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsOutOfPosition(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__IsOutOfPosition(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__IsOutOfPosition(EnumStatus newVal) override;
    HRESULT STDMETHODCALLTYPE get_PhaseDifference(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_PhaseDifference(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__PhaseDifference(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put__PhaseDifference(double newVal) override;
    HRESULT STDMETHODCALLTYPE ReadDicCalibration(LONG* pValue) override;
    HRESULT STDMETHODCALLTYPE AdjustDicCalibration() override;
    HRESULT STDMETHODCALLTYPE InitializeDicCalibration() override;
    HRESULT STDMETHODCALLTYPE SetDicCalibration(LONG lValue) override;
    HRESULT STDMETHODCALLTYPE get_IsCalibration(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__IsCalibration(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__IsCalibration(EnumStatus newVal) override;

    // --- hooks of the accessory framework ----------------------------------
    const char* UnitText() { return "lambda"; }
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    MountKind ClassifyMountType(long type);
    // A mount line's number is stored as it comes.
    bool LineMountState(long type, EnumStatus& state);
    bool ApplyRangeReply(const std::string& reply);
    void OnValueLine(const std::string& line);

private:
    IDispatch* Owner() { return static_cast<IDICPrism*>(this); }
    // The reference the controller reports, without an error report.
    HRESULT ReadReference(LONG& reference);
    // The phase range from the limits around the reference; kept as it is
    // when the reference cannot be read.
    void UpdatePhaseRange();
    HRESULT Step(const char* command, int direction);
    // A calibration command, then the phase range again.
    HRESULT Calibrate(const std::string& command, LONG reference);
    void StoreOutOfPosition(LONG value, bool fire);

    CScopeAccessoryMembers m_scope;
    CQelParMemTypedEnum<EnumLimitation> m_Limitation;
    CQelParMemTypedEnum<EnumDICPosition> m_DICPosition;
    CQelParMemTypedEnum<EnumStatus> m_IsOutOfPosition;
    CQelParMemRange<double> m_PhaseDifference;
    CQelParMemTypedEnum<EnumStatus> m_IsCalibration;

    // The reference last set on the controller; the simulator's answer.
    std::atomic<LONG> m_lDicReference;
    // Set while the phase put moves the prism, which then keeps the phase it was given.
    std::atomic<LONG> m_bPhasePut{0};
};
