#pragma once
// Notes each modal dialog (or message box) of the test's thread as its loop
// starts, so that a person driving the screen from another thread can end
// one that stopped listening and the test does not hang. `first` runs once,
// in the first modal loop (the test's own dialog, for instance).
#include <atomic>
#include <functional>
#include <utility>

#include "platform/ui/Messaging.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::test {

class ModalWatch {
public:
    explicit ModalWatch(std::function<void(HWND)> first = {}) : m_first(std::move(first)) {
        m_previous = ui::SetModalDialogHook([this](HWND dialog) {
            m_last = dialog;
            ++m_count;
            if (m_first) std::exchange(m_first, {})(dialog);
        });
    }
    ~ModalWatch() { ui::SetModalDialogHook(std::move(m_previous)); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // The newest modal dialog, and how many have started (from any thread).
    HWND Newest() const { return m_last; }
    int Count() const { return m_count; }
    // Ends the newest modal dialog with this answer (from any thread).
    void Rescue(int answer) const { PostMessageW(m_last, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0); }

private:
    std::function<void(HWND)> m_first;
    ui::ModalHook m_previous;
    std::atomic<HWND> m_last{nullptr};
    std::atomic<int> m_count{0};
};

}  // namespace qm::test
