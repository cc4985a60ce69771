/*
 * Wraps MessageBoxW so that notices and questions share one caption, and wipes strings in place.
 */
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {
constexpr WCHAR kCaption[] = u"QM Setup";
}

void WizardNotice(HWND owner, const std::u16string& text) {
    MessageBoxW(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

BOOL WizardAsk(HWND owner, const std::u16string& text) {
    // Cancel, closing the box and a failed call all give FALSE.
    return MessageBoxW(owner, text.c_str(), kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? TRUE : FALSE;
}

void WipeText(CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) text.SetAt(i, 0);
    text.Empty();
}
