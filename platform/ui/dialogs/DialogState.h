#pragma once
// What the dialog manager keeps with each dialog window.
#include "platform/ui/WindowData.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {

struct DialogState : WindowData {
    DialogFont m_font;
    bool m_modal = false;
    bool m_ended = false;
    INT_PTR m_result = 0;
    HWND m_savedFocus = nullptr;     // the control that had the focus when the dialog went inactive
    int m_defaultId = 0;             // set through DM_SETDEFID; 0 for none
};

inline DialogState* DialogOf(HWND hwnd) { return GetWindowData<DialogState>(hwnd); }

// Moves the focus to a control as the keyboard does (an edit gets its text selected).
void FocusControl(HWND control);

}  // namespace qm::ui
