#pragma once
// The set-up control's module resources, beside its published interface.
#include "setupcontrol/core/QMSetupLib.h"

// Resources of the module.
inline constexpr UINT IDS_QMSETUP = 1;
inline constexpr UINT IDB_QMSETUP = 2;
inline constexpr UINT IDS_QMSETUP_PPG = 3;
inline constexpr UINT IDD_PROPPAGE_QMSETUP = 705;
inline constexpr UINT IDS_QMSETUP_PPG_CAPTION = 842;
