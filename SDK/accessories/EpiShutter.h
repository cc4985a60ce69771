#pragma once
// The shutter of a fibre illuminator on the reflected-light port. Opening and
// closing go through the controller's reflected-light lamp switch; the timed
// opening and the illuminator's own state go to the illuminator through the
// controller's relay, in the illuminator's own commands. Value and IsOpened
// hold the same state (0 closed, 1 open).
#include "SDK/accessories/FibreAccessoryImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CEpiShutter : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CEpiShutter, &CLSID_EpiShutter>,
                    public ISupportErrorInfoImpl<&IID_IEpiShutter>,
                    public IFibreAccessoryImpl<CEpiShutter, IEpiShutter, &IID_IEpiShutter> {
public:
    CEpiShutter();
    ~CEpiShutter();

    BEGIN_COM_MAP(CEpiShutter)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IShutterAccessory)
        COM_INTERFACE_ENTRY(IEpiShutter)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryEpiShutter;
    static constexpr const char* kAccessoryName = "EPI Shutter";
    static constexpr const char* kClassName = "CEpiShutter";
    static constexpr MountProbeInfo kMountProbe{2, 1, "DEVICE VALUE: EPISHUTTER ISMOUNTED", nullptr, nullptr};

    // --- IScopeAccessory: the shutter's limits are fixed --------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get__LowerLimit(LONG* pVal) override { return Constant(pVal, 0); }
    HRESULT STDMETHODCALLTYPE get__UpperLimit(LONG* pVal) override { return Constant(pVal, 1); }
    HRESULT STDMETHODCALLTYPE get__ValuePerUnit(LONG* pVal) override { return Constant(pVal, 1); }

    // --- IShutterAccessory ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE Open() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_IsOpened(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsOpened(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__IsOpened(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__IsOpened(EnumStatus newVal) override;

    // --- IEpiShutter -----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE OpenWithTimer(LONG lTimer) override;
    HRESULT STDMETHODCALLTYPE get_IsSupportedOpenWithTimer(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_IsShutterOpen(LONG* pVal) override;

    // --- hooks of the accessory framework ----------------------------------
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    void OnValueLine(const std::string& line);

private:
    IDispatch* Owner() { return static_cast<IEpiShutter*>(this); }
    HRESULT Constant(LONG* pVal, LONG value);

    CScopeAccessoryMembers m_scope;
    CQelParMemTypedEnum<EnumStatus> m_IsOpened;
};
