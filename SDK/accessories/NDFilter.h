#pragma once
// The ND filter of a fibre illuminator on the reflected-light port: its
// transmission is one of a fixed set of percentages, held alike in Value,
// Position and Transmission (-1 and 0.0 when the controller reports one
// outside the set). It drives the reflected-light lamp's intensity channel.
#include "SDK/accessories/FibreAccessoryImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CNDFilter : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CNDFilter, &CLSID_NDFilter>,
                  public ISupportErrorInfoImpl<&IID_INDFilter>,
                  public IFibreAccessoryImpl<CNDFilter, INDFilter, &IID_INDFilter> {
public:
    CNDFilter();
    ~CNDFilter();

    BEGIN_COM_MAP(CNDFilter)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory)
        COM_INTERFACE_ENTRY(INDFilter)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryNDFilter;
    static constexpr const char* kAccessoryName = "ND Filter";
    static constexpr const char* kClassName = "CNDFilter";
    static constexpr MountProbeInfo kMountProbe{2, 1, "DEVICE VALUE: NDFILTER ISMOUNTED", nullptr, nullptr};

    // --- IScopeAccessory ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;

    // --- IVolumeAccessory ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE Increase() override;
    HRESULT STDMETHODCALLTYPE Decrease() override;

    // --- INDFilter ------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Transmission(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__Transmission(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Transmission(double newVal) override;
    HRESULT STDMETHODCALLTYPE get_Position(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Position(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__Position(EnumTransmission* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Position(EnumTransmission newVal) override;

    // --- hooks of the accessory framework ----------------------------------
    const char* UnitText() { return "%"; }
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    // The Position enumeration of the fibre found.
    HRESULT ProbeMounted(IDevice* device);
    void OnValueLine(const std::string& line);

private:
    IDispatch* Owner() { return static_cast<INDFilter*>(this); }
    // Value, Position and Transmission together, announced in that order when `fire`.
    void StoreTransmission(LONG percent, bool fire);
    HRESULT Step(const char* command, LONG (*next)(LONG));

    CScopeAccessoryMembers m_scope;
    CQelParMemRange<double> m_Transmission;
    CQelParMemTypedEnum<EnumTransmission> m_Position;
};
