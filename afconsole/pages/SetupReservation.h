#pragma once
// One revolver address's set-up reservation: the position recorded there
// and the jobs reserved for it.
#include <cstdint>

struct SetupReservation {
    int32_t nRecipe = 0;         // recipe-table row 0-8 when recorded
    int32_t nMic = 0;            // 1 BF, 2 DF, 3 OP
    int32_t nAddress = 0;        // revolver address 1-5
    int32_t nMagnification = 0;  // 2 stands for 2.5
    int32_t nZPos = 0;           // device units, 20 per um
    int32_t bFocusInfoPending = 0;
    int32_t bCalibrationPending = 0;
    int32_t nFocusInfoResult = 0;
    int32_t nCalibrationResult = 0;
    int32_t bInnerSurface = 0;
};
