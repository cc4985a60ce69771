/*
 * Gives COM clients the focus drive as one object whose state lives in parameter members. A
 * client's read or write of a forwarded member comes back to the object through IDispatch, by the
 * DISPID of the typed property with the leading underscore. In the other direction, the
 * controller's lines enter at OnValueLine. The private helpers hold what several public methods
 * need: finding the device, moving, handling the two software limits and exchanging autofocus
 * numbers.
 */
#pragma once
// The motorised focus drive and, on an autofocus module, its autofocus.
// Positions are controller pulses; ValuePerUnit pulses make a micrometre and
// Position is the same position in micrometres. Every value is a parameter
// member; the object follows the controller's value lines while the drive is
// mounted. On the simulator, which reports no movement, a successful move
// updates the position here.
#include <atomic>
#include <string>

#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/accessories/ZDriveMembers.h"
#include "SDK/core/OrvekQmLib.h"
#include "SDK/core/QelParMemEnum.h"
#include "SDK/core/QelParMemRange.h"
#include "platform/atl/Atl.h"

// The multithreaded model makes the reference count interlocked but does not serialise the
// methods, so two calls can be inside the object at once. The class passes itself to
// IScopeAccessoryMembersImpl so that the template can reach the non-virtual hooks below by name;
// renaming one can break the base.
class CZDrive : public CComObjectRootEx<CComMultiThreadModel>,
               public CComCoClass<CZDrive, &CLSID_ZDrive>,
               public ISupportErrorInfoImpl<&IID_IZDrive>,
               public IScopeAccessoryMembersImpl<CZDrive, IZDrive, &IID_IZDrive> {
public:
    CZDrive();
    ~CZDrive();

    // QueryInterface answers for the interfaces listed here, so a new one needs an entry as well
    // as a base class. The IDispatch entry compiles only while a single base leads to IDispatch; a
    // second would make the cast ambiguous.
    BEGIN_COM_MAP(CZDrive)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IPositionAccessory)
        COM_INTERFACE_ENTRY(IZDrive)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryZDrive;
    static constexpr const char* kAccessoryName = "Z Drive";
    static constexpr const char* kClassName = "CZDrive";
    // The range text carries the lower bound, upper bound and step after its prefix: -20000,
    // 380000 and 1, the same numbers as Value's row in kScopeRanges. At the starting 20 pulses per
    // micrometre that travel of 400000 pulses is 20000 micrometres.
    static constexpr MountProbeInfo kMountProbe{8, 5, "DEVICE VALUE: ZDRIVE ISMOUNTED", "8:  -20000,  380000,       1",
                                                "rIFB8 command error [%s]"};

    // --- IScopeAccessory ---------------------------------------------------
    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;

    // --- IPositionAccessory ------------------------------------------------
    HRESULT STDMETHODCALLTYPE MoveAbsolute(LONG Pos) override;
    // Moves take pulses while Position reads in micrometres, so a position read cannot be passed
    // back unchanged. At 20 pulses per micrometre a Position of 100.0 is pulse 2000; giving
    // MoveAbsolute 100 would ask for 5 micrometres.
    HRESULT STDMETHODCALLTYPE MoveRelative(LONG Pos) override;
    HRESULT STDMETHODCALLTYPE get_Position(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__Position(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Position(double newVal) override;
    HRESULT STDMETHODCALLTYPE get_Speed(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Speed(VARIANT newVal) override;
    // Reading the Speed member through its forwarded get in here would call straight back without
    // end. The typed getter of a forwarded member has to take the value from somewhere else.
    HRESULT STDMETHODCALLTYPE get__Speed(EnumSpeed* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Speed(EnumSpeed newVal) override;
    HRESULT STDMETHODCALLTYPE get_Tolerance(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Tolerance(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__Tolerance(EnumTolerance* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Tolerance(EnumTolerance newVal) override;
    HRESULT STDMETHODCALLTYPE get_Limitation(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__Limitation(EnumLimitation* pVal) override;
    // The descriptor is flagged read-only, so no VARIANT put stands beside this typed one.
    // ZDriveType, IsAfSearch and AfSearchMode follow the same pattern.
    HRESULT STDMETHODCALLTYPE put__Limitation(EnumLimitation newVal) override;

    // --- IZDrive -------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE AbortZ() override;
    HRESULT STDMETHODCALLTYPE InitSoftwareLowerLimit() override;
    HRESULT STDMETHODCALLTYPE CurrentToSoftwareLowerLimit() override;
    HRESULT STDMETHODCALLTYPE InitSoftwareUpperLimit() override;
    HRESULT STDMETHODCALLTYPE CurrentToSoftwareUpperLimit() override;
    HRESULT STDMETHODCALLTYPE Refocus() override;
    HRESULT STDMETHODCALLTYPE ZEscape() override;
    HRESULT STDMETHODCALLTYPE get_IsSupportedAF(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SoftwareLowerLimit(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SoftwareLowerLimit(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__SoftwareLowerLimit(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__SoftwareLowerLimit(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SoftwareUpperLimit(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SoftwareUpperLimit(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__SoftwareUpperLimit(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__SoftwareUpperLimit(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsZEscape(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsZEscape(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__IsZEscape(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__IsZEscape(EnumStatus newVal) override;
    HRESULT STDMETHODCALLTYPE get_ZDriveType(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__ZDriveType(EnumZDriveType* pVal) override;
    HRESULT STDMETHODCALLTYPE put__ZDriveType(EnumZDriveType newVal) override;
    HRESULT STDMETHODCALLTYPE get_AfStatus(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AfStatus(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AfStatus(EnumAfStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfStatus(EnumAfStatus newVal) override;
    HRESULT STDMETHODCALLTYPE get_AF(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AF(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AF(EnumAf* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AF(EnumAf newVal) override;
    HRESULT STDMETHODCALLTYPE SearchAF(EnumAfSearch lValue) override;
    HRESULT STDMETHODCALLTYPE StopAF() override;
    HRESULT STDMETHODCALLTYPE get_AfOffset(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AfOffset(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AfOffset(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfOffset(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsAfSearch(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__IsAfSearch(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__IsAfSearch(EnumStatus newVal) override;
    HRESULT STDMETHODCALLTYPE get_AfOffsetMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AfOffsetMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AfOffsetMode(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfOffsetMode(EnumStatus newVal) override;
    HRESULT STDMETHODCALLTYPE get_AfSearchMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__AfSearchMode(EnumSearchMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfSearchMode(EnumSearchMode newVal) override;

    // --- hooks of the accessory framework ----------------------------------
    const char* UnitText() { return "um"; }
    // Returned by reference so that the caller works on the object's own common members, not a
    // copy; the reference is good only while this object lives.
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    MountKind ClassifyMountType(long type);
    void RecordMountType(long type);
    bool ApplyRangeReply(const std::string& reply);
    void ResetMountFields();
    void AfterLink();
    void OnValueLine(const std::string& line);

    // Run at linking and when the nosepiece moves: the autofocus offsets of
    // the objective in place ("rSVC"); nothing on the simulator or a drive
    // without autofocus.
    HRESULT ReadAfOffsetValues();
    // At linking: the nosepiece position ("rRAR"); failures are ignored.
    HRESULT ReadNosepiecePosition();

private:
    using LongMember = CQelParMemRange<LONG>;
    using DoubleMember = CQelParMemRange<double>;

    // Goes by way of IZDrive, whose typed properties the descriptors' DISPIDs name. A forwarded
    // get of Speed, for example, asks the owner for 0xCD.
    IDispatch* Owner() { return static_cast<IZDrive*>(this); }
    bool IsEscaped();
    bool IsSimulated(IDevice* device);
    // The linked device, or ORVEKQM_ERROR_NODEVICE.
    HRESULT LinkedDevice(CComPtr<IDevice>& device);
    // Device, autofocus module and, when it matters, not escaped.
    HRESULT AfDevice(CComPtr<IDevice>& device, bool refuseWhileEscaped);
    // With relative set, pulses is a distance, otherwise a target: from pulse 2000, a value of 200
    // leads to 2200 in the first case and to 200 in the second.
    HRESULT Move(bool relative, LONG pulses);
    HRESULT ReadSoftwareLimit(bool lower, LONG* pVal);
    HRESULT SetSoftwareLimit(bool lower, int op, LONG value);
    HRESULT ReadAfLong(const char* command, CQelParamMember& member, LONG* pVal);
    HRESULT SendAfLong(const char* command, CQelParamMember& member, LONG value);
    // Value in pulses and Position in micrometres, together.
    void StorePosition(LONG pulses);
    // Value's bounds and step to the three long members and Position.
    void SetPositionRange(LONG lower, LONG upper, LONG step);

    // Value, LowerLimit, UpperLimit, ValuePerUnit and IsMounted, then the drive's own.
    CScopeAccessoryMembers m_scope;
    // C++ builds members in declaration order, so from here to m_AfSearchMode the order must stay
    // that of the Member enumeration in ZDriveMembers.h, with m_scope before them all.
    DoubleMember m_Position;
    CQelParMemTypedEnum<EnumSpeed> m_Speed;
    CQelParMemTypedEnum<EnumTolerance> m_Tolerance;
    CQelParMemTypedEnum<EnumLimitation> m_Limitation;
    LongMember m_SoftwareLowerLimit;
    LongMember m_SoftwareUpperLimit;
    CQelParMemTypedEnum<EnumStatus> m_IsZEscape;
    CQelParMemTypedEnum<EnumZDriveType> m_ZDriveType;
    CQelParMemTypedEnum<EnumAfStatus> m_AfStatus;
    CQelParMemTypedEnum<EnumAf> m_AF;
    LongMember m_AfOffset;
    CQelParMemTypedEnum<EnumStatus> m_IsAfSearch;
    CQelParMemTypedEnum<EnumStatus> m_AfOffsetMode;
    CQelParMemTypedEnum<EnumSearchMode> m_AfSearchMode;

    // Written by client calls and by the window thread's status lines.
    std::atomic<LONG> m_lZDriveType{0};
    // Each of these fields is atomic by itself only. Code that reads two of them may see values
    // from different moments.
    std::atomic<LONG> m_lEscapePosition{0};
    // Failures of the read at linking are ignored, so 0 can also mean that the position was not
    // learnt.
    std::atomic<LONG> m_lNosepiecePosition{0};
};
