#pragma once
// The motorised aperture stop of the reflected-light illuminator: the
// aperture in tenths of a millimetre (Value) and in millimetres
// (ApertureStop), a default that depends on the objective in the light path,
// and the ratio of the aperture to that default.
#include <atomic>

#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CEpiApertureStop : public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CEpiApertureStop, &CLSID_EpiApertureStop>,
                         public ISupportErrorInfoImpl<&IID_IEpiApertureStop>,
                         public IScopeAccessoryMembersImpl<CEpiApertureStop, IEpiApertureStop,
                                                           &IID_IEpiApertureStop> {
public:
    CEpiApertureStop();
    ~CEpiApertureStop();

    BEGIN_COM_MAP(CEpiApertureStop)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory)
        COM_INTERFACE_ENTRY(IEpiApertureStop)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryEpiApertureStop;
    static constexpr const char* kAccessoryName = "EPI Aperture Stop";
    static constexpr const char* kClassName = "CEpiApertureStop";
    static constexpr MountProbeInfo kMountProbe{7, 4, "DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED", "7:1.2,8.5,0.1",
                                                "rIFB7 command error [%s]"};

    // --- IScopeAccessory ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;

    // --- IVolumeAccessory ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE Increase() override;
    HRESULT STDMETHODCALLTYPE Decrease() override;

    // --- IEpiApertureStop -------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetApertureDefaults() override;
    HRESULT STDMETHODCALLTYPE get_ApertureStop(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ApertureStop(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__ApertureStop(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put__ApertureStop(double newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompensationRatio(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__CompensationRatio(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put__CompensationRatio(double newVal) override;

    // --- hooks of the accessory framework ----------------------------------
    const char* UnitText() { return "mm"; }
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    MountKind ClassifyMountType(long type);
    // A mount line's number is stored as it comes.
    bool LineMountState(long type, EnumStatus& state);
    bool ApplyRangeReply(const std::string& reply);
    void OnValueLine(const std::string& line);

    // The nosepiece position ("rRAR"); a failed read keeps the last one.
    HRESULT ReadNosepiecePosition();

private:
    IDispatch* Owner() { return static_cast<IEpiApertureStop*>(this); }
    void StoreAperture(LONG tenths);
    HRESULT Step(const char* command, int direction);
    // The read nosepiece position and the objective's crossing aperture in
    // millimetres; S_FALSE with position 0 (no objective in place).
    HRESULT ObjectiveAperture(LONG& position, double& millimetres);

    CScopeAccessoryMembers m_scope;
    CQelParMemRange<double> m_ApertureStop;
    CQelParMemRange<double> m_CompensationRatio;

    std::atomic<LONG> m_lNosepiecePosition{1};
};
