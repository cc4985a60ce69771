#pragma once
// What a modal dialog or message box does to the windows it belongs to:
// while it is up, its owner and every owner above that one take no input
// (a question asked from a progress window keeps the window's own buttons,
// and the dialogs behind it, from being pressed again); when it ends they
// take input again and the focus goes back to the control that had it
// before, with that control's window active. When that control cannot
// take the focus (disabled), its window is activated and keeps it for it;
// when its window is hidden or gone, the nearest owner a person can use is
// activated instead.
#include <vector>

#include "platform/ui/UiTypes.h"

namespace qm::ui {

class ModalOwners {
public:
    // `owner`: the top-level window the dialog belongs to (null for none);
    // `focus`: the window that had the focus before the dialog was made.
    ModalOwners(HWND owner, HWND focus);
    // Ends (see End) if that has not happened yet.
    ~ModalOwners();
    ModalOwners(const ModalOwners&) = delete;
    ModalOwners& operator=(const ModalOwners&) = delete;

    // Disables the owner chain: the windows in it that are enabled now.
    void Hold();
    // Once: enables what Hold disabled, then gives the focus back.
    void End();

private:
    HWND m_owner;
    HWND m_focus;
    std::vector<HWND> m_disabled;
    bool m_ended = false;
};

}  // namespace qm::ui
