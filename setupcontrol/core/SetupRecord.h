#pragma once
// The set-up record: one complete set-up of the microscope as the set-up
// control sees it. A plain structure without pointers, so whole sections are
// copied by value; texts are fixed, terminated wide-character arrays whose
// sizes include the terminator.
#include <cstddef>

#include "platform/base/Types.h"

inline constexpr int kSetupNosepiecePositions = 7;
inline constexpr int kSetupFilterPositions = 8;
inline constexpr int kSetupObservationCount = 13;
inline constexpr int kSetupUserItemCount = 9;

// Database codes 241 to 249 are the user entries (objectives, filters,
// filter blocks); catalogue items lie below, 0 means nothing.
inline constexpr int kUserCodeFirst = 241;
inline constexpr int kUserCodeLast = 249;

// dUpperLimit and dLowerLimit of SetupControl hold this until ClampPresets
// replaces it with the device's focus limit.
inline constexpr double kFocusLimitNotSet = 4294967295.0;

struct SetupComposition {
    BOOL bManual;
    WCHAR szEpiLamp[16];
    WCHAR szDiaLamp[16];
    BOOL bNosepiece;
    BOOL bFilterCube;
    BOOL bApertureStop;
    BOOL bDic;
    WCHAR szFocus[16];
};

struct OptionalObjective {
    int nCode;
    WCHAR szName[21];
    WCHAR szSeries[16];
    WCHAR szType[9];
    double dMagnification;
    double dWorkingDistance;
    double dNumericalAperture;
    WCHAR szDic[2];
    int nDic;
};

struct SetupNosepiece {
    int nObjectiveCode[kSetupNosepiecePositions];
    OptionalObjective optional[kSetupNosepiecePositions];
    BOOL bSafetyLock;
};

// Shared with the filter-block catalogue of the device information block.
struct FilterBlockEntry {
    int nCode;
    WCHAR szName[12];
    int nExcitation;
    int nDichroic;
    int nBarrier;
};

struct SetupFilter {
    int nCubeCode[kSetupFilterPositions];
    FilterBlockEntry optional[kSetupFilterPositions];
    WCHAR szExciter[kSetupUserItemCount][11];
    WCHAR szDichroic[kSetupUserItemCount][11];
    WCHAR szBarrier[kSetupUserItemCount][11];
};

struct PresetCell {
    BOOL bSet;
    double dEpi;
    double dDia;
    int nND;
    double dAperture;
    double dDic;
    int nIlluminantPreset;
    int nAperturePreset;
    int nFilterPosition;
    BOOL bDefault;
};

struct ObservationPresets {
    WCHAR szObservation[16];
    WCHAR szOptional[16];
    WCHAR szLamp[16];
    BOOL bInterlock;
    BOOL bObjectiveLock;
    int nNosepieceNo;
    PresetCell cell[kSetupNosepiecePositions];
};

// The unit texts of szUnit, in this order.
enum SetupUnitIndex : int {
    SetupUnitEpi = 0,
    SetupUnitDia = 1,
    SetupUnitND = 2,
    SetupUnitAperture = 3,
    SetupUnitDic = 4,
    SetupUnitCount = 5,
};

struct SetupInterlock {
    ObservationPresets observation[kSetupObservationCount];
    BOOL bOptionalControl;
    WCHAR szIlluminationMode[16];
    WCHAR szUnit[SetupUnitCount][9];
    BOOL bLampMode;
};

struct PresetLastValue {
    double dEpi;
    double dDia;
    double dAperture;
};

struct SetupControl {
    BOOL bAlfMode;
    BOOL bCompensationPending;
    double dCompensation[kSetupNosepiecePositions];
    double dUpperLimit;
    double dLowerLimit;
    WCHAR szInitialMode[16];
    BOOL bBuzzer;
    BOOL bSwitch;
    BOOL bSwitchOnLoad;
    BOOL bBuzzerOnLoad;
};

struct SetupRecord {
    WCHAR szSystemName[16];
    SetupComposition composeCurrent;
    SetupComposition composeAuto;
    SetupComposition composeManual;
    SetupNosepiece nosepiece;
    SetupFilter filter;
    SetupInterlock interlock;
    SetupControl control;
    int nEpiLampType;
    int nDiaLampType;
    WCHAR szPassword[16];
    PresetLastValue lastValue[kSetupObservationCount][kSetupNosepiecePositions];
    BOOL bEpiLampMounted;
    BOOL bDiaLampMounted;
    BOOL bNDFilterMounted;
    WCHAR szFirmwareVersion[16];
};

// Copies a text into a fixed field, cut to the field (a surrogate pair is
// never split) and always terminated; a null text empties the field.
void SetupCopyText(WCHAR* field, std::size_t fieldChars, const WCHAR* text);

template <std::size_t N>
void SetupCopyText(WCHAR (&field)[N], const WCHAR* text) {
    SetupCopyText(field, N, text);
}
