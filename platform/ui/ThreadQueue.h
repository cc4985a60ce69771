#pragma once
// One thread's message queue. Other threads post and send into it; only its
// own thread takes messages out. Everything here is guarded by the user lock,
// except the input event, which is the kernel object the owning thread waits
// on (GetMessage, WaitMessage, MsgWaitForMultipleObjects, a cross-thread
// SendMessage waiting for its reply), so those waits are ordinary kernel
// waits that the quiescence registry sees.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/EventObject.h"
#include "platform/ui/SentMessage.h"
#include "platform/ui/TimerList.h"
#include "platform/ui/UiTypes.h"

namespace qm::ui {

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId);

    DWORD ThreadId() const { return m_threadId; }
    const std::shared_ptr<EventObject>& InputEvent() const { return m_inputEvent; }
    // The same as a kernel object, as the waits take it.
    const std::shared_ptr<KernelObject>& InputObject() const { return m_inputObject; }
    // Something arrived: wakes the owning thread if it waits for its queue.
    void Wake() { m_inputEvent->Set(); }
    // Sent messages or screen work wait to be served.
    bool HasSentWork() const { return !m_sent.empty() || !m_screenWork.empty(); }

    bool m_alive = true;  // false once the thread has ended
    std::deque<MSG> m_posted;
    std::deque<MSG> m_input;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    // What the screen reported for this thread's windows (a click, an
    // expose, a move by the window manager), handled on this thread like a
    // sent message.
    std::deque<std::function<void()>> m_screenWork;
    bool m_quit = false;
    int m_quitCode = 0;
    TimerList m_timers;
    std::vector<HWND> m_windows;  // in creation order, which is parent before child
    uint64_t m_nextSerial = 0;    // the next window's place in that order
    // The windows with an update region, in creation order (serial, handle):
    // looking for a window to paint goes through these, not every window.
    std::vector<std::pair<uint64_t, HWND>> m_invalid;
    // The user state's paintable changes when a look found none of these to
    // paint: until they move on, none is (most are hidden for good).
    uint64_t m_nothingToPaintAt = UINT64_MAX;
    // Key and button states as of the input messages this thread took out
    // (GetKeyState): bit 0x80 down, bit 0x01 toggled.
    BYTE m_keyState[256] = {};

private:
    const DWORD m_threadId;
    const std::shared_ptr<EventObject> m_inputEvent;
    const std::shared_ptr<KernelObject> m_inputObject;
};

}  // namespace qm::ui
