#include "SDK/core/OrvekQmLibrary.h"

namespace qm::sdk {
namespace {

const TypeLibBlock kBlock = {"ORVEKQMLib", LIBID_ORVEKQMLib, 1, 0, 1033,
                             "Orvek QM Series Microscope Control 1.0 Type Library"};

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
const TypeLibEnumMember kEnumStatus[] = {
    {"StatusUnknown", StatusUnknown},
    {"StatusFalse", StatusFalse},
    {"StatusTrue", StatusTrue},
};
const TypeLibEnumMember kEnumController[] = {
    {"ControllerUnknown", ControllerUnknown},
    {"QM_Controller", QM_Controller},
    {"X_Controller", X_Controller},
    {"AF_Controller", AF_Controller},
    {"QM720WKR_Controller", QM720WKR_Controller},
    {"QM860PH_Controller", QM860PH_Controller},
    {"QMHRBSN_Controller", QMHRBSN_Controller},
    {"QMOTYK_Controller", QMOTYK_Controller},
};
const TypeLibEnumMember kEnumAccessory[] = {
    {"AccessoryNosepiece", AccessoryNosepiece},
    {"AccessoryEpiLamp", AccessoryEpiLamp},
    {"AccessoryEpiLampVoltage", AccessoryEpiLampVoltage},
    {"AccessoryDiaLamp", AccessoryDiaLamp},
    {"AccessoryDiaLampVoltage", AccessoryDiaLampVoltage},
    {"AccessoryFilterBlockCassette", AccessoryFilterBlockCassette},
    {"AccessoryEpiApertureStop", AccessoryEpiApertureStop},
    {"AccessoryZDrive", AccessoryZDrive},
    {"AccessoryDICPrism", AccessoryDICPrism},
    {"AccessoryDICPrismShift", AccessoryDICPrismShift},
    {"AccessoryNDFilter", AccessoryNDFilter},
    {"AccessoryEpiShutter", AccessoryEpiShutter},
};
const TypeLibEnumMember kEnumLimitation[] = {
    {"LimitationUnknown", LimitationUnknown},
    {"LimitationNone", LimitationNone},
    {"LimitationLower", LimitationLower},
    {"LimitationUpper", LimitationUpper},
    {"LimitationError", LimitationError},
};
const TypeLibEnumMember kEnumDICPosition[] = {
    {"DICPositionUnknown", DICPositionUnknown},
    {"DICPositionA", DICPositionA},
    {"DICPositionB", DICPositionB},
};
const TypeLibEnumMember kEnumSpeed[] = {
    {"SpeedUnknown", SpeedUnknown},
    {"Speed0", Speed0},
    {"Speed1", Speed1},
    {"Speed2", Speed2},
    {"Speed3", Speed3},
    {"Speed4", Speed4},
    {"Speed5", Speed5},
    {"Speed6", Speed6},
    {"Speed7", Speed7},
};
const TypeLibEnumMember kEnumTolerance[] = {
    {"ToleranceUnknown", ToleranceUnknown},
    {"Tolerance1", Tolerance1},
    {"Tolerance2", Tolerance2},
    {"Tolerance3", Tolerance3},
    {"Tolerance4", Tolerance4},
    {"Tolerance5", Tolerance5},
    {"Tolerance6", Tolerance6},
    {"Tolerance7", Tolerance7},
    {"Tolerance8", Tolerance8},
    {"Tolerance9", Tolerance9},
    {"Tolerance10", Tolerance10},
};
const TypeLibEnumMember kEnumZDriveType[] = {
    {"ZDriveTypeUnknown", ZDriveTypeUnknown},
    {"ZDriveTypeZKA_ZKB", ZDriveTypeZKA_ZKB},
    {"ZDriveTypeModuleAF", ZDriveTypeModuleAF},
};
const TypeLibEnumMember kEnumAfStatus[] = {
    {"AfStatusUnknown", AfStatusUnknown},
    {"AfStatusJustFocus", AfStatusJustFocus},
    {"AfStatusUnderFocus", AfStatusUnderFocus},
    {"AfStatusOverFocus", AfStatusOverFocus},
    {"AfStatusOutOfRange", AfStatusOutOfRange},
};
const TypeLibEnumMember kEnumAf[] = {
    {"AfUnknown", AfUnknown},
    {"AfWait", AfWait},
    {"AfRun", AfRun},
};
const TypeLibEnumMember kEnumAfSearch[] = {
    {"AfSearchUnknown", AfSearchUnknown},
    {"AfSearchMode1", AfSearchMode1},
    {"AfSearchMode2", AfSearchMode2},
};
const TypeLibEnumMember kEnumSearchMode[] = {
    {"AfSearchModeUnknown", AfSearchModeUnknown},
    {"AfSearchModeWait", AfSearchModeWait},
    {"AfSearchModeUp", AfSearchModeUp},
    {"AfSearchModeUpDown", AfSearchModeUpDown},
};
const TypeLibEnumMember kEnumLampType[] = {
    {"LampTypeUnknown", LampTypeUnknown},
    {"LampTypeInternal", LampTypeInternal},
    {"LampTypeOutside", LampTypeOutside},
    {"LampTypeLED", LampTypeLED},
    {"LampTypeInternalLED", LampTypeInternalLED},
    {"LampTypeOutsideLED", LampTypeOutsideLED},
};
const TypeLibEnumMember kEnumTransmission[] = {
    {"TransmissionUnknown", TransmissionUnknown},
    {"Transmission0", Transmission0},
    {"Transmission1", Transmission1},
    {"Transmission2", Transmission2},
    {"Transmission3", Transmission3},
    {"Transmission4", Transmission4},
    {"Transmission5", Transmission5},
    {"Transmission6", Transmission6},
};
const TypeLibEnumMember kEnumFiberType[] = {
    {"FiberTypeUnknown", FiberTypeUnknown},
    {"FiberTypeExfo", FiberTypeExfo},
    {"FiberTypeOrvek", FiberTypeOrvek},
};
const TypeLibEnumMember kEnumNosepieceControl[] = {
    {"NosepieceControlUnknown", NosepieceControlUnknown},
    {"NosepieceControlNone", NosepieceControlNone},
    {"ZLimit", ZLimit},
    {"Skip", Skip},
    {"ZLimitAndSkip", ZLimitAndSkip},
};
const TypeLibEnumMember kEnumFilterType[] = {
    {"FilterUnknown", FilterUnknown},
    {"FilterNotMounted", FilterNotMounted},
    {"ExcitationFilter", ExcitationFilter},
    {"BarrierFilter", BarrierFilter},
    {"DichroicMirror", DichroicMirror},
    {"FilterBlock", FilterBlock},
};
const TypeLibEnumMember kEnumObservationMode[] = {
    {"ObservationModeUnknown", ObservationModeUnknown},
    {"ObservationModeNone", ObservationModeNone},
    {"BrightField", BrightField},
    {"DarkField", DarkField},
    {"DIC", DIC},
    {"Fluorescence1", Fluorescence1},
    {"Fluorescence2", Fluorescence2},
    {"ObservationMode1", ObservationMode1},
    {"ObservationMode2", ObservationMode2},
    {"ObservationMode3", ObservationMode3},
    {"ObservationMode4", ObservationMode4},
    {"ObservationMode5", ObservationMode5},
    {"ObservationMode6", ObservationMode6},
    {"ObservationModeAll", ObservationModeAll},
};
const TypeLibEnumMember kEnumOptionalObservationMode[] = {
    {"OptionalObservationModeUnknown", OptionalObservationModeUnknown},
    {"OptionalObservationModeNone", OptionalObservationModeNone},
    {"BrightFieldEpiDia", BrightFieldEpiDia},
    {"BrightFieldEpi", BrightFieldEpi},
    {"DarkFieldEpiDia", DarkFieldEpiDia},
    {"DarkFieldEpi", DarkFieldEpi},
    {"DICEpiDia", DICEpiDia},
    {"DICEpi", DICEpi},
    {"Fluorescence1EpiDia", Fluorescence1EpiDia},
    {"Fluorescence1Epi", Fluorescence1Epi},
    {"Fluorescence2EpiDia", Fluorescence2EpiDia},
    {"Fluorescence2Epi", Fluorescence2Epi},
    {"OptionalObservationDia", OptionalObservationDia},
};
const TypeLibEnumMember kEnumInterlockMode[] = {
    {"InterlockUnknown", InterlockUnknown},
    {"InterlockDisabled", InterlockDisabled},
    {"InterlockEnabled", InterlockEnabled},
};
const TypeLibEnumMember kEnumLampPresets[] = {
    {"LampPresetsUnknown", LampPresetsUnknown},
    {"LampPresetsEpiOnDiaNone", LampPresetsEpiOnDiaNone},
    {"LampPresetsEpiOnDiaOff", LampPresetsEpiOnDiaOff},
    {"LampPresetsEpiOnDiaOn", LampPresetsEpiOnDiaOn},
    {"LampPresetsEpiNoneDiaNone", LampPresetsEpiNoneDiaNone},
    {"LampPresetsEpiNoneDiaOff", LampPresetsEpiNoneDiaOff},
    {"LampPresetsEpiNoneDiaOn", LampPresetsEpiNoneDiaOn},
    {"LampPresetsEpiOffDiaNone", LampPresetsEpiOffDiaNone},
    {"LampPresetsEpiOffDiaOff", LampPresetsEpiOffDiaOff},
    {"LampPresetsEpiOffDiaOn", LampPresetsEpiOffDiaOn},
};
const TypeLibEnumMember kEnumEpiDiaLampMode[] = {
    {"EpiDiaLampModeUnknown", EpiDiaLampModeUnknown},
    {"EpiDiaDisable", EpiDiaDisable},
    {"EpiEnable", EpiEnable},
    {"DiaEnable", DiaEnable},
    {"EpiDiaEnable", EpiDiaEnable},
};
const TypeLibEnumMember kEnumAfObservationMode[] = {
    {"AfObservationModeUnknown", AfObservationModeUnknown},
    {"AfBF", AfBF},
    {"AfDF", AfDF},
    {"AfOPT1", AfOPT1},
    {"AfOPT2", AfOPT2},
};
const TypeLibEnumMember kEnumAfRecipeMode[] = {
    {"AfRecipeUnknown", AfRecipeUnknown},
    {"AfRecipe01", AfRecipe01},
    {"AfRecipe02", AfRecipe02},
    {"AfRecipe03", AfRecipe03},
    {"AfRecipe04", AfRecipe04},
    {"AfRecipe05", AfRecipe05},
    {"AfRecipe06", AfRecipe06},
    {"AfRecipe07", AfRecipe07},
    {"AfRecipe08", AfRecipe08},
    {"AfRecipe09", AfRecipe09},
    {"AfRecipe10", AfRecipe10},
};
const TypeLibEnumMember kEnumIlluminantPresets[] = {
    {"IlluminantPresetsUnknown", IlluminantPresetsUnknown},
    {"IlluminantPresetsEpiMemDiaMem", IlluminantPresetsEpiMemDiaMem},
    {"IlluminantPresetsEpiMemDiaOff", IlluminantPresetsEpiMemDiaOff},
    {"IlluminantPresetsEpiMemDiaNone", IlluminantPresetsEpiMemDiaNone},
    {"IlluminantPresetsEpiOffDiaMem", IlluminantPresetsEpiOffDiaMem},
    {"IlluminantPresetsEpiOffDiaOff", IlluminantPresetsEpiOffDiaOff},
    {"IlluminantPresetsEpiOffDiaNone", IlluminantPresetsEpiOffDiaNone},
    {"IlluminantPresetsEpiNoneDiaMem", IlluminantPresetsEpiNoneDiaMem},
    {"IlluminantPresetsEpiNoneDiaOff", IlluminantPresetsEpiNoneDiaOff},
    {"IlluminantPresetsEpiNoneDiaNone", IlluminantPresetsEpiNoneDiaNone},
};
const TypeLibEnumMember kEnumAperturePresets[] = {
    {"AperturePresetsUnknown", AperturePresetsUnknown},
    {"KeepingRadius", KeepingRadius},
    {"StoredRadius", StoredRadius},
    {"ThreeQuartersOfIris", ThreeQuartersOfIris},
};
const TypeLibEnum kEnums[] = {
    {"EnumStatus", qm::MakeGuid("4EF3009A-7E5F-4705-9839-EA12E7F19881"), kEnumStatus},
    {"EnumController", qm::MakeGuid("1ADE81CE-346E-4B89-A722-0BA3B7073F0D"), kEnumController},
    {"EnumAccessory", qm::MakeGuid("E9ABAA25-5229-4921-9A3C-04F3C46DE7C8"), kEnumAccessory},
    {"EnumLimitation", qm::MakeGuid("20DB7939-4BB3-49CD-BB8D-A5F56D2F336E"), kEnumLimitation},
    {"EnumDICPosition", qm::MakeGuid("812A5D59-50ED-4332-81E3-CF774AF0C451"), kEnumDICPosition},
    {"EnumSpeed", qm::MakeGuid("0C6D4C27-2533-4A5B-8951-A151840CFC3C"), kEnumSpeed},
    {"EnumTolerance", qm::MakeGuid("8F729E94-7E9B-4A94-990F-F6BB7A4C1129"), kEnumTolerance},
    {"EnumZDriveType", qm::MakeGuid("3FCD39F1-30B9-4CC1-8DB3-1E9426369C0C"), kEnumZDriveType},
    {"EnumAfStatus", qm::MakeGuid("C8D8E456-4065-47E3-86CE-28E891AF602F"), kEnumAfStatus},
    {"EnumAf", qm::MakeGuid("78AB405A-0C71-4024-8DC0-3757E2F843F4"), kEnumAf},
    {"EnumAfSearch", qm::MakeGuid("AAEECE69-E99B-487C-BC0B-D01EDB274CCA"), kEnumAfSearch},
    {"EnumSearchMode", qm::MakeGuid("DA71811A-45D4-4883-A254-37527E3C3DAE"), kEnumSearchMode},
    {"EnumLampType", qm::MakeGuid("3B745C2A-EA7A-446A-9BD9-1103B7AB56CD"), kEnumLampType},
    {"EnumTransmission", qm::MakeGuid("8B7001FE-486A-43EA-ACEB-03CE67E40DBF"), kEnumTransmission},
    {"EnumFiberType", qm::MakeGuid("A34A8816-7A8F-40A1-99DD-D02A1D081BFF"), kEnumFiberType},
    {"EnumNosepieceControl", qm::MakeGuid("E417196A-2EC2-4713-94A5-BAB945959FCE"), kEnumNosepieceControl},
    {"EnumFilterType", qm::MakeGuid("CB359DB3-6746-4FD0-B8A2-38D659DBEE46"), kEnumFilterType},
    {"EnumObservationMode", qm::MakeGuid("028CCD93-EFA0-468E-B93C-C13E7A320FBE"), kEnumObservationMode},
    {"EnumOptionalObservationMode", qm::MakeGuid("10D9C7F8-7B7E-4A8A-9939-2141901AF176"), kEnumOptionalObservationMode},
    {"EnumInterlockMode", qm::MakeGuid("67463BD9-E081-4AD5-9147-B69D7EA9AAC8"), kEnumInterlockMode},
    {"EnumLampPresets", qm::MakeGuid("0CF46113-5C70-4424-BBB1-563FDC252ACB"), kEnumLampPresets},
    {"EnumEpiDiaLampMode", qm::MakeGuid("330E1DDC-D87C-4A94-84FD-07AA036CF7E7"), kEnumEpiDiaLampMode},
    {"EnumAfObservationMode", qm::MakeGuid("46958F10-8738-429D-BDE8-6224AC7B7E63"), kEnumAfObservationMode},
    {"EnumAfRecipeMode", qm::MakeGuid("318E8BA3-24D7-462F-9A5F-1607798EBA23"), kEnumAfRecipeMode},
    {"EnumIlluminantPresets", qm::MakeGuid("A19A38AD-BDB7-47E8-97EC-0EB902D988F8"), kEnumIlluminantPresets},
    {"EnumAperturePresets", qm::MakeGuid("A5790086-B63C-4D42-BF2F-089A31D21361"), kEnumAperturePresets},
};

const TypeLibEventInterface kEventInterfaces[] = {
    {"_IDeviceEvents", DIID__IDeviceEvents, "Hidden interface to send status events to listening clients."},
    {"_IDevicesEvents", DIID__IDevicesEvents, "Hidden interface to send events when the list of devices changes."},
};

const TypeLibRecordField kElementDataFields[] = {
    {"ElementPosition", TypeLibFieldType::I4, nullptr, offsetof(ElementData, ElementPosition)},
    {"ElementName", TypeLibFieldType::Bstr, nullptr, offsetof(ElementData, ElementName)},
};
const TypeLibRecordField kObjectiveDataFields[] = {
    {"Description", TypeLibFieldType::Bstr, nullptr, offsetof(ObjectiveData, Description)},
    {"ObjectiveModel", TypeLibFieldType::I4, nullptr, offsetof(ObjectiveData, ObjectiveModel)},
    {"ObjectiveType", TypeLibFieldType::I4, nullptr, offsetof(ObjectiveData, ObjectiveType)},
    {"Magnification", TypeLibFieldType::R8, nullptr, offsetof(ObjectiveData, Magnification)},
    {"WorkingDistance", TypeLibFieldType::R8, nullptr, offsetof(ObjectiveData, WorkingDistance)},
    {"NumericalAperture", TypeLibFieldType::R8, nullptr, offsetof(ObjectiveData, NumericalAperture)},
    {"CondenserType", TypeLibFieldType::I4, nullptr, offsetof(ObjectiveData, CondenserType)},
    {"DICPrismPosition", TypeLibFieldType::I4, nullptr, offsetof(ObjectiveData, DICPrismPosition)},
};
const TypeLibRecordField kCompositionDataFields[] = {
    {"ExcitationFilterCode", TypeLibFieldType::I4, nullptr, offsetof(CompositionData, ExcitationFilterCode)},
    {"DichroicMirrorCode", TypeLibFieldType::I4, nullptr, offsetof(CompositionData, DichroicMirrorCode)},
    {"BarrierFilterCode", TypeLibFieldType::I4, nullptr, offsetof(CompositionData, BarrierFilterCode)},
};
const TypeLibRecordField kFilterBlockDataFields[] = {
    {"Element", TypeLibFieldType::Record, "ElementData", offsetof(FilterBlockData, Element)},
    {"Composition", TypeLibFieldType::Record, "CompositionData", offsetof(FilterBlockData, Composition)},
};
const TypeLibRecord kRecords[] = {
    {"ElementData", qm::MakeGuid("9595F283-BF84-4E1A-8357-BE0EE3D1844C"), sizeof(ElementData), kElementDataFields},
    {"ObjectiveData", qm::MakeGuid("C111C5E4-A822-4E1D-B530-F67132324232"), sizeof(ObjectiveData), kObjectiveDataFields},
    {"CompositionData", qm::MakeGuid("16CA4F5F-C075-4D16-A605-9CC91C13D279"), sizeof(CompositionData), kCompositionDataFields},
    {"FilterBlockData", qm::MakeGuid("BF4DF32B-45B6-46FB-AD15-68DC782485F5"), sizeof(FilterBlockData), kFilterBlockDataFields},
};

}  // namespace

const TypeLibBlock& OrvekQmLibraryBlock() { return kBlock; }
std::span<const TypeLibInterface> OrvekQmInterfaces() { return kInterfaces; }
std::span<const TypeLibEventInterface> OrvekQmEventInterfaces() { return kEventInterfaces; }
std::span<const TypeLibCoClass> OrvekQmCoClasses() { return kCoClasses; }
std::span<const TypeLibEnum> OrvekQmEnums() { return kEnums; }
std::span<const TypeLibRecord> OrvekQmRecords() { return kRecords; }

}  // namespace qm::sdk
