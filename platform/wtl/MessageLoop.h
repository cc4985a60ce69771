#pragma once
// The template library's message loop: message filters that see each message
// before it is dispatched (the most recently added first), idle handlers run
// whenever the queue has become empty, and the exit code of PostQuitMessage.
#include <memory>
#include <vector>

#include "platform/ui/User.h"

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    // TRUE: the message was handled and is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
};

class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    // TRUE asks for more idle calls before the next message.
    virtual BOOL OnIdle() = 0;
};

namespace qm::ui {
class LoopFilterScope;
}

// Lives on the thread that runs it. While it lives, the thread's own pumps
// (a test driver's included) pass messages through its filters too, as
// Run does; a modal dialog's loop inside it uses its own navigation instead.
class CMessageLoop {
public:
    CMessageLoop();
    virtual ~CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    BOOL AddMessageFilter(CMessageFilter* pMessageFilter);
    BOOL RemoveMessageFilter(CMessageFilter* pMessageFilter);
    BOOL AddIdleHandler(CIdleHandler* pIdleHandler);
    BOOL RemoveIdleHandler(CIdleHandler* pIdleHandler);

    // Until WM_QUIT; returns its exit code.
    int Run();

    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The idle handlers; TRUE when one of them asks for more.
    virtual BOOL OnIdle(int nIdleCount);
    // Messages after which idle processing starts again (not the timer's
    // and paint's own, which come when the queue is otherwise empty).
    static BOOL IsIdleMessage(const MSG* pMsg);

    MSG m_msg{};

private:
    std::vector<CMessageFilter*> m_aMsgFilter;
    std::vector<CIdleHandler*> m_aIdleHandler;
    std::unique_ptr<qm::ui::LoopFilterScope> m_threadFilter;
};
