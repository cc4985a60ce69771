// Posting, sending, retrieving and dispatching messages.
#include "platform/ui/Messaging.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <span>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/ui/Invalidation.h"
#include "platform/ui/MessageDelivery.h"
#include "platform/ui/UserState.h"

namespace qm::ui {
namespace {

// Enqueue applies this to each list on its own, so a full list of posted messages does not keep
// keyboard and mouse input out.
constexpr size_t kPostedQuota = 10000;  // as on Windows: a runaway poster fails instead of eating memory
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// The messages the calling thread is handling, innermost first, linked
// through the stack (a plain pointer, so it still works while thread-locals
// are destroyed at thread end). A null message stands for a call from the
// thread itself.
struct HandlingScope;
thread_local HandlingScope* t_handling = nullptr;

// Links itself in front of the thread's chain and unlinks on destruction, so scopes must nest
// strictly, as locals do. InSendMessage and ReplyMessage look only at the innermost one: a window
// procedure that handles a sent message and then sends to its own thread is not seen as replying
// while that inner call runs.
struct HandlingScope {
    explicit HandlingScope(SentMessage* sent) : m_sent(sent), m_outer(t_handling) { t_handling = this; }
    ~HandlingScope() { t_handling = m_outer; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

    SentMessage* const m_sent;
    HandlingScope* const m_outer;
};

// Two zeros mean no limit. When min is above max the range wraps round: min 5 and max 2 accept 5
// and up or 2 and down, and refuse only 3 and 4.
bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    return min <= max ? message >= min && message <= max : message >= min || message <= max;
}

// The high word of the remove flags may name QS_ kinds to look at, so PM_REMOVE | (QS_PAINT << 16)
// considers paint messages alone. With nothing there, all kinds count.
UINT KindsOf(UINT removeFlags) {
    UINT kinds = removeFlags >> 16;
    return kinds ? kinds : QS_ALLINPUT;
}

// The time is that of the call: for posted and input messages when they are queued, for quit,
// paint and timer messages when they are retrieved. The point is always 0, 0.
MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

DWORD RemainingMs(clock::Deadline deadline) {
    if (deadline.IsNever()) return INFINITE;
    int64_t ns = deadline.ns - clock::NowNs();
    if (ns <= 0) return 0;
    // Rounds up, because rounding down would turn the last fraction of a millisecond into a zero
    // wait and make the callers spin until the deadline. 1,500,000 ns becomes 2 ms. The cap below
    // keeps a very long finite wait from reading as INFINITE.
    int64_t ms = (ns + 999999) / 1000000;
    return static_cast<DWORD>(std::min<int64_t>(ms, INFINITE - 1));
}

// Takes the oldest message that passes both the range and the window filter; those skipped keep
// their places. Erasing invalidates the iterator, which is why the function returns right after.
bool TakeFrom(std::deque<MSG>& list, UserState& state, HWND filter, UINT min, UINT max, bool remove,
              MSG& out) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!InRange(it->message, min, max) || !state.PassesFilter(filter, it->hwnd)) continue;
        out = *it;
        if (remove) list.erase(it);
        return true;
    }
    return false;
}

void SetKey(ThreadQueue& queue, WPARAM key, bool down) {
    BYTE& k = queue.m_keyState[key & 0xFF];
    // Bit 0x80 means down and bit 0x01 is the toggle, flipped only when the key goes from up to
    // down, so auto-repeat leaves it alone. From 0x00: down gives 0x81, a repeat 0x81, up 0x01,
    // and the next press 0x80.
    if (down && !(k & 0x80)) k ^= 0x01;
    k = down ? (k | 0x80) : (k & ~0x80);
}

// GetKeyState answers as of the input the thread has taken out so far.
void TrackKeyState(ThreadQueue& queue, const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: SetKey(queue, msg.wParam, true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: SetKey(queue, msg.wParam, false); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: SetKey(queue, VK_LBUTTON, true); break;
        case WM_LBUTTONUP: SetKey(queue, VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: SetKey(queue, VK_RBUTTON, true); break;
        case WM_RBUTTONUP: SetKey(queue, VK_RBUTTON, false); break;
        default: break;
    }
}

// One pass over the queue in retrieval order, sent messages aside. Under the lock.
bool Retrieve(UserState& state, ThreadQueue& queue, HWND filter, UINT min, UINT max, UINT removeFlags,
              MSG& out) {
    bool remove = (removeFlags & PM_REMOVE) != 0;
    UINT kinds = KindsOf(removeFlags);
    if (kinds & QS_POSTMESSAGE) {
        if (TakeFrom(queue.m_posted, state, filter, min, max, remove, out)) return true;
        // The quit flag is looked at only after no posted message matches, so messages posted
        // before or after PostQuitMessage still come out ahead of WM_QUIT.
        if (queue.m_quit && InRange(WM_QUIT, min, max)) {
            out = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(queue.m_quitCode), 0);
            if (remove) queue.m_quit = false;
            return true;
        }
    }
    if ((kinds & QS_INPUT) && TakeFrom(queue.m_input, state, filter, min, max, remove, out)) {
        // A peek that leaves the message queued must not change the key state, or the later
        // removal would apply it a second time.
        if (remove) TrackKeyState(queue, out);
        return true;
    }
    if ((kinds & QS_PAINT) && InRange(WM_PAINT, min, max)) {
        // Nothing is removed here, even with PM_REMOVE: WM_PAINT is made up from the window's
        // update region and keeps coming until that region is cleared. Posted messages and input
        // go first, so painting waits until they are drained.
        if (HWND hwnd = FindWindowToPaint(state, queue, filter)) {
            out = Stamp(hwnd, WM_PAINT, 0, 0);
            return true;
        }
    }
    if ((kinds & QS_TIMER) && InRange(WM_TIMER, min, max)) {
        // Timers that have come due are marked ready first, since TakeReady chooses among those.
        // They come last in the order, so a busy queue delays WM_TIMER.
        queue.m_timers.Update(clock::NowNs());
        TimerList::Timer timer;
        if (queue.m_timers.TakeReady([&](HWND hwnd) { return state.PassesFilter(filter, hwnd); }, remove,
                                     timer)) {
            out = Stamp(timer.m_hwnd, WM_TIMER, timer.m_id, reinterpret_cast<LPARAM>(timer.m_proc));
            return true;
        }
    }
    return false;
}

// Blocks the owning thread until `ready` (asked under the lock) holds, one of
// the handles is signaled, or the time-out passes on the platform clock.
// Returns WAIT_OBJECT_0 + handles.size() when the queue is ready.
DWORD WaitForQueue(ThreadQueue& queue, const std::function<bool()>& ready, std::span<const HANDLE> handles,
                   bool waitAll, DWORD milliseconds) {
    auto& state = UserState::Get();
    // A wait for the queue alone (GetMessage, WaitMessage) takes nothing from
    // the heap: it waits at every idle wake.
    std::vector<std::shared_ptr<KernelObject>> withHandles;
    std::span<const std::shared_ptr<KernelObject>> objects(&queue.InputObject(), 1);
    if (!handles.empty()) {
        for (HANDLE h : handles) {
            auto object = handles::Get(h);
            if (!object) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            withHandles.push_back(std::move(object));
        }
        // The queue's object goes last, so the caller's handles keep their indexes and index count
        // means the queue. The shared pointers keep the objects alive through the wait even if a
        // handle is closed meanwhile.
        withHandles.push_back(queue.InputObject());
        objects = withHandles;
    }
    const auto count = static_cast<DWORD>(handles.size());
    const clock::Deadline deadline = clock::Deadline::After(milliseconds);
    for (;;) {
        bool isReady;
        clock::Deadline timerDue;
        {
            auto lock = state.Lock();
            isReady = ready();
            timerDue = queue.m_timers.NextDue();
            // In an all-wait a ready queue is not enough to return: its object has to be signaled
            // together with all the handles. Messages that were already there may have had their
            // signal used up, so it is raised again.
            if (isReady && waitAll) queue.Wake();  // so the all-wait can take the queue object too
        }
        if (isReady && !waitAll) return WAIT_OBJECT_0 + count;
        // Sleeps no longer than the next timer, because a timer coming due does not signal the
        // queue's object by itself.
        clock::Deadline until = timerDue.ns < deadline.ns ? timerDue : deadline;
        DWORD r = kernel::WaitForObjects(objects, waitAll, RemainingMs(until));
        if (r == WAIT_FAILED) return r;
        if (waitAll && r == WAIT_OBJECT_0) return r;
        // Only the caller's handles end the wait here. With two handles, indexes 0 and 1 return,
        // while index 2 is the queue's own object, which only means that something changed and the
        // condition must be asked again.
        if (r < WAIT_OBJECT_0 + count || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count)) return r;
        // A time-out can also come from a timer that fell due, so the caller's own deadline is
        // checked before giving up.
        if (r == WAIT_TIMEOUT && deadline.HasPassed()) return WAIT_TIMEOUT;
        // The queue changed or a timer came due: look again.
    }
}

bool Peek(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags, bool& badFilter) {
    auto& state = UserState::Get();
    auto queue = state.CurrentQueue();
    // Sent messages run window procedures, so they are served before the lock is taken. They may
    // also destroy the filter window, which is why the filter is checked only afterwards.
    if (KindsOf(removeFlags) & QS_SENDMESSAGE) ServeSentMessages(*queue);
    auto lock = state.Lock();
    if (filter && filter != kThreadMessagesOnly && !state.Find(filter)) {
        badFilter = true;
        return false;
    }
    MSG out;
    if (!Retrieve(state, *queue, filter, min, max, removeFlags, out)) return false;
    if (msg) *msg = out;
    return true;
}

// Call with the user lock held; the list must be one of this queue's own. A thread that has ended
// or a full list refuses the message and sets the last error.
bool Enqueue(ThreadQueue& queue, std::deque<MSG>& list, const MSG& msg) {
    if (!queue.m_alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (list.size() >= kPostedQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    list.push_back(msg);
    queue.Wake();
    return true;
}

// Sends and reports whether a reply came (`ok`).
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout, bool& ok) {
    ok = false;
    auto& state = UserState::Get();
    std::shared_ptr<ThreadQueue> target;
    {
        auto lock = state.Lock();
        WindowObject* window = state.Find(hwnd);
        if (!window) return 0;
        target = window->m_queue;
    }
    // A window of the calling thread gets a direct call, past the queue and without regard to the
    // time-out. The null scope hides any outer sent message from ReplyMessage for as long as the
    // call lasts.
    if (target.get() == UserState::CurrentQueueIfAny()) {
        HandlingScope scope(nullptr);
        ok = true;
        return CallProcedure(hwnd, message, wParam, lParam);
    }
    auto self = state.CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    *sent = SentMessage{hwnd, message, wParam, lParam, self};
    {
        auto lock = state.Lock();
        // The lock was released since the window was looked up, so its thread may have ended in
        // between. A message queued then would have nobody to answer it.
        if (!target->m_alive) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target->m_sent.push_back(sent);
        target->Wake();
    }
    const bool serve = !(flags & SMTO_BLOCK);
    const clock::Deadline deadline = clock::Deadline::After(timeout);
    const std::shared_ptr<KernelObject> wakeup[] = {self->InputEvent()};
    for (;;) {
        // While waiting, this thread goes on handling what others send to it. Without that, two
        // threads sending to each other would both wait for ever; SMTO_BLOCK asks for exactly that
        // plain wait.
        if (serve) ServeSentMessages(*self);
        {
            auto lock = state.Lock();
            // The reply is checked before the deadline, so an answer that arrives just as time
            // runs out still counts.
            if (sent->m_replied) {
                ok = !sent->m_failed;
                if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return sent->m_result;
            }
            if (deadline.HasPassed()) {
                auto& queued = target->m_sent;
                // A message the receiver has not taken yet is withdrawn and will not run. One
                // already being handled runs to its end; its late answer goes into the shared
                // object, which the receiver keeps alive.
                queued.erase(std::remove(queued.begin(), queued.end(), sent), queued.end());
                SetLastError(ERROR_TIMEOUT);
                return 0;
            }
            // Something may have been sent after the serving above, so it is handled before this
            // thread goes to sleep.
            if (serve && self->HasSentWork()) continue;
        }
        kernel::WaitForObjects(wakeup, false, RemainingMs(deadline));
    }
}

// The fallback for keys that arrive without text. Letters come out in lower case, as no shift
// state is looked at, and a key not listed gives 0, for which no character is posted.
WCHAR CharacterOfKey(WPARAM key) {
    if ((key >= '0' && key <= '9')) return static_cast<WCHAR>(key);
    if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(key - 'A' + 'a');
    switch (key) {
        case VK_SPACE: return u' ';
        case VK_RETURN: return u'\r';
        case VK_BACK: return u'\b';
        case VK_ESCAPE: return 0x1B;
        case VK_TAB: return u'\t';
        default: return 0;
    }
}

}  // namespace

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        WindowObject* window = state.Find(hwnd);
        if (!window) return 0;
        // The procedure is copied under the lock and called after it is released, as it may run
        // for long, send to other threads or destroy the window. A window without a procedure gets
        // the default handling.
        proc = window->m_proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

void ServeSentMessages(ThreadQueue& queue) {
    auto& state = UserState::Get();
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        std::function<void()> work;
        {
            auto lock = state.Lock();
            // Screen work goes ahead of sent messages. One item is taken per pass and run outside
            // the lock, so work that is added while it runs is picked up before the function
            // returns.
            if (!queue.m_screenWork.empty()) {
                work = std::move(queue.m_screenWork.front());
                queue.m_screenWork.pop_front();
            } else if (queue.m_sent.empty()) {
                return;
            } else {
                sent = queue.m_sent.front();
                queue.m_sent.pop_front();
            }
        }
        if (work) {
            work();
            continue;
        }
        LRESULT result;
        {
            HandlingScope scope(sent.get());
            result = CallProcedure(sent->m_hwnd, sent->m_message, sent->m_wParam, sent->m_lParam);
        }
        auto lock = state.Lock();
        // If the procedure already answered through ReplyMessage, its return value is ignored
        // here.
        CompleteSent(*sent, result, false);
    }
}

// The first answer wins. The fields are set under the same lock the sender reads them under, so it
// cannot see a reply without its result.
bool CompleteSent(SentMessage& sent, LRESULT result, bool failed) {
    if (sent.m_replied) return false;
    sent.m_result = result;
    sent.m_failed = failed;
    sent.m_replied = true;
    sent.m_sender->Wake();
    return true;
}

bool RunOnWindowThread(HWND hwnd, std::function<void()> work) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Windows().Find(hwnd);
    if (!window || !window->m_queue->m_alive) return false;
    // Only queued here; the work runs when the window's thread next serves its sent messages, and
    // the caller does not wait for it.
    window->m_queue->m_screenWork.push_back(std::move(work));
    window->m_queue->Wake();
    return true;
}

bool HasInput(ThreadQueue& queue, UINT mask) {
    if ((mask & QS_SENDMESSAGE) && queue.HasSentWork()) return true;
    if ((mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!queue.m_posted.empty() || queue.m_quit)) return true;
    if ((mask & QS_INPUT) && !queue.m_input.empty()) return true;
    if ((mask & QS_PAINT) && FindWindowToPaint(UserState::Get(), queue, nullptr)) return true;
    if (mask & QS_TIMER) {
        // Readiness is brought up to date first, otherwise a timer that came due during the wait
        // would go unnoticed.
        queue.m_timers.Update(clock::NowNs());
        if (queue.m_timers.AnyReady()) return true;
    }
    return false;
}

void PurgeWindowMessages(ThreadQueue& queue, HWND hwnd) {
    auto forWindow = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    std::erase_if(queue.m_posted, forWindow);
    std::erase_if(queue.m_input, forWindow);
    std::erase_if(queue.m_sent, [hwnd](const std::shared_ptr<SentMessage>& sent) {
        // Answering as failed is what releases senders still waiting for this window; dropping the
        // message alone would leave a SendMessage with no time-out hanging.
        return sent->m_hwnd == hwnd && CompleteSent(*sent, 0, true);
    });
}

BOOL QueueInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Find(hwnd);
    if (!window) return FALSE;
    // Key and button state is not changed here but when the thread takes the message out, so
    // GetKeyState agrees with the input handled so far.
    return Enqueue(*window->m_queue, window->m_queue->m_input, Stamp(hwnd, message, wParam, lParam));
}

}  // namespace qm::ui

using qm::ui::UserState;

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& state = UserState::Get();
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    auto lock = state.Lock();
    qm::ui::WindowObject* window = state.Find(hwnd);
    if (!window) return FALSE;
    auto& queue = *window->m_queue;
    return qm::ui::Enqueue(queue, queue.m_posted, qm::ui::Stamp(hwnd, message, wParam, lParam));
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd, message, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& state = UserState::Get();
    // The calling thread gets its queue by asking, as with any other call.
    std::shared_ptr<qm::ui::ThreadQueue> queue =
        threadId == GetCurrentThreadId() ? state.CurrentQueue() : nullptr;
    auto lock = state.Lock();
    if (!queue) queue = state.QueueOf(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return qm::ui::Enqueue(*queue, queue->m_posted, qm::ui::Stamp(nullptr, message, wParam, lParam));
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostThreadMessageW(threadId, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    auto& state = UserState::Get();
    auto queue = state.CurrentQueue();
    auto lock = state.Lock();
    // A flag rather than a queued message, so it is not subject to the quota. A second call before
    // WM_QUIT is retrieved replaces the exit code.
    queue->m_quit = true;
    queue->m_quitCode = exitCode;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool ok;
    return qm::ui::Send(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, ok);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(hwnd, message, wParam, lParam);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result) {
    bool ok;
    LRESULT r = qm::ui::Send(hwnd, message, wParam, lParam, flags, timeout, ok);
    if (result) *result = ok ? static_cast<DWORD_PTR>(r) : 0;
    return ok ? TRUE : FALSE;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result) {
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, flags, timeout, result);
}

BOOL InSendMessage() { return qm::ui::t_handling && qm::ui::t_handling->m_sent; }

BOOL ReplyMessage(LRESULT result) {
    if (!InSendMessage()) return FALSE;
    // Lets the sender go on while this thread is still inside the window procedure. A second reply
    // to the same message answers FALSE.
    qm::ui::SentMessage* sent = qm::ui::t_handling->m_sent;
    auto lock = UserState::Get().Lock();
    return qm::ui::CompleteSent(*sent, result, false) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    auto& state = UserState::Get();
    auto queue = state.CurrentQueue();
    for (;;) {
        bool badFilter = false;
        if (qm::ui::Peek(msg, hwnd, filterMin, filterMax, PM_REMOVE, badFilter))
            return msg && msg->message == WM_QUIT ? 0 : 1;
        // The filter is checked on every pass, so -1 also results when the window disappears
        // between two waits.
        if (badFilter) return -1;
        MSG ignored;
        qm::ui::WaitForQueue(
            *queue,
            [&] {
                // Asks with the caller's own filter and without removing, so messages that do not
                // match leave the thread asleep. Sent work wakes it too, and the next Peek serves
                // it without returning to the caller.
                return queue->HasSentWork() ||
                       qm::ui::Retrieve(state, *queue, hwnd, filterMin, filterMax, PM_NOREMOVE, ignored);
            },
            {}, false, INFINITE);
    }
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    return GetMessageW(msg, hwnd, filterMin, filterMax);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    bool badFilter = false;
    return qm::ui::Peek(msg, hwnd, filterMin, filterMax, removeFlags, badFilter) ? TRUE : FALSE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    return PeekMessageW(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    const LPARAM keyData = msg->lParam & 0xFFFFFFFF;
    // The input path carries the text a key typed above the 32 bits Windows
    // defines (one or two UTF-16 units); a key without text maps as usual.
    const auto typed = static_cast<uint64_t>(msg->lParam) >> 32;
    // Control with a letter types its control character (Ctrl+A is 1), which
    // the edits take as their chords; Control with any other key types
    // nothing, so a chord never types its key. Control with Alt types only
    // what the keyboard layout gives for it.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = (keyData & (1 << 29)) != 0;
    if (control && !alt) {
        const WPARAM key = msg->wParam;
        // Ctrl+C arrives as key 0x43 and posts character 3.
        if (key >= 'A' && key <= 'Z') PostMessageW(msg->hwnd, charMessage, key - 'A' + 1, keyData);
    } else if (typed) {
        PostMessageW(msg->hwnd, charMessage, typed & 0xFFFF, keyData);
        // A character outside the basic plane takes two units, the first in the low half:
        // 0xDE00D83D posts D83D and then DE00, the order in which UTF-16 readers expect them.
        if (typed >> 16) PostMessageW(msg->hwnd, charMessage, typed >> 16, keyData);
    } else if (!control) {
        if (WCHAR ch = qm::ui::CharacterOfKey(msg->wParam)) PostMessageW(msg->hwnd, charMessage, ch, keyData);
    }
    return TRUE;
}

SHORT GetKeyState(int key) {
    qm::ui::ThreadQueue* queue = UserState::CurrentQueueIfAny();
    if (!queue) return 0;
    auto lock = UserState::Get().Lock();
    BYTE k = queue->m_keyState[key & 0xFF];
    // Down sets the sign bit, so callers can test for a negative value; the lowest bit is the
    // toggle. A stored 0x81 becomes 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    auto& state = UserState::Get();
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure one of this thread's timers really carries is called.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        qm::ui::ThreadQueue* queue = UserState::CurrentQueueIfAny();
        bool known;
        {
            auto lock = state.Lock();
            known = queue && queue->m_timers.Has(msg->hwnd, msg->wParam, proc);
        }
        // Called outside the lock. A timer removed after its message was retrieved is no longer
        // known, so its procedure does not run.
        if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // Messages posted to the thread itself have no window to go to; the loop has to handle them
    // before dispatching.
    if (!msg->hwnd) return 0;
    {
        auto lock = state.Lock();
        qm::ui::WindowObject* window = state.Find(msg->hwnd);
        if (!window) return 0;
        if (!UserState::IsOwnedByCaller(*window)) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    qm::ui::HandlingScope scope(nullptr);
    return qm::ui::CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg) { return DispatchMessageW(msg); }

BOOL WaitMessage() {
    auto& state = UserState::Get();
    auto queue = state.CurrentQueue();
    for (;;) {
        // Sent messages wake the wait but do not end it: they are served here and the wait starts
        // again. Only the other kinds of input, noted by the condition below, return to the
        // caller.
        qm::ui::ServeSentMessages(*queue);
        bool other = false;
        DWORD r = qm::ui::WaitForQueue(
            *queue,
            [&] {
                other = qm::ui::HasInput(*queue, QS_ALLEVENTS);
                return other || queue->HasSentWork();
            },
            {}, false, INFINITE);
        if (r == WAIT_FAILED) return FALSE;
        if (other) return TRUE;
    }
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
    // One place is kept free for the queue's own object, which WaitForQueue adds behind the
    // handles.
    if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto& state = UserState::Get();
    auto queue = state.CurrentQueue();
    return qm::ui::WaitForQueue(
        *queue, [&] { return qm::ui::HasInput(*queue, wakeMask); }, std::span<const HANDLE>(handles, count),
        (flags & MWMO_WAITALL) != 0, milliseconds);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

namespace qm::ui {
namespace {
std::atomic<LoopFilter> g_loopFilter{nullptr};
thread_local HWND t_keyboardHolder = nullptr;
}  // namespace
void SetLoopFilter(LoopFilter filter) { g_loopFilter = filter; }
bool FilterLoopMessage(MSG* msg) {
    // Key messages for the window holding the keyboard skip the filter and reach that window as
    // they are; its other messages are still filtered.
    if (msg && t_keyboardHolder && msg->hwnd == t_keyboardHolder && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST)
        return false;
    // Read once, so the null test and the call use the same pointer even if another thread changes
    // the filter in between.
    LoopFilter filter = g_loopFilter;
    return filter && msg && filter(msg);
}
void SetKeyboardHolder(HWND hwnd) { t_keyboardHolder = hwnd; }
HWND KeyboardHolder() { return t_keyboardHolder; }
}  // namespace qm::ui
