/*
 * Runs a message loop on a thread of its own and ties that thread to a C++ object. CreateThread
 * blocks until ThreadMain has recorded the object in t_thread and made the message queue. Run then
 * installs a filter that sends windowless messages to the message map and offers the others to
 * pre-translation, and pumps until WM_QUIT. AfxEndThread leaves by an exception that ThreadMain
 * catches.
 */
#include "platform/mfc/WinThread.h"

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/mfc/WinApp.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

thread_local CWinThread* t_thread = nullptr;

// Carries AfxEndThread out of the handler that called it.
struct EndThreadSignal {
    UINT m_code;
    BOOL m_delete;
};

// Lives on the creator's stack, so the new thread may read it only until it sets m_ready.
struct StartInfo {
    CWinThread* m_thread;
    HANDLE m_ready;
};

}  // namespace

CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
}

DWORD CWinThread::ThreadMain(LPVOID parameter) {
    auto* start = static_cast<StartInfo*>(parameter);
    CWinThread* self = start->m_thread;
    t_thread = self;
    MSG ignored;
    ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the creator goes on
    ::SetEvent(start->m_ready);
    int code = 0;
    BOOL remove = self->m_bAutoDelete;
    try {
        code = self->InitInstance() ? self->Run() : self->ExitInstance();
    } catch (const EndThreadSignal& end) {
        // This way out skips ExitInstance: the code given to AfxEndThread becomes the thread's
        // exit code.
        code = static_cast<int>(end.m_code);
        remove = end.m_delete && self->m_bAutoDelete;
    }
    t_thread = nullptr;
    if (remove) delete self;
    return static_cast<DWORD>(code);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize) {
    StartInfo start{this, ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // CREATE_SUSPENDED is masked out because a suspended thread would not set the event, and the
    // wait below would not end.
    m_hThread = ::CreateThread(nullptr, stackSize, &ThreadMain, &start, flags & ~CREATE_SUSPENDED, &m_nThreadID);
    if (m_hThread) ::WaitForSingleObject(start.m_ready, INFINITE);
    ::CloseHandle(start.m_ready);
    return m_hThread != nullptr;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, msg);
}

BOOL CWinThread::PumpMessage() {
    MSG msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
        // The wParam of WM_QUIT is kept for ExitInstance, whose base version returns it.
        m_exitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    if (qm::ui::FilterLoopMessage(&msg)) return TRUE;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    return TRUE;
}

int CWinThread::Run() {
    // Pumps on this thread (a test's included) treat messages as this loop does.
    qm::ui::LoopFilterScope filter([this](MSG* msg) {
        if (!msg->hwnd) {
            LRESULT ignored = 0;
            DispatchToMap(msg->message, 0, 0, msg->wParam, msg->lParam, ignored);
            // Counts as taken even when no map entry matched, since there is no window to dispatch
            // it to.
            return true;
        }
        return PreTranslateMessage(msg) != FALSE;
    });
    while (PumpMessage()) {
    }
    return ExitInstance();
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT stackSize, DWORD flags, void*) {
    auto* thread = threadClass ? dynamic_cast<CWinThread*>(threadClass->CreateObject()) : nullptr;
    if (!thread) return nullptr;
    if (!thread->CreateThread(flags, stackSize)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void AfxEndThread(UINT exitCode, BOOL deleteThread) { throw EndThreadSignal{exitCode, deleteThread}; }

CWinThread* AfxGetThread() { return t_thread ? t_thread : AfxGetApp(); }
