#pragma once
// The wizard's message boxes (caption "QM Setup") and the wiping of a
// password once it has been used.
#include "platform/mfc/Mfc.h"

// A notice with the exclamation icon.
void WizardNotice(HWND owner, const std::u16string& text);
// A question with OK and Cancel; TRUE for OK.
BOOL WizardAsk(HWND owner, const std::u16string& text);
// Overwrites the text's characters before emptying it.
void WipeText(CString& text);
