#pragma once
// Fills the device information block from the SDK (through the application
// object's root and device) in one pass per load. Each loader logs its
// start, its end and a numbered error line for the call that failed, and
// keeps the failing call's HRESULT with the error id 813.
#include "platform/base/Types.h"
#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/SetupStrings.h"

inline constexpr int kInfoLoadErrorId = IDS_DEFAULT_DATA_LOAD_ERROR;  // "Default data load error."

class CInfoControl : public CInfoData {
public:
    CInfoControl();

    // System, nosepiece, filters, interlock ranges and focus, stopping at
    // the first failure.
    BOOL Load();
    // System and nosepiece: after the autofocus console has changed the objectives.
    BOOL LoadNoespieceData();
    // The interlock ranges: after a lamp change.
    BOOL LoadInterlockData();

    BOOL LoadSystem();
    BOOL LoadNoespiece();
    BOOL LoadFilter();
    BOOL LoadInterlock();
    BOOL LoadControl();

    int m_nErrorId;
    HRESULT m_hResult;  // 0 when a value was out of range
};
