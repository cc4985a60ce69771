#pragma once
// The tool's resources: dialog 129 (English only) and icon 128.
#include "platform/base/Resources.h"

enum : int {
    IDD_MAINDLG = 129,
    IDR_MAINFRAME = 128,
    IDC_DEVICE = 1000,
    IDC_DEFAULT = 1002,
    IDC_ROW_LABEL_FIRST = 2001,  // 2001 to 2007
    IDC_ROW_LIST_FIRST = 3001,   // 3001 to 3007
};

extern const qm::res::ModuleResources kSimSetupResources;
