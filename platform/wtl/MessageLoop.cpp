/*
 * Runs a thread's message queue: idle handlers while it is empty, then a blocking fetch, the
 * filters, and dispatch of what no filter took. Filters and handlers are kept as plain pointers,
 * so they must outlive their registration. The lists have no lock and belong to the loop's thread.
 */
#include "platform/wtl/MessageLoop.h"

#include <algorithm>

#include "platform/ui/dialogs/Dialogs.h"

// The callback captures this object, so the loop must stay at its address.
CMessageLoop::CMessageLoop()
    : m_threadFilter(std::make_unique<qm::ui::LoopFilterScope>([this](MSG* msg) {
          return PreTranslateMessage(msg) != FALSE;
      })) {}

// Defined here because the header only declares LoopFilterScope, and unique_ptr needs the full
// type to delete it.
CMessageLoop::~CMessageLoop() = default;

namespace {
template <class T>
BOOL AddOnce(std::vector<T*>& list, T* item) {
    if (item == nullptr || std::find(list.begin(), list.end(), item) != list.end()) return FALSE;
    list.push_back(item);
    return TRUE;
}
template <class T>
BOOL RemoveOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}
}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* pMessageFilter) { return AddOnce(m_aMsgFilter, pMessageFilter); }
BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* pMessageFilter) {
    return RemoveOne(m_aMsgFilter, pMessageFilter);
}
BOOL CMessageLoop::AddIdleHandler(CIdleHandler* pIdleHandler) { return AddOnce(m_aIdleHandler, pIdleHandler); }
BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* pIdleHandler) { return RemoveOne(m_aIdleHandler, pIdleHandler); }

BOOL CMessageLoop::PreTranslateMessage(MSG* pMsg) {
    // The newest filter first; a copy, since a filter may remove itself.
    std::vector<CMessageFilter*> filters = m_aMsgFilter;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
        if ((*it)->PreTranslateMessage(pMsg)) return TRUE;
    return FALSE;
}

BOOL CMessageLoop::OnIdle(int) {
    BOOL more = FALSE;
    // Iterates over a copy, so a handler may add or remove handlers while running.
    std::vector<CIdleHandler*> handlers = m_aIdleHandler;
    for (CIdleHandler* handler : handlers)
        if (handler->OnIdle()) more = TRUE;
    return more;
}

BOOL CMessageLoop::IsIdleMessage(const MSG* pMsg) {
    switch (pMsg->message) {
        case WM_MOUSEMOVE:
        case WM_PAINT:
        case WM_TIMER: return FALSE;
        default: return TRUE;
    }
}

int CMessageLoop::Run() {
    BOOL doIdle = TRUE;
    int idleCount = 0;
    for (;;) {
        // PM_NOREMOVE leaves the message for GetMessageW. Idle calls repeat until no handler wants
        // more or a message arrives.
        while (doIdle && !PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) doIdle = FALSE;
        }
        BOOL got = GetMessageW(&m_msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;  // WM_QUIT
        if (!PreTranslateMessage(&m_msg)) {
            TranslateMessage(&m_msg);
            DispatchMessageW(&m_msg);
        }
        // Filtered messages count here too.
        if (IsIdleMessage(&m_msg)) {
            doIdle = TRUE;
            idleCount = 0;
        }
    }
    // The last message fetched is WM_QUIT, whose wParam carries the exit code.
    return static_cast<int>(m_msg.wParam);
}
