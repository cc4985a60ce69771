#pragma once
// The set-up control's application object: what the whole control shares
// (the SDK pointers, the global set-up, the device information block, the
// version text, a few flags, the log and the utility object), and the
// controller-type predicates every part of the control asks.
#include <string>

#include "platform/base/Types.h"
#include "platform/mfc/OleControlModule.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/SetupData.h"
#include "setupcontrol/core/SetupLog.h"
#include "setupcontrol/core/SetupUtil.h"

class CQMSetupApp : public COleControlModule {
public:
    CQMSetupApp();
    ~CQMSetupApp() override;
    CQMSetupApp(const CQMSetupApp&) = delete;
    CQMSetupApp& operator=(const CQMSetupApp&) = delete;

    // The base's, then both SDK pointers released and cleared.
    BOOL InitInstance() override;

    // Controller types 4 to 7.
    BOOL IsQMNSeries() const;
    // Whether the nosepiece's safety lock can be set: types 1 to 4, and 5
    // and 6 from firmware "V2.10" on.
    BOOL IsNosepieceControl();
    // Whether the lamp types can be chosen: type 2, and 4 from firmware "V2.20" on.
    BOOL IsLampSelectable() const;

    IOrvekQm* m_pOrvekQm;
    IOrvekQmDevice* m_pDevice;
    // The block comes before the set-up: the set-up's defaults follow the
    // block's controller type.
    CInfoData m_InfoData;
    CSetupData m_SetupData;
    std::u16string m_strVersion;
    int m_nVersionMargin;
    BOOL m_bPasswordAccepted;
    int m_nZDriveType;
    std::u16string m_strMyDocuments;
    CSetupUtil m_Util;
    CSetupLog m_Log;
};

extern CQMSetupApp theApp;
