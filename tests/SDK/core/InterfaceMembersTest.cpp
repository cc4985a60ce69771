// The members of the library's interfaces: the DISPIDs and vtable slots that
// clients and the parameter objects rely on, and the rules that hold across
// every interface.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmLibrary.h"
#include "SDK/core/OrvekQmMembers.h"

namespace {

using qm::sdk::FindOrvekQmInterface;
using qm::sdk::InterfaceMember;
using qm::sdk::MemberKind;
using qm::sdk::OrvekQmInterfaceMembers;

// A property's getter and putter share name and DISPID, as both Overlapped rows do with 0x22, and
// differ only in kind. A row therefore needs the kind to pick out one vtable slot.
constexpr MemberKind G = MemberKind::Get;
constexpr MemberKind P = MemberKind::Put;
constexpr MemberKind M = MemberKind::Method;

// The pointer refers to an entry in the library's own member list, not to a copy, so a Slot is
// usable only while that list stays in place.
struct Slot {
    const InterfaceMember* member;
    int slot;
};

// Every member the interface has, its bases' first, with its vtable slot
// (0-2 IUnknown, 3-6 IDispatch).
std::vector<Slot> Chain(const std::string& name) {
    // The walk meets the most derived interface first. Inserting each level at the front turns the
    // order round, so the root's members are numbered before those of the interfaces built on it.
    std::vector<const qm::sdk::InterfaceMembers*> levels;
    // The walk ends at the first name without a member list. An unknown interface name therefore
    // gives an empty chain rather than an error, and the bases must form no cycle or the loop
    // would not end.
    for (auto* i = FindOrvekQmInterface(name); i; i = FindOrvekQmInterface(i->base)) levels.insert(levels.begin(), i);
    std::vector<Slot> out;
    // The first slot after the seven of IUnknown and IDispatch. For IOrvekQmDevices this puts
    // Count in 7, Item in 8, _NewEnum in 9 and Refresh in 10, as the table below expects.
    int slot = 7;
    // The order of a member list is the vtable order. A member put in the middle of a list moves
    // each later one up by a slot, including those of derived interfaces, so clients that call
    // through the vtable would reach the wrong method.
    for (auto* level : levels)
        for (const auto& m : level->members) out.push_back({&m, slot++});
    return out;
}

// One member to look up. The interface, kind and name find it, and the DISPID and slot are what
// gets compared. The interface may be one that merely inherits the member, because the search
// covers the whole chain.
struct Expected {
    const char* interfaceName;
    MemberKind kind;
    const char* name;
    // A value of -99 leaves the DISPID unchecked. Neither 0 nor -1 would be as clear a marker,
    // since ids of zero and below are real ones: Item has 0 and _NewEnum has -4.
    DISPID dispid;
    int slot;  // -1: not fixed
};

// A DISPID has a meaning only within one interface: 0x16 is GetLongData in IDevice, Device in
// IOrvekQm1 and Increase in INDFilter. Slots differ in the same way: IsInterlockEnabled has DISPID
// 0xDE in both INosepiece and IFilterBlockCassette, but its getter sits in slot 43 of the first
// and 38 of the second. A getter and a putter take a slot each, so INosepiece has Value in 13 and
// 14, while LowerLimit, listed with a getter alone, takes just 17. A member without a row is not
// checked by this table.
const Expected kExpected[] = {
    {"IPort", G, "Address", 0x1, -1},
    {"IPort", G, "LastResponse", 0xF, -1},
    {"IDevice", M, "GetStringData", 0x14, -1},
    {"IDevice", M, "GetStatusData", 0x15, -1},
    {"IDevice", M, "GetLongData", 0x16, -1},
    {"IDevice", M, "SendStringData", 0x17, -1},
    {"IDevice", M, "SendStatusData", 0x18, -1},
    {"IDevice", M, "SendLongData", 0x19, -1},
    {"IOrvekQmDevice", G, "Overlapped", 0x22, -1},
    {"IOrvekQmDevice", P, "Overlapped", 0x22, -1},
    {"IOrvekQmDevice", M, "WaitForDevice", 0x23, -1},
    {"IOrvekQmDevice", M, "_ResetWait", 0x24, -1},
    {"IOrvekQmDevice", G, "IsAvailable", 0x25, -1},
    {"IOrvekQmDevice", G, "IsSimulation", 0x26, -1},
    {"IOrvekQmDevice", M, "_ReadStatusValue", 0x27, -1},
    {"IOrvekQmDevice", M, "_CalcNaCrossMag", 0x28, -1},
    {"IOrvekQmDevice", G, "DeviceIndex", 0x2B, -1},
    {"IOrvekQmDevice", G, "Index", 0x2C, -1},
    {"IOrvekQmDevice", G, "QmDeviceType", 0x54, -1},
    {"IOrvekQmDevice", G, "_QmDeviceType", 0x55, -1},
    {"IOrvekQmDevice", P, "_QmDeviceType", 0x55, -1},
    {"IOrvekQmDevices", G, "Count", 0x1F, 7},
    {"IOrvekQmDevices", G, "Item", 0, 8},
    {"IOrvekQmDevices", G, "_NewEnum", -4, 9},
    {"IOrvekQmDevices", M, "Refresh", 0x20, 10},
    {"_IDeviceLink", M, "_OnStatusChanged", 0x3, 7},
    {"_IDeviceLink", G, "_Device", 0x4, 8},
    {"_IDeviceLink", P, "_Device", 0x4, 9},
    {"IOrvekQm1", G, "Device", 0x16, -1},
    {"IOrvekQm1", P, "Device", 0x16, -1},
    {"IOrvekQm1", G, "Devices", 0x19, -1},
    {"IOrvekQm1", G, "Database", 0x1E, -1},
    {"IOrvekQm1", G, "Nosepiece1", 0x1F, -1},
    {"IOrvekQm1", G, "FilterBlockCassette", 0x21, -1},
    {"IOrvekQm1", G, "ZDrive", 0x22, -1},
    {"IOrvekQm1", G, "DICPrism", 0x24, -1},
    {"IOrvekQm1", G, "DiaLamp", 0x29, -1},
    {"IOrvekQm1", G, "EpiLamp", 0x2A, -1},
    {"IOrvekQm1", G, "EpiShutter", 0x2B, -1},
    {"IOrvekQm1", G, "NDFilter", 0x2C, -1},
    {"IOrvekQm1", G, "EpiApertureStop", 0x2E, -1},
    {"IOrvekQm1", M, "EnableBuzzer", 0x32, -1},
    {"IOrvekQm1", M, "DisableBuzzer", 0x33, -1},
    {"IOrvekQm1", M, "ReadVersion", 0x34, -1},
    {"IOrvekQm1", G, "SystemName", 0x35, -1},
    {"IOrvekQm1", P, "SystemName", 0x35, -1},
    {"IOrvekQm1", M, "EnableSwitch", 0x36, -1},
    {"IOrvekQm1", M, "DisableSwitch", 0x37, -1},
    {"IOrvekQm1", M, "IsBuzzerEnabled", 0x38, -1},
    {"IOrvekQm1", M, "IsSwitchEnabled", 0x39, -1},
    {"IOrvekQm1", G, "Presets1", 0x3D, -1},
    {"IOrvekQm1", M, "SendData", 0x3E, -1},
    {"IOrvekQm1", M, "GetData", 0x3F, -1},
    {"IOrvekQm1", G, "IsLocked", 0x40, -1},
    {"IOrvekQm1", M, "ReadChecksum", 0x41, -1},
    {"IOrvekQm1", M, "ReadProgramName", 0x42, -1},
    {"IOrvekQm1", G, "Password", 0x43, -1},
    {"IOrvekQm1", P, "Password", 0x43, -1},
    {"IOrvekQm1", M, "ClearSystemName", 0x44, -1},
    {"IOrvekQm1", M, "ClearPassword", 0x45, -1},
    {"IOrvekQm1", M, "GetData2", 0x46, -1},
    {"IOrvekQm", G, "Nosepiece", 0x47, -1},
    {"IOrvekQm", G, "Presets", 0x48, -1},
    {"IOrvekQm", G, "VersionOfSDK", 0x49, -1},
    // The accessory layer, seen through the nosepiece, whose slots are all given.
    {"INosepiece", G, "Type", -99, 10},
    {"INosepiece", G, "Name", -99, 11},
    {"INosepiece", G, "Unit", -99, 12},
    {"INosepiece", G, "Value", 0xC0, 13},
    {"INosepiece", P, "Value", 0xC0, 14},
    {"INosepiece", G, "_Value", 0xC1, 15},
    {"INosepiece", P, "_Value", 0xC1, 16},
    {"INosepiece", G, "LowerLimit", 0xC2, 17},
    {"INosepiece", G, "_LowerLimit", 0xC3, 18},
    {"INosepiece", P, "_LowerLimit", 0xC3, 19},
    {"INosepiece", G, "UpperLimit", 0xC4, 20},
    {"INosepiece", G, "_UpperLimit", 0xC5, 21},
    {"INosepiece", P, "_UpperLimit", 0xC5, 22},
    {"INosepiece", G, "ValuePerUnit", 0xC6, 23},
    {"INosepiece", G, "_ValuePerUnit", 0xC7, 24},
    {"INosepiece", P, "_ValuePerUnit", 0xC7, 25},
    {"INosepiece", G, "IsMounted", 0xC8, 26},
    {"INosepiece", G, "_IsMounted", 0xC9, 27},
    {"INosepiece", P, "_IsMounted", 0xC9, 28},
    {"INosepiece", M, "Forward", -99, 29},
    {"INosepiece", M, "Reverse", -99, 30},
    {"INosepiece", G, "Position", 0xCA, 31},
    {"INosepiece", P, "Position", 0xCA, 32},
    {"INosepiece", G, "_Position", 0xCB, 33},
    {"INosepiece", P, "_Position", 0xCB, 34},
    {"INosepiece", G, "Objectives", -99, 35},
    {"INosepiece", M, "EnableInterlock", -99, 36},
    {"INosepiece", M, "DisableInterlock", -99, 37},
    {"INosepiece", G, "IsNosepieceControlError", -99, 38},
    {"INosepiece", G, "NosepieceControl", 0xDC, 39},
    {"INosepiece", P, "NosepieceControl", 0xDC, 40},
    {"INosepiece", G, "_NosepieceControl", 0xDD, 41},
    {"INosepiece", P, "_NosepieceControl", 0xDD, 42},
    {"INosepiece", G, "IsInterlockEnabled", 0xDE, 43},
    {"INosepiece", P, "IsInterlockEnabled", 0xDE, 44},
    {"INosepiece", G, "_IsInterlockEnabled", 0xDF, 45},
    {"INosepiece", P, "_IsInterlockEnabled", 0xDF, 46},
    {"INosepiece", M, "LimitedReverse", -99, 47},
    {"IFilterBlockCassette", G, "FilterBlocks", -99, 35},
    {"IFilterBlockCassette", M, "EnableInterlock", -99, 36},
    {"IFilterBlockCassette", M, "DisableInterlock", -99, 37},
    {"IFilterBlockCassette", G, "IsInterlockEnabled", 0xDE, 38},
    {"IFilterBlockCassette", P, "IsInterlockEnabled", 0xDE, 39},
    {"IFilterBlockCassette", G, "_IsInterlockEnabled", 0xDF, 40},
    {"IFilterBlockCassette", P, "_IsInterlockEnabled", 0xDF, 41},
    {"IZDrive", G, "_Position", 0xCB, -1},
    {"IZDrive", G, "_Speed", 0xCD, -1},
    {"IZDrive", G, "_Tolerance", 0xCF, -1},
    {"IZDrive", G, "_Limitation", 0xD1, -1},
    {"IZDrive", G, "_SoftwareLowerLimit", 0xE3, -1},
    {"IZDrive", G, "_SoftwareUpperLimit", 0xE5, -1},
    {"IZDrive", G, "_IsZEscape", 0xE7, -1},
    {"IZDrive", G, "_ZDriveType", 0xE9, -1},
    {"IZDrive", G, "_AfStatus", 0x1D3, -1},
    {"IZDrive", G, "_AF", 0x1D5, -1},
    {"IZDrive", G, "_AfOffset", 0x1DB, -1},
    {"IZDrive", G, "_IsAfSearch", 0x1DD, -1},
    {"IZDrive", G, "_AfOffsetMode", 0x1DF, -1},
    {"IZDrive", G, "_AfSearchMode", 0x1E1, -1},
    {"IDiaLamp", G, "_IsOn", 0xCB, -1},
    {"IDiaLamp", G, "_Voltage", 0xDD, -1},
    {"IDiaLamp", G, "_LampType", 0xE9, -1},
    {"IEpiLamp", G, "_IsOn", 0xCB, -1},
    {"IEpiLamp", G, "_Voltage", 0xDD, -1},
    {"IEpiLamp", G, "_LampType", 0xE9, -1},
    {"INDFilter", M, "Increase", 0x16, 29},
    {"INDFilter", M, "Decrease", 0x17, 30},
    {"INDFilter", G, "_Transmission", 0xDD, -1},
    {"INDFilter", G, "_Position", 0xDF, -1},
    {"INDFilter", G, "_FiberType", 0xE9, -1},
    {"IEpiShutter", G, "_IsOpened", 0xCB, -1},
    {"IEpiShutter", G, "_FiberType", 0xE9, -1},
    {"IEpiApertureStop", G, "_ApertureStop", 0xDD, -1},
    {"IEpiApertureStop", G, "_CompensationRatio", 0xDF, -1},
    {"IDICPrism", M, "Increase", 0x16, 29},
    {"IDICPrism", M, "Decrease", 0x17, 30},
    {"IDICPrism", M, "GoOutOfPosition", 0x1F, 31},
    {"IDICPrism", G, "Limitation", 0xD0, 32},
    {"IDICPrism", G, "_Limitation", 0xD1, 33},
    {"IDICPrism", P, "_Limitation", 0xD1, 34},
    {"IDICPrism", G, "DICPosition", 0xDC, 35},
    {"IDICPrism", P, "DICPosition", 0xDC, 36},
    {"IDICPrism", G, "_DICPosition", 0xDD, 37},
    {"IDICPrism", P, "_DICPosition", 0xDD, 38},
    {"IDICPrism", G, "IsOutOfPosition", 0xDE, 39},
    {"IDICPrism", G, "_IsOutOfPosition", 0xDF, 40},
    {"IDICPrism", P, "_IsOutOfPosition", 0xDF, 41},
    {"IDICPrism", G, "PhaseDifference", 0x1C0, 42},
    {"IDICPrism", P, "PhaseDifference", 0x1C0, 43},
    {"IDICPrism", G, "_PhaseDifference", 0x1C1, 44},
    {"IDICPrism", P, "_PhaseDifference", 0x1C1, 45},
    {"IDICPrism", M, "ReadDicCalibration", 0xE1, 46},
    {"IDICPrism", M, "AdjustDicCalibration", 0xE2, 47},
    {"IDICPrism", M, "InitializeDicCalibration", 0xE3, 48},
    {"IDICPrism", M, "SetDicCalibration", 0xE4, 49},
    {"IDICPrism", G, "IsCalibration", 0x1CA, 50},
    {"IDICPrism", G, "_IsCalibration", 0x1CB, 51},
    {"IDICPrism", P, "_IsCalibration", 0x1CB, 52},
    {"IPresets", M, "_OnStatusChanged", 0x3, 7},
    {"IPresets", M, "ApplyPresets", 0x1E, 10},
    {"IPresets", M, "ReadMemorizedPresets", 0x1F, 11},
    {"IPresets", M, "AdjustMemorizedPresets", 0x20, 12},
    {"IPresets", M, "InitializeMemorizedPresets", 0x21, 13},
    {"IPresets", M, "SetMemorizedPresets", 0x22, 14},
    {"IPresets", M, "ReadPresetModes", 0x23, 15},
    {"IPresets", M, "SetPresetModes", 0x24, 16},
    {"IPresets", M, "ReadInterlockMode", 0x25, 17},
    {"IPresets", M, "SetInterlockMode", 0x26, 18},
    {"IPresets", M, "ReadLampPresets", 0x27, 19},
    {"IPresets", M, "SetLampPresets", 0x28, 20},
    {"IPresets", M, "ReadDefaultPresets", 0x29, 21},
    {"IPresets", M, "AdjustMemorizedPresetsEx", 0x2A, 22},
    {"IPresets", M, "InitializeMemorizedPresetsEx", 0x2B, 23},
    {"IPresets", M, "SetMemorizedPresetsEx", 0x2C, 24},
    {"IPresets", M, "ReadUserPresets", 0x2D, 25},
    {"IPresets", M, "AdjustUserPresets", 0x2E, 26},
    {"IPresets", M, "InitializeUserPresets", 0x2F, 27},
    {"IPresets", M, "SetUserPresets", 0x30, 28},
    {"IPresets", M, "AdjustUserPresetsEx", 0x31, 29},
    {"IPresets", M, "InitializeUserPresetsEx", 0x32, 30},
    {"IPresets", M, "SetUserPresetsEx", 0x33, 31},
    {"IPresets", M, "UpdateObservationInfo", 0x34, 32},
    {"IPresets", G, "ObservationMode", 0xCA, 33},
    {"IPresets", P, "ObservationMode", 0xCA, 34},
    {"IPresets", G, "_ObservationMode", 0xCB, 35},
    {"IPresets", P, "_ObservationMode", 0xCB, 36},
    {"IPresets", G, "EpiDiaLampMode", 0xCC, 37},
    {"IPresets", P, "EpiDiaLampMode", 0xCC, 38},
    {"IPresets", G, "_EpiDiaLampMode", 0xCD, 39},
    {"IPresets", P, "_EpiDiaLampMode", 0xCD, 40},
    {"IPresets", G, "InitialMode", 0xCE, 41},
    {"IPresets", P, "InitialMode", 0xCE, 42},
    {"IPresets", G, "_InitialMode", 0xCF, 43},
    {"IPresets", P, "_InitialMode", 0xCF, 44},
    {"IPresets", M, "SetPresetModesEx", 0xD0, 45},
    {"IPresets", M, "ReadPresetModesEx", 0xD1, 46},
    {"IPresets", G, "AfObservationMode", 0x1A4, 47},
    {"IPresets", P, "AfObservationMode", 0x1A4, 48},
    {"IPresets", G, "_AfObservationMode", 0x1A5, 49},
    {"IPresets", P, "_AfObservationMode", 0x1A5, 50},
    {"IPresets", G, "AfRecipeMode", 0x1A6, 51},
    {"IPresets", P, "AfRecipeMode", 0x1A6, 52},
    {"IPresets", G, "_AfRecipeMode", 0x1A7, 53},
    {"IPresets", P, "_AfRecipeMode", 0x1A7, 54},
    {"IPresets", M, "SetPresetsToDefault", 0x1A8, 55},
    {"IPresets", M, "IsDefault", 0x1A9, 56},
    {"IPresets", M, "SetLastValue", 0x1AA, 57},
    {"IPresets", M, "GetLastValue", 0x1AB, 58},
    {"IPresets", M, "SetPresets", 0x1AC, 59},
    {"IPresets", M, "ReadPresets", 0x1AD, 60},
    {"IDatabase", G, "Objectives", 0x20, 10},
    {"IDatabase", G, "ExcitationFilters", 0x22, 11},
    {"IDatabase", G, "BarrierFilters", 0x23, 12},
    {"IDatabase", G, "DichroicMirrors", 0x24, 13},
    {"IDatabase", G, "FilterBlocks", 0x25, 14},
    {"IDatabase", G, "PresetObjectives", 0x2A, 15},
    {"IDatabase", G, "PresetExcitationFilters", 0x2C, 16},
    {"IDatabase", G, "PresetBarrierFilters", 0x2D, 17},
    {"IDatabase", G, "PresetDichroicMirrors", 0x2E, 18},
    {"IDatabase", G, "PresetFilterBlocks", 0x2F, 19},
    {"IDatabase", G, "PresetObjectiveModels", 0x30, 20},
    {"IDatabase", G, "PresetObjectiveTypes", 0x31, 21},
    {"IDatabase", G, "ObjectiveModels", 0x32, 22},
    {"IDatabase", G, "ObjectiveTypes", 0x33, 23},
    {"IDatabase", G, "ObjectiveDics", 0x34, 24},
    {"IObjective", G, "CanModify", -99, 10},
    {"IObjective", G, "Name", -99, 11},
    {"IObjective", P, "Name", -99, 12},
    {"IObjective", G, "Position", -99, 13},
    {"IObjective", G, "Data", -99, 14},
    {"IObjective", G, "Code", -99, 15},
    {"IObjective", P, "Code", -99, 16},
    {"IObjective", G, "Description", 0x1F, -1},
    {"IObjective", G, "Magnification", 0x22, -1},
    {"IObjective", G, "NumericalAperture", 0x23, -1},
    {"IObjective", G, "WorkingDistance", 0x24, -1},
    {"IObjective", G, "ObjectiveData", 0x25, -1},
    {"IObjective", P, "ObjectiveData", 0x25, -1},
    {"IObjective", G, "ObjectiveType", 0x26, -1},
    {"IObjective", G, "ObjectiveModel", 0x27, -1},
    {"IObjective", M, "SetObjectiveData", 0x28, -1},
    {"IObjective", G, "CondenserType", 0x29, -1},
    {"IObjective", G, "DICPrismPosition", 0x2A, -1},
    {"IDbObjective", G, "Code", -99, 13},
    {"IDbObjective", G, "Data", -99, 14},
    {"IDbObjective", P, "Data", -99, 15},
    {"IDbObjective", G, "Position", -99, 16},
    {"IDbObjective", P, "Position", -99, 17},
    {"IDbObjective", G, "Description", 0x1F, -1},
    {"IDbObjective", G, "Magnification", 0x22, -1},
    {"IDbObjective", M, "SetObjectiveData", 0x28, -1},
    {"IDbObjective", G, "DICPrismPosition", 0x2A, -1},
    {"IObjectives", G, "Item", 0, 7},
    {"IObjectives", G, "_NewEnum", -4, 8},
    {"IObjectives", G, "Count", 0x1F, 9},
    {"IFilterBlocks", G, "Item", 0, 7},
    {"IFilterBlocks", G, "_NewEnum", -4, 8},
    {"IFilterBlocks", G, "Count", 0x1F, 9},
    {"IDbObjectives", M, "Add", 0x20, 10},
    {"IDbObjectives", M, "Remove", 0x21, 11},
    {"IDbFilterBlocks", M, "Add", 0x20, 10},
    {"IDbFilterBlocks", M, "Remove", 0x21, 11},
    {"IDbExcitationFilters", M, "Add", 0x20, 10},
    {"IDbExcitationFilters", M, "Remove", 0x21, 11},
    {"IDbBarrierFilters", M, "Add", 0x20, 10},
    {"IDbBarrierFilters", M, "Remove", 0x21, 11},
    {"IDbDichroicMirrors", G, "Item", 0, 7},
    {"IDbDichroicMirrors", G, "_NewEnum", -4, 8},
    {"IDbDichroicMirrors", G, "Count", 0x1F, 9},
    {"IDbDichroicMirrors", M, "Add", 0x20, 10},
    {"IDbDichroicMirrors", M, "Remove", 0x21, 11},
    {"IDbObjectiveModel", G, "Name", 0x35, 10},
    {"IDbObjectiveType", G, "Name", 0x35, 10},
    {"IDbObjectiveDic", G, "Name", 0x35, 10},
    {"IDbObjectiveModels", G, "Item", 0, 7},
    {"IDbObjectiveTypes", G, "Item", 0, 7},
    {"IDbObjectiveDics", G, "Count", 0x1F, 9},
    {"_IDeviceEvents", M, "OnStatusChanged", 0x1, 7},
    {"_IDevicesEvents", M, "OnStatusChanged", 0x1, 7},
};

// Fails when a listed member is gone, has changed its kind, or has moved to another DISPID or
// slot. Such a change breaks clients that were built against the old numbers, so a row should
// change only together with a deliberate change of the interface.
TEST(InterfaceMembers, DispidsAndSlotsThatClientsRelyOn) {
    for (const auto& e : kExpected) {
        // Names the row in each failure message, since the checks below are the same for all rows.
        SCOPED_TRACE(std::string(e.interfaceName) + "::" + e.name);
        // Kept in a variable because found points into it until the end of the loop body.
        auto chain = Chain(e.interfaceName);
        // Empty means that the interface name has no member list. The ASSERT ends the whole test,
        // so rows after this one are not reached, whereas a wrong DISPID or slot is reported and
        // the loop goes on.
        ASSERT_FALSE(chain.empty());
        const Slot* found = nullptr;
        // The loop does not stop at a match, so the last one would win if a name and kind occurred
        // twice. The test for one name per DISPID rules such repeats out. Names are compared as
        // text, because equal literals need not share an address.
        for (const auto& s : chain)
            if (s.member->kind == e.kind && e.name == std::string(s.member->name)) found = &s;
        ASSERT_NE(found, nullptr);
        if (e.dispid != -99) {
            EXPECT_EQ(found->member->dispid, e.dispid);
        }
        // Slots count from 7, so a negative value cannot be mistaken for a real one.
        if (e.slot >= 0) {
            EXPECT_EQ(found->slot, e.slot);
        }
    }
}

// The library describes its interfaces in two tables, one of the interfaces and one of their
// members, and this test keeps the two in step. Adding an interface to the first calls for a
// member list in the second.
TEST(InterfaceMembers, EveryLibraryInterfaceHasAMemberList) {
    for (const auto& i : qm::sdk::OrvekQmInterfaces()) {
        const auto* members = FindOrvekQmInterface(i.name);
        ASSERT_NE(members, nullptr) << i.name;
        // Chain follows the base named in the member list. If it differed from the base in the
        // interface table, the inherited members and with them the slot numbers would be those of
        // another interface.
        EXPECT_STREQ(members->base, i.base) << i.name;
    }
    // The loop above finds interfaces without a list, and this count finds lists without an
    // interface. Exactly two extra lists are expected, so 60 interfaces would call for 62 lists.
    EXPECT_EQ(OrvekQmInterfaceMembers().size(), qm::sdk::OrvekQmInterfaces().size() + 2);
}

// Works on the whole chain, so a clash between a derived interface and one of its bases is found
// too. A call by DISPID carries no name, so an id shared by two different members could not tell
// them apart.
TEST(InterfaceMembers, OneNamePerDispidAndOneDispidPerName) {
    for (const auto& i : OrvekQmInterfaceMembers()) {
        SCOPED_TRACE(i.name);
        std::map<DISPID, std::string> names;
        std::map<std::string, DISPID> ids;
        // Counts declarations by name and kind; these are not vtable positions.
        std::map<std::pair<std::string, MemberKind>, int> slots;
        for (const auto& s : Chain(i.name)) {
            // When the id is already there, emplace keeps the old entry and returns it, so the
            // comparison is with the first name seen under that id. The putter of Value finds
            // "Value" under 0xC0 from its getter and passes, while any other name would fail.
            auto [n, newId] = names.emplace(s.member->dispid, s.member->name);
            EXPECT_EQ(n->second, s.member->name) << "DISPID " << s.member->dispid;
            // The same check the other way round: a name that comes back with a second DISPID is
            // compared with its first one.
            auto [d, newName] = ids.emplace(s.member->name, s.member->dispid);
            EXPECT_EQ(d->second, s.member->dispid) << s.member->name;
            // A new key starts at 0, so the first declaration gives 1 and a repeat gives 2. Getter
            // and putter have separate keys and do not count as a repeat.
            int& seen = slots[std::make_pair(std::string(s.member->name), s.member->kind)];
            EXPECT_EQ(++seen, 1) << s.member->name << " declared twice";
        }
    }
}

// A parameter object calls its owner's hidden typed property by DISPID and
// reports the public VARIANT property as that DISPID minus 1.
TEST(InterfaceMembers, PublicPropertySitsJustBelowItsTypedTwin) {
    // Counts the pairs compared, for the check at the end.
    int twins = 0;
    for (const auto& i : OrvekQmInterfaceMembers()) {
        std::map<std::string, DISPID> ids;
        // Getter and putter fall into one entry, which loses nothing as long as they share a
        // DISPID, a rule the previous test checks. Inherited members are included, so a pair
        // declared in a base is compared again for each interface derived from it.
        for (const auto& s : Chain(i.name)) ids[s.member->name] = s.member->dispid;
        for (const auto& [name, id] : ids) {
            // The link's _Device and the root's Device are not a pair.
            if (name[0] != '_' || name == "_Device") continue;
            // Dropping the underscore gives the public name. In IOrvekQmDevice, _QmDeviceType with
            // 0x55 leads to QmDeviceType, which has to be 0x55 - 1 = 0x54.
            auto pub = ids.find(name.substr(1));
            // A hidden member without a public namesake in its chain has no number to keep to and
            // is passed over.
            if (pub == ids.end()) continue;
            // With any other distance, a change reported by a parameter object would name the
            // wrong public property, or none.
            EXPECT_EQ(pub->second, id - 1) << i.name << "::" << name;
            ++twins;
        }
    }
    // Without this floor the test would also pass if the lists were empty or the underscore names
    // had changed and nothing was compared. It is a lower bound, not the exact count, so new pairs
    // need no edit here.
    EXPECT_GT(twins, 100);
}

}  // namespace
