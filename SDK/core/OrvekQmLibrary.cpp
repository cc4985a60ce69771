/*
 * Holds the type library's description as constant tables and hands them out through the read-only
 * accessors at the end. The interface, coclass and event tables are written by hand and refer to
 * one another by name strings, which the compiler does not check. The enumeration and record
 * tables are expanded from the same macro lists as the C++ types, so names, values, sizes and
 * offsets follow those types. Each list is expanded twice: first into one array of members or
 * fields per type, then into a summary table whose spans point at those arrays. The arrays must
 * therefore come before the summaries.
 */
#include "SDK/core/OrvekQmLibrary.h"

#include <type_traits>

namespace qm::sdk {
namespace {

// The fields are filled by position, so the two version numbers could be swapped without a compile
// error. The help string spells out the version as well (1.0), so a version change has to touch
// both places.
const TypeLibBlock kBlock = {"ORVEKQMLib", LIBID_ORVEKQMLib, 1, 0, 1033,
                             "Orvek QM Series Microscope Control 1.0 Type Library"};

// The third column names the direct base only; the full chain comes from following it row by row.
// IDiaLamp, for example, leads to IVolumeAccessory2, IVolumeAccessory, IScopeAccessory,
// _IDeviceLink and finally IDispatch, which has no row of its own and ends every chain. Each base
// stands above the interfaces derived from it, so one pass from top to bottom meets a base before
// it is needed. Keep that order when adding a row, and spell the base exactly as in its own row.
const TypeLibInterface kInterfaces[] = {
    {"IPort", IID_IPort, "IDispatch", false, "Port settings for Orvek Instruments."},
    {"IDevice", IID_IDevice, "IPort", false, "Communications and port settings for Orvek Instruments."},
    {"IOrvekQmDevice", IID_IOrvekQmDevice, "IDevice", false, "IOrvekQmDevice Interface"},
    {"IOrvekQmDevices", IID_IOrvekQmDevices, "IDispatch", false, "IOrvekQmDevices Interface"},
    {"_IDeviceLink", IID__IDeviceLink, "IDispatch", false, "A hidden interface to cache per-object data for use with IDevice."},
    {"IDeviceClient", IID_IDeviceClient, "_IDeviceLink", false, "Guarantees per-object access to an IDevice."},
    {"IOrvekQm1", IID_IOrvekQm1, "IDeviceClient", false, "IOrvekQm1 Interface"},
    {"IOrvekQm", IID_IOrvekQm, "IOrvekQm1", false, "IOrvekQm Interface"},
    {"IScopeAccessory", IID_IScopeAccessory, "_IDeviceLink", false, "IScopeAccessory Interface"},
    {"IPositionAccessory", IID_IPositionAccessory, "IScopeAccessory", false, "IPositionAccessory Interface"},
    {"IVolumeAccessory", IID_IVolumeAccessory, "IScopeAccessory", false, "IVolumeAccessory Interface"},
    {"IVolumeAccessory2", IID_IVolumeAccessory2, "IVolumeAccessory", false, "IVolumeAccessory Interface"},
    {"ITurretAccessory", IID_ITurretAccessory, "IScopeAccessory", false, "ITurretAccessory Interface"},
    {"IShutterAccessory", IID_IShutterAccessory, "IScopeAccessory", false, "IShutterAccessory Interface"},
    {"IZDrive", IID_IZDrive, "IPositionAccessory", false, "IZDrive Interface"},
    {"IDiaLamp", IID_IDiaLamp, "IVolumeAccessory2", false, "IDiaLamp Interface"},
    {"IEpiLamp", IID_IEpiLamp, "IVolumeAccessory2", false, "IEpiLamp Interface"},
    {"INDFilter", IID_INDFilter, "IVolumeAccessory", false, "INDFilter Interface"},
    {"IEpiShutter", IID_IEpiShutter, "IShutterAccessory", false, "IEpiShutter Interface"},
    {"IEpiApertureStop", IID_IEpiApertureStop, "IVolumeAccessory", false, "IEpiApertureStop Interface"},
    {"_IElementBase", IID__IElementBase, "_IDeviceLink", true, "Hidden IElementBase Interface"},
    {"_IElement", IID__IElement, "_IElementBase", true, "Hidden IElement Interface"},
    {"_IDbElement", IID__IDbElement, "_IElementBase", true, "Hidden IDbElement Interface"},
    {"INosepiece1", IID_INosepiece1, "ITurretAccessory", false, "INosepiece1 Interface"},
    {"INosepiece", IID_INosepiece, "INosepiece1", false, "INosepiece Interface"},
    {"IObjective", IID_IObjective, "_IElement", false, "IObjective Interface"},
    {"IObjectives", IID_IObjectives, "IDispatch", false, "IObjectives Interface"},
    {"IFilterBlockCassette", IID_IFilterBlockCassette, "ITurretAccessory", false, "IFilterBlockCassette Interface"},
    {"IFilterBlock", IID_IFilterBlock, "_IElement", false, "IFilterBlock Interface"},
    {"IFilterBlocks", IID_IFilterBlocks, "IDispatch", false, "IFilterBlocks Interface"},
    {"IPresets1", IID_IPresets1, "_IDeviceLink", false, "IPresets1 Interface"},
    {"IPresets", IID_IPresets, "IPresets1", false, "IPresets Interface"},
    {"IDICPrism", IID_IDICPrism, "IVolumeAccessory", false, "IDICPrism Interface"},
    {"IDatabase", IID_IDatabase, "_IDeviceLink", false, "IDatabase Interface"},
    {"IDbObjective", IID_IDbObjective, "_IDbElement", false, "IDbObjective Interface"},
    {"IDbFilterBlock", IID_IDbFilterBlock, "_IDbElement", false, "IDbFilterBlock Interface"},
    {"IDbExcitationFilter", IID_IDbExcitationFilter, "_IDbElement", false, "IDbExcitationFilter Interface"},
    {"IDbBarrierFilter", IID_IDbBarrierFilter, "_IDbElement", false, "IDbBarrierFilter Interface"},
    {"IDbDichroicMirror", IID_IDbDichroicMirror, "_IDbElement", false, "IDbDichroicMirror Interface"},
    {"IDbObjectives", IID_IDbObjectives, "IDispatch", false, "IDbObjectives Interface"},
    {"IDbFilterBlocks", IID_IDbFilterBlocks, "IDispatch", false, "IDbFilterBlocks Interface"},
    {"IDbExcitationFilters", IID_IDbExcitationFilters, "IDispatch", false, "IDbExcitationFilters Interface"},
    {"IDbBarrierFilters", IID_IDbBarrierFilters, "IDispatch", false, "IDbBarrierFilters Interface"},
    {"IDbDichroicMirrors", IID_IDbDichroicMirrors, "IDispatch", false, "IDbDichroicMirrors Interface"},
    {"IDbObjectiveModel", IID_IDbObjectiveModel, "_IDeviceLink", false, "IDbObjectiveModel Interface"},
    {"IDbObjectiveType", IID_IDbObjectiveType, "_IDeviceLink", false, "IDbObjectiveType Interface"},
    {"IDbObjectiveDic", IID_IDbObjectiveDic, "_IDeviceLink", false, "IDbObjectiveDic Interface"},
    {"IDbObjectiveModels", IID_IDbObjectiveModels, "IDispatch", false, "IDbObjectiveModels Interface"},
    {"IDbObjectiveTypes", IID_IDbObjectiveTypes, "IDispatch", false, "IDbObjectiveTypes Interface"},
    {"IDbObjectiveDics", IID_IDbObjectiveDics, "IDispatch", false, "IDbObjectiveDics Interface"},
};
// The default interface must match a name in kInterfaces and the source interface a name in
// kEventInterfaces, since these strings are the only link between the tables. Just the two device
// classes fire events: OrvekQmDevice through _IDeviceEvents and OrvekQmDevices through
// _IDevicesEvents, names that differ by a single letter.
const TypeLibCoClass kCoClasses[] = {
    {"OrvekQm", CLSID_OrvekQm, "IOrvekQm", nullptr, "OrvekQm Class"},
    {"OrvekQmDevice", CLSID_OrvekQmDevice, "IOrvekQmDevice", "_IDeviceEvents", "Communications and port settings for Orvek Qm Microscopes."},
    {"OrvekQmDevices", CLSID_OrvekQmDevices, "IOrvekQmDevices", "_IDevicesEvents", "Orvek Qm Device Manager Class"},
    {"ZDrive", CLSID_ZDrive, "IZDrive", nullptr, "ZDrive Class"},
    {"DiaLamp", CLSID_DiaLamp, "IDiaLamp", nullptr, "DiaLamp Class"},
    {"EpiLamp", CLSID_EpiLamp, "IEpiLamp", nullptr, "EpiLamp Class"},
    {"NDFilter", CLSID_NDFilter, "INDFilter", nullptr, "NDFilter Class"},
    {"Nosepiece", CLSID_Nosepiece, "INosepiece", nullptr, "Nosepiece Class"},
    {"Objective", CLSID_Objective, "IObjective", nullptr, "Objective Class"},
    {"Objectives", CLSID_Objectives, "IObjectives", nullptr, "Objectives Class"},
    {"FilterBlock", CLSID_FilterBlock, "IFilterBlock", nullptr, "FilterBlock Class"},
    {"FilterBlocks", CLSID_FilterBlocks, "IFilterBlocks", nullptr, "FilterBlocks Class"},
    {"FilterBlockCassette", CLSID_FilterBlockCassette, "IFilterBlockCassette", nullptr, "FilterBlockCassette Class"},
    {"EpiApertureStop", CLSID_EpiApertureStop, "IEpiApertureStop", nullptr, "EpiApertureStop Class"},
    {"EpiShutter", CLSID_EpiShutter, "IEpiShutter", nullptr, "EpiShutter Class"},
    {"Presets", CLSID_Presets, "IPresets", nullptr, "Presets Class"},
    {"DICPrism", CLSID_DICPrism, "IDICPrism", nullptr, "DICPrism Class"},
    {"Database", CLSID_Database, "IDatabase", nullptr, "Database Class"},
    {"DbObjective", CLSID_DbObjective, "IDbObjective", nullptr, "DbObjective Class"},
    {"DbObjectives", CLSID_DbObjectives, "IDbObjectives", nullptr, "DbObjectives Class"},
    {"DbFilterBlock", CLSID_DbFilterBlock, "IDbFilterBlock", nullptr, "DbFilterBlock Class"},
    {"DbFilterBlocks", CLSID_DbFilterBlocks, "IDbFilterBlocks", nullptr, "DbFilterBlocks Class"},
    {"DbExcitationFilter", CLSID_DbExcitationFilter, "IDbExcitationFilter", nullptr, "DbExcitationFilter Class"},
    {"DbExcitationFilters", CLSID_DbExcitationFilters, "IDbExcitationFilters", nullptr, "DbExcitationFilters Class"},
    {"DbBarrierFilter", CLSID_DbBarrierFilter, "IDbBarrierFilter", nullptr, "DbBarrierFilter Class"},
    {"DbBarrierFilters", CLSID_DbBarrierFilters, "IDbBarrierFilters", nullptr, "DbBarrierFilters Class"},
    {"DbDichroicMirror", CLSID_DbDichroicMirror, "IDbDichroicMirror", nullptr, "DbDichroicMirror Class"},
    {"DbDichroicMirrors", CLSID_DbDichroicMirrors, "IDbDichroicMirrors", nullptr, "DbDichroicMirrors Class"},
    {"DbObjectiveModel", CLSID_DbObjectiveModel, "IDbObjectiveModel", nullptr, "DbObjectiveModel Class"},
    {"DbObjectiveModels", CLSID_DbObjectiveModels, "IDbObjectiveModels", nullptr, "DbObjectiveModels Class"},
    {"DbObjectiveType", CLSID_DbObjectiveType, "IDbObjectiveType", nullptr, "DbObjectiveType Class"},
    {"DbObjectiveTypes", CLSID_DbObjectiveTypes, "IDbObjectiveTypes", nullptr, "DbObjectiveTypes Class"},
    {"DbObjectiveDic", CLSID_DbObjectiveDic, "IDbObjectiveDic", nullptr, "DbObjectiveDic Class"},
    {"DbObjectiveDics", CLSID_DbObjectiveDics, "IDbObjectiveDics", nullptr, "DbObjectiveDics Class"},
};
// The value argument is dropped and the enumerator itself is used, so the table holds what the C++
// enumeration really defines. This needs the enumerator to be visible here without a qualifier and
// to convert to int32_t.
#define QM_ENUM_MEMBER_ROW(name, value) {#name, name},
// Pastes the enumeration's name into both the array name and the name of its member list: for
// Enum_OrvekQmError it defines kEnum_OrvekQmError from QM_ENUM_Enum_OrvekQmError. The guid
// parameter is there to fit the calls made by the list and is not used.
#define QM_ENUM_MEMBERS(E, guid) const TypeLibEnumMember k##E[] = {QM_ENUM_##E(QM_ENUM_MEMBER_ROW)};
// Defines the member arrays that the spans in kEnums and kErrorEnum will point at. The error
// enumeration is expanded separately because it is kept out of kEnums.
QM_ORVEKQM_ENUMS(QM_ENUM_MEMBERS)
QM_ENUM_MEMBERS(Enum_OrvekQmError, "")
#define QM_ENUM_ROW(E, guid) {#E, qm::MakeGuid(guid), k##E},
const TypeLibEnum kEnums[] = {QM_ORVEKQM_ENUMS(QM_ENUM_ROW)};
// Written out by hand because QM_ENUM_ROW would pass a GUID string through MakeGuid, and this
// enumeration has no GUID.
const TypeLibEnum kErrorEnum = {"Enum_OrvekQmError", GUID{}, kEnum_OrvekQmError};
#undef QM_ENUM_ROW
#undef QM_ENUM_MEMBERS
#undef QM_ENUM_MEMBER_ROW

// There is no base column, as these are pure dispatch interfaces. The names are what the source
// column of kCoClasses refers to.
const TypeLibEventInterface kEventInterfaces[] = {
    {"_IDeviceEvents", DIID__IDeviceEvents, "Hidden interface to send status events to listening clients."},
    {"_IDevicesEvents", DIID__IDevicesEvents, "Hidden interface to send events when the list of devices changes."},
};

// A field's library type follows from its C++ type; any other type is a
// record of the library.
template <class T>
constexpr TypeLibFieldType FieldTypeOf() {
    // The match is on the exact type, so an int or a float field would fall through to Record. A
    // new scalar type needs its own branch here and its own value in TypeLibFieldType.
    if constexpr (std::is_same_v<T, LONG>) return TypeLibFieldType::I4;
    else if constexpr (std::is_same_v<T, double>) return TypeLibFieldType::R8;
    else if constexpr (std::is_same_v<T, BSTR>) return TypeLibFieldType::Bstr;
    else return TypeLibFieldType::Record;
}

// The type's spelling is kept just for record fields, where it has to equal the name of that
// record's row in kRecords; scalar fields get nullptr. The offset is taken from the compiled
// struct and so includes padding: a LONG followed by a double gives 0 and 8 under default x64
// packing.
#define QM_RECORD_FIELD_ROW(R, type, name) \
    {#name, FieldTypeOf<type>(), FieldTypeOf<type>() == TypeLibFieldType::Record ? #type : nullptr, offsetof(R, name)},
// R is handed to the field list as an argument so that each field row can get it back for
// offsetof.
#define QM_RECORD_FIELDS(R, guid) const TypeLibRecordField k##R##Fields[] = {QM_RECORD_##R(QM_RECORD_FIELD_ROW, R)};
// First pass over the records, defining the field arrays. The second pass below fills kRecords
// with spans over them and with sizeof, which counts trailing padding too.
QM_ORVEKQM_RECORDS(QM_RECORD_FIELDS)
#define QM_RECORD_ROW(R, guid) {#R, qm::MakeGuid(guid), sizeof(R), k##R##Fields},
const TypeLibRecord kRecords[] = {QM_ORVEKQM_RECORDS(QM_RECORD_ROW)};
#undef QM_RECORD_ROW
#undef QM_RECORD_FIELDS
#undef QM_RECORD_FIELD_ROW

}  // namespace

// The tables are local to this file, so these accessors are the way to reach them. What they
// return refers to static storage: callers own nothing and may keep it for the life of the
// program.
const TypeLibBlock& OrvekQmLibraryBlock() { return kBlock; }
std::span<const TypeLibInterface> OrvekQmInterfaces() { return kInterfaces; }
std::span<const TypeLibEventInterface> OrvekQmEventInterfaces() { return kEventInterfaces; }
std::span<const TypeLibCoClass> OrvekQmCoClasses() { return kCoClasses; }
std::span<const TypeLibEnum> OrvekQmEnums() { return kEnums; }
// A caller that walks OrvekQmEnums() does not meet this enumeration and has to ask for it
// separately.
const TypeLibEnum& OrvekQmErrorEnum() { return kErrorEnum; }
std::span<const TypeLibRecord> OrvekQmRecords() { return kRecords; }

}  // namespace qm::sdk
