#include "platform/ui/dialogs/ModalOwners.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/input/InputPath.h"

namespace qm::ui {

ModalOwners::ModalOwners(HWND owner, HWND focus) : m_owner(owner), m_focus(focus) {}

ModalOwners::~ModalOwners() { End(); }

void ModalOwners::Hold() {
    for (HWND w = m_owner; w && IsWindow(w); w = GetWindow(w, GW_OWNER)) {
        if (!IsWindowEnabled(w)) continue;  // held already (an outer dialog's) or by the program
        EnableWindow(w, FALSE);
        m_disabled.push_back(w);
    }
}

void ModalOwners::End() {
    if (m_ended) return;
    m_ended = true;
    // The top of the chain first: each window is enabled before the ones it owns.
    for (auto w = m_disabled.rbegin(); w != m_disabled.rend(); ++w)
        if (IsWindow(*w)) EnableWindow(*w, TRUE);
    m_disabled.clear();
    if (m_focus && input::TakesInput(m_focus)) {
        SetFocus(m_focus);
        return;
    }
    // A control disabled meanwhile: its window comes back, and with it the
    // control it remembers (the keys wait until the control takes them again).
    if (HWND root = m_focus && IsWindow(m_focus) ? GetAncestor(m_focus, GA_ROOT) : nullptr;
        root && input::TakesInput(root)) {
        SetActiveWindow(root);
        return;
    }
    for (HWND w = m_owner; w && IsWindow(w); w = GetWindow(w, GW_OWNER)) {
        if (!input::TakesInput(w)) continue;
        SetActiveWindow(w);
        return;
    }
}

}  // namespace qm::ui
