#pragma once
// Enumerations, records and error codes of the ORVEKQMLib type library.
// Every enumeration is a 32-bit signed value, as the library declares it;
// record fields of the library's `long` type are 32-bit (LONG).
#include "platform/base/Types.h"
#include "platform/com/Bstr.h"

enum EnumStatus : int32_t {
    StatusUnknown = -1,
    StatusFalse = 0,
    StatusTrue = 1,
};
enum EnumController : int32_t {
    ControllerUnknown = -1,
    QM_Controller = 1,
    X_Controller = 2,
    AF_Controller = 3,
    QM720WKR_Controller = 4,
    QM860PH_Controller = 5,
    QMHRBSN_Controller = 6,
    QMOTYK_Controller = 7,
};
enum EnumAccessory : int32_t {
    AccessoryNosepiece = 1,
    AccessoryEpiLamp = 2,
    AccessoryEpiLampVoltage = 3,
    AccessoryDiaLamp = 4,
    AccessoryDiaLampVoltage = 5,
    AccessoryFilterBlockCassette = 6,
    AccessoryEpiApertureStop = 7,
    AccessoryZDrive = 8,
    AccessoryDICPrism = 9,
    AccessoryDICPrismShift = 10,
    AccessoryNDFilter = 11,
    AccessoryEpiShutter = 12,
};
enum EnumLimitation : int32_t {
    LimitationUnknown = -1,
    LimitationNone = 0,
    LimitationLower = 1,
    LimitationUpper = 2,
    LimitationError = 3,
};
enum EnumDICPosition : int32_t {
    DICPositionUnknown = -1,
    DICPositionA = 1,
    DICPositionB = 2,
};
enum EnumSpeed : int32_t {
    SpeedUnknown = -1,
    Speed0 = 0,
    Speed1 = 1,
    Speed2 = 2,
    Speed3 = 3,
    Speed4 = 4,
    Speed5 = 5,
    Speed6 = 6,
    Speed7 = 7,
};
enum EnumTolerance : int32_t {
    ToleranceUnknown = -1,
    Tolerance1 = 0,
    Tolerance2 = 1,
    Tolerance3 = 2,
    Tolerance4 = 3,
    Tolerance5 = 4,
    Tolerance6 = 5,
    Tolerance7 = 6,
    Tolerance8 = 7,
    Tolerance9 = 8,
    Tolerance10 = 9,
};
enum EnumZDriveType : int32_t {
    ZDriveTypeUnknown = 0,
    ZDriveTypeZKA_ZKB = 1,
    ZDriveTypeModuleAF = 2,
};
enum EnumAfStatus : int32_t {
    AfStatusUnknown = -1,
    AfStatusJustFocus = 1,
    AfStatusUnderFocus = 2,
    AfStatusOverFocus = 3,
    AfStatusOutOfRange = 9,
};
enum EnumAf : int32_t {
    AfUnknown = -1,
    AfWait = 1,
    AfRun = 2,
};
enum EnumAfSearch : int32_t {
    AfSearchUnknown = -1,
    AfSearchMode1 = 1,
    AfSearchMode2 = 2,
};
enum EnumSearchMode : int32_t {
    AfSearchModeUnknown = -1,
    AfSearchModeWait = 0,
    AfSearchModeUp = 1,
    AfSearchModeUpDown = 2,
};
enum EnumLampType : int32_t {
    LampTypeUnknown = 0,
    LampTypeInternal = 1,
    LampTypeOutside = 2,
    LampTypeLED = 5,
    LampTypeInternalLED = 7,
    LampTypeOutsideLED = 8,
};
enum EnumTransmission : int32_t {
    TransmissionUnknown = -1,
    Transmission0 = 0,
    Transmission1 = 3,
    Transmission2 = 6,
    Transmission3 = 12,
    Transmission4 = 25,
    Transmission5 = 50,
    Transmission6 = 100,
};
enum EnumFiberType : int32_t {
    FiberTypeUnknown = 0,
    FiberTypeExfo = 3,
    FiberTypeOrvek = 4,
};
enum EnumNosepieceControl : int32_t {
    NosepieceControlUnknown = -1,
    NosepieceControlNone = 1,
    ZLimit = 2,
    Skip = 3,
    ZLimitAndSkip = 4,
};
enum EnumFilterType : int32_t {
    FilterUnknown = -1,
    FilterNotMounted = 0,
    ExcitationFilter = 1,
    BarrierFilter = 2,
    DichroicMirror = 3,
    FilterBlock = 4,
};
enum EnumObservationMode : int32_t {
    ObservationModeUnknown = -1,
    ObservationModeNone = 0,
    BrightField = 1,
    DarkField = 2,
    DIC = 3,
    Fluorescence1 = 4,
    Fluorescence2 = 5,
    ObservationMode1 = 7,
    ObservationMode2 = 8,
    ObservationMode3 = 9,
    ObservationMode4 = 10,
    ObservationMode5 = 11,
    ObservationMode6 = 12,
    ObservationModeAll = 15,
};
enum EnumOptionalObservationMode : int32_t {
    OptionalObservationModeUnknown = -1,
    OptionalObservationModeNone = 0,
    BrightFieldEpiDia = 1,
    BrightFieldEpi = 2,
    DarkFieldEpiDia = 3,
    DarkFieldEpi = 4,
    DICEpiDia = 5,
    DICEpi = 6,
    Fluorescence1EpiDia = 7,
    Fluorescence1Epi = 8,
    Fluorescence2EpiDia = 9,
    Fluorescence2Epi = 10,
    OptionalObservationDia = 11,
};
enum EnumInterlockMode : int32_t {
    InterlockUnknown = -1,
    InterlockDisabled = 0,
    InterlockEnabled = 1,
};
enum EnumLampPresets : int32_t {
    LampPresetsUnknown = -1,
    LampPresetsEpiOnDiaNone = 0,
    LampPresetsEpiOnDiaOff = 1,
    LampPresetsEpiOnDiaOn = 2,
    LampPresetsEpiNoneDiaNone = 3,
    LampPresetsEpiNoneDiaOff = 4,
    LampPresetsEpiNoneDiaOn = 5,
    LampPresetsEpiOffDiaNone = 6,
    LampPresetsEpiOffDiaOff = 7,
    LampPresetsEpiOffDiaOn = 8,
};
enum EnumEpiDiaLampMode : int32_t {
    EpiDiaLampModeUnknown = -1,
    EpiDiaDisable = 0,
    EpiEnable = 1,
    DiaEnable = 2,
    EpiDiaEnable = 3,
};
enum EnumAfObservationMode : int32_t {
    AfObservationModeUnknown = -1,
    AfBF = 1,
    AfDF = 2,
    AfOPT1 = 3,
    AfOPT2 = 4,
};
enum EnumAfRecipeMode : int32_t {
    AfRecipeUnknown = -1,
    AfRecipe01 = 0,
    AfRecipe02 = 1,
    AfRecipe03 = 2,
    AfRecipe04 = 3,
    AfRecipe05 = 4,
    AfRecipe06 = 5,
    AfRecipe07 = 6,
    AfRecipe08 = 7,
    AfRecipe09 = 8,
    AfRecipe10 = 9,
};
enum EnumIlluminantPresets : int32_t {
    IlluminantPresetsUnknown = -1,
    IlluminantPresetsEpiMemDiaMem = 0,
    IlluminantPresetsEpiMemDiaOff = 1,
    IlluminantPresetsEpiMemDiaNone = 2,
    IlluminantPresetsEpiOffDiaMem = 3,
    IlluminantPresetsEpiOffDiaOff = 4,
    IlluminantPresetsEpiOffDiaNone = 5,
    IlluminantPresetsEpiNoneDiaMem = 6,
    IlluminantPresetsEpiNoneDiaOff = 7,
    IlluminantPresetsEpiNoneDiaNone = 8,
};
enum EnumAperturePresets : int32_t {
    AperturePresetsUnknown = -1,
    KeepingRadius = 0,
    StoredRadius = 1,
    ThreeQuartersOfIris = 2,
};

// The SDK's own failure codes as the library publishes them (device base
// 0xE00A0000). Objects other than the device return the same low word under
// 0xE0000000 (see ErrorResult.h).
enum Enum_OrvekQmError : int32_t {
    ORVEKQM_DEVICE_ERROR_BASE = static_cast<int32_t>(0xE00A04B0u),
    ORVEKQM_ERROR_DRIVER = static_cast<int32_t>(0xE00A04B1u),
    ORVEKQM_ERROR_TRANSFER = static_cast<int32_t>(0xE00A04B2u),
    ORVEKQM_ERROR_BUSY = static_cast<int32_t>(0xE00A04B3u),
    ORVEKQM_ERROR_OVERFLOW = static_cast<int32_t>(0xE00A04B4u),
    ORVEKQM_ERROR_BADRESPONSE = static_cast<int32_t>(0xE00A04B5u),
    ORVEKQM_ERROR_DEVICE = static_cast<int32_t>(0xE00A04B6u),
    ORVEKQM_ERROR_PORTTIMEOUT = static_cast<int32_t>(0xE00A04B7u),
    ORVEKQM_ERROR_NOTCONNECTED = static_cast<int32_t>(0xE00A04B8u),
    ORVEKQM_ERROR_NODEVICE = static_cast<int32_t>(0xE00A04B9u),
    ORVEKQM_ERROR_INVALIDCMD = static_cast<int32_t>(0xE00A04BAu),
    ORVEKQM_ERROR_INVALIDARG = static_cast<int32_t>(0xE00A04BBu),
    ORVEKQM_ERROR_NOACCESSORY = static_cast<int32_t>(0xE00A04BCu),
    ORVEKQM_ERROR_SENDOVERFLOW = static_cast<int32_t>(0xE00A04BDu),
    ORVEKQM_ERROR_UNSAFE = static_cast<int32_t>(0xE00A04BEu),
    ORVEKQM_ERROR_TRANSMITFAIL = static_cast<int32_t>(0xE00A04BFu),
    ORVEKQM_ERROR_NODEVICES = static_cast<int32_t>(0xE00A04C0u),
    ORVEKQM_DATABASE_ERROR_BASE = static_cast<int32_t>(0xE00A0514u),
    ORVEKQM_ERROR_NOTCUSTOM = static_cast<int32_t>(0xE00A0515u),
    ORVEKQM_ERROR_DATABASEFULL = static_cast<int32_t>(0xE00A0516u),
    ORVEKQM_ERROR_CONSTANT = static_cast<int32_t>(0xE00A0517u),
    ORVEKQM_ERROR_BADPOSITION = static_cast<int32_t>(0xE00A0518u),
    ORVEKQM_ERROR_BADCODE = static_cast<int32_t>(0xE00A0519u),
    ORVEKQM_ERROR_NOTMOUNTED = static_cast<int32_t>(0xE00A051Au),
    ORVEKQM_ERROR_DIRECTSHOW = static_cast<int32_t>(0xE00A0578u),
    ORVEKQM_ERROR_INVALID_FORMAT = static_cast<int32_t>(0xE00A0579u),
    ORVEKQM_ERROR_GET_IMAGESIZE = static_cast<int32_t>(0xE00A057Au),
    ORVEKQM_ERROR_GET_IMAGE = static_cast<int32_t>(0xE00A057Bu),
    ORVEKQM_ERROR_GRAPH_RUNNING = static_cast<int32_t>(0xE00A057Cu),
    ORVEKQM_ERROR_INVALID_HANDLE = static_cast<int32_t>(0xE00A05DCu),
    ORVEKQM_ERROR_CREATE_FILE = static_cast<int32_t>(0xE00A05DDu),
};

struct ElementData {
    LONG ElementPosition;
    BSTR ElementName;
};

struct ObjectiveData {
    BSTR Description;
    LONG ObjectiveModel;
    LONG ObjectiveType;
    double Magnification;
    double WorkingDistance;
    double NumericalAperture;
    LONG CondenserType;
    LONG DICPrismPosition;
};

struct CompositionData {
    LONG ExcitationFilterCode;
    LONG DichroicMirrorCode;
    LONG BarrierFilterCode;
};

struct FilterBlockData {
    ElementData Element;
    CompositionData Composition;
};
