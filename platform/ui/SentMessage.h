#pragma once
// A message sent from one thread to a window of another, waiting in the
// target thread's queue until that thread pumps. Guarded by the user lock.
#include <memory>

#include "platform/ui/UiTypes.h"

namespace qm::ui {

class ThreadQueue;

struct SentMessage {
    HWND m_hwnd = nullptr;
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    std::shared_ptr<ThreadQueue> m_sender;  // woken when the reply is in
    LRESULT m_result = 0;
    bool m_replied = false;
    bool m_failed = false;  // the window or its thread went away first
};

}  // namespace qm::ui
