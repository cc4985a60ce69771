#pragma once
// CWinThread: a thread with a message loop. A user-interface thread is made
// from a runtime class (AfxBeginThread); messages posted to the thread
// itself (no window) go through the thread's message map
// (ON_THREAD_MESSAGE); AfxEndThread ends the calling thread from inside a
// handler.
#include "platform/mfc/Wnd.h"

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(theClass)           \
public:                                       \
    static const CRuntimeClass class##theClass; \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                         \
    const CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject}; \
    CObject* theClass::CreateObject() { return new theClass; }

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

class CWinThread : public CCmdTarget {
public:
    CWinThread() = default;
    ~CWinThread() override;

    // Starts the thread, which runs InitInstance and then Run (or ExitInstance at once when InitInstance fails).
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return m_exitCode; }
    // The message loop: pre-translation, thread messages through the map, dispatch; ends at WM_QUIT.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    BOOL PumpMessage();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
    }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;  // the object deletes itself when its thread ends
    CWnd* m_pMainWnd = nullptr;

protected:
    int m_exitCode = 0;

private:
    static DWORD ThreadMain(LPVOID self);
};

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = 0, UINT stackSize = 0, DWORD flags = 0,
                           void* security = nullptr);
// Ends the calling framework thread from anywhere inside it (its handlers included).
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);
// The framework thread object of the calling thread (the application on the main thread).
CWinThread* AfxGetThread();
