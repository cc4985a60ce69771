#pragma once
// The motorised objective turret: moves to a position and steps, reports the
// position in the light path and how many there are, holds the objectives of
// its positions and reads and writes the controller's nosepiece control mode
// (Z limit, skipping empty positions). The command set follows the
// controller type; moves and steps of types 1 to 4 carry the interlock digit
// of the local interlock setting. A move the controller refuses as unsafe
// raises the nosepiece-control error flag.
#include <atomic>
#include <string>

#include "SDK/accessories/Objectives.h"
#include "SDK/accessories/TurretAccessoryImpl.h"

class CNosepiece : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CNosepiece, &CLSID_Nosepiece>,
                   public ISupportErrorInfo,
                   public ITurretAccessoryImpl<CNosepiece, INosepiece, &IID_INosepiece, AccessoryNosepiece, 'R'> {
public:
    CNosepiece();
    ~CNosepiece();

    BEGIN_COM_MAP(CNosepiece)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(ITurretAccessory)
        COM_INTERFACE_ENTRY(INosepiece1)
        COM_INTERFACE_ENTRY(INosepiece)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryNosepiece;
    static constexpr const char* kAccessoryName = "Nosepiece";
    static constexpr const char* kClassName = "CNosepiece";
    static constexpr MountProbeInfo kMountProbe{1, 0, "DEVICE VALUE: NOSEPIECE ISMOUNTED", "1:1,5,1",
                                                "rIFB1 command error [%s]"};

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override;

    // --- IScopeAccessory -------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;

    // --- ITurretAccessory --------------------------------------------------------
    HRESULT STDMETHODCALLTYPE Forward() override;
    HRESULT STDMETHODCALLTYPE Reverse() override;

    // --- INosepiece1 / INosepiece --------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Objectives(IObjectives** pVal) override;
    HRESULT STDMETHODCALLTYPE get_IsNosepieceControlError(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_NosepieceControl(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_NosepieceControl(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__NosepieceControl(EnumNosepieceControl* pVal) override;
    HRESULT STDMETHODCALLTYPE put__NosepieceControl(EnumNosepieceControl newVal) override;
    HRESULT STDMETHODCALLTYPE LimitedReverse() override;

    // --- hooks of the accessory framework ----------------------------------------
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    CTurretMembers& TurretMembers() { return m_turret; }
    // Only the controllers whose moves carry the digit keep a setting.
    bool KeepsInterlockSetting();
    HRESULT BeforeMountProbe(IDevice* device, EnumStatus& state, bool& done);
    MountKind ClassifyMountType(long type);
    const char* RangePrefill();
    bool ApplyRangeReply(const std::string& reply);
    void AfterLink();

private:
    IDispatch* Owner() { return static_cast<INosepiece*>(this); }
    HRESULT Move(LONG target);
    HRESULT Step(bool forward);
    // The controller's refusal of a move as unsafe, as the device object gives it.
    static bool IsUnsafe(HRESULT hr);
    bool IsSimulator(IDevice* device);

    CScopeAccessoryMembers m_scope;
    CTurretMembers m_turret;
    CQelParMemTypedEnum<EnumNosepieceControl> m_NosepieceControl;
    CComMemberObject<CObjectives> m_objectives;
    std::atomic<LONG> m_lControlError{0};
};
