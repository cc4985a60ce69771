#pragma once
// The value/text tables of the SDK's enumeration members, each ended by the
// item that gives the default value. Where members of one enumeration show
// different texts, each variant has its own table.
#include "SDK/core/QelParamDescriptors.h"

extern const QelEnumItem kEnumControllerItems[];
// EnumStatus, by member.
extern const QelEnumItem kEnumStatusMountedItems[];
extern const QelEnumItem kEnumStatusOnItems[];
extern const QelEnumItem kEnumStatusOpenedItems[];
extern const QelEnumItem kEnumStatusInterlockItems[];
extern const QelEnumItem kEnumStatusOutOfPositionItems[];
extern const QelEnumItem kEnumStatusCalibrationItems[];
extern const QelEnumItem kEnumStatusZEscapeItems[];
extern const QelEnumItem kEnumStatusAfSearchItems[];
extern const QelEnumItem kEnumStatusAfOffsetModeItems[];
extern const QelEnumItem kEnumLimitationItems[];
extern const QelEnumItem kEnumDICPositionItems[];
extern const QelEnumItem kEnumSpeedItems[];
extern const QelEnumItem kEnumToleranceItems[];
extern const QelEnumItem kEnumZDriveTypeItems[];
extern const QelEnumItem kEnumAfStatusItems[];
extern const QelEnumItem kEnumAfItems[];
extern const QelEnumItem kEnumSearchModeItems[];
extern const QelEnumItem kEnumLampTypeItems[];
extern const QelEnumItem kEnumTransmissionItems[];
extern const QelEnumItem kEnumFiberTypeItems[];
extern const QelEnumItem kEnumNosepieceControlItems[];
// EnumObservationMode: ObservationMode, and InitialMode with "No change".
extern const QelEnumItem kEnumObservationModeItems[];
extern const QelEnumItem kEnumInitialModeItems[];
extern const QelEnumItem kEnumEpiDiaLampModeItems[];
extern const QelEnumItem kEnumAfObservationModeItems[];
extern const QelEnumItem kEnumAfRecipeModeItems[];
