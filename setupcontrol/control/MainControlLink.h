#pragma once
// Where the control meets its wizard frame: made in the control's OnCreate
// as its only child, started by Start, ended by End and destroyed in
// OnDestroy. The control sees the frame only through these calls, which
// keep the wizard's headers out of the control's own.
#include "platform/ui/UiTypes.h"

class CDlgMainControl;
class CQMSetupCtrl;

// The frame created as a child of the control's window, firing the
// control's events; null when it could not be made.
CDlgMainControl* CreateMainControl(CQMSetupCtrl* parent);
// Chooses and connects the device and starts loading; FALSE when that failed.
BOOL StartMainControl(CDlgMainControl* frame);
void EndMainControl(CDlgMainControl* frame);
// Destroys the frame's window and the frame.
void DestroyMainControl(CDlgMainControl* frame);
// The frame's window size.
SIZE MainControlSize(CDlgMainControl* frame);
