// The type library as the client sees it: every id, enumeration value,
// record layout and error code, compared with a table written out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmLib.h"
#include "SDK/core/OrvekQmLibrary.h"
#include "SDK/core/OrvekQmTypeLibInfo.h"
#include "platform/base/Utf.h"

namespace {

using namespace qm::sdk;

// Writes a GUID in the braced, upper-case form used by the tables below, so that ids can be
// compared as text and a mismatch prints readably. Data4 goes out byte by byte with a dash after
// its second byte: 84 07 CE 33 D6 D5 58 F4 becomes 8407-CE33D6D558F4.
std::string GuidText(const GUID& g) {
    // The text needs 32 digits, four dashes, two braces and the terminating null, 39 characters in
    // all.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

// One row of the interface table. The base is held by name, so a row can be checked without
// looking up its parent, and the interface ids are text in GuidText's format, upper case included.
struct ExpectedInterface {
    const char* name;
    const char* iid;
    const char* base;
    bool hidden;
};

// Rows are matched with the library by position, so they must stand in the library's order, and a
// base has to come before whatever extends it. The hidden flag is a fact of its own and does not
// follow from a leading underscore: _IDeviceLink has one but is false here, while _IElementBase,
// _IElement and _IDbElement are true. The two event interfaces are checked separately.
const ExpectedInterface kExpectedInterfaces[] = {
    {"IPort", "{514DCB75-DF97-4DFA-8407-CE33D6D558F4}", "IDispatch", false},
    {"IDevice", "{F1283CC9-B953-4A63-A677-769CC13EA403}", "IPort", false},
    {"IOrvekQmDevice", "{E80F3D06-DD0A-4474-8DF2-CA79E2ACC7ED}", "IDevice", false},
    {"IOrvekQmDevices", "{3D33843A-7BFE-4F92-BD68-5DCB9DC2D754}", "IDispatch", false},
    {"_IDeviceLink", "{763DE5EF-0773-4CD9-9C55-4DE5C1A25279}", "IDispatch", false},
    {"IDeviceClient", "{1B52A395-B324-4054-B143-2F20C52EA5C4}", "_IDeviceLink", false},
    {"IOrvekQm1", "{712EC5D6-4EFA-4D5E-B5B3-01D8D2437DF7}", "IDeviceClient", false},
    {"IOrvekQm", "{C6AA054A-D7F4-46FA-A419-657D4BD4C2FF}", "IOrvekQm1", false},
    {"IScopeAccessory", "{E81BC383-036A-457F-AAF1-DA6836A688BB}", "_IDeviceLink", false},
    {"IPositionAccessory", "{44CB7864-5C26-4F35-8CF8-BBA8CC885A14}", "IScopeAccessory", false},
    {"IVolumeAccessory", "{1465605C-A9EC-414A-8205-F98C782243DE}", "IScopeAccessory", false},
    {"IVolumeAccessory2", "{C159095B-7FDE-496B-B47F-9749DA5F4ECB}", "IVolumeAccessory", false},
    {"ITurretAccessory", "{11096D75-7F3D-47DA-AB61-CE84840E6D0C}", "IScopeAccessory", false},
    {"IShutterAccessory", "{854DA829-1CE9-44D0-8EC6-831CD1F4D13D}", "IScopeAccessory", false},
    {"IZDrive", "{962D3580-F901-4AC4-9CF3-49A1CE779E45}", "IPositionAccessory", false},
    {"IDiaLamp", "{482F57C3-6D2F-43F2-BAB9-3B4AA2FF4ED6}", "IVolumeAccessory2", false},
    {"IEpiLamp", "{05952D05-F83A-49CB-8BB8-DE0E625284BD}", "IVolumeAccessory2", false},
    {"INDFilter", "{42DCE3AB-488B-490A-83C2-00153CD925B2}", "IVolumeAccessory", false},
    {"IEpiShutter", "{0C3DB625-1025-4E8B-B563-8D085C27C704}", "IShutterAccessory", false},
    {"IEpiApertureStop", "{A5E747EF-C28B-4A9E-B3E9-BAC50A39227E}", "IVolumeAccessory", false},
    {"_IElementBase", "{31A2EE70-74AC-453D-B4CB-59420D05F4B6}", "_IDeviceLink", true},
    {"_IElement", "{CB55C547-DE84-477E-B325-B01B9D925FE5}", "_IElementBase", true},
    {"_IDbElement", "{7A43F152-ECFA-4552-8F9F-743739747E2E}", "_IElementBase", true},
    {"INosepiece1", "{AACCE357-70D3-4A64-B693-61ADE12FAF55}", "ITurretAccessory", false},
    {"INosepiece", "{69E3858F-4AFE-4D7A-8C41-6C7F752F9C3A}", "INosepiece1", false},
    {"IObjective", "{5AB19F95-28DE-425F-835B-46F3DB18E34C}", "_IElement", false},
    {"IObjectives", "{21CBB8EE-2998-4E75-BE4E-B3D13969A9A8}", "IDispatch", false},
    {"IFilterBlockCassette", "{D2695568-651D-4AA8-9D88-B74FC2E878B5}", "ITurretAccessory", false},
    {"IFilterBlock", "{64BF7A79-8CF0-44E8-89A9-D0F8A3799FBA}", "_IElement", false},
    {"IFilterBlocks", "{BBF77FB4-8F04-425E-87AD-985B4B9481DF}", "IDispatch", false},
    {"IPresets1", "{E30E636B-DA15-4CFA-8B91-61877484F743}", "_IDeviceLink", false},
    {"IPresets", "{6769FF13-B85B-4BF1-B340-894DF0AF6D1C}", "IPresets1", false},
    {"IDICPrism", "{40FCAC43-8012-4FDF-9083-D29B4372FC80}", "IVolumeAccessory", false},
    {"IDatabase", "{C64C5896-AF8D-4520-B67F-E2C284A17015}", "_IDeviceLink", false},
    {"IDbObjective", "{29C5F645-840A-487F-AB19-E306973D4DD9}", "_IDbElement", false},
    {"IDbFilterBlock", "{029CD889-4F5D-4B7C-A12C-3C5463AC3DC1}", "_IDbElement", false},
    {"IDbExcitationFilter", "{1F84AA44-74C7-4C77-A98D-AAE194BFC2FE}", "_IDbElement", false},
    {"IDbBarrierFilter", "{1B069B84-282E-42EF-A0AA-0338C9C7B654}", "_IDbElement", false},
    {"IDbDichroicMirror", "{E6FCB965-784B-4F18-9296-91AE9849D93C}", "_IDbElement", false},
    {"IDbObjectives", "{2204072B-6007-4D6B-AB10-30B8EB6CD97E}", "IDispatch", false},
    {"IDbFilterBlocks", "{74AE41DD-4F6A-40B2-AC6E-30361A6CA3F5}", "IDispatch", false},
    {"IDbExcitationFilters", "{5224855F-17CF-4B8B-8D4A-096DEF8A1028}", "IDispatch", false},
    {"IDbBarrierFilters", "{7FC48C7D-6C9F-4EE4-8EA5-F6A5C695410E}", "IDispatch", false},
    {"IDbDichroicMirrors", "{17E1D932-1A32-4716-91C6-A4F4195AD69D}", "IDispatch", false},
    {"IDbObjectiveModel", "{4667A60B-E710-4E47-A139-6686B8D194A6}", "_IDeviceLink", false},
    {"IDbObjectiveType", "{B5AB7334-ABBC-4094-BD44-C29F7D3631D5}", "_IDeviceLink", false},
    {"IDbObjectiveDic", "{2077315B-1C2B-422E-8355-376F7DB532BF}", "_IDeviceLink", false},
    {"IDbObjectiveModels", "{7F23BB36-32A4-45C0-9E6E-C344DFC1B002}", "IDispatch", false},
    {"IDbObjectiveTypes", "{375F6905-A9EB-445B-B5C0-DF78C0A4F8C4}", "IDispatch", false},
    {"IDbObjectiveDics", "{E063359B-97AD-472A-A089-4F32DABB9F29}", "IDispatch", false},
};

// One row of the class table. The default interface must also be a name from the interface table;
// the source interface is the one through which the class raises events.
struct ExpectedCoClass {
    const char* name;
    const char* clsid;
    const char* defaultInterface;
    // An empty string means that the class has no event interface. The library side may hold a
    // null pointer for that, which the test turns into an empty string before comparing.
    const char* sourceInterface;
    const char* helpString;
};

// Also matched by position. OrvekQmDevice and OrvekQmDevices are the rows with a source interface.
// Where an interface has a numbered earlier stage, as with INosepiece1 and INosepiece, the class
// offers the derived one as its default.
const ExpectedCoClass kExpectedCoClasses[] = {
    {"OrvekQm", "{FF503DBE-D320-4074-9816-F97F9F1C6215}", "IOrvekQm", "", "OrvekQm Class"},
    {"OrvekQmDevice", "{4193F944-5653-4A37-BB45-23C53BF3D8D2}", "IOrvekQmDevice", "_IDeviceEvents", "Communications and port settings for Orvek Qm Microscopes."},
    {"OrvekQmDevices", "{04CC91ED-5553-46C5-89C3-FCDFCAD3CED3}", "IOrvekQmDevices", "_IDevicesEvents", "Orvek Qm Device Manager Class"},
    {"ZDrive", "{F79F5221-2326-4AE4-812A-83B7CE69CDB3}", "IZDrive", "", "ZDrive Class"},
    {"DiaLamp", "{4D8E961D-5593-4C7D-BB72-ABF66FADE539}", "IDiaLamp", "", "DiaLamp Class"},
    {"EpiLamp", "{F5481148-DE7C-4DBA-A432-C761C6339B00}", "IEpiLamp", "", "EpiLamp Class"},
    {"NDFilter", "{0359B876-5B67-4974-AB2A-E8720139E42D}", "INDFilter", "", "NDFilter Class"},
    {"Nosepiece", "{DB3D3ADF-C358-4A0C-9CDD-5E947310C788}", "INosepiece", "", "Nosepiece Class"},
    {"Objective", "{89608928-C071-429E-9238-18D7218912F0}", "IObjective", "", "Objective Class"},
    {"Objectives", "{C394D185-D859-42BE-95D9-42FE36DB051D}", "IObjectives", "", "Objectives Class"},
    {"FilterBlock", "{6892031F-DC07-4667-A4DA-C30D6D54F5FA}", "IFilterBlock", "", "FilterBlock Class"},
    {"FilterBlocks", "{DEE8D261-66BA-4A91-B19F-F07E21A53E51}", "IFilterBlocks", "", "FilterBlocks Class"},
    {"FilterBlockCassette", "{6BAB6C19-4BB2-4063-82B5-F44C958EC878}", "IFilterBlockCassette", "", "FilterBlockCassette Class"},
    {"EpiApertureStop", "{3AE83DE1-2AF8-4215-BE75-71FD9D324E9B}", "IEpiApertureStop", "", "EpiApertureStop Class"},
    {"EpiShutter", "{58343FAD-ACC0-449D-B82E-2E0875F46591}", "IEpiShutter", "", "EpiShutter Class"},
    {"Presets", "{792D4C23-39C9-46C9-A664-D9D5A552EA9D}", "IPresets", "", "Presets Class"},
    {"DICPrism", "{43DC7FFC-1699-4C9A-99C7-4CFC8892044B}", "IDICPrism", "", "DICPrism Class"},
    {"Database", "{52BCED18-FB30-4D67-BC91-38456E6CAA91}", "IDatabase", "", "Database Class"},
    {"DbObjective", "{A4D9888B-C013-4A67-ABF6-151B232C1CA9}", "IDbObjective", "", "DbObjective Class"},
    {"DbObjectives", "{A2FB0ED5-93D0-460D-8195-A07CADC1C75F}", "IDbObjectives", "", "DbObjectives Class"},
    {"DbFilterBlock", "{22713002-A419-4E9E-B637-31B498728121}", "IDbFilterBlock", "", "DbFilterBlock Class"},
    {"DbFilterBlocks", "{DCD1A352-9EDD-4C04-97CC-735CA7604926}", "IDbFilterBlocks", "", "DbFilterBlocks Class"},
    {"DbExcitationFilter", "{A1F02B27-F0BC-498A-8D3D-9E49C1A8A616}", "IDbExcitationFilter", "", "DbExcitationFilter Class"},
    {"DbExcitationFilters", "{5C9124B1-A227-4D41-9CC3-E799DD70C5F0}", "IDbExcitationFilters", "", "DbExcitationFilters Class"},
    {"DbBarrierFilter", "{A7D2C363-A7A8-440D-BD9E-BC399DE12B9E}", "IDbBarrierFilter", "", "DbBarrierFilter Class"},
    {"DbBarrierFilters", "{688E3601-6AAD-4551-BC82-C411201C26F1}", "IDbBarrierFilters", "", "DbBarrierFilters Class"},
    {"DbDichroicMirror", "{D87CB878-07B8-4790-AF9A-411D4A090022}", "IDbDichroicMirror", "", "DbDichroicMirror Class"},
    {"DbDichroicMirrors", "{90DF6DA2-E579-4F57-B6D4-8FCC9F89B0FA}", "IDbDichroicMirrors", "", "DbDichroicMirrors Class"},
    {"DbObjectiveModel", "{8DE4446A-39A9-4B89-9F3B-B285B24483FC}", "IDbObjectiveModel", "", "DbObjectiveModel Class"},
    {"DbObjectiveModels", "{B911DB65-903F-4F19-9A14-046F63ACD0CD}", "IDbObjectiveModels", "", "DbObjectiveModels Class"},
    {"DbObjectiveType", "{0309400B-38C2-403C-BE7F-27B3CEE68551}", "IDbObjectiveType", "", "DbObjectiveType Class"},
    {"DbObjectiveTypes", "{E081B9B1-422A-4741-A30B-35F966968518}", "IDbObjectiveTypes", "", "DbObjectiveTypes Class"},
    {"DbObjectiveDic", "{E5FDFD81-FA9A-4667-AD94-E1505D1F32B7}", "IDbObjectiveDic", "", "DbObjectiveDic Class"},
    {"DbObjectiveDics", "{4300DCFA-BBE3-4DAD-87DE-3FB0FC4592B1}", "IDbObjectiveDics", "", "DbObjectiveDics Class"},
};

// One enumeration with its members in declaration order. Names and values are both written out,
// because clients may depend on either.
struct ExpectedEnum {
    const char* name;
    const char* guid;
    // Signed, since many enumerations use -1 for their unknown member.
    std::vector<std::pair<std::string, int32_t>> members;
};

// Values can't be worked out from names or positions. Tolerance1 is 0 and AfRecipe01 is 0, yet
// Speed1 is 1; Transmission1 is 3; EnumLampType jumps from 2 to 5 and then to 7. The unknown
// member is often -1, but it is 0 in EnumZDriveType, EnumLampType and EnumFiberType, and
// EnumAccessory has none. The lamp types 7 and 8 are the same numbers that the status lines give
// for a flagged lamp kind of 1 or 2.
const ExpectedEnum kExpectedEnums[] = {
    {"EnumStatus", "{4EF3009A-7E5F-4705-9839-EA12E7F19881}", {{"StatusUnknown", -1}, {"StatusFalse", 0}, {"StatusTrue", 1}}},
    {"EnumController", "{1ADE81CE-346E-4B89-A722-0BA3B7073F0D}", {{"ControllerUnknown", -1}, {"QM_Controller", 1}, {"X_Controller", 2}, {"AF_Controller", 3}, {"QM720WKR_Controller", 4}, {"QM860PH_Controller", 5}, {"QMHRBSN_Controller", 6}, {"QMOTYK_Controller", 7}}},
    {"EnumAccessory", "{E9ABAA25-5229-4921-9A3C-04F3C46DE7C8}", {{"AccessoryNosepiece", 1}, {"AccessoryEpiLamp", 2}, {"AccessoryEpiLampVoltage", 3}, {"AccessoryDiaLamp", 4}, {"AccessoryDiaLampVoltage", 5}, {"AccessoryFilterBlockCassette", 6}, {"AccessoryEpiApertureStop", 7}, {"AccessoryZDrive", 8}, {"AccessoryDICPrism", 9}, {"AccessoryDICPrismShift", 10}, {"AccessoryNDFilter", 11}, {"AccessoryEpiShutter", 12}}},
    {"EnumLimitation", "{20DB7939-4BB3-49CD-BB8D-A5F56D2F336E}", {{"LimitationUnknown", -1}, {"LimitationNone", 0}, {"LimitationLower", 1}, {"LimitationUpper", 2}, {"LimitationError", 3}}},
    {"EnumDICPosition", "{812A5D59-50ED-4332-81E3-CF774AF0C451}", {{"DICPositionUnknown", -1}, {"DICPositionA", 1}, {"DICPositionB", 2}}},
    {"EnumSpeed", "{0C6D4C27-2533-4A5B-8951-A151840CFC3C}", {{"SpeedUnknown", -1}, {"Speed0", 0}, {"Speed1", 1}, {"Speed2", 2}, {"Speed3", 3}, {"Speed4", 4}, {"Speed5", 5}, {"Speed6", 6}, {"Speed7", 7}}},
    {"EnumTolerance", "{8F729E94-7E9B-4A94-990F-F6BB7A4C1129}", {{"ToleranceUnknown", -1}, {"Tolerance1", 0}, {"Tolerance2", 1}, {"Tolerance3", 2}, {"Tolerance4", 3}, {"Tolerance5", 4}, {"Tolerance6", 5}, {"Tolerance7", 6}, {"Tolerance8", 7}, {"Tolerance9", 8}, {"Tolerance10", 9}}},
    {"EnumZDriveType", "{3FCD39F1-30B9-4CC1-8DB3-1E9426369C0C}", {{"ZDriveTypeUnknown", 0}, {"ZDriveTypeZKA_ZKB", 1}, {"ZDriveTypeModuleAF", 2}}},
    {"EnumAfStatus", "{C8D8E456-4065-47E3-86CE-28E891AF602F}", {{"AfStatusUnknown", -1}, {"AfStatusJustFocus", 1}, {"AfStatusUnderFocus", 2}, {"AfStatusOverFocus", 3}, {"AfStatusOutOfRange", 9}}},
    {"EnumAf", "{78AB405A-0C71-4024-8DC0-3757E2F843F4}", {{"AfUnknown", -1}, {"AfWait", 1}, {"AfRun", 2}}},
    {"EnumAfSearch", "{AAEECE69-E99B-487C-BC0B-D01EDB274CCA}", {{"AfSearchUnknown", -1}, {"AfSearchMode1", 1}, {"AfSearchMode2", 2}}},
    {"EnumSearchMode", "{DA71811A-45D4-4883-A254-37527E3C3DAE}", {{"AfSearchModeUnknown", -1}, {"AfSearchModeWait", 0}, {"AfSearchModeUp", 1}, {"AfSearchModeUpDown", 2}}},
    {"EnumLampType", "{3B745C2A-EA7A-446A-9BD9-1103B7AB56CD}", {{"LampTypeUnknown", 0}, {"LampTypeInternal", 1}, {"LampTypeOutside", 2}, {"LampTypeLED", 5}, {"LampTypeInternalLED", 7}, {"LampTypeOutsideLED", 8}}},
    {"EnumTransmission", "{8B7001FE-486A-43EA-ACEB-03CE67E40DBF}", {{"TransmissionUnknown", -1}, {"Transmission0", 0}, {"Transmission1", 3}, {"Transmission2", 6}, {"Transmission3", 12}, {"Transmission4", 25}, {"Transmission5", 50}, {"Transmission6", 100}}},
    {"EnumFiberType", "{A34A8816-7A8F-40A1-99DD-D02A1D081BFF}", {{"FiberTypeUnknown", 0}, {"FiberTypeExfo", 3}, {"FiberTypeOrvek", 4}}},
    {"EnumNosepieceControl", "{E417196A-2EC2-4713-94A5-BAB945959FCE}", {{"NosepieceControlUnknown", -1}, {"NosepieceControlNone", 1}, {"ZLimit", 2}, {"Skip", 3}, {"ZLimitAndSkip", 4}}},
    {"EnumFilterType", "{CB359DB3-6746-4FD0-B8A2-38D659DBEE46}", {{"FilterUnknown", -1}, {"FilterNotMounted", 0}, {"ExcitationFilter", 1}, {"BarrierFilter", 2}, {"DichroicMirror", 3}, {"FilterBlock", 4}}},
    {"EnumObservationMode", "{028CCD93-EFA0-468E-B93C-C13E7A320FBE}", {{"ObservationModeUnknown", -1}, {"ObservationModeNone", 0}, {"BrightField", 1}, {"DarkField", 2}, {"DIC", 3}, {"Fluorescence1", 4}, {"Fluorescence2", 5}, {"ObservationMode1", 7}, {"ObservationMode2", 8}, {"ObservationMode3", 9}, {"ObservationMode4", 10}, {"ObservationMode5", 11}, {"ObservationMode6", 12}, {"ObservationModeAll", 15}}},
    {"EnumOptionalObservationMode", "{10D9C7F8-7B7E-4A8A-9939-2141901AF176}", {{"OptionalObservationModeUnknown", -1}, {"OptionalObservationModeNone", 0}, {"BrightFieldEpiDia", 1}, {"BrightFieldEpi", 2}, {"DarkFieldEpiDia", 3}, {"DarkFieldEpi", 4}, {"DICEpiDia", 5}, {"DICEpi", 6}, {"Fluorescence1EpiDia", 7}, {"Fluorescence1Epi", 8}, {"Fluorescence2EpiDia", 9}, {"Fluorescence2Epi", 10}, {"OptionalObservationDia", 11}}},
    {"EnumInterlockMode", "{67463BD9-E081-4AD5-9147-B69D7EA9AAC8}", {{"InterlockUnknown", -1}, {"InterlockDisabled", 0}, {"InterlockEnabled", 1}}},
    {"EnumLampPresets", "{0CF46113-5C70-4424-BBB1-563FDC252ACB}", {{"LampPresetsUnknown", -1}, {"LampPresetsEpiOnDiaNone", 0}, {"LampPresetsEpiOnDiaOff", 1}, {"LampPresetsEpiOnDiaOn", 2}, {"LampPresetsEpiNoneDiaNone", 3}, {"LampPresetsEpiNoneDiaOff", 4}, {"LampPresetsEpiNoneDiaOn", 5}, {"LampPresetsEpiOffDiaNone", 6}, {"LampPresetsEpiOffDiaOff", 7}, {"LampPresetsEpiOffDiaOn", 8}}},
    {"EnumEpiDiaLampMode", "{330E1DDC-D87C-4A94-84FD-07AA036CF7E7}", {{"EpiDiaLampModeUnknown", -1}, {"EpiDiaDisable", 0}, {"EpiEnable", 1}, {"DiaEnable", 2}, {"EpiDiaEnable", 3}}},
    {"EnumAfObservationMode", "{46958F10-8738-429D-BDE8-6224AC7B7E63}", {{"AfObservationModeUnknown", -1}, {"AfBF", 1}, {"AfDF", 2}, {"AfOPT1", 3}, {"AfOPT2", 4}}},
    {"EnumAfRecipeMode", "{318E8BA3-24D7-462F-9A5F-1607798EBA23}", {{"AfRecipeUnknown", -1}, {"AfRecipe01", 0}, {"AfRecipe02", 1}, {"AfRecipe03", 2}, {"AfRecipe04", 3}, {"AfRecipe05", 4}, {"AfRecipe06", 5}, {"AfRecipe07", 6}, {"AfRecipe08", 7}, {"AfRecipe09", 8}, {"AfRecipe10", 9}}},
    {"EnumIlluminantPresets", "{A19A38AD-BDB7-47E8-97EC-0EB902D988F8}", {{"IlluminantPresetsUnknown", -1}, {"IlluminantPresetsEpiMemDiaMem", 0}, {"IlluminantPresetsEpiMemDiaOff", 1}, {"IlluminantPresetsEpiMemDiaNone", 2}, {"IlluminantPresetsEpiOffDiaMem", 3}, {"IlluminantPresetsEpiOffDiaOff", 4}, {"IlluminantPresetsEpiOffDiaNone", 5}, {"IlluminantPresetsEpiNoneDiaMem", 6}, {"IlluminantPresetsEpiNoneDiaOff", 7}, {"IlluminantPresetsEpiNoneDiaNone", 8}}},
    {"EnumAperturePresets", "{A5790086-B63C-4D42-BF2F-089A31D21361}", {{"AperturePresetsUnknown", -1}, {"KeepingRadius", 0}, {"StoredRadius", 1}, {"ThreeQuartersOfIris", 2}}},
};

// Pairs a constant from the library's header with the number it must have. The name serves to
// label a failure.
struct ExpectedError {
    const char* name;
    int32_t value;
    // Unsigned, so the table can hold the codes as they are usually written in hexadecimal; the
    // signed constant is cast to match before the comparison.
    uint32_t expected;
};

// The low 16 bits run in groups that start at round decimal numbers: 0x04B0 is 1200, 0x0514 is
// 1300, 0x0578 is 1400 and 0x05DC is 1500. A device error is its base plus a small step, so
// ORVEKQM_ERROR_PORTTIMEOUT is 1200 + 7 = 1207, or 0x04B7. The first two groups begin with a named
// base constant; the last two begin directly with an error.
const ExpectedError kExpectedErrors[] = {
    {"ORVEKQM_DEVICE_ERROR_BASE", ORVEKQM_DEVICE_ERROR_BASE, 0xE00A04B0u},
    {"ORVEKQM_ERROR_DRIVER", ORVEKQM_ERROR_DRIVER, 0xE00A04B1u},
    {"ORVEKQM_ERROR_TRANSFER", ORVEKQM_ERROR_TRANSFER, 0xE00A04B2u},
    {"ORVEKQM_ERROR_BUSY", ORVEKQM_ERROR_BUSY, 0xE00A04B3u},
    {"ORVEKQM_ERROR_OVERFLOW", ORVEKQM_ERROR_OVERFLOW, 0xE00A04B4u},
    {"ORVEKQM_ERROR_BADRESPONSE", ORVEKQM_ERROR_BADRESPONSE, 0xE00A04B5u},
    {"ORVEKQM_ERROR_DEVICE", ORVEKQM_ERROR_DEVICE, 0xE00A04B6u},
    {"ORVEKQM_ERROR_PORTTIMEOUT", ORVEKQM_ERROR_PORTTIMEOUT, 0xE00A04B7u},
    {"ORVEKQM_ERROR_NOTCONNECTED", ORVEKQM_ERROR_NOTCONNECTED, 0xE00A04B8u},
    {"ORVEKQM_ERROR_NODEVICE", ORVEKQM_ERROR_NODEVICE, 0xE00A04B9u},
    {"ORVEKQM_ERROR_INVALIDCMD", ORVEKQM_ERROR_INVALIDCMD, 0xE00A04BAu},
    {"ORVEKQM_ERROR_INVALIDARG", ORVEKQM_ERROR_INVALIDARG, 0xE00A04BBu},
    {"ORVEKQM_ERROR_NOACCESSORY", ORVEKQM_ERROR_NOACCESSORY, 0xE00A04BCu},
    {"ORVEKQM_ERROR_SENDOVERFLOW", ORVEKQM_ERROR_SENDOVERFLOW, 0xE00A04BDu},
    {"ORVEKQM_ERROR_UNSAFE", ORVEKQM_ERROR_UNSAFE, 0xE00A04BEu},
    {"ORVEKQM_ERROR_TRANSMITFAIL", ORVEKQM_ERROR_TRANSMITFAIL, 0xE00A04BFu},
    {"ORVEKQM_ERROR_NODEVICES", ORVEKQM_ERROR_NODEVICES, 0xE00A04C0u},
    {"ORVEKQM_DATABASE_ERROR_BASE", ORVEKQM_DATABASE_ERROR_BASE, 0xE00A0514u},
    {"ORVEKQM_ERROR_NOTCUSTOM", ORVEKQM_ERROR_NOTCUSTOM, 0xE00A0515u},
    {"ORVEKQM_ERROR_DATABASEFULL", ORVEKQM_ERROR_DATABASEFULL, 0xE00A0516u},
    {"ORVEKQM_ERROR_CONSTANT", ORVEKQM_ERROR_CONSTANT, 0xE00A0517u},
    {"ORVEKQM_ERROR_BADPOSITION", ORVEKQM_ERROR_BADPOSITION, 0xE00A0518u},
    {"ORVEKQM_ERROR_BADCODE", ORVEKQM_ERROR_BADCODE, 0xE00A0519u},
    {"ORVEKQM_ERROR_NOTMOUNTED", ORVEKQM_ERROR_NOTMOUNTED, 0xE00A051Au},
    {"ORVEKQM_ERROR_DIRECTSHOW", ORVEKQM_ERROR_DIRECTSHOW, 0xE00A0578u},
    {"ORVEKQM_ERROR_INVALID_FORMAT", ORVEKQM_ERROR_INVALID_FORMAT, 0xE00A0579u},
    {"ORVEKQM_ERROR_GET_IMAGESIZE", ORVEKQM_ERROR_GET_IMAGESIZE, 0xE00A057Au},
    {"ORVEKQM_ERROR_GET_IMAGE", ORVEKQM_ERROR_GET_IMAGE, 0xE00A057Bu},
    {"ORVEKQM_ERROR_GRAPH_RUNNING", ORVEKQM_ERROR_GRAPH_RUNNING, 0xE00A057Cu},
    {"ORVEKQM_ERROR_INVALID_HANDLE", ORVEKQM_ERROR_INVALID_HANDLE, 0xE00A05DCu},
    {"ORVEKQM_ERROR_CREATE_FILE", ORVEKQM_ERROR_CREATE_FILE, 0xE00A05DDu},
};

// These values identify the library to Windows and to clients that refer to it by id and version,
// so a change here is a change of contract and not just of text. Locale 1033 is the Windows
// identifier for US English.
TEST(TypeLibrary, BlockNamesTheLibraryAndItsVersion) {
    const TypeLibBlock& b = OrvekQmLibraryBlock();
    EXPECT_STREQ(b.name, "ORVEKQMLib");
    EXPECT_EQ(GuidText(b.libid), "{42B8BE9B-D0CD-49BE-9B52-6C8C8482BC86}");
    EXPECT_EQ(b.majorVersion, 1);
    EXPECT_EQ(b.minorVersion, 0);
    EXPECT_EQ(b.locale, 1033u);
    EXPECT_STREQ(b.helpString, "Orvek QM Series Microscope Control 1.0 Type Library");
}

TEST(TypeLibrary, EveryInterfaceHasItsIidBaseAndVisibility) {
    auto actual = OrvekQmInterfaces();
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // number and would otherwise run past the shorter one.
    ASSERT_EQ(actual.size(), std::size(kExpectedInterfaces));
    // Gathers the ids to find duplicates: a set keeps equal strings once, so two rows with one id
    // would leave it smaller than the list. COM finds an interface by its id alone, so a shared id
    // would make two of them indistinguishable.
    std::set<std::string> iids;
    for (size_t i = 0; i < actual.size(); ++i) {
        const auto& e = kExpectedInterfaces[i];
        SCOPED_TRACE(e.name);
        // Compares the characters; a plain equality on two const char pointers would compare
        // addresses.
        EXPECT_STREQ(actual[i].name, e.name);
        EXPECT_EQ(GuidText(actual[i].iid), e.iid);
        EXPECT_STREQ(actual[i].base, e.base);
        EXPECT_EQ(actual[i].hidden, e.hidden);
        iids.insert(e.iid);
    }
    EXPECT_EQ(iids.size(), actual.size()) << "two interfaces share an IID";
}

// Samples the help texts instead of listing them all: the usual pattern of name plus Interface,
// the free-form texts, and the hidden ones, which drop the leading underscore.
TEST(TypeLibrary, HelpStringsFollowTheInterfaceName) {
    std::map<std::string, std::string> help;
    // Keyed by name, so the checks don't depend on table order. Looking up a name that isn't there
    // yields an empty string, which then fails its comparison instead of crashing.
    for (const auto& i : OrvekQmInterfaces()) help[i.name] = i.helpString;
    EXPECT_EQ(help["IZDrive"], "IZDrive Interface");
    // IVolumeAccessory2 carries the same text as the interface it extends, so this string can't be
    // built from the interface's own name.
    EXPECT_EQ(help["IVolumeAccessory2"], "IVolumeAccessory Interface");
    EXPECT_EQ(help["IDevice"], "Communications and port settings for Orvek Instruments.");
    EXPECT_EQ(help["IPort"], "Port settings for Orvek Instruments.");
    EXPECT_EQ(help["_IDeviceLink"], "A hidden interface to cache per-object data for use with IDevice.");
    EXPECT_EQ(help["IDeviceClient"], "Guarantees per-object access to an IDevice.");
    EXPECT_EQ(help["_IElementBase"], "Hidden IElementBase Interface");
    EXPECT_EQ(help["_IElement"], "Hidden IElement Interface");
    EXPECT_EQ(help["_IDbElement"], "Hidden IDbElement Interface");
}

// Walks the list in order and requires the base to be known already, as IOrvekQm1 is by the time
// IOrvekQm names it. This keeps parents ahead of their children and rules out cycles.
TEST(TypeLibrary, EveryBaseIsDeclaredBeforeItsDerivedInterface) {
    // IDispatch is the root of these chains and has no row of its own, so it has to be known from
    // the start.
    std::set<std::string> seen = {"IDispatch"};
    for (const auto& i : OrvekQmInterfaces()) {
        EXPECT_TRUE(seen.count(i.base)) << i.name << " extends " << i.base;
        // Added after the check, so an interface that named itself as its base would fail.
        seen.insert(i.name);
    }
}

// The event interfaces live in a list apart from the ordinary ones. Their names are those that the
// OrvekQmDevice and OrvekQmDevices classes give as source interfaces.
TEST(TypeLibrary, EventInterfaces) {
    auto ev = OrvekQmEventInterfaces();
    // Must hold before the fixed indexes 0 and 1 are used below.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_STREQ(ev[0].name, "_IDeviceEvents");
    EXPECT_EQ(GuidText(ev[0].iid), "{4C158046-E52B-4799-9E5C-4E67D7C26A97}");
    EXPECT_STREQ(ev[0].helpString, "Hidden interface to send status events to listening clients.");
    EXPECT_STREQ(ev[1].name, "_IDevicesEvents");
    EXPECT_EQ(GuidText(ev[1].iid), "{93064318-E550-4A42-B875-DCF54B283A8A}");
    EXPECT_STREQ(ev[1].helpString, "Hidden interface to send events when the list of devices changes.");
}

// Checks the class rows by position and also ties them to the interface list, so a class can't
// name a default interface that the library doesn't describe.
TEST(TypeLibrary, EveryCoClassHasItsClsidAndInterfaces) {
    auto actual = OrvekQmCoClasses();
    ASSERT_EQ(actual.size(), std::size(kExpectedCoClasses));
    std::set<std::string> interfaces;
    // Just the names are needed here; the interfaces' own details have their own test.
    for (const auto& i : OrvekQmInterfaces()) interfaces.insert(i.name);
    for (size_t i = 0; i < actual.size(); ++i) {
        const auto& e = kExpectedCoClasses[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(actual[i].name, e.name);
        EXPECT_EQ(GuidText(actual[i].clsid), e.clsid);
        EXPECT_STREQ(actual[i].defaultInterface, e.defaultInterface);
        EXPECT_TRUE(interfaces.count(actual[i].defaultInterface));
        // Building a std::string from a null pointer is undefined, so a class without events is
        // mapped to an empty string first, matching the table.
        EXPECT_EQ(std::string(actual[i].sourceInterface ? actual[i].sourceInterface : ""), e.sourceInterface);
        EXPECT_STREQ(actual[i].helpString, e.helpString);
    }
}

// Goes through the enumerations by position, then through their members by position, so a
// reordered, renamed or renumbered member fails as surely as one that has been added or dropped.
TEST(TypeLibrary, EveryEnumerationHasItsGuidAndExactlyItsMembers) {
    auto actual = OrvekQmEnums();
    ASSERT_EQ(actual.size(), std::size(kExpectedEnums));
    for (size_t i = 0; i < actual.size(); ++i) {
        const auto& e = kExpectedEnums[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(actual[i].name, e.name);
        EXPECT_EQ(GuidText(actual[i].guid), e.guid);
        // An equal member count makes the test exact: a surplus member fails here, and the inner
        // loop can index both lists.
        ASSERT_EQ(actual[i].members.size(), e.members.size());
        for (size_t m = 0; m < e.members.size(); ++m) {
            EXPECT_EQ(actual[i].members[m].name, e.members[m].first);
            // Adds the member's name to the message, since the outer trace names just the
            // enumeration.
            EXPECT_EQ(actual[i].members[m].value, e.members[m].second) << e.members[m].first;
        }
    }
}

// A client reads these values as 32-bit signed integers, so both the size and the sign matter.
TEST(TypeLibrary, EnumerationsAreSigned32Bit) {
    // Checked while compiling: a different underlying size breaks the build before any test runs.
    static_assert(sizeof(EnumStatus) == 4 && sizeof(EnumObservationMode) == 4 && sizeof(Enum_OrvekQmError) == 4);
    EXPECT_LT(static_cast<int32_t>(StatusUnknown), 0);
    // ORVEKQM_ERROR_BUSY is 0xE00A04B3; its top bit is set, so the signed reading is negative,
    // which is how COM's FAILED macro recognises a failure.
    EXPECT_LT(static_cast<int32_t>(ORVEKQM_ERROR_BUSY), 0);
}

// The error codes need this table of their own because the list from OrvekQmEnums doesn't include
// them.
TEST(TypeLibrary, ErrorCodesCarryTheDeviceBase) {
    for (const auto& e : kExpectedErrors) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(static_cast<uint32_t>(e.value), e.expected);
        // The upper half is shared by the whole table, base constants included: 0xE00A04B1 >> 16
        // gives 0xE00A. A new code has to keep it and differ in its low 16 bits.
        EXPECT_EQ(static_cast<uint32_t>(e.value) >> 16, 0xE00Au);
    }
    // The loop can't notice a row that was taken out of the table, so the count is fixed here: 17
    // device codes, 7 database codes, 5 and 2 from the last groups. Adding a code means raising
    // this number as well.
    EXPECT_EQ(std::size(kExpectedErrors), 31u);
}

TEST(TypeLibrary, RecordLayouts) {
    // The library's offsets are those of a 32-bit process; here a BSTR is a
    // 64-bit pointer, so only the fields after 8-byte alignment keep them.
    static_assert(sizeof(LONG) == 4);
    // From 16 to 40 the offsets rise by eight for three fields, then by four for the last two,
    // ending at 48 without padding at the tail. Inserting or reordering a field would shift what a
    // client reads from the same memory.
    EXPECT_EQ(sizeof(ObjectiveData), 48u);
    EXPECT_EQ(offsetof(ObjectiveData, Magnification), 16u);
    EXPECT_EQ(offsetof(ObjectiveData, WorkingDistance), 24u);
    EXPECT_EQ(offsetof(ObjectiveData, NumericalAperture), 32u);
    EXPECT_EQ(offsetof(ObjectiveData, CondenserType), 40u);
    EXPECT_EQ(offsetof(ObjectiveData, DICPrismPosition), 44u);
    // Three four-byte fields at 0, 4 and 8 make 12 bytes. There is no pointer among them, so this
    // layout is the same in 32-bit and 64-bit processes.
    EXPECT_EQ(sizeof(CompositionData), 12u);
    EXPECT_EQ(offsetof(CompositionData, DichroicMirrorCode), 4u);
    EXPECT_EQ(offsetof(CompositionData, BarrierFilterCode), 8u);

    // Describes a record by its name, id and field names; exact offsets are left to the checks
    // above, and the loop below looks at their order.
    struct Expected {
        const char* name;
        const char* guid;
        std::vector<std::string> fields;
    };
    const Expected expected[] = {
        {"ElementData", "{9595F283-BF84-4E1A-8357-BE0EE3D1844C}", {"ElementPosition", "ElementName"}},
        {"ObjectiveData", "{C111C5E4-A822-4E1D-B530-F67132324232}",
         {"Description", "ObjectiveModel", "ObjectiveType", "Magnification", "WorkingDistance", "NumericalAperture",
          "CondenserType", "DICPrismPosition"}},
        {"CompositionData", "{16CA4F5F-C075-4D16-A605-9CC91C13D279}",
         {"ExcitationFilterCode", "DichroicMirrorCode", "BarrierFilterCode"}},
        {"FilterBlockData", "{BF4DF32B-45B6-46FB-AD15-68DC782485F5}", {"Element", "Composition"}},
    };
    // The same records once more, this time as the library describes them at run time rather than
    // as the compiler lays them out.
    auto records = OrvekQmRecords();
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE(expected[r].name);
        EXPECT_STREQ(records[r].name, expected[r].name);
        EXPECT_EQ(GuidText(records[r].guid), expected[r].guid);
        // Needed before the field loop, which indexes both lists by the same number.
        ASSERT_EQ(records[r].fields.size(), expected[r].fields.size());
        // Starts afresh for each record, so that offsets are compared within one record only.
        size_t lastOffset = 0;
        for (size_t f = 0; f < records[r].fields.size(); ++f) {
            EXPECT_EQ(records[r].fields[f].name, expected[r].fields[f]);
            // The first field must sit at 0 and later ones at strictly rising offsets, so
            // CompositionData passes with 0, 4, 8. A repeated offset fails, which catches two
            // fields described as the same place.
            EXPECT_TRUE(f == 0 ? records[r].fields[f].offset == 0 : records[r].fields[f].offset > lastOffset);
            lastOffset = records[r].fields[f].offset;
        }
    }
}

}  // namespace

namespace {

// The interfaces the registered library describes are the dispatch
// descriptions; each has its row in the library table, with the same base.
TEST(TypeLibrary, EveryDispatchDescriptionHasItsTableRow) {
    const qm::TypeLibInfo& info = OrvekQmTypeLibInfo();
    // The dispatch descriptions cover both lists together, so an interface added to one side alone
    // changes the count and stops the test here.
    ASSERT_EQ(info.types.size(), OrvekQmInterfaces().size() + OrvekQmEventInterfaces().size());
    std::map<std::string, std::string> bases;
    // Event interfaces are left out of this map on purpose of the check below, which compares a
    // base only for names found here.
    for (const auto& i : OrvekQmInterfaces()) bases[i.name] = i.base;
    for (const qm::DispInterfaceInfo* type : info.types) {
        // The dispatch descriptions hold UTF-16 names while the library table holds narrow ones,
        // so the name is converted once and then used for the trace and the lookup.
        const std::string name = qm::utf::Utf16ToUtf8(type->name);
        SCOPED_TRACE(name);
        bool described = false;
        // Looks through the attribute list for this interface's id. The result builds up over the
        // loop, so one match anywhere is enough and the order of the attributes doesn't matter.
        for (const qm::TypeLibInterfaceAttributes& a : info.interfaceAttributes) described |= a.iid == type->iid;
        EXPECT_TRUE(described);
        // Asking with count first matters: indexing the map with an unknown name would insert an
        // empty base and compare against that.
        if (bases.count(name)) {
            // A null base pointer stands for IDispatch, which the table spells out by name.
            // IDevice, for instance, must point to a description named IPort.
            EXPECT_EQ(type->base != nullptr ? qm::utf::Utf16ToUtf8(type->base->name) : "IDispatch", bases[name]);
        }
    }
}

}  // namespace
