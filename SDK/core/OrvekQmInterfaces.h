/*
 * Declares the COM interface hierarchy of a microscope controller by expanding member lists into
 * pure virtual methods. Each QM_MEMBERS_ list takes a macro X and applies it to its entries; the
 * structs at the end pass QM_ORVEKQM_DECLARE_SLOT, while OrvekQmDispatch.h passes its own macro to
 * the same lists, so one edit changes vtable and dispatch table together. Devices descend from
 * IPort through IDevice to IOrvekQmDevice, accessories, elements, presets and the database descend
 * from _IDeviceLink, and collections and event interfaces come straight from IDispatch. The order
 * of entries fixes the vtable and the DISPID fixes late binding, so both are binary contracts with
 * clients.
 */
#pragma once
// The interfaces of the ORVEKQMLib type library. Each interface's members
// are listed once, in vtable order, with their DISPIDs: the C++ interfaces
// below are built from the lists, and so are the dispatch tables that serve
// IDispatch and the registered type library (OrvekQmDispatch.h).
//
// An entry is X(interface, kind, DISPID, name, (parameters)). Kinds: GET and
// PUT are the get_ and put_ slots of a property, METHOD a method, METHODRET a
// method whose last parameter is its result. RECGET, RECPUT and RECMETHOD
// take a record (ElementData, ObjectiveData, CompositionData,
// FilterBlockData), which IDispatch carries as VT_RECORD.
#include "platform/com/Dispatch.h"
#include "SDK/core/OrvekQmTypes.h"

// Signatures name interfaces whose structs come later, such as INosepiece1** in IOrvekQm1 or
// IObjectives** in INosepiece1, so the names are declared before a struct expands its list. A
// pointer to an incomplete type is enough for a pure virtual declaration. An interface newly used
// as a parameter type needs a line here unless its struct already stands above the one that uses
// it.
struct IPort;
struct IDevice;
struct IOrvekQmDevice;
struct IOrvekQmDevices;
struct _IDeviceLink;
struct IDeviceClient;
struct IOrvekQm1;
struct IOrvekQm;
struct IScopeAccessory;
struct IPositionAccessory;
struct IVolumeAccessory;
struct IVolumeAccessory2;
struct ITurretAccessory;
struct IShutterAccessory;
struct IZDrive;
struct IDiaLamp;
struct IEpiLamp;
struct INDFilter;
struct IEpiShutter;
struct IEpiApertureStop;
struct _IElementBase;
struct _IElement;
struct _IDbElement;
struct INosepiece1;
struct INosepiece;
struct IObjective;
struct IObjectives;
struct IFilterBlockCassette;
struct IFilterBlock;
struct IFilterBlocks;
struct IPresets1;
struct IPresets;
struct IDICPrism;
struct IDatabase;
struct IDbObjective;
struct IDbFilterBlock;
struct IDbExcitationFilter;
struct IDbBarrierFilter;
struct IDbDichroicMirror;
struct IDbObjectives;
struct IDbFilterBlocks;
struct IDbExcitationFilters;
struct IDbBarrierFilters;
struct IDbDichroicMirrors;
struct IDbObjectiveModel;
struct IDbObjectiveType;
struct IDbObjectiveDic;
struct IDbObjectiveModels;
struct IDbObjectiveTypes;
struct IDbObjectiveDics;

// The event interfaces are pure dispatch interfaces: their one member is
// reached only through IDispatch::Invoke.
struct _IDeviceEvents;
struct _IDevicesEvents;

// The collections: Item (the default member), _NewEnum and Count.
#define QM_ORVEKQM_COLLECTION_MEMBERS(I, ItemInterface, X) \
    X(I, GET, 0x0, Item, (LONG Index, ItemInterface** pVal)) \
    X(I, GET, -4, _NewEnum, (IUnknown** pVal)) \
    X(I, GET, 0x1F, Count, (LONG* pVal))
// The database lists whose custom entries a client adds and removes.
#define QM_ORVEKQM_DATABASE_LIST_MEMBERS(I, ItemInterface, Record, X) \
    QM_ORVEKQM_COLLECTION_MEMBERS(I, ItemInterface, X) \
    X(I, RECMETHOD, 0x20, Add, (Record* pNewData, LONG* pIndex)) \
    X(I, METHOD, 0x21, Remove, (LONG lIndex))

// The get and put of Connected share DISPID 4, because a property has one DISPID and Invoke tells
// the directions apart by its flags, yet they take two vtable slots. Counting from 0, IUnknown's
// three and IDispatch's four methods come first, so these six entries fill slots 7 to 12.
// Inserting or reordering an entry moves the slots after it, those of IDevice and IOrvekQmDevice
// included, and breaks clients compiled against this order.
#define QM_MEMBERS_IPort(X) \
    X(IPort, GET, 0x1, Address, (BSTR* pVal)) \
    X(IPort, METHOD, 0x2, Connect, ()) \
    X(IPort, METHOD, 0x3, Disconnect, ()) \
    X(IPort, GET, 0x4, Connected, (LONG* pVal)) \
    X(IPort, PUT, 0x4, Connected, (LONG newVal)) \
    X(IPort, GET, 0xF, LastResponse, (BSTR* pVal))

// DISPIDs start at 0x14, clear of IPort's 0x1 to 0xF, because one object answers for the whole
// chain. The three Get calls are of kind METHOD, not METHODRET, so their pVal goes through the
// dispatch table as an ordinary argument rather than as the result of the call. Each call takes
// the lock cookie first and the command second; both are BSTR, so swapping them compiles.
#define QM_MEMBERS_IDevice(X) \
    X(IDevice, METHOD, 0x14, GetStringData, (BSTR LockCookie, BSTR strCommand, BSTR* pVal)) \
    X(IDevice, METHOD, 0x15, GetStatusData, (BSTR LockCookie, BSTR strCommand, EnumStatus* pVal)) \
    X(IDevice, METHOD, 0x16, GetLongData, (BSTR LockCookie, BSTR strCommand, LONG* pVal)) \
    X(IDevice, METHOD, 0x17, SendStringData, (BSTR LockCookie, BSTR strCommand, BSTR strArgument)) \
    X(IDevice, METHOD, 0x18, SendStatusData, (BSTR LockCookie, BSTR strCommand, EnumStatus statusArgument)) \
    X(IDevice, METHOD, 0x19, SendLongData, (BSTR LockCookie, BSTR strCommand, LONG lArgument))

// QmDeviceType (0x54) is the read-only VARIANT view and _QmDeviceType (0x55) the typed one that
// can also be set. The leading underscore belongs to the name, hence the double underscore in
// get__QmDeviceType, which COrvekQmDevices calls. IsAvailable is a LONG, and COrvekQmDevices sets
// the type from the product ID only when it equals exactly 1, so another nonzero value such as -1
// would not do.
#define QM_MEMBERS_IOrvekQmDevice(X) \
    X(IOrvekQmDevice, GET, 0x22, Overlapped, (LONG* pVal)) \
    X(IOrvekQmDevice, PUT, 0x22, Overlapped, (LONG newVal)) \
    X(IOrvekQmDevice, METHODRET, 0x23, WaitForDevice, (LONG lMaxTimeouts, LONG* pVal)) \
    X(IOrvekQmDevice, METHOD, 0x24, _ResetWait, ()) \
    X(IOrvekQmDevice, GET, 0x25, IsAvailable, (LONG* pVal)) \
    X(IOrvekQmDevice, GET, 0x26, IsSimulation, (LONG* pVal)) \
    X(IOrvekQmDevice, METHODRET, 0x27, _ReadStatusValue, (LONG offset, LONG* pVal)) \
    X(IOrvekQmDevice, METHODRET, 0x28, _CalcNaCrossMag, (LONG nNosepiece, double* pVal)) \
    X(IOrvekQmDevice, GET, 0x2B, DeviceIndex, (LONG* pVal)) \
    X(IOrvekQmDevice, GET, 0x2C, Index, (LONG* pVal)) \
    X(IOrvekQmDevice, GET, 0x54, QmDeviceType, (VARIANT* pVal)) \
    X(IOrvekQmDevice, GET, 0x55, _QmDeviceType, (EnumController* pVal)) \
    X(IOrvekQmDevice, PUT, 0x55, _QmDeviceType, (EnumController newVal))

// Written out rather than taken from QM_ORVEKQM_COLLECTION_MEMBERS because Count comes first here,
// while the shared list puts it last; using the shared list would move all three slots. DISPID 0
// marks the default member and -4 is the standard DISPID_NEWENUM, which lets script clients index
// the collection directly and loop over it.
#define QM_MEMBERS_IOrvekQmDevices(X) \
    X(IOrvekQmDevices, GET, 0x1F, Count, (LONG* pVal)) \
    X(IOrvekQmDevices, GET, 0x0, Item, (LONG Index, IOrvekQmDevice** pVal)) \
    X(IOrvekQmDevices, GET, -0x4, _NewEnum, (IUnknown** pVal)) \
    X(IOrvekQmDevices, METHOD, 0x20, Refresh, ())

// The double underscore in the macro name is QM_MEMBERS_ followed by _IDeviceLink;
// OrvekQmDispatch.h pastes the two together, so the name has to keep this form. DISPIDs 0x3 and
// 0x4 are inherited by every interface derived from this one, whose own lists therefore start at
// 0x10 or above. The three entries fill slots 7 to 9.
#define QM_MEMBERS__IDeviceLink(X) \
    X(_IDeviceLink, METHOD, 0x3, _OnStatusChanged, (BSTR strStatus)) \
    X(_IDeviceLink, GET, 0x4, _Device, (IDevice** pVal)) \
    X(_IDeviceLink, PUT, 0x4, _Device, (IDevice* newVal))

// Empty, but it has to exist: the struct and the dispatch table both expand
// QM_MEMBERS_IDeviceClient, and an undefined macro would not compile. The interface differs from
// _IDeviceLink only in its type and IID.
#define QM_MEMBERS_IDeviceClient(X)

// The accessories hang off this interface as object properties, each with a get that returns an
// interface pointer and a put that takes one; Devices alone among the object properties is
// read-only. Object puts use the plain PUT kind, as no kind here stands for a put by reference.
// The 44 entries fill slots 10 to 53, after the three of _IDeviceLink and none from IDeviceClient.
// SendData is a METHOD without a result, while GetData and GetData2 are METHODRET, so a late-bound
// caller gets their string as the return value.
#define QM_MEMBERS_IOrvekQm1(X) \
    X(IOrvekQm1, GET, 0x16, Device, (IOrvekQmDevice** pVal)) \
    X(IOrvekQm1, PUT, 0x16, Device, (IOrvekQmDevice* newVal)) \
    X(IOrvekQm1, GET, 0x19, Devices, (IOrvekQmDevices** pVal)) \
    X(IOrvekQm1, GET, 0x1E, Database, (IDatabase** pVal)) \
    X(IOrvekQm1, PUT, 0x1E, Database, (IDatabase* newVal)) \
    X(IOrvekQm1, GET, 0x1F, Nosepiece1, (INosepiece1** pVal)) \
    X(IOrvekQm1, PUT, 0x1F, Nosepiece1, (INosepiece1* newVal)) \
    X(IOrvekQm1, GET, 0x21, FilterBlockCassette, (IFilterBlockCassette** pVal)) \
    X(IOrvekQm1, PUT, 0x21, FilterBlockCassette, (IFilterBlockCassette* newVal)) \
    X(IOrvekQm1, GET, 0x22, ZDrive, (IZDrive** pVal)) \
    X(IOrvekQm1, PUT, 0x22, ZDrive, (IZDrive* newVal)) \
    X(IOrvekQm1, GET, 0x24, DICPrism, (IDICPrism** pVal)) \
    X(IOrvekQm1, PUT, 0x24, DICPrism, (IDICPrism* newVal)) \
    X(IOrvekQm1, GET, 0x29, DiaLamp, (IDiaLamp** pVal)) \
    X(IOrvekQm1, PUT, 0x29, DiaLamp, (IDiaLamp* newVal)) \
    X(IOrvekQm1, GET, 0x2A, EpiLamp, (IEpiLamp** pVal)) \
    X(IOrvekQm1, PUT, 0x2A, EpiLamp, (IEpiLamp* newVal)) \
    X(IOrvekQm1, GET, 0x2B, EpiShutter, (IEpiShutter** pVal)) \
    X(IOrvekQm1, PUT, 0x2B, EpiShutter, (IEpiShutter* newVal)) \
    X(IOrvekQm1, GET, 0x2C, NDFilter, (INDFilter** pVal)) \
    X(IOrvekQm1, PUT, 0x2C, NDFilter, (INDFilter* newVal)) \
    X(IOrvekQm1, GET, 0x2E, EpiApertureStop, (IEpiApertureStop** pVal)) \
    X(IOrvekQm1, PUT, 0x2E, EpiApertureStop, (IEpiApertureStop* newVal)) \
    X(IOrvekQm1, METHOD, 0x32, EnableBuzzer, ()) \
    X(IOrvekQm1, METHOD, 0x33, DisableBuzzer, ()) \
    X(IOrvekQm1, METHODRET, 0x34, ReadVersion, (BSTR* pVal)) \
    X(IOrvekQm1, GET, 0x35, SystemName, (BSTR* pVal)) \
    X(IOrvekQm1, PUT, 0x35, SystemName, (BSTR newVal)) \
    X(IOrvekQm1, METHOD, 0x36, EnableSwitch, ()) \
    X(IOrvekQm1, METHOD, 0x37, DisableSwitch, ()) \
    X(IOrvekQm1, METHODRET, 0x38, IsBuzzerEnabled, (EnumStatus* pVal)) \
    X(IOrvekQm1, METHODRET, 0x39, IsSwitchEnabled, (EnumStatus* pVal)) \
    X(IOrvekQm1, GET, 0x3D, Presets1, (IPresets1** pVal)) \
    X(IOrvekQm1, PUT, 0x3D, Presets1, (IPresets1* newVal)) \
    X(IOrvekQm1, METHOD, 0x3E, SendData, (BSTR strCommand)) \
    X(IOrvekQm1, METHODRET, 0x3F, GetData, (BSTR strCommand, BSTR* pVal)) \
    X(IOrvekQm1, GET, 0x40, IsLocked, (LONG* pVal)) \
    X(IOrvekQm1, METHODRET, 0x41, ReadChecksum, (BSTR* pVal)) \
    X(IOrvekQm1, METHODRET, 0x42, ReadProgramName, (BSTR* pVal)) \
    X(IOrvekQm1, GET, 0x43, Password, (BSTR* pVal)) \
    X(IOrvekQm1, PUT, 0x43, Password, (BSTR newVal)) \
    X(IOrvekQm1, METHOD, 0x44, ClearSystemName, ()) \
    X(IOrvekQm1, METHOD, 0x45, ClearPassword, ()) \
    X(IOrvekQm1, METHODRET, 0x46, GetData2, (BSTR strCommand, BSTR* pVal))

// DISPIDs carry on from 0x46, the last one of IOrvekQm1, and the slots from 54. Nosepiece and
// Presets return the extended interfaces INosepiece and IPresets, while the inherited Nosepiece1
// and Presets1 go on returning the base ones. A client that knows only IOrvekQm1 thus finds its
// slots and types unchanged; further members belong in a derived interface, not in the base list.
#define QM_MEMBERS_IOrvekQm(X) \
    X(IOrvekQm, GET, 0x47, Nosepiece, (INosepiece** pVal)) \
    X(IOrvekQm, PUT, 0x47, Nosepiece, (INosepiece* newVal)) \
    X(IOrvekQm, GET, 0x48, Presets, (IPresets** pVal)) \
    X(IOrvekQm, PUT, 0x48, Presets, (IPresets* newVal)) \
    X(IOrvekQm, GET, 0x49, VersionOfSDK, (BSTR* pVal))

// Sets the pairing used by all accessories: a VARIANT property on an even DISPID and its typed
// twin, with a leading underscore, on the next odd one, such as Value at 0xC0 and _Value at 0xC1.
// Apart from Value, the VARIANT half here is read-only and the twin has both get and put, so
// limits, unit factor and mounted state can be written only through the typed form. The 19 entries
// fill slots 10 to 28, and the accessories add theirs from slot 29 on.
#define QM_MEMBERS_IScopeAccessory(X) \
    X(IScopeAccessory, GET, 0x10, Type, (EnumAccessory* pVal)) \
    X(IScopeAccessory, GET, 0x11, Name, (BSTR* pVal)) \
    X(IScopeAccessory, GET, 0x12, Unit, (BSTR* pVal)) \
    X(IScopeAccessory, GET, 0xC0, Value, (VARIANT* pVal)) \
    X(IScopeAccessory, PUT, 0xC0, Value, (VARIANT newVal)) \
    X(IScopeAccessory, GET, 0xC1, _Value, (LONG* pVal)) \
    X(IScopeAccessory, PUT, 0xC1, _Value, (LONG newVal)) \
    X(IScopeAccessory, GET, 0xC2, LowerLimit, (VARIANT* pVal)) \
    X(IScopeAccessory, GET, 0xC3, _LowerLimit, (LONG* pVal)) \
    X(IScopeAccessory, PUT, 0xC3, _LowerLimit, (LONG newVal)) \
    X(IScopeAccessory, GET, 0xC4, UpperLimit, (VARIANT* pVal)) \
    X(IScopeAccessory, GET, 0xC5, _UpperLimit, (LONG* pVal)) \
    X(IScopeAccessory, PUT, 0xC5, _UpperLimit, (LONG newVal)) \
    X(IScopeAccessory, GET, 0xC6, ValuePerUnit, (VARIANT* pVal)) \
    X(IScopeAccessory, GET, 0xC7, _ValuePerUnit, (LONG* pVal)) \
    X(IScopeAccessory, PUT, 0xC7, _ValuePerUnit, (LONG newVal)) \
    X(IScopeAccessory, GET, 0xC8, IsMounted, (VARIANT* pVal)) \
    X(IScopeAccessory, GET, 0xC9, _IsMounted, (EnumStatus* pVal)) \
    X(IScopeAccessory, PUT, 0xC9, _IsMounted, (EnumStatus newVal))

// _Position is a double, but MoveAbsolute and MoveRelative take a LONG, so a fractional target can
// be given only by setting _Position. The VARIANT Position is read-only, while Speed and Tolerance
// can be written in both forms. DISPIDs continue at 0xCA after 0xC9 of IScopeAccessory, and the 16
// entries fill slots 29 to 44.
#define QM_MEMBERS_IPositionAccessory(X) \
    X(IPositionAccessory, METHOD, 0x18, MoveAbsolute, (LONG Pos)) \
    X(IPositionAccessory, METHOD, 0x19, MoveRelative, (LONG Pos)) \
    X(IPositionAccessory, GET, 0xCA, Position, (VARIANT* pVal)) \
    X(IPositionAccessory, GET, 0xCB, _Position, (double* pVal)) \
    X(IPositionAccessory, PUT, 0xCB, _Position, (double newVal)) \
    X(IPositionAccessory, GET, 0xCC, Speed, (VARIANT* pVal)) \
    X(IPositionAccessory, PUT, 0xCC, Speed, (VARIANT newVal)) \
    X(IPositionAccessory, GET, 0xCD, _Speed, (EnumSpeed* pVal)) \
    X(IPositionAccessory, PUT, 0xCD, _Speed, (EnumSpeed newVal)) \
    X(IPositionAccessory, GET, 0xCE, Tolerance, (VARIANT* pVal)) \
    X(IPositionAccessory, PUT, 0xCE, Tolerance, (VARIANT newVal)) \
    X(IPositionAccessory, GET, 0xCF, _Tolerance, (EnumTolerance* pVal)) \
    X(IPositionAccessory, PUT, 0xCF, _Tolerance, (EnumTolerance newVal)) \
    X(IPositionAccessory, GET, 0xD0, Limitation, (VARIANT* pVal)) \
    X(IPositionAccessory, GET, 0xD1, _Limitation, (EnumLimitation* pVal)) \
    X(IPositionAccessory, PUT, 0xD1, _Limitation, (EnumLimitation newVal))

// Only the two steps are common to all volume accessories, on DISPIDs 0x16 and 0x17. INDFilter,
// IEpiApertureStop and IDICPrism derive from this interface directly and so have no On or Off;
// those come with IVolumeAccessory2, from which the lamps derive.
#define QM_MEMBERS_IVolumeAccessory(X) \
    X(IVolumeAccessory, METHOD, 0x16, Increase, ()) \
    X(IVolumeAccessory, METHOD, 0x17, Decrease, ())

// DISPIDs 0x18, 0x19, 0xCA and 0xCB are also used by IPositionAccessory, ITurretAccessory and
// IShutterAccessory for other members. That works because these interfaces are siblings: a DISPID
// has to be unique only along one chain of bases. An interface that derives from this one must
// avoid all four.
#define QM_MEMBERS_IVolumeAccessory2(X) \
    X(IVolumeAccessory2, METHOD, 0x18, On, ()) \
    X(IVolumeAccessory2, METHOD, 0x19, Off, ()) \
    X(IVolumeAccessory2, GET, 0xCA, IsOn, (VARIANT* pVal)) \
    X(IVolumeAccessory2, PUT, 0xCA, IsOn, (VARIANT newVal)) \
    X(IVolumeAccessory2, GET, 0xCB, _IsOn, (EnumStatus* pVal)) \
    X(IVolumeAccessory2, PUT, 0xCB, _IsOn, (EnumStatus newVal))

// Position and _Position have the same names and DISPIDs as in IPositionAccessory but not the same
// contract: _Position is a LONG here and a double there, and the VARIANT form can be written here
// but not there. Code that handles both kinds of accessory has to know which interface it holds
// before it uses the typed form.
#define QM_MEMBERS_ITurretAccessory(X) \
    X(ITurretAccessory, METHOD, 0x18, Forward, ()) \
    X(ITurretAccessory, METHOD, 0x19, Reverse, ()) \
    X(ITurretAccessory, GET, 0xCA, Position, (VARIANT* pVal)) \
    X(ITurretAccessory, PUT, 0xCA, Position, (VARIANT newVal)) \
    X(ITurretAccessory, GET, 0xCB, _Position, (LONG* pVal)) \
    X(ITurretAccessory, PUT, 0xCB, _Position, (LONG newVal))

// Open and Close act without an argument, and IsOpened offers the same state as a property:
// VARIANT at 0xCA and EnumStatus at 0xCB, both of which can be written. IEpiShutter adds its
// members after these six slots, 29 to 34.
#define QM_MEMBERS_IShutterAccessory(X) \
    X(IShutterAccessory, METHOD, 0x18, Open, ()) \
    X(IShutterAccessory, METHOD, 0x19, Close, ()) \
    X(IShutterAccessory, GET, 0xCA, IsOpened, (VARIANT* pVal)) \
    X(IShutterAccessory, PUT, 0xCA, IsOpened, (VARIANT newVal)) \
    X(IShutterAccessory, GET, 0xCB, _IsOpened, (EnumStatus* pVal)) \
    X(IShutterAccessory, PUT, 0xCB, _IsOpened, (EnumStatus newVal))

// The longest accessory list, with 47 entries. Its DISPIDs start at 0xD2, right after the 0xD1 of
// IPositionAccessory, and the autofocus members sit apart from 0x1D2 on, except IsSupportedAF at
// 0xD9. In the vtable everything is contiguous: 7 + 3 + 19 + 16 slots come from the bases, so
// AbortZ is slot 45 and the last put is slot 91. ZDriveType, IsAfSearch and AfSearchMode are
// read-only as VARIANTs and can be set only through their typed twins.
#define QM_MEMBERS_IZDrive(X) \
    X(IZDrive, METHOD, 0xD2, AbortZ, ()) \
    X(IZDrive, METHOD, 0xD3, InitSoftwareLowerLimit, ()) \
    X(IZDrive, METHOD, 0xD4, CurrentToSoftwareLowerLimit, ()) \
    X(IZDrive, METHOD, 0xD5, InitSoftwareUpperLimit, ()) \
    X(IZDrive, METHOD, 0xD6, CurrentToSoftwareUpperLimit, ()) \
    X(IZDrive, METHOD, 0xD7, Refocus, ()) \
    X(IZDrive, METHOD, 0xD8, ZEscape, ()) \
    X(IZDrive, GET, 0xD9, IsSupportedAF, (LONG* pVal)) \
    X(IZDrive, GET, 0xE2, SoftwareLowerLimit, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0xE2, SoftwareLowerLimit, (VARIANT newVal)) \
    X(IZDrive, GET, 0xE3, _SoftwareLowerLimit, (LONG* pVal)) \
    X(IZDrive, PUT, 0xE3, _SoftwareLowerLimit, (LONG newVal)) \
    X(IZDrive, GET, 0xE4, SoftwareUpperLimit, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0xE4, SoftwareUpperLimit, (VARIANT newVal)) \
    X(IZDrive, GET, 0xE5, _SoftwareUpperLimit, (LONG* pVal)) \
    X(IZDrive, PUT, 0xE5, _SoftwareUpperLimit, (LONG newVal)) \
    X(IZDrive, GET, 0xE6, IsZEscape, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0xE6, IsZEscape, (VARIANT newVal)) \
    X(IZDrive, GET, 0xE7, _IsZEscape, (EnumStatus* pVal)) \
    X(IZDrive, PUT, 0xE7, _IsZEscape, (EnumStatus newVal)) \
    X(IZDrive, GET, 0xE8, ZDriveType, (VARIANT* pVal)) \
    X(IZDrive, GET, 0xE9, _ZDriveType, (EnumZDriveType* pVal)) \
    X(IZDrive, PUT, 0xE9, _ZDriveType, (EnumZDriveType newVal)) \
    X(IZDrive, GET, 0x1D2, AfStatus, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0x1D2, AfStatus, (VARIANT newVal)) \
    X(IZDrive, GET, 0x1D3, _AfStatus, (EnumAfStatus* pVal)) \
    X(IZDrive, PUT, 0x1D3, _AfStatus, (EnumAfStatus newVal)) \
    X(IZDrive, GET, 0x1D4, AF, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0x1D4, AF, (VARIANT newVal)) \
    X(IZDrive, GET, 0x1D5, _AF, (EnumAf* pVal)) \
    X(IZDrive, PUT, 0x1D5, _AF, (EnumAf newVal)) \
    X(IZDrive, METHOD, 0x1D6, SearchAF, (EnumAfSearch lValue)) \
    X(IZDrive, METHOD, 0x1D7, StopAF, ()) \
    X(IZDrive, GET, 0x1DA, AfOffset, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0x1DA, AfOffset, (VARIANT newVal)) \
    X(IZDrive, GET, 0x1DB, _AfOffset, (LONG* pVal)) \
    X(IZDrive, PUT, 0x1DB, _AfOffset, (LONG newVal)) \
    X(IZDrive, GET, 0x1DC, IsAfSearch, (VARIANT* pVal)) \
    X(IZDrive, GET, 0x1DD, _IsAfSearch, (EnumStatus* pVal)) \
    X(IZDrive, PUT, 0x1DD, _IsAfSearch, (EnumStatus newVal)) \
    X(IZDrive, GET, 0x1DE, AfOffsetMode, (VARIANT* pVal)) \
    X(IZDrive, PUT, 0x1DE, AfOffsetMode, (VARIANT newVal)) \
    X(IZDrive, GET, 0x1DF, _AfOffsetMode, (EnumStatus* pVal)) \
    X(IZDrive, PUT, 0x1DF, _AfOffsetMode, (EnumStatus newVal)) \
    X(IZDrive, GET, 0x1E0, AfSearchMode, (VARIANT* pVal)) \
    X(IZDrive, GET, 0x1E1, _AfSearchMode, (EnumSearchMode* pVal)) \
    X(IZDrive, PUT, 0x1E1, _AfSearchMode, (EnumSearchMode newVal))

// The two lamps have the same members.
#define QM_ORVEKQM_LAMP_MEMBERS(I, X) \
    X(I, METHOD, 0x1A, SetVoltageForCamera, ()) \
    X(I, GET, 0xDC, Voltage, (VARIANT* pVal)) \
    X(I, PUT, 0xDC, Voltage, (VARIANT newVal)) \
    X(I, GET, 0xDD, _Voltage, (double* pVal)) \
    X(I, PUT, 0xDD, _Voltage, (double newVal)) \
    X(I, GET, 0xE8, LampType, (VARIANT* pVal)) \
    X(I, GET, 0xE9, _LampType, (EnumLampType* pVal)) \
    X(I, PUT, 0xE9, _LampType, (EnumLampType newVal))

// The interface name is passed on so that the dispatch table can form &IDiaLamp::get_Voltage from
// this expansion and &IEpiLamp::get_Voltage from the next. Both lamps derive from
// IVolumeAccessory2, so their slots match as well: SetVoltageForCamera is 37 and get_Voltage 38 in
// each. They remain separate types with separate IIDs, and a change to the shared list alters
// both.
#define QM_MEMBERS_IDiaLamp(X) QM_ORVEKQM_LAMP_MEMBERS(IDiaLamp, X)

#define QM_MEMBERS_IEpiLamp(X) QM_ORVEKQM_LAMP_MEMBERS(IEpiLamp, X)

// Position is at 0xDE here, not at 0xCA as in IPositionAccessory and ITurretAccessory, so a DISPID
// looked up by name on one interface must not be reused on another. Its typed form is an
// EnumTransmission, whereas _Transmission gives a double. The VARIANT Transmission can only be
// read.
#define QM_MEMBERS_INDFilter(X) \
    X(INDFilter, GET, 0xDC, Transmission, (VARIANT* pVal)) \
    X(INDFilter, GET, 0xDD, _Transmission, (double* pVal)) \
    X(INDFilter, PUT, 0xDD, _Transmission, (double newVal)) \
    X(INDFilter, GET, 0xDE, Position, (VARIANT* pVal)) \
    X(INDFilter, PUT, 0xDE, Position, (VARIANT newVal)) \
    X(INDFilter, GET, 0xDF, _Position, (EnumTransmission* pVal)) \
    X(INDFilter, PUT, 0xDF, _Position, (EnumTransmission newVal)) \
    X(INDFilter, GET, 0xE8, FiberType, (VARIANT* pVal)) \
    X(INDFilter, GET, 0xE9, _FiberType, (EnumFiberType* pVal)) \
    X(INDFilter, PUT, 0xE9, _FiberType, (EnumFiberType newVal))

// OpenWithTimer takes 0x1A, the next DISPID after Open and Close of IShutterAccessory, and
// IsSupportedOpenWithTimer is a plain LONG without a VARIANT twin. FiberType uses the same pair,
// 0xE8 and 0xE9, as in INDFilter; the two interfaces share only IScopeAccessory as a base, so the
// values do not clash.
#define QM_MEMBERS_IEpiShutter(X) \
    X(IEpiShutter, METHOD, 0x1A, OpenWithTimer, (LONG lTimer)) \
    X(IEpiShutter, GET, 0x1B, IsSupportedOpenWithTimer, (LONG* pVal)) \
    X(IEpiShutter, GET, 0x1C, IsShutterOpen, (LONG* pVal)) \
    X(IEpiShutter, GET, 0xE8, FiberType, (VARIANT* pVal)) \
    X(IEpiShutter, GET, 0xE9, _FiberType, (EnumFiberType* pVal)) \
    X(IEpiShutter, PUT, 0xE9, _FiberType, (EnumFiberType newVal))

// SetApertureDefaults uses DISPID 0x18, which is On in IVolumeAccessory2. That is possible only
// because this interface derives from IVolumeAccessory; moving it under IVolumeAccessory2 would
// give one DISPID two meanings. CompensationRatio is read-only as a VARIANT, and the typed
// _CompensationRatio has a put.
#define QM_MEMBERS_IEpiApertureStop(X) \
    X(IEpiApertureStop, METHOD, 0x18, SetApertureDefaults, ()) \
    X(IEpiApertureStop, GET, 0xDC, ApertureStop, (VARIANT* pVal)) \
    X(IEpiApertureStop, PUT, 0xDC, ApertureStop, (VARIANT newVal)) \
    X(IEpiApertureStop, GET, 0xDD, _ApertureStop, (double* pVal)) \
    X(IEpiApertureStop, PUT, 0xDD, _ApertureStop, (double newVal)) \
    X(IEpiApertureStop, GET, 0xDE, CompensationRatio, (VARIANT* pVal)) \
    X(IEpiApertureStop, GET, 0xDF, _CompensationRatio, (double* pVal)) \
    X(IEpiApertureStop, PUT, 0xDF, _CompensationRatio, (double newVal))

// Name can be read and written for every element, whether it is mounted or in the database, and
// CanModify reports in a LONG whether changes are accepted. The three entries take slots 10 to 12,
// so both element interfaces below start their own members at slot 13.
#define QM_MEMBERS__IElementBase(X) \
    X(_IElementBase, GET, 0x11, CanModify, (LONG* pVal)) \
    X(_IElementBase, GET, 0x12, Name, (BSTR* pVal)) \
    X(_IElementBase, PUT, 0x12, Name, (BSTR newVal))

// For a mounted element the Position is fixed and the Code can be set, the reverse of _IDbElement,
// where Code is read-only and Position has a put. Data is a record and travels by pointer; here it
// can only be read.
#define QM_MEMBERS__IElement(X) \
    X(_IElement, GET, 0x13, Position, (LONG* pVal)) \
    X(_IElement, RECGET, 0x14, Data, (ElementData* pVal)) \
    X(_IElement, GET, 0x15, Code, (LONG* pVal)) \
    X(_IElement, PUT, 0x15, Code, (LONG newVal))

// The same names keep the same DISPIDs as in _IElement, but the entries stand in another order and
// so in other slots: get_Code is slot 13 here and slot 15 there. A late-bound client can treat
// both alike, while one that calls through the vtable must hold the right interface. Do not sort
// this list by DISPID. It has five entries against four, which also moves everything derived from
// it by one slot.
#define QM_MEMBERS__IDbElement(X) \
    X(_IDbElement, GET, 0x15, Code, (LONG* pVal)) \
    X(_IDbElement, RECGET, 0x14, Data, (ElementData* pVal)) \
    X(_IDbElement, RECPUT, 0x14, Data, (ElementData* newVal)) \
    X(_IDbElement, GET, 0x13, Position, (LONG* pVal)) \
    X(_IDbElement, PUT, 0x13, Position, (LONG newVal))

// Extends the turret with the mounted objectives, returned as an IObjectives collection, and with
// an interlock that can be switched by method or by property. The interlock members have the same
// DISPIDs as in IFilterBlockCassette: 0x1B, 0x1C, 0xDE and 0xDF. The twelve entries follow the six
// of ITurretAccessory and fill slots 35 to 46.
#define QM_MEMBERS_INosepiece1(X) \
    X(INosepiece1, GET, 0x1A, Objectives, (IObjectives** pVal)) \
    X(INosepiece1, METHOD, 0x1B, EnableInterlock, ()) \
    X(INosepiece1, METHOD, 0x1C, DisableInterlock, ()) \
    X(INosepiece1, GET, 0x1D, IsNosepieceControlError, (LONG* pVal)) \
    X(INosepiece1, GET, 0xDC, NosepieceControl, (VARIANT* pVal)) \
    X(INosepiece1, PUT, 0xDC, NosepieceControl, (VARIANT newVal)) \
    X(INosepiece1, GET, 0xDD, _NosepieceControl, (EnumNosepieceControl* pVal)) \
    X(INosepiece1, PUT, 0xDD, _NosepieceControl, (EnumNosepieceControl newVal)) \
    X(INosepiece1, GET, 0xDE, IsInterlockEnabled, (VARIANT* pVal)) \
    X(INosepiece1, PUT, 0xDE, IsInterlockEnabled, (VARIANT newVal)) \
    X(INosepiece1, GET, 0xDF, _IsInterlockEnabled, (EnumStatus* pVal)) \
    X(INosepiece1, PUT, 0xDF, _IsInterlockEnabled, (EnumStatus newVal))

// One method added in its own interface, at DISPID 0x1E and slot 47, so that the slots of
// INosepiece1 stay as they are for clients that use only that interface.
#define QM_MEMBERS_INosepiece(X) \
    X(INosepiece, METHOD, 0x1E, LimitedReverse, ())

// An objective on the nosepiece and one in the database have the same members.
#define QM_ORVEKQM_OBJECTIVE_MEMBERS(I, X) \
    X(I, GET, 0x1F, Description, (BSTR* pVal)) \
    X(I, GET, 0x22, Magnification, (double* pVal)) \
    X(I, GET, 0x23, NumericalAperture, (double* pVal)) \
    X(I, GET, 0x24, WorkingDistance, (double* pVal)) \
    X(I, RECGET, 0x25, ObjectiveData, (::ObjectiveData* pVal)) \
    X(I, RECPUT, 0x25, ObjectiveData, (::ObjectiveData* newVal)) \
    X(I, GET, 0x26, ObjectiveType, (LONG* pVal)) \
    X(I, GET, 0x27, ObjectiveModel, (LONG* pVal)) \
    X(I, METHOD, 0x28, SetObjectiveData, (LONG ObjectiveModel, LONG ObjectiveType, double Magnification, double WorkingDistance, double NumericalAperture, LONG CondenserType, LONG DICPrismPosition)) \
    X(I, GET, 0x29, CondenserType, (LONG* pVal)) \
    X(I, GET, 0x2A, DICPrismPosition, (LONG* pVal))

// IObjective builds on _IElement and IDbObjective on _IDbElement, so the shared members lie at
// different slots: get_Description is 17 here and 18 in the database version. Equal lists
// therefore do not make the two pointer types interchangeable. In SetObjectiveData the working
// distance comes before the numerical aperture, the other way round from the properties, and as
// both are double a swapped call still compiles.
#define QM_MEMBERS_IObjective(X) QM_ORVEKQM_OBJECTIVE_MEMBERS(IObjective, X)

// Read-only from the client's side: it has Item, the enumerator and Count, but no Add or Remove.
// Item is an indexed property, so its slot is get_Item with the index ahead of the result pointer.
#define QM_MEMBERS_IObjectives(X) QM_ORVEKQM_COLLECTION_MEMBERS(IObjectives, IObjective, X)

// Parallel to INosepiece1: the collection is at 0x1A and the interlock members have equal DISPIDs,
// but there is no counterpart to NosepieceControl or IsNosepieceControlError. The vtables agree
// only for the first three added slots, 35 to 37; after that INosepiece1 goes on with the error
// flag and this interface with IsInterlockEnabled.
#define QM_MEMBERS_IFilterBlockCassette(X) \
    X(IFilterBlockCassette, GET, 0x1A, FilterBlocks, (IFilterBlocks** pVal)) \
    X(IFilterBlockCassette, METHOD, 0x1B, EnableInterlock, ()) \
    X(IFilterBlockCassette, METHOD, 0x1C, DisableInterlock, ()) \
    X(IFilterBlockCassette, GET, 0xDE, IsInterlockEnabled, (VARIANT* pVal)) \
    X(IFilterBlockCassette, PUT, 0xDE, IsInterlockEnabled, (VARIANT newVal)) \
    X(IFilterBlockCassette, GET, 0xDF, _IsInterlockEnabled, (EnumStatus* pVal)) \
    X(IFilterBlockCassette, PUT, 0xDF, _IsInterlockEnabled, (EnumStatus newVal))

// A filter block in the cassette and one in the database have the same members.
#define QM_ORVEKQM_FILTER_BLOCK_MEMBERS(I, X) \
    X(I, RECGET, 0x1F, FilterBlockData, (::FilterBlockData* pVal)) \
    X(I, RECPUT, 0x1F, FilterBlockData, (::FilterBlockData* newVal)) \
    X(I, RECGET, 0x20, Composition, (CompositionData* pVal)) \
    X(I, RECPUT, 0x20, Composition, (CompositionData* newVal)) \
    X(I, GET, 0x21, FilterType, (EnumFilterType* pVal)) \
    X(I, GET, 0x22, ExcitationFilterCode, (LONG* pVal)) \
    X(I, PUT, 0x22, ExcitationFilterCode, (LONG newVal)) \
    X(I, GET, 0x23, DichroicMirrorCode, (LONG* pVal)) \
    X(I, PUT, 0x23, DichroicMirrorCode, (LONG newVal)) \
    X(I, GET, 0x24, BarrierFilterCode, (LONG* pVal)) \
    X(I, PUT, 0x24, BarrierFilterCode, (LONG newVal))

// A block can be written as a whole through the FilterBlockData or Composition record, or part by
// part through the three filter and mirror codes. FilterType has no put. Record puts take a
// pointer to the record, as the gets do, not the record itself.
#define QM_MEMBERS_IFilterBlock(X) QM_ORVEKQM_FILTER_BLOCK_MEMBERS(IFilterBlock, X)

#define QM_MEMBERS_IFilterBlocks(X) QM_ORVEKQM_COLLECTION_MEMBERS(IFilterBlocks, IFilterBlock, X)

// Calls without the Ex suffix take the accessory alone, and their Ex forms add the observation
// mode and the objective position, as in AdjustUserPresets and AdjustUserPresetsEx. The memorized
// and user families have matching signatures, so a change to one usually has a counterpart in the
// other. ReadPresetModes returns two values and is therefore a METHOD with output pointers; the
// reads with a single result are METHODRET. SetPresetModesEx and ReadPresetModesEx are methods
// although their DISPIDs, 0xD0 and 0xD1, follow the property range.
#define QM_MEMBERS_IPresets1(X) \
    X(IPresets1, METHOD, 0x1E, ApplyPresets, (EnumObservationMode ObservationMode)) \
    X(IPresets1, METHODRET, 0x1F, ReadMemorizedPresets, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition, double* pCalculatedValue)) \
    X(IPresets1, METHOD, 0x20, AdjustMemorizedPresets, (EnumAccessory Accessory)) \
    X(IPresets1, METHOD, 0x21, InitializeMemorizedPresets, (EnumAccessory Accessory)) \
    X(IPresets1, METHOD, 0x22, SetMemorizedPresets, (EnumAccessory Accessory, double dValue)) \
    X(IPresets1, METHOD, 0x23, ReadPresetModes, (EnumObservationMode ObservationMode, EnumOptionalObservationMode* pOptionalObservationMode, EnumStatus* pInterlock)) \
    X(IPresets1, METHOD, 0x24, SetPresetModes, (EnumObservationMode ObservationMode, EnumOptionalObservationMode OptionalObservationMode, EnumStatus Interlock)) \
    X(IPresets1, METHODRET, 0x25, ReadInterlockMode, (EnumAccessory Accessory, EnumInterlockMode* pValue)) \
    X(IPresets1, METHOD, 0x26, SetInterlockMode, (EnumAccessory Accessory, EnumInterlockMode lMode)) \
    X(IPresets1, METHODRET, 0x27, ReadLampPresets, (EnumObservationMode ObservationMode, EnumLampPresets* pLampPreset)) \
    X(IPresets1, METHOD, 0x28, SetLampPresets, (EnumObservationMode ObservationMode, EnumLampPresets LampPreset)) \
    X(IPresets1, METHODRET, 0x29, ReadDefaultPresets, (EnumAccessory Accessory, LONG ObjectivePosition, double* pValue)) \
    X(IPresets1, METHOD, 0x2A, AdjustMemorizedPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition)) \
    X(IPresets1, METHOD, 0x2B, InitializeMemorizedPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition)) \
    X(IPresets1, METHOD, 0x2C, SetMemorizedPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition, double dValue)) \
    X(IPresets1, METHODRET, 0x2D, ReadUserPresets, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition, double* pCalculatedValue)) \
    X(IPresets1, METHOD, 0x2E, AdjustUserPresets, (EnumAccessory Accessory)) \
    X(IPresets1, METHOD, 0x2F, InitializeUserPresets, (EnumAccessory Accessory)) \
    X(IPresets1, METHOD, 0x30, SetUserPresets, (EnumAccessory Accessory, double dValue)) \
    X(IPresets1, METHOD, 0x31, AdjustUserPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition)) \
    X(IPresets1, METHOD, 0x32, InitializeUserPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition)) \
    X(IPresets1, METHOD, 0x33, SetUserPresetsEx, (EnumAccessory Accessory, EnumObservationMode ObservationMode, LONG ObjectivePosition, double dValue)) \
    X(IPresets1, METHOD, 0x34, UpdateObservationInfo, ()) \
    X(IPresets1, GET, 0xCA, ObservationMode, (VARIANT* pVal)) \
    X(IPresets1, PUT, 0xCA, ObservationMode, (VARIANT newVal)) \
    X(IPresets1, GET, 0xCB, _ObservationMode, (EnumObservationMode* pVal)) \
    X(IPresets1, PUT, 0xCB, _ObservationMode, (EnumObservationMode newVal)) \
    X(IPresets1, GET, 0xCC, EpiDiaLampMode, (VARIANT* pVal)) \
    X(IPresets1, PUT, 0xCC, EpiDiaLampMode, (VARIANT newVal)) \
    X(IPresets1, GET, 0xCD, _EpiDiaLampMode, (EnumEpiDiaLampMode* pVal)) \
    X(IPresets1, PUT, 0xCD, _EpiDiaLampMode, (EnumEpiDiaLampMode newVal)) \
    X(IPresets1, GET, 0xCE, InitialMode, (VARIANT* pVal)) \
    X(IPresets1, PUT, 0xCE, InitialMode, (VARIANT newVal)) \
    X(IPresets1, GET, 0xCF, _InitialMode, (EnumObservationMode* pVal)) \
    X(IPresets1, PUT, 0xCF, _InitialMode, (EnumObservationMode newVal)) \
    X(IPresets1, METHOD, 0xD0, SetPresetModesEx, (EnumObservationMode ObservationMode, EnumOptionalObservationMode OptionalObservationMode, EnumStatus Interlock, LONG ObjectivePosition)) \
    X(IPresets1, METHOD, 0xD1, ReadPresetModesEx, (EnumObservationMode ObservationMode, EnumOptionalObservationMode* pOptionalObservationMode, EnumStatus* pInterlock, LONG* pObjectivePosition)) \
    X(IPresets1, GET, 0x1A4, AfObservationMode, (VARIANT* pVal)) \
    X(IPresets1, PUT, 0x1A4, AfObservationMode, (VARIANT newVal)) \
    X(IPresets1, GET, 0x1A5, _AfObservationMode, (EnumAfObservationMode* pVal)) \
    X(IPresets1, PUT, 0x1A5, _AfObservationMode, (EnumAfObservationMode newVal)) \
    X(IPresets1, GET, 0x1A6, AfRecipeMode, (VARIANT* pVal)) \
    X(IPresets1, PUT, 0x1A6, AfRecipeMode, (VARIANT newVal)) \
    X(IPresets1, GET, 0x1A7, _AfRecipeMode, (EnumAfRecipeMode* pVal)) \
    X(IPresets1, PUT, 0x1A7, _AfRecipeMode, (EnumAfRecipeMode newVal))

// DISPIDs carry on at 0x1A8 after 0x1A7 of IPresets1. The calls come in pairs with matching
// parameter order: SetLastValue and GetLastValue both go epi, dia, aperture stop, all double, so a
// mix-up between them is not caught by the compiler. The reads with three outputs are METHOD, and
// only IsDefault, with its single LONG, is METHODRET.
#define QM_MEMBERS_IPresets(X) \
    X(IPresets, METHOD, 0x1A8, SetPresetsToDefault, (EnumObservationMode ObservationMode, LONG ObjectivePosition)) \
    X(IPresets, METHODRET, 0x1A9, IsDefault, (EnumObservationMode ObservationMode, LONG ObjectivePosition, LONG* pbIsDefault)) \
    X(IPresets, METHOD, 0x1AA, SetLastValue, (EnumObservationMode ObservationMode, LONG ObjectivePosition, double dEPI, double dDIA, double dEpiApertureStop)) \
    X(IPresets, METHOD, 0x1AB, GetLastValue, (EnumObservationMode ObservationMode, LONG ObjectivePosition, double* pdEPI, double* pdDIA, double* pdEpiApertureStop)) \
    X(IPresets, METHOD, 0x1AC, SetPresets, (EnumObservationMode ObservationMode, LONG ObjectivePosition, EnumIlluminantPresets IlluminantPresets, EnumAperturePresets AperturePresets, LONG FilterPosition)) \
    X(IPresets, METHOD, 0x1AD, ReadPresets, (EnumObservationMode ObservationMode, LONG ObjectivePosition, EnumIlluminantPresets* pIlluminantPresets, EnumAperturePresets* pAperturePresets, LONG* pFilterPosition))

// DISPIDs do not rise steadily here: ReadDicCalibration at 0xE1 follows _PhaseDifference at 0x1C1.
// Slots come from the order of the lines alone, so sorting the entries would leave late binding
// intact and break every caller that goes through the vtable. Limitation, IsOutOfPosition and
// IsCalibration are read-only as VARIANTs and can be set through their typed twins.
#define QM_MEMBERS_IDICPrism(X) \
    X(IDICPrism, METHOD, 0x1F, GoOutOfPosition, ()) \
    X(IDICPrism, GET, 0xD0, Limitation, (VARIANT* pVal)) \
    X(IDICPrism, GET, 0xD1, _Limitation, (EnumLimitation* pVal)) \
    X(IDICPrism, PUT, 0xD1, _Limitation, (EnumLimitation newVal)) \
    X(IDICPrism, GET, 0xDC, DICPosition, (VARIANT* pVal)) \
    X(IDICPrism, PUT, 0xDC, DICPosition, (VARIANT newVal)) \
    X(IDICPrism, GET, 0xDD, _DICPosition, (EnumDICPosition* pVal)) \
    X(IDICPrism, PUT, 0xDD, _DICPosition, (EnumDICPosition newVal)) \
    X(IDICPrism, GET, 0xDE, IsOutOfPosition, (VARIANT* pVal)) \
    X(IDICPrism, GET, 0xDF, _IsOutOfPosition, (EnumStatus* pVal)) \
    X(IDICPrism, PUT, 0xDF, _IsOutOfPosition, (EnumStatus newVal)) \
    X(IDICPrism, GET, 0x1C0, PhaseDifference, (VARIANT* pVal)) \
    X(IDICPrism, PUT, 0x1C0, PhaseDifference, (VARIANT newVal)) \
    X(IDICPrism, GET, 0x1C1, _PhaseDifference, (double* pVal)) \
    X(IDICPrism, PUT, 0x1C1, _PhaseDifference, (double newVal)) \
    X(IDICPrism, METHODRET, 0xE1, ReadDicCalibration, (LONG* pValue)) \
    X(IDICPrism, METHOD, 0xE2, AdjustDicCalibration, ()) \
    X(IDICPrism, METHOD, 0xE3, InitializeDicCalibration, ()) \
    X(IDICPrism, METHOD, 0xE4, SetDicCalibration, (LONG lValue)) \
    X(IDICPrism, GET, 0x1CA, IsCalibration, (VARIANT* pVal)) \
    X(IDICPrism, GET, 0x1CB, _IsCalibration, (EnumStatus* pVal)) \
    X(IDICPrism, PUT, 0x1CB, _IsCalibration, (EnumStatus newVal))

// Every entry is a GET: the set of lists is fixed, and changes are made through the collections
// returned here. The Preset properties return a plain LONG, not a collection, and there is none
// for ObjectiveDics. Objectives gives IDbObjectives, a different type from the IObjectives that
// INosepiece1 returns under the same name.
#define QM_MEMBERS_IDatabase(X) \
    X(IDatabase, GET, 0x20, Objectives, (IDbObjectives** pVal)) \
    X(IDatabase, GET, 0x22, ExcitationFilters, (IDbExcitationFilters** pVal)) \
    X(IDatabase, GET, 0x23, BarrierFilters, (IDbBarrierFilters** pVal)) \
    X(IDatabase, GET, 0x24, DichroicMirrors, (IDbDichroicMirrors** pVal)) \
    X(IDatabase, GET, 0x25, FilterBlocks, (IDbFilterBlocks** pVal)) \
    X(IDatabase, GET, 0x2A, PresetObjectives, (LONG* pVal)) \
    X(IDatabase, GET, 0x2C, PresetExcitationFilters, (LONG* pVal)) \
    X(IDatabase, GET, 0x2D, PresetBarrierFilters, (LONG* pVal)) \
    X(IDatabase, GET, 0x2E, PresetDichroicMirrors, (LONG* pVal)) \
    X(IDatabase, GET, 0x2F, PresetFilterBlocks, (LONG* pVal)) \
    X(IDatabase, GET, 0x30, PresetObjectiveModels, (LONG* pVal)) \
    X(IDatabase, GET, 0x31, PresetObjectiveTypes, (LONG* pVal)) \
    X(IDatabase, GET, 0x32, ObjectiveModels, (IDbObjectiveModels** pVal)) \
    X(IDatabase, GET, 0x33, ObjectiveTypes, (IDbObjectiveTypes** pVal)) \
    X(IDatabase, GET, 0x34, ObjectiveDics, (IDbObjectiveDics** pVal))

#define QM_MEMBERS_IDbObjective(X) QM_ORVEKQM_OBJECTIVE_MEMBERS(IDbObjective, X)

// Same entries as IFilterBlock but on top of _IDbElement, so they start at slot 18 instead of 17.
// Code is read-only in this branch, while the three component codes can still be written.
#define QM_MEMBERS_IDbFilterBlock(X) QM_ORVEKQM_FILTER_BLOCK_MEMBERS(IDbFilterBlock, X)

// Excitation filters, barrier filters and dichroic mirrors need nothing beyond the Name, Code,
// Data and Position they inherit, so these three lists are empty. The separate interfaces still
// give each kind its own IID and let each collection return its own type.
#define QM_MEMBERS_IDbExcitationFilter(X)

#define QM_MEMBERS_IDbBarrierFilter(X)

#define QM_MEMBERS_IDbDichroicMirror(X)

// The third argument is the record that Add takes: objectives and filter blocks have their own
// record types, while the filter and mirror lists below share ElementData. Add is a RECMETHOD,
// which the dispatch table treats like METHOD, so pIndex is an ordinary argument there and not the
// result of the call. Item, _NewEnum and Count come first, which keeps slots 7 to 10 in line with
// the read-only collections.
#define QM_MEMBERS_IDbObjectives(X) QM_ORVEKQM_DATABASE_LIST_MEMBERS(IDbObjectives, IDbObjective, ::ObjectiveData, X)

#define QM_MEMBERS_IDbFilterBlocks(X) QM_ORVEKQM_DATABASE_LIST_MEMBERS(IDbFilterBlocks, IDbFilterBlock, ::FilterBlockData, X)

#define QM_MEMBERS_IDbExcitationFilters(X) QM_ORVEKQM_DATABASE_LIST_MEMBERS(IDbExcitationFilters, IDbExcitationFilter, ElementData, X)

#define QM_MEMBERS_IDbBarrierFilters(X) QM_ORVEKQM_DATABASE_LIST_MEMBERS(IDbBarrierFilters, IDbBarrierFilter, ElementData, X)

#define QM_MEMBERS_IDbDichroicMirrors(X) QM_ORVEKQM_DATABASE_LIST_MEMBERS(IDbDichroicMirrors, IDbDichroicMirror, ElementData, X)

// Models, types and DIC entries carry only a name, at DISPID 0x35. They derive from _IDeviceLink
// and not from _IElementBase, so this Name is read-only and is not the 0x12 member of the
// elements.
#define QM_MEMBERS_IDbObjectiveModel(X) \
    X(IDbObjectiveModel, GET, 0x35, Name, (BSTR* pVal))

#define QM_MEMBERS_IDbObjectiveType(X) \
    X(IDbObjectiveType, GET, 0x35, Name, (BSTR* pVal))

#define QM_MEMBERS_IDbObjectiveDic(X) \
    X(IDbObjectiveDic, GET, 0x35, Name, (BSTR* pVal))

// These three lists use the plain collection members, so a client can neither add nor remove
// entries, unlike in the five database lists above.
#define QM_MEMBERS_IDbObjectiveModels(X) QM_ORVEKQM_COLLECTION_MEMBERS(IDbObjectiveModels, IDbObjectiveModel, X)

#define QM_MEMBERS_IDbObjectiveTypes(X) QM_ORVEKQM_COLLECTION_MEMBERS(IDbObjectiveTypes, IDbObjectiveType, X)

#define QM_MEMBERS_IDbObjectiveDics(X) QM_ORVEKQM_COLLECTION_MEMBERS(IDbObjectiveDics, IDbObjectiveDic, X)

// The event structs below do not expand these two lists, as events have no vtable slot.
// OrvekQmDispatch.h describes the same events by hand with DispEvent, so the DISPID and the
// parameters, BSTR here and INT then BSTR in the next, have to be kept equal in both places.
#define QM_MEMBERS__IDeviceEvents(X) X(_IDeviceEvents, METHOD, 0x1, OnStatusChanged, (BSTR strStatus))
#define QM_MEMBERS__IDevicesEvents(X) \
    X(_IDevicesEvents, METHOD, 0x1, OnStatusChanged, (INT DeviceIndex, BSTR strStatus))

// Every dual interface with its base, bases first.
#define QM_ORVEKQM_INTERFACES(X) \
    X(IPort, IDispatch) \
    X(IDevice, IPort) \
    X(IOrvekQmDevice, IDevice) \
    X(IOrvekQmDevices, IDispatch) \
    X(_IDeviceLink, IDispatch) \
    X(IDeviceClient, _IDeviceLink) \
    X(IOrvekQm1, IDeviceClient) \
    X(IOrvekQm, IOrvekQm1) \
    X(IScopeAccessory, _IDeviceLink) \
    X(IPositionAccessory, IScopeAccessory) \
    X(IVolumeAccessory, IScopeAccessory) \
    X(IVolumeAccessory2, IVolumeAccessory) \
    X(ITurretAccessory, IScopeAccessory) \
    X(IShutterAccessory, IScopeAccessory) \
    X(IZDrive, IPositionAccessory) \
    X(IDiaLamp, IVolumeAccessory2) \
    X(IEpiLamp, IVolumeAccessory2) \
    X(INDFilter, IVolumeAccessory) \
    X(IEpiShutter, IShutterAccessory) \
    X(IEpiApertureStop, IVolumeAccessory) \
    X(_IElementBase, _IDeviceLink) \
    X(_IElement, _IElementBase) \
    X(_IDbElement, _IElementBase) \
    X(INosepiece1, ITurretAccessory) \
    X(INosepiece, INosepiece1) \
    X(IObjective, _IElement) \
    X(IObjectives, IDispatch) \
    X(IFilterBlockCassette, ITurretAccessory) \
    X(IFilterBlock, _IElement) \
    X(IFilterBlocks, IDispatch) \
    X(IPresets1, _IDeviceLink) \
    X(IPresets, IPresets1) \
    X(IDICPrism, IVolumeAccessory) \
    X(IDatabase, _IDeviceLink) \
    X(IDbObjective, _IDbElement) \
    X(IDbFilterBlock, _IDbElement) \
    X(IDbExcitationFilter, _IDbElement) \
    X(IDbBarrierFilter, _IDbElement) \
    X(IDbDichroicMirror, _IDbElement) \
    X(IDbObjectives, IDispatch) \
    X(IDbFilterBlocks, IDispatch) \
    X(IDbExcitationFilters, IDispatch) \
    X(IDbBarrierFilters, IDispatch) \
    X(IDbDichroicMirrors, IDispatch) \
    X(IDbObjectiveModel, _IDeviceLink) \
    X(IDbObjectiveType, _IDeviceLink) \
    X(IDbObjectiveDic, _IDeviceLink) \
    X(IDbObjectiveModels, IDispatch) \
    X(IDbObjectiveTypes, IDispatch) \
    X(IDbObjectiveDics, IDispatch)

// Kept out of QM_ORVEKQM_INTERFACES because the dispatch tables built from that list take the
// address of each member, such as &IPort::Connect, and the event structs have no such member to
// point to.
#define QM_ORVEKQM_EVENT_INTERFACES(X) \
    X(_IDeviceEvents, IDispatch)      \
    X(_IDevicesEvents, IDispatch)

// One macro for each kind, giving the C++ name of the slot. Property kinds get the get_ or put_
// prefix and method kinds keep the bare name. The record kinds map just like the plain ones, since
// the difference matters only to IDispatch. A new kind needs an entry here and a matching
// QM_ORVEKQM_DISP_ macro in OrvekQmDispatch.h.
#define QM_ORVEKQM_SLOT_NAME_GET(name) get_##name
#define QM_ORVEKQM_SLOT_NAME_PUT(name) put_##name
#define QM_ORVEKQM_SLOT_NAME_METHOD(name) name
#define QM_ORVEKQM_SLOT_NAME_METHODRET(name) name
#define QM_ORVEKQM_SLOT_NAME_RECGET(name) get_##name
#define QM_ORVEKQM_SLOT_NAME_RECPUT(name) put_##name
#define QM_ORVEKQM_SLOT_NAME_RECMETHOD(name) name
// Pastes the kind onto the macro name to choose one of the seven above, so a misspelt kind fails
// to compile. The member name is not pasted at this step, so a macro in scope with the same name
// would be expanded first and change the slot's name.
#define QM_ORVEKQM_SLOT_NAME(kind, name) QM_ORVEKQM_SLOT_NAME_##kind(name)
// The parameters arrive in their own parentheses, which keeps their commas inside one macro
// argument and lets them serve directly as the parameter list. For example, X(IPort, PUT, 0x4,
// Connected, (LONG newVal)) becomes virtual HRESULT STDMETHODCALLTYPE put_Connected (LONG newVal)
// = 0. The interface and the DISPID are not used here; they matter to the dispatch tables.
#define QM_ORVEKQM_DECLARE_SLOT(Interface, kind, dispid, name, params) \
    virtual HRESULT STDMETHODCALLTYPE QM_ORVEKQM_SLOT_NAME(kind, name) params = 0;

// The base written on each struct has to equal the one paired with it in QM_ORVEKQM_INTERFACES:
// the struct decides the vtable, the list decides where the dispatch description looks next.
// Nothing in these macros checks that they agree.
struct IPort : IDispatch {
    QM_MEMBERS_IPort(QM_ORVEKQM_DECLARE_SLOT)

protected:
    // Protected, so that delete through an interface pointer does not compile and lifetime stays
    // with AddRef and Release. Not virtual, because a virtual destructor would add slots to the
    // vtable and shift the methods that COM clients call by position. The same holds for the other
    // interfaces.
    ~IPort() = default;
};

struct IDevice : IPort {
    QM_MEMBERS_IDevice(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDevice() = default;
};

struct IOrvekQmDevice : IDevice {
    QM_MEMBERS_IOrvekQmDevice(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IOrvekQmDevice() = default;
};

struct IOrvekQmDevices : IDispatch {
    QM_MEMBERS_IOrvekQmDevices(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IOrvekQmDevices() = default;
};

// Base of nearly all objects that belong to a device. A slot added here would move the members of
// every accessory, element, preset and database interface, and of IOrvekQm as well.
struct _IDeviceLink : IDispatch {
    QM_MEMBERS__IDeviceLink(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~_IDeviceLink() = default;
};

// Expands to no slots, so the first member of IOrvekQm1, get_Device, is still slot 10.
struct IDeviceClient : _IDeviceLink {
    QM_MEMBERS_IDeviceClient(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDeviceClient() = default;
};

struct IOrvekQm1 : IDeviceClient {
    QM_MEMBERS_IOrvekQm1(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IOrvekQm1() = default;
};

struct IOrvekQm : IOrvekQm1 {
    QM_MEMBERS_IOrvekQm(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IOrvekQm() = default;
};

struct IScopeAccessory : _IDeviceLink {
    QM_MEMBERS_IScopeAccessory(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IScopeAccessory() = default;
};

struct IPositionAccessory : IScopeAccessory {
    QM_MEMBERS_IPositionAccessory(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IPositionAccessory() = default;
};

struct IVolumeAccessory : IScopeAccessory {
    QM_MEMBERS_IVolumeAccessory(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IVolumeAccessory() = default;
};

struct IVolumeAccessory2 : IVolumeAccessory {
    QM_MEMBERS_IVolumeAccessory2(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IVolumeAccessory2() = default;
};

struct ITurretAccessory : IScopeAccessory {
    QM_MEMBERS_ITurretAccessory(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~ITurretAccessory() = default;
};

struct IShutterAccessory : IScopeAccessory {
    QM_MEMBERS_IShutterAccessory(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IShutterAccessory() = default;
};

// The base order matters for the layout: _IDeviceLink, IScopeAccessory and IPositionAccessory put
// their slots ahead of these, and single inheritance keeps them all in one vtable. A pointer to
// IZDrive therefore also serves as a pointer to each of them.
struct IZDrive : IPositionAccessory {
    QM_MEMBERS_IZDrive(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IZDrive() = default;
};

struct IDiaLamp : IVolumeAccessory2 {
    QM_MEMBERS_IDiaLamp(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDiaLamp() = default;
};

struct IEpiLamp : IVolumeAccessory2 {
    QM_MEMBERS_IEpiLamp(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IEpiLamp() = default;
};

struct INDFilter : IVolumeAccessory {
    QM_MEMBERS_INDFilter(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~INDFilter() = default;
};

struct IEpiShutter : IShutterAccessory {
    QM_MEMBERS_IEpiShutter(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IEpiShutter() = default;
};

struct IEpiApertureStop : IVolumeAccessory {
    QM_MEMBERS_IEpiApertureStop(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IEpiApertureStop() = default;
};

struct _IElementBase : _IDeviceLink {
    QM_MEMBERS__IElementBase(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~_IElementBase() = default;
};

struct _IElement : _IElementBase {
    QM_MEMBERS__IElement(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~_IElement() = default;
};

struct _IDbElement : _IElementBase {
    QM_MEMBERS__IDbElement(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~_IDbElement() = default;
};

struct INosepiece1 : ITurretAccessory {
    QM_MEMBERS_INosepiece1(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~INosepiece1() = default;
};

struct INosepiece : INosepiece1 {
    QM_MEMBERS_INosepiece(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~INosepiece() = default;
};

// Derives from the element branch for mounted parts; its database counterpart is IDbObjective, and
// the two have only _IElementBase and its bases in common.
struct IObjective : _IElement {
    QM_MEMBERS_IObjective(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IObjective() = default;
};

struct IObjectives : IDispatch {
    QM_MEMBERS_IObjectives(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IObjectives() = default;
};

struct IFilterBlockCassette : ITurretAccessory {
    QM_MEMBERS_IFilterBlockCassette(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IFilterBlockCassette() = default;
};

struct IFilterBlock : _IElement {
    QM_MEMBERS_IFilterBlock(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IFilterBlock() = default;
};

struct IFilterBlocks : IDispatch {
    QM_MEMBERS_IFilterBlocks(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IFilterBlocks() = default;
};

struct IPresets1 : _IDeviceLink {
    QM_MEMBERS_IPresets1(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IPresets1() = default;
};

struct IPresets : IPresets1 {
    QM_MEMBERS_IPresets(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IPresets() = default;
};

struct IDICPrism : IVolumeAccessory {
    QM_MEMBERS_IDICPrism(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDICPrism() = default;
};

struct IDatabase : _IDeviceLink {
    QM_MEMBERS_IDatabase(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDatabase() = default;
};

struct IDbObjective : _IDbElement {
    QM_MEMBERS_IDbObjective(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjective() = default;
};

struct IDbFilterBlock : _IDbElement {
    QM_MEMBERS_IDbFilterBlock(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbFilterBlock() = default;
};

// Has the same vtable as _IDbElement. The type is what tells it apart from the other two empty
// interfaces, so QueryInterface must answer its own IID.
struct IDbExcitationFilter : _IDbElement {
    QM_MEMBERS_IDbExcitationFilter(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbExcitationFilter() = default;
};

struct IDbBarrierFilter : _IDbElement {
    QM_MEMBERS_IDbBarrierFilter(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbBarrierFilter() = default;
};

struct IDbDichroicMirror : _IDbElement {
    QM_MEMBERS_IDbDichroicMirror(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbDichroicMirror() = default;
};

// Collections derive from IDispatch directly and so have no _Device link; only the objects they
// return through Item carry one.
struct IDbObjectives : IDispatch {
    QM_MEMBERS_IDbObjectives(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectives() = default;
};

struct IDbFilterBlocks : IDispatch {
    QM_MEMBERS_IDbFilterBlocks(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbFilterBlocks() = default;
};

struct IDbExcitationFilters : IDispatch {
    QM_MEMBERS_IDbExcitationFilters(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbExcitationFilters() = default;
};

struct IDbBarrierFilters : IDispatch {
    QM_MEMBERS_IDbBarrierFilters(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbBarrierFilters() = default;
};

struct IDbDichroicMirrors : IDispatch {
    QM_MEMBERS_IDbDichroicMirrors(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbDichroicMirrors() = default;
};

struct IDbObjectiveModel : _IDeviceLink {
    QM_MEMBERS_IDbObjectiveModel(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveModel() = default;
};

struct IDbObjectiveType : _IDeviceLink {
    QM_MEMBERS_IDbObjectiveType(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveType() = default;
};

struct IDbObjectiveDic : _IDeviceLink {
    QM_MEMBERS_IDbObjectiveDic(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveDic() = default;
};

struct IDbObjectiveModels : IDispatch {
    QM_MEMBERS_IDbObjectiveModels(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveModels() = default;
};

struct IDbObjectiveTypes : IDispatch {
    QM_MEMBERS_IDbObjectiveTypes(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveTypes() = default;
};

struct IDbObjectiveDics : IDispatch {
    QM_MEMBERS_IDbObjectiveDics(QM_ORVEKQM_DECLARE_SLOT)

protected:
    ~IDbObjectiveDics() = default;
};

// A sink implements only the IUnknown and IDispatch methods and picks the event by its DISPID in
// Invoke. A pure virtual method added here would force every sink to implement a slot that event
// delivery through Invoke does not use.
struct _IDeviceEvents : IDispatch {
protected:
    ~_IDeviceEvents() = default;
};

// Same DISPID 1 and event name as _IDeviceEvents, but with the device index ahead of the status
// text, so a sink shared by both has to check which interface it is connected to before it reads
// the arguments.
struct _IDevicesEvents : IDispatch {
protected:
    ~_IDevicesEvents() = default;
};
